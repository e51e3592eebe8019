#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/process.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/stdpaths.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/FrameTestSupport.h"
#include "app/TMyAppStrings.h"
#include "folder/TMyFolderPane.h"
#include "settings/TMyOptionStore.h"
#include "support/GuiTestSupport.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestSupport.h"

// How the folder pane sits on a GTK desktop: the header shortened to fit,
// clean selection drawing, renaming from the keyboard and the right-button
// drop menu.
namespace {

using Names = std::vector<wxString>;

void WritePicture(const wxString& path, const wxColour& colour)
{
    wxImage picture(16, 16);
    picture.SetRGB(wxRect(0, 0, 16, 16), colour.Red(), colour.Green(), colour.Blue());
    ASSERT_TRUE(picture.SaveFile(path, wxBITMAP_TYPE_PNG)) << path;
}

Names FileNames(const wxString& directory)
{
    Names names;
    wxString name;
    wxDir dir(directory);
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES); more; more = dir.GetNext(&name))
        names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

// Runs each step from its own one-shot timer, `spacing` ms apart: a drag
// only starts from input that arrives spaced in time.
class TMySpacedSteps {
public:
    TMySpacedSteps(std::vector<std::function<void()>> steps, int spacing) : m_steps(std::move(steps))
    {
        for (size_t i = 0; i < m_steps.size(); ++i) {
            m_timers.push_back(std::make_unique<wxTimer>());
            m_timers.back()->Bind(wxEVT_TIMER, [this, i](wxTimerEvent&) {
                m_steps[i]();
                ++m_finished;
            });
            m_timers.back()->StartOnce(200 + spacing * static_cast<int>(i));
        }
    }
    bool Done() const { return m_finished == m_steps.size(); }

private:
    std::vector<std::function<void()>> m_steps;
    std::vector<std::unique_ptr<wxTimer>> m_timers;
    size_t m_finished = 0;
};

