#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/process.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/stdpaths.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/FrameTestSupport.h"
#include "base/TMyAppStrings.h"
#include "folder/FolderTestSupport.h"
#include "folder/TMyFolderPane.h"
#include "folder/TMyIconView.h"
#include "settings/TMyOptionStore.h"
#include "support/GuiTestSupport.h"
#include "support/MessageBoxRecorder.h"
#include "support/TMyRealInput.h"
#include "support/TMySpacedSteps.h"
#include "support/TestSupport.h"

// How the folder pane sits on a GTK desktop: the header shortened to fit,
// clean selection drawing, renaming from the keyboard and the right-button
// drop menu.
namespace {

const wxColour colours[] = {*wxRED, *wxGREEN, *wxBLUE, *wxCYAN, *wxLIGHT_GREY};

void WritePicture(const wxString& path, const wxColour& colour)
{
    ::WritePicture(path, 16, 16, colour);
}

// Waits until the edit field over a name has the keyboard and the pane has
// narrowed its selection to the name before the extension, so that typing
// replaces just that.
bool WaitForNameEdit(const TMyIconView& list, long nameLength)
{
    return RunEventLoopUntil([&] {
        wxTextCtrl* edit = list.GetEditControl();
        long from = -1;
        long to = -1;
        if (edit)
            edit->GetSelection(&from, &to);
        return edit && edit->HasFocus() && from == 0 && to == nameLength;
    });
}

// A mouse drag with the right button from `from` to `to` (screen points);
// once `menuOpen` says the menu that asks what to do has opened, `keys`.
std::vector<TMySpacedSteps::Step> RightDragSteps(wxPoint from, wxPoint to, const std::vector<int>& keys,
                                                 const bool& menuOpen)
{
    auto simulator = std::make_shared<wxUIActionSimulator>();
    std::vector<TMySpacedSteps::Step> steps = DragSteps(from, to, wxMOUSE_BTN_RIGHT);
    steps.push_back(TMySpacedSteps::Until([&menuOpen] { return menuOpen; }));
    for (int key : keys)
        steps.push_back([=] { simulator->Char(key); });
    return steps;
}

// Counts the menus `window` and its children open and close.
struct TMyMenuWatch {
    explicit TMyMenuWatch(wxWindow* window)
    {
        window->Bind(wxEVT_MENU_OPEN, [this](wxMenuEvent& event) {
            open = true;
            event.Skip();
        });
        window->Bind(wxEVT_MENU_CLOSE, [this](wxMenuEvent& event) {
            ++closed;
            event.Skip();
        });
    }
    bool open = false;
    int closed = 0;
};

class FolderPaneFit : public TMyFolderPaneWindow {
protected:
    // Writes the pictures and waits until the list shows all of them with
    // their thumbnails, drawn.
    void Watch(const Names& names)
    {
        for (size_t i = 0; i < names.size(); ++i)
            WritePicture(dir.File(names[i]), colours[i % 5]);
        pane->SetDirectory(dir.Path() + "/");
        ASSERT_TRUE(RunEventLoopUntil([&] {
            if (List()->GetItemCount() != static_cast<long>(names.size()))
                return false;
            for (size_t i = 0; i < names.size(); ++i)
                if (!SameColour(ShownColour(*List(), static_cast<long>(i)), colours[i % 5], 8))
                    return false;
            return true;
        }));
        ASSERT_TRUE(SettleWindows());
    }

