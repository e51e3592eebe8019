#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/splitter.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/FrameTestSupport.h"
#include "app/TMyPaneSplitter.h"
#include "app/ToolbarOverflow.h"
#include "folder/TMyFolderPane.h"
#include "pane/TMyImagePane.h"

namespace {

class MosaicorFrameFirstStartTest : public TMyFrameSession {
protected:
    wxSplitterWindow* Splitter() { return m_frame->GetPaneSplitter().GetSplitter(); }
    wxWindow* Canvas() { return m_frame->GetImagePane().GetCanvas(); }
    wxRect WorkArea() { return wxDisplay(m_frame.get()).GetClientArea(); }

    // Both toolbars, once GTK has given the tools their places.
    void WaitForToolbarsInPlace()
    {
        RunEventLoopUntil([this] {
            return ToolsInOverflow(m_frame->GetToolBar()).empty() &&
                   ToolsInOverflow(m_frame->GetFolderPane().GetToolBar()).empty();
        }, 2000);
    }
};

class FirstStartLocationTest : public MosaicorFrameFirstStartTest, public ::testing::WithParamInterface<int> {};

// Without settings for the frame the window opens at (100, 100), 500 high,
// and wide enough for every tool of both toolbars, wherever the folder pane
// is; a screen too small for that keeps the whole window on it.
TEST_P(FirstStartLocationTest, ShowsEveryToolOfBothToolbarsWithinTheWorkArea)
{
    const TMyAppStrings& s = GetAppStrings();
    Store(s.RegKeyOption, s.ValFolderPaneLocation, long(GetParam()));

    MosaicorFrame& frame = Start();
    WaitForToolbarsInPlace();

    const wxRect area = WorkArea();
    const wxRect rect = frame.GetRect();
    SCOPED_TRACE(wxString::Format("window %d,%d %dx%d on work area %d,%d %dx%d", rect.x, rect.y, rect.width,
                                  rect.height, area.x, area.y, area.width, area.height).ToStdString());
    EXPECT_TRUE(area.Contains(rect));
    EXPECT_EQ(rect.height, std::min(500, area.height));
    EXPECT_GE(rect.width, std::min(500, area.width));
    if (area.Contains(wxRect(wxPoint(100, 100), rect.GetSize()))) {
        EXPECT_EQ(rect.GetPosition(), wxPoint(100, 100));
    }
    EXPECT_EQ(frame.GetPaneSplitter().GetFolderPaneLocation(), GetParam());

    // Only a screen narrower than the window would like may hide tools: the
    // main toolbar's once the window takes the whole width, the folder pane's
    // only when the image pane beside it has given way down to its minimum too.
    const bool wholeWidth = rect.width == area.width;
    const bool sideBySide = Splitter()->GetSplitMode() == wxSPLIT_VERTICAL;
    const int imagePaneWidth = Canvas()->GetSize().x;
    if (!wholeWidth) {
        EXPECT_EQ(Listed(ToolsInOverflow(frame.GetToolBar())), "") << "main toolbar";
    }
    if (!wholeWidth || (sideBySide && imagePaneWidth > s.MinPaneSize)) {
        EXPECT_EQ(Listed(ToolsInOverflow(frame.GetFolderPane().GetToolBar())), "") << "folder pane toolbar";
    }
    if (sideBySide) {
        EXPECT_LE(imagePaneWidth, 300);
        EXPECT_GE(imagePaneWidth, s.MinPaneSize);
        EXPECT_TRUE(imagePaneWidth == 300 || wholeWidth) << "the image pane gave way on a wide screen";
    }
}

std::string LocationName(const ::testing::TestParamInfo<int>& info)
{
    static const char* const names[] = {"Top", "Right", "Bottom", "Left"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(AllLocations, FirstStartLocationTest, ::testing::Values(0, 1, 2, 3), LocationName);

// Once the user has sized the window, the stored size and sash win even when
// they hide tools.
TEST_F(MosaicorFrameFirstStartTest, StoredPlacementAndSashWin)
{
    const TMyAppStrings& s = GetAppStrings();
    TMyWindowPlacement placement;
    placement.normalPosition = {120, 110, 120 + 420, 110 + 380};
    Store(s.RegKeyFormMain, s.ValWindowPlacement, placement);
    Store(s.RegKeyFormMain, s.ValSashPosition, std::make_pair(250, 300));

    MosaicorFrame& frame = Start();
    ASSERT_TRUE(WorkArea().Contains(wxRect(120, 110, 420, 380))) << "the case assumes a screen it fits on";

    EXPECT_EQ(frame.GetRect(), wxRect(120, 110, 420, 380));
    EXPECT_EQ(Canvas()->GetSize().x, 250);
}

// What the first start chose is what the user gets back next time.
TEST_F(MosaicorFrameFirstStartTest, FirstStartPlacementIsStoredAndComesBack)
{
    const TMyAppStrings& s = GetAppStrings();
    const wxRect first = Start().GetRect();
    Exit();

    TMyWindowPlacement expected;
    expected.normalPosition = {first.x, first.y, first.GetRight() + 1, first.GetBottom() + 1};
    EXPECT_EQ(Stored(s.RegKeyFormMain, s.ValWindowPlacement, TMyWindowPlacement()), expected);
    EXPECT_EQ(Start().GetRect(), first);
}

} // namespace