class FolderPaneFit : public ::testing::Test {
protected:
    void SetUp() override
    {
        const TMyAppStrings& s = GetAppStrings();
        GetOptionStore().SetOption(s.ValThreadInterval, 30);
        GetOptionStore().SetOption(s.ValGotImageCountMax, 1000);
        frame = new wxFrame(nullptr, wxID_ANY, "folder pane", wxPoint(0, 0), wxSize(780, 600));
        pane = std::make_unique<TMyFolderPane>(frame, [](bool) {}, [] {});
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        sizer->Add(pane->GetWindow(), 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        frame->Layout();
        ASSERT_TRUE(RunEventLoopUntil([&] { return List()->IsShownOnScreen(); }));
    }

    void TearDown() override
    {
        pane.reset();
        frame->Destroy();
        RunEventLoopFor(20);
    }

    void Watch(const Names& names)
    {
        const wxColour colours[] = {*wxRED, *wxGREEN, *wxBLUE, *wxCYAN, *wxLIGHT_GREY};
        for (size_t i = 0; i < names.size(); ++i)
            WritePicture(dir.File(names[i]), colours[i % 5]);
        pane->SetDirectory(dir.Path() + "/");
        ASSERT_TRUE(RunEventLoopUntil([&] { return List()->GetItemCount() == static_cast<long>(names.size()); }));
        RunEventLoopFor(100);
    }

    void ResizeFrame(const wxSize& size)
    {
        frame->SetSize(size);
        RunEventLoopUntil([&] { return frame->GetSize() == size; }, 2000);
        RunEventLoopFor(200);
    }

    wxListView* List() const { return pane->GetList(); }
    wxWindow* ListMouseWindow() const { return List()->GetChildren().GetFirst()->GetData(); }

    wxRect ItemRect(long item) const
    {
        wxRect rect;
        EXPECT_TRUE(List()->GetItemRect(item, rect));
        return rect;
    }

    // Screen point in the middle of an item's picture.
    wxPoint IconPoint(long item) const
    {
        wxRect rect;
        EXPECT_TRUE(List()->GetItemRect(item, rect, wxLIST_RECT_ICON));
        return ListMouseWindow()->ClientToScreen(rect.GetPosition() + rect.GetSize() / 2);
    }

    // Screen point on an item's name. The generic list gives no rectangle
    // of the name alone, so the point is found where a hit test says so.
    wxPoint LabelPoint(long item) const
    {
        const wxRect near = ItemRect(item).Inflate(40);
        for (int y = near.GetBottom(); y >= near.y; --y)
            for (int x = near.x; x <= near.GetRight(); x += 4) {
                int flags = 0;
                if (List()->HitTest(wxPoint(x, y), flags) == item && (flags & wxLIST_HITTEST_ONITEMLABEL))
                    return ListMouseWindow()->ClientToScreen(wxPoint(x + 2, y - 3));
            }
        ADD_FAILURE() << "no name found for item " << item;
        return {};
    }

    void ClickAt(const wxPoint& point)
    {
        wxUIActionSimulator simulator;
        simulator.MouseMove(point);
        RunEventLoopFor(50);
        simulator.MouseClick();
    }

    bool WaitForEditField() const
    {
        return RunEventLoopUntil([&] { return List()->GetEditControl() != nullptr; }, 3000);
    }

    Names Labels() const
    {
        Names labels;
        for (long item = 0; item < List()->GetItemCount(); ++item)
            labels.push_back(List()->GetItemText(item));
        return labels;
    }

    TMyTempDir dir;
    TMyMessageBoxRecorder boxes;
    wxFrame* frame = nullptr;
    std::unique_ptr<TMyFolderPane> pane;
};

// A long directory is shortened in the middle as soon as it is shown: the
// header keeps the pane's width instead of growing to the whole text.
TEST_F(FolderPaneFit, TheHeaderFitsThePaneFromTheFirstPaint)
{
    ResizeFrame(wxSize(300, 600));
    wxString deep = dir.Path();
    for (int i = 0; i < 6; ++i)
        deep += "/a-rather-long-folder-name-" + wxString::Format("%d", i);
    ASSERT_TRUE(wxFileName::Mkdir(deep, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    pane->SetDirectory(deep + "/");
    auto* header = dynamic_cast<wxStaticText*>(pane->GetWindow()->FindWindow("staticText"));
    ASSERT_NE(header, nullptr);
    ASSERT_TRUE(RunEventLoopUntil([&] { return header->GetLabel() == " " + deep + "/ "; }));
    RunEventLoopFor(200);
    EXPECT_GT(header->GetTextExtent(header->GetLabel()).x, pane->GetWindow()->GetClientSize().x);
    EXPECT_EQ(header->GetSize().x, pane->GetWindow()->GetClientSize().x);
    EXPECT_EQ(header->GetPosition().x, 0);
}

// The keyboard way to rename: F2 on the selected file, type, Enter.
TEST_F(FolderPaneFit, F2EditsTheSelectedNameAndEnterRenamesTheFile)
{
    Watch({"photo.png", "taken.png"});
    ClickAt(IconPoint(0));
    ASSERT_TRUE(RunEventLoopUntil([&] { return List()->IsSelected(0); }));

    wxUIActionSimulator simulator;
    simulator.Char(WXK_F2);
    ASSERT_TRUE(WaitForEditField()) << "F2 starts the edit";
    RunEventLoopFor(100);
    simulator.Text("holiday");
    simulator.Char(WXK_RETURN);

    EXPECT_TRUE(RunEventLoopUntil([&] { return FileNames(dir.Path()) == Names{"holiday.png", "taken.png"}; }));
    EXPECT_TRUE(RunEventLoopUntil([&] { return Labels() == Names{"holiday.png", "taken.png"}; }));
    EXPECT_TRUE(boxes.Boxes().empty());
}

// A second click on the label of the selected file, slower than a double
// click, starts the edit as well.
TEST_F(FolderPaneFit, ASlowSecondClickOnTheLabelEditsIt)
{
    Watch({"photo.png", "taken.png"});
    ClickAt(LabelPoint(1));
    ASSERT_TRUE(RunEventLoopUntil([&] { return List()->IsSelected(1); }));
    RunEventLoopFor(wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC) + 300);
    ClickAt(LabelPoint(1));
    ASSERT_TRUE(WaitForEditField());

    wxUIActionSimulator simulator;
    RunEventLoopFor(100);
    simulator.Text("later");
    simulator.Char(WXK_RETURN);
    EXPECT_TRUE(RunEventLoopUntil([&] { return FileNames(dir.Path()) == Names{"later.png", "photo.png"}; }));
}

// A mouse drag from `from` to `to` (screen points) with the right button,
// then `keys` for the menu that asks what to do.
std::vector<std::function<void()>> RightDragSteps(wxPoint from, wxPoint to, const std::vector<int>& keys)
{
    auto simulator = std::make_shared<wxUIActionSimulator>();
    std::vector<std::function<void()>> steps;
    steps.push_back([=] { simulator->MouseMove(from); });
    steps.push_back([=] { simulator->MouseDown(wxMOUSE_BTN_RIGHT); });
    for (int i = 1; i <= 4; ++i)
        steps.push_back([=] { simulator->MouseMove(from + wxPoint(3 * i, 2 * i)); });
    for (int i = 1; i <= 12; ++i)
        steps.push_back([=] { simulator->MouseMove(from + (to - from) * i / 12); });
    steps.push_back([=] { simulator->MouseMove(to + wxPoint(2, 1)); });
    steps.push_back([=] { simulator->MouseMove(to); });
    steps.push_back([=] { simulator->MouseUp(wxMOUSE_BTN_RIGHT); });
    steps.push_back([] {});
    steps.push_back([] {});
    for (int key : keys)
        steps.push_back([=] { simulator->Char(key); });
    return steps;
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
    RunEventLoopFor(200);
    const wxPoint empty = ListMouseWindow()->ClientToScreen(wxPoint(500, 300));
    TMySpacedSteps drag(RightDragSteps(wxPoint(975, 175), empty, {WXK_DOWN, WXK_RETURN}), 80);
    RunEventLoopUntil([&] { return drag.Done(); }, 15000);
    EXPECT_TRUE(drag.Done());
    EXPECT_TRUE(RunEventLoopUntil([&] { return FileNames(dir.Path()) == Names{"here.png", "there.png"}; }))
        << FileNames(dir.Path()).size();
    EXPECT_EQ(FileNames(other.Path()), Names{"there.png"});
}

// Files dragged with the right button within the list itself: "Copy here"
// makes a numbered copy beside the original.
TEST_F(FolderPaneFit, ARightDragOntoTheListAsksAndCopyHereCopies)
{
    Watch({"a.png"});
    ClickAt(IconPoint(0));
    ASSERT_TRUE(RunEventLoopUntil([&] { return List()->IsSelected(0); }));
    const wxPoint empty = ListMouseWindow()->ClientToScreen(wxPoint(500, 300));
    TMySpacedSteps drag(RightDragSteps(IconPoint(0), empty, {WXK_DOWN, WXK_RETURN}), 80);
    RunEventLoopUntil([&] { return drag.Done(); }, 15000);
    EXPECT_TRUE(drag.Done());
    EXPECT_TRUE(RunEventLoopUntil([&] { return FileNames(dir.Path()) == Names{"a (2).png", "a.png"}; }))
        << FileNames(dir.Path()).size();
}

// In the program's frame the list also has the folder commands' context
// menu; a right-button drag must still reach the drop menu.
class FolderPaneInFrameRightButton : public TMyFrameSession {
protected:
    // Starts the frame with a.png and the files already in the documents
    // directory listed; returns the middle of a.png's picture.
    wxPoint StartWithAPicture()
    {
        WritePicture(Documents() + "a.png", *wxRED);
        Start();
        list = m_frame->GetFolderPane().GetList();
        window = list->GetChildren().GetFirst()->GetData();
        const long files = static_cast<long>(FileNames(Documents()).size());
        EXPECT_TRUE(RunEventLoopUntil([&] { return list->GetItemCount() == files; }, 20000));
        wxRect icon;
        EXPECT_TRUE(list->GetItemRect(0, icon, wxLIST_RECT_ICON));
        return window->ClientToScreen(icon.GetPosition() + icon.GetSize() / 2);
    }

    wxListView* list = nullptr;
    wxWindow* window = nullptr;
};

TEST_F(FolderPaneInFrameRightButton, ARightDragWithinTheListAsksAndCopyHereCopies)
{
    const wxPoint from = StartWithAPicture();
    const wxSize client = window->GetClientSize();
    const wxPoint to = window->ClientToScreen(wxPoint(client.x - 40, client.y - 40));

    TMySpacedSteps drag(RightDragSteps(from, to, {WXK_DOWN, WXK_RETURN}), 80);
    RunEventLoopUntil([&] { return drag.Done(); }, 15000);
    EXPECT_TRUE(drag.Done());
    EXPECT_TRUE(RunEventLoopUntil([&] { return FileNames(Documents()) == Names{"a (2).png", "a.png"}; }))
        << FileNames(Documents()).size();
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
                          [] {}, [=] { simulator->Char(WXK_ESCAPE); }},
                         150);
    EXPECT_TRUE(RunEventLoopUntil([&] { return click.Done(); }, 5000));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(FileNames(Documents()), Names{"a.png"});
}