    TMyRealInput input;
};

// A long directory is shortened in the middle as soon as it is shown: the
// header keeps the pane's width instead of growing to the whole text.
TEST_F(FolderPaneFit, TheHeaderFitsThePaneFromTheFirstPaint)
{
    frame->SetSize(wxSize(300, 600));
    ASSERT_TRUE(BecomesEqual([&] { return frame->GetSize(); }, wxSize(300, 600)));
    wxString deep = dir.Path();
    for (int i = 0; i < 6; ++i)
        deep += "/a-rather-long-folder-name-" + wxString::Format("%d", i);
    ASSERT_TRUE(wxFileName::Mkdir(deep, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    pane->SetDirectory(deep + "/");
    auto* header = dynamic_cast<wxStaticText*>(pane->GetWindow()->FindWindow("staticText"));
    ASSERT_NE(header, nullptr);
    ASSERT_TRUE(RunEventLoopUntil([&] { return header->GetLabel() == " " + deep + "/ "; }));
    ASSERT_TRUE(SettleWindows());
    EXPECT_GT(header->GetTextExtent(header->GetLabel()).x, pane->GetWindow()->GetClientSize().x);
    EXPECT_EQ(header->GetSize().x, pane->GetWindow()->GetClientSize().x);
    EXPECT_EQ(header->GetPosition().x, 0);
}

// The keyboard way to rename: F2 on the selected file, type, Enter.
TEST_F(FolderPaneFit, F2EditsTheSelectedNameAndEnterRenamesTheFile)
{
    Watch({"photo.png", "taken.png"});
    input.Click(IconCentre(*List(), 0));
    ASSERT_TRUE(RunEventLoopUntil([&] { return List()->IsSelected(0); }));

    input.Key(WXK_F2);
    ASSERT_TRUE(WaitForNameEdit(*List(), 5)) << "F2 starts the edit";
    wxUIActionSimulator simulator;
    simulator.Text("holiday");
    simulator.Char(WXK_RETURN);

    EXPECT_TRUE(RunEventLoopUntil([&] { return FilesIn(dir.Path()) == Names{"holiday.png", "taken.png"}; }));
    EXPECT_TRUE(RunEventLoopUntil([&] { return Labels(*List()) == Names{"holiday.png", "taken.png"}; }));
    EXPECT_TRUE(boxes.Boxes().empty());
}

// A second click on the label of the selected file, slower than a double
// click, starts the edit as well.
TEST_F(FolderPaneFit, ASlowSecondClickOnTheLabelEditsIt)
{
    Watch({"photo.png", "taken.png"});
    input.Click(LabelCentre(*List(), 1));
    ASSERT_TRUE(RunEventLoopUntil([&] { return List()->IsSelected(1); }));
    RunEventLoopFor(wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC) + 300);
    input.Click(LabelCentre(*List(), 1));
    ASSERT_TRUE(WaitForNameEdit(*List(), 5));

    wxUIActionSimulator simulator;
    simulator.Text("later");
    simulator.Char(WXK_RETURN);
    EXPECT_TRUE(RunEventLoopUntil([&] { return FilesIn(dir.Path()) == Names{"later.png", "photo.png"}; }));
}

// A double click opens the file instead: no edit starts.
TEST_F(FolderPaneFit, ADoubleClickOnTheSelectedLabelStartsNoEdit)
{
    Watch({"photo.png"});
    input.Click(LabelCentre(*List(), 0));
    ASSERT_TRUE(RunEventLoopUntil([&] { return List()->IsSelected(0); }));
    int activated = 0;
    List()->Bind(wxEVT_LIST_ITEM_ACTIVATED, [&](wxListEvent&) { ++activated; });
    RunEventLoopFor(wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC) + 300);
    wxUIActionSimulator simulator;
    simulator.MouseDblClick();
    ASSERT_TRUE(RunEventLoopUntil([&] { return activated == 1; }));
    // An edit would start once the double-click time has passed.
    RunEventLoopFor(wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC) + 300);
    EXPECT_EQ(List()->GetEditControl(), nullptr);
}

// Another program that offers a file by a drag from its window at `position`.
class TMyOtherDragSource {
public:
    TMyOtherDragSource(const wxString& path, const wxPoint& position) : m_process(new wxProcess)
    {
        m_process->Redirect();
        const wxString helper = wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPathWithSep() +
                                "file_drag_source_helper";
        const wxString args[] = {helper, path, wxString::Format("%d", position.x),
                                 wxString::Format("%d", position.y)};
        const wchar_t* const command[] = {args[0].wc_str(), args[1].wc_str(), args[2].wc_str(), args[3].wc_str(),
                                          nullptr};
        m_pid = wxExecute(command, wxEXEC_ASYNC, m_process);
    }
    ~TMyOtherDragSource()
    {
        if (m_pid > 0 && wxProcess::Exists(m_pid))
            wxProcess::Kill(m_pid, wxSIGKILL);
    }
    TMyOtherDragSource(const TMyOtherDragSource&) = delete;
    TMyOtherDragSource& operator=(const TMyOtherDragSource&) = delete;

