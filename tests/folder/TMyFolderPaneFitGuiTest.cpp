#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/dir.h>
#include <wx/dcscreen.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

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

} // namespace
