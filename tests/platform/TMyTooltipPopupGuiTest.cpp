/*
 * Exercises TMyTooltipPopup on a real display: a frame is shown and painted before each test and
 * destroyed after it. Each test shows text at a screen point with ShowAt and checks the lines from
 * GetLines and the rectangle from GetScreenRect. The popup wraps text to MaxWidth, keeps explicit
 * line breaks, stays on the display and off the pointer, and hides on Hide or on empty text.
 * SyncWithXServer is called before geometry is read wherever the window must first reach the
 * server.
 */
#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/frame.h>

#include <stdexcept>

#include "base/TMyAppStrings.h"
#include "platform/TMyTooltipPopup.h"
#include "support/GuiTestSupport.h"

namespace {

class TooltipPopupGui : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "tip", wxPoint(0, 0), wxSize(300, 200));
        // An ASSERT in SetUp ends the test if the frame never paints, so no popup is built on a
        // parent that is not shown.
        ASSERT_TRUE(ShowAndWaitUntilPainted(m_frame));
    }

    void TearDown() override { DestroyAndWaitUntilGone(m_frame); }

    // Joins the lines with nothing between them, so equality with the input shows that wrapping
    // only splits the text and never adds or drops characters.
    wxString Joined(const TMyTooltipPopup& popup) const
    {
        wxString text;
        for (const wxString& line : popup.GetLines())
            text += line;
        return text;
    }

    static constexpr int MaxWidth = 350;
    wxFrame* m_frame = nullptr;
};

wxString Repeated(const wxString& piece, int times)
{
    wxString text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

TEST_F(TooltipPopupGui, ShortTextIsOneLineBelowThePointer)
{
    TMyTooltipPopup popup(m_frame, MaxWidth);
    const wxPoint pointer(400, 300);
    popup.ShowAt(pointer, "alpha.jpg");
    SyncWithXServer();

    ASSERT_TRUE(popup.IsShown());
    EXPECT_EQ(popup.GetLines(), std::vector<wxString>{"alpha.jpg"});
    const wxRect rect = popup.GetScreenRect();
    // The tip's top-left corner is the pointer moved by TooltipPointerOffset from the application
    // strings.
    EXPECT_EQ(rect.GetTopLeft(), pointer + GetAppStrings().TooltipPointerOffset);
    EXPECT_LT(rect.width, MaxWidth);
    EXPECT_FALSE(rect.Contains(pointer));
}

struct TMyWrapCase {
    const char* name;
    wxString text;
    wxUniChar lineEnd; // every line but the last ends with it (0: no rule)
};

TEST_F(TooltipPopupGui, LongTextWrapsWithinTheMaximumWidth)
{
    const std::vector<TMyWrapCase> cases = {
        {"path breaks after separators", "/home/someone" + Repeated("/holiday-pictures", 12) + "/IMG_0001.jpg", '/'},
        {"sentence breaks after spaces", Repeated("tiles of pictures ", 12) + "end", ' '},
        {"one long word breaks anywhere", Repeated("x", 300), 0},
    };
    TMyTooltipPopup popup(m_frame, MaxWidth);
    int singleLineHeight = 0;
    // A one-character tip gives the height of a single line, which the wrapped tips are measured
    // against.
    popup.ShowAt({100, 100}, "x");
    singleLineHeight = popup.GetScreenRect().height;

    for (const TMyWrapCase& c : cases) {
        SCOPED_TRACE(c.name);
        popup.ShowAt({100, 100}, c.text);
        SyncWithXServer();
        const std::vector<wxString> lines = popup.GetLines();
        // Every case must need at least three lines, which also backs the height check below.
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(Joined(popup), c.text);
        const wxRect rect = popup.GetScreenRect();
        EXPECT_LE(rect.width, MaxWidth);
        // Lines are filled, not broken at every opportunity.
        EXPECT_GT(rect.width, MaxWidth * 3 / 4);
        EXPECT_GT(rect.height, singleLineHeight * 2);
        if (c.lineEnd != 0) {
            // The last line is skipped because it ends with the end of the text, not at a break.
            for (size_t i = 0; i + 1 < lines.size(); ++i)
                EXPECT_EQ(lines[i].Last(), c.lineEnd) << lines[i];
        }
    }
}

TEST_F(TooltipPopupGui, LineBreaksInTheTextAreKept)
{
    TMyTooltipPopup popup(m_frame, MaxWidth);
    popup.ShowAt({100, 100}, "first\nsecond");
    EXPECT_EQ(popup.GetLines(), (std::vector<wxString>{"first", "second"}));
}

// Near the display's bottom right corner the tip goes above and left of the
// pointer instead, fully on screen and never under the pointer.
TEST_F(TooltipPopupGui, StaysOnTheDisplayAtItsCorner)
{
    const wxRect display = wxDisplay(0u).GetGeometry();
    // GetRight and GetBottom give the last pixel inside the display, so the pointer is five pixels
    // in from the bottom-right corner.
    const wxPoint pointer(display.GetRight() - 5, display.GetBottom() - 5);
    TMyTooltipPopup popup(m_frame, MaxWidth);
    popup.ShowAt(pointer, "/a/rather/long/path/to/some/picture/IMG_0001.jpg");
    SyncWithXServer();

    const wxRect rect = popup.GetScreenRect();
    EXPECT_TRUE(display.Contains(rect)) << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height;
    EXPECT_FALSE(rect.Contains(pointer));
    EXPECT_LT(rect.GetBottom(), pointer.y);
    EXPECT_LT(rect.GetRight(), pointer.x);
}

TEST_F(TooltipPopupGui, HideAndEmptyTextLeaveNoTip)
{
    TMyTooltipPopup popup(m_frame, MaxWidth);
    popup.ShowAt({100, 100}, "alpha");
    ASSERT_TRUE(popup.IsShown());
    popup.Hide();
    EXPECT_FALSE(popup.IsShown());
    // A hidden tip reports an empty rectangle.
    EXPECT_TRUE(popup.GetScreenRect().IsEmpty());

    popup.ShowAt({100, 100}, "alpha");
    // Empty text hides a tip that is showing.
    popup.ShowAt({100, 100}, "");
    EXPECT_FALSE(popup.IsShown());
}

// The frame taking its popup with it must not leave the handle dangling.
TEST_F(TooltipPopupGui, OutlivingItsFrameIsHarmless)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "short-lived");
    frame->Show();
    TMyTooltipPopup popup(frame, MaxWidth);
    popup.ShowAt({100, 100}, "alpha");
    // Deleting the parent frame destroys the popup's window while the popup object lives on;
    // ShowAt after that must show nothing.
    delete frame;
    SyncWithXServer();
    EXPECT_FALSE(popup.IsShown());
    popup.ShowAt({100, 100}, "beta");
    EXPECT_FALSE(popup.IsShown());
}

} // namespace