// What the screen shows in `area`, read by ImageMagick's import from the X
// server, so that it is what was really drawn.
wxImage ScreenImage(const wxRect& area, const wxString& file)
{
    const wxString command = wxString::Format("import -window root -crop %dx%d+%d+%d +repage png:%s", area.width,
                                              area.height, area.x, area.y, file);
    wxArrayString output;
    wxArrayString errors;
    if (wxExecute(command, output, errors, wxEXEC_SYNC) != 0)
        return wxImage();
    return wxImage(file, wxBITMAP_TYPE_PNG);
}

int CountColour(const wxImage& image, const wxColour& colour)
{
    int count = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            count += image.GetRed(x, y) == colour.Red() && image.GetGreen(x, y) == colour.Green() &&
                     image.GetBlue(x, y) == colour.Blue();
    return count;
}

// Select all, then a click on the empty part of the list: no trace of the
// selection may stay, also where a name's highlight reached past its cell.
TEST_F(FolderPaneInFrameRightButton, NoSelectionMarksStayAfterSelectAllAndAClickElsewhere)
{
    WritePicture(Documents() + "b.png", *wxGREEN);
    WritePicture(Documents() + "c with a longer name.png", *wxBLUE);
    StartWithAPicture();
    ASSERT_EQ(list->GetItemCount(), 3);
    // Thumbnails come in name order; the last one repaints the whole list.
    ASSERT_TRUE(RunEventLoopUntil([&] {
        const wxImage shown = list->GetImageList(wxIMAGE_LIST_NORMAL)->GetBitmap(2).ConvertToImage();
        return shown.GetBlue(64, 64) == 255 && shown.GetRed(64, 64) == 0;
    }));
    TMyTempDir shots;
    const wxRect area(window->ClientToScreen(wxPoint(0, 0)), window->GetClientSize());
    const wxColour selection = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);

    m_frame->GetFolderPane().SelectAllFiles();
    ASSERT_TRUE(RunEventLoopUntil([&] { return CountColour(ScreenImage(area, shots.File("all.png")), selection) > 0; }))
        << "the selection is drawn in the highlight colour";

    wxUIActionSimulator simulator;
    simulator.MouseMove(area.GetBottomRight() - wxPoint(10, 10));
    RunEventLoopFor(100);
    simulator.MouseClick();
    ASSERT_TRUE(RunEventLoopUntil([&] { return list->GetFirstSelected() == -1; }));
    int marks = -1;
    EXPECT_TRUE(RunEventLoopUntil([&] {
        marks = CountColour(ScreenImage(area, shots.File("none.png")), selection);
        return marks == 0;
    }))
        << marks << " pixels in the highlight colour";
}

} // namespace