    bool WaitUntilReady()
    {
        return m_pid > 0 && RunEventLoopUntil([&] {
                   wxInputStream* out = m_process->GetInputStream();
                   while (out && out->CanRead())
                       m_output += static_cast<char>(out->GetC());
                   return m_output.find("ready") != std::string::npos;
               });
    }

private:
    wxProcess* m_process; // deletes itself when the program ends
    long m_pid = 0;
    std::string m_output;
};

// A right-button drag from another program onto the list asks, and "Copy
// here" copies the file into the folder.
TEST_F(FolderPaneFit, ARightDragFromAnotherProgramAsksAndCopyHereCopies)
{
    Watch({"here.png"});
    TMyTempDir other;
    WritePicture(other.File("there.png"), *wxGREEN);
    TMyOtherDragSource source(other.File("there.png"), wxPoint(900, 100));
    ASSERT_TRUE(source.WaitUntilReady());
    const wxPoint empty = List()->ClientToScreen(wxPoint(500, 300));
    TMyMenuWatch menus(frame);
    TMySpacedSteps drag(RightDragSteps(wxPoint(975, 175), empty, {WXK_DOWN, WXK_RETURN}, menus.open), 80);
    EXPECT_TRUE(RunEventLoopUntil([&] { return drag.Done() && menus.closed > 0; }, 30000));
    EXPECT_TRUE(RunEventLoopUntil([&] {
        return FilesIn(dir.Path()) == Names{"here.png", "there.png"};
    })) << FilesIn(dir.Path()).size();
    EXPECT_EQ(FilesIn(other.Path()), Names{"there.png"});
}

// Files dragged with the right button within the list itself: "Copy here"
// makes a numbered copy beside the original.
TEST_F(FolderPaneFit, ARightDragOntoTheListAsksAndCopyHereCopies)
{
    Watch({"a.png"});
    input.Click(IconCentre(*List(), 0));
    ASSERT_TRUE(RunEventLoopUntil([&] { return List()->IsSelected(0); }));
    const wxPoint empty = List()->ClientToScreen(wxPoint(500, 300));
    TMyMenuWatch menus(frame);
    TMySpacedSteps drag(RightDragSteps(IconCentre(*List(), 0), empty, {WXK_DOWN, WXK_RETURN}, menus.open), 80);
    EXPECT_TRUE(RunEventLoopUntil([&] { return drag.Done() && menus.closed > 0; }, 30000));
    EXPECT_TRUE(RunEventLoopUntil([&] {
        return FilesIn(dir.Path()) == Names{"a (2).png", "a.png"};
    })) << FilesIn(dir.Path()).size();
}

// In the program's frame the list also has the folder commands' context
// menu; a right-button drag must still reach the drop menu.
class FolderPaneInFrameRightButton : public TMyFrameSession {
protected:
    // Starts the frame with a.png and the files already in the documents
    // directory listed, their thumbnails drawn (the last in name order has
    // `last`); returns the middle of a.png's picture.
    wxPoint StartWithAPicture(const wxColour& last = *wxRED)
    {
        WritePicture(Documents() + "a.png", *wxRED);
        Start();
        list = m_frame->GetFolderPane().GetList();
        const long files = static_cast<long>(FilesIn(Documents()).size());
        EXPECT_TRUE(RunEventLoopUntil([&] { return list->GetItemCount() == files; }, 20000));
        // Thumbnails come in name order: the last one arriving means all did.
        EXPECT_TRUE(RunEventLoopUntil([&] { return SameColour(ShownColour(*list, files - 1), last, 8); }, 20000));
        EXPECT_TRUE(SettleWindows());
        return IconCentre(*list, 0);
    }

    // The list's client area on the screen.
    wxRect ListArea() const { return wxRect(list->ClientToScreen(wxPoint(0, 0)), list->GetClientSize()); }

    TMyIconView* list = nullptr;
    TMyRealInput input;
};

