/*
 * Tests that TMyWindowPlacementWindow applies a placement to a real frame and reports the frame's
 * rectangle back. Each test gets a fresh frame with a 200 x 200 minimum size. It covers four
 * cases: a rectangle set before the frame is shown, a move the frame makes itself, a size below
 * the minimum, and a rectangle that lies on no display, which falls back to the first-start
 * placement.
 */
#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/frame.h>

#include "platform/TMyWindowPlacementWindow.h"
#include "support/GuiTestSupport.h"

namespace {

// Only the normal rectangle is filled, as left, top, right and bottom, where right and bottom lie
// one past the last pixel. For example, (120, 90, 760, 570) is a 640 x 480 window at (120, 90).
// The other fields keep their defaults.
TMyWindowPlacement NormalPlacement(int left, int top, int right, int bottom)
{
    TMyWindowPlacement placement;
    placement.normalPosition = {left, top, right, bottom};
    return placement;
}

class TMyWindowPlacementWindowTest : public ::testing::Test {
protected:
    // Where a placement on no display goes.
    const TMyWindowPlacement firstStart = NormalPlacement(100, 100, 600, 600);

    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "placement");
        frame->SetMinSize(wxSize(200, 200));
        placement = std::make_unique<TMyWindowPlacementWindow>(*frame);
    }

    void TearDown() override
    {
        // The placement object is released first, while the frame it was built on still exists.
        placement.reset();
        DestroyAndWaitUntilGone(frame);
    }

    void ShowFrame()
    {
        ASSERT_TRUE(ShowAndWaitUntilPainted(frame));
        SyncWithXServer();
    }

    wxFrame* frame = nullptr;
    std::unique_ptr<TMyWindowPlacementWindow> placement;
};

TEST_F(TMyWindowPlacementWindowTest, AppliedRectangleIsReportedBackAsWindowsWould)
{
    // The placement is set before the frame is shown, so showing it is what applies the rectangle.
    placement->Set(NormalPlacement(120, 90, 760, 570), firstStart);
    ShowFrame();

    EXPECT_EQ(frame->GetRect(), wxRect(120, 90, 640, 480));
    const TMyWindowPlacement got = placement->Get();
    EXPECT_EQ(got, NormalPlacement(120, 90, 760, 570));
    EXPECT_EQ(got.length, 44u);
    EXPECT_EQ(got.showCmd, TMyWindowPlacement::ShowNormal);
}

TEST_F(TMyWindowPlacementWindowTest, FollowsTheUsersMovesAndResizes)
{
    ShowFrame();
    frame->SetSize(300, 200, 450, 350);
    // The event loop runs until the frame reports the new rectangle, so Get reads the moved frame:
    // 300 + 450 = 750 and 200 + 350 = 550.
    RunEventLoopUntil([this] { return frame->GetRect() == wxRect(300, 200, 450, 350); });

    EXPECT_EQ(placement->Get(), NormalPlacement(300, 200, 750, 550));
}

TEST_F(TMyWindowPlacementWindowTest, SizeBelowTheMinimumGrowsToTheMinimum)
{
    // This rectangle is 10 wide and -20 high; the position is kept and both sides grow to the
    // frame's 200 minimum.
    placement->Set(NormalPlacement(50, 60, 60, 40), firstStart);
    ShowFrame();

    EXPECT_EQ(frame->GetRect(), wxRect(50, 60, 200, 200));
}

TEST_F(TMyWindowPlacementWindowTest, RectangleOnNoDisplayIsBroughtBackOnScreen)
{
    const wxRect screen = wxDisplay(0u).GetGeometry();
    // The left edge lies 1000 pixels right of display 0, so the rectangle is on no display; its
    // 400 x 300 size is kept.
    placement->Set(NormalPlacement(screen.GetRight() + 1000, 50, screen.GetRight() + 1400, 350), firstStart);
    ShowFrame();

    const wxRect rect = frame->GetRect();
    EXPECT_EQ(rect.GetSize(), wxSize(400, 300));
    EXPECT_EQ(rect.GetPosition(), wxPoint(100, 100)) << "the first-start position";
    EXPECT_TRUE(screen.Contains(rect)) << rect.x << "," << rect.y;
}

} // namespace