TEST_F(FolderPaneInFrameRightButton, ARightDragWithinTheListAsksAndCopyHereCopies)
{
    const wxPoint from = StartWithAPicture();
    const wxSize client = list->GetClientSize();
    const wxPoint to = list->ClientToScreen(wxPoint(client.x - 40, client.y - 40));

    TMyMenuWatch menus(m_frame);
    TMySpacedSteps drag(RightDragSteps(from, to, {WXK_DOWN, WXK_RETURN}, menus.open), 80);
    EXPECT_TRUE(RunEventLoopUntil([&] { return drag.Done() && menus.closed > 0; }, 30000));
    EXPECT_TRUE(RunEventLoopUntil([&] {
        return FilesIn(Documents()) == Names{"a (2).png", "a.png"};
    })) << FilesIn(Documents()).size();
}

// A right click without a drag still opens the folder commands' menu.
TEST_F(FolderPaneInFrameRightButton, ARightClickOpensTheContextMenuOnRelease)
{
    const wxPoint at = StartWithAPicture();
    int opened = 0;
    list->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& event) {
        ++opened;
        event.Skip();
    });
    auto simulator = std::make_shared<wxUIActionSimulator>();
    TMySpacedSteps click({[=] { simulator->MouseMove(at); }, [=] { simulator->MouseClick(wxMOUSE_BTN_RIGHT); },
                          TMySpacedSteps::Until([&] { return opened > 0; }), [=] { simulator->Char(WXK_ESCAPE); }},
                         150);
    EXPECT_TRUE(RunEventLoopUntil([&] { return click.Done(); }, 15000));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(FilesIn(Documents()), Names{"a.png"});
}

// Select all, then a click on the empty part of the list: no trace of the
// selection may stay, also where a name's highlight reached past its cell.
TEST_F(FolderPaneInFrameRightButton, NoSelectionMarksStayAfterSelectAllAndAClickElsewhere)
{
    WritePicture(Documents() + "b.png", *wxGREEN);
    WritePicture(Documents() + "c with a longer name.png", *wxBLUE);
    StartWithAPicture(*wxBLUE);
    ASSERT_EQ(list->GetItemCount(), 3);
    TMyTempDir shots;
    const wxRect area = ListArea();
    const wxColour selection = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);

    m_frame->GetFolderPane().SelectAllFiles();
    ASSERT_TRUE(RunEventLoopUntil([&] {
        return CountColour(ScreenImage(area, shots.File("all.png")), selection) > 0;
    })) << "the selection is drawn in the highlight colour";

    input.Click(area.GetBottomRight() - wxPoint(10, 10));
    ASSERT_TRUE(RunEventLoopUntil([&] { return list->GetFirstSelected() == -1; }));
    int marks = -1;
    EXPECT_TRUE(RunEventLoopUntil([&] {
        marks = CountColour(ScreenImage(area, shots.File("none.png")), selection);
        return marks == 0;
    })) << marks
        << " pixels in the highlight colour";
}

// Select all, then a click on one item: the highlight stays within that
// item's cell, with no mark left at the other names.
TEST_F(FolderPaneInFrameRightButton, AfterSelectAllAClickOnOneItemLeavesTheHighlightInItsCellOnly)
{
    WritePicture(Documents() + "b with a rather long name for its cell.png", *wxGREEN);
    WritePicture(Documents() + "c.png", *wxBLUE);
    StartWithAPicture(*wxBLUE);
    ASSERT_EQ(list->GetItemCount(), 3);
    TMyTempDir shots;
    const wxRect area = ListArea();
    const wxColour selection = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    m_frame->GetFolderPane().SelectAllFiles();
    ASSERT_TRUE(RunEventLoopUntil([&] { return list->GetSelectedItemCount() == 3; }));

    input.Click(IconCentre(*list, 1));
    ASSERT_TRUE(RunEventLoopUntil([&] { return list->GetSelectedItemCount() == 1 && list->IsSelected(1); }));
    wxRect cell;
    ASSERT_TRUE(list->GetItemRect(1, cell));
    int inside = 0;
    int outside = -1;
    EXPECT_TRUE(RunEventLoopUntil([&] {
        wxImage shot = ScreenImage(area, shots.File("one.png"));
        const int all = CountColour(shot, selection);
        inside = CountColour(shot.GetSubImage(cell), selection);
        outside = all - inside;
        return outside == 0 && inside > 0;
    })) << outside
        << " pixels in the highlight colour outside the cell, " << inside << " inside";
}

} // namespace
