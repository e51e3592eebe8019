/*
 * Drives the split controller, its dialog and its canvas operation over a small construct, with no
 * image pane around them. Each test puts pictures into cells and selects some, then Open() builds
 * the controller. Its change callback logs every report in m_changes and moves the operation's
 * preview lines. Tests either poke the dialog's controls directly or run it modally through Run(),
 * whose script may set closeId. Only an OK result commits the operation, and m_splitCalls then
 * holds what the commit handed on: which columns and rows to split, and the offset for each
 * direction.
 */
#include <gtest/gtest.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>

#include "base/TMyAppStrings.h"
#include "operations/OperationTestSupport.h"
#include "operations/TMyConnectSpinCtrl.h"
#include "operations/TMyDialogSplit.h"
#include "operations/TMySplit.h"
#include "support/GuiTestSupport.h"

namespace {

// Blue and Green fill the pictures; Line is the colour LineAt compares canvas pixels with, so a
// pixel counts as a preview line only on an exact match.
const wxColour Blue(30, 30, 200);
const wxColour Green(30, 160, 30);
const wxColour Line(255, 150, 150);

// One report from the controller's change callback, with the fields in the callback's argument
// order, so tests can check both the switches and the positions of the last report.
struct Change {
    bool verticalOn;
    bool horizontalOn;
    int vertical;
    int horizontal;
};

// The split controller with its canvas operation over a construct, wired as
// the "Split" command wires them to the image pane: every change moves the
// preview lines.
class SplitTest : public OperationCanvasTest {
protected:
    // The controller is dropped first, while the canvas and operation that its callbacks reach are
    // still in place.
    void TearDown() override
    {
        m_controller.reset();
        OperationCanvasTest::TearDown();
    }

    // The dialog callback stores the dialog and sets the operation from it. Split() below
    // dereferences m_operation, so the operation must exist by the time the constructor returns.
    // The size limits then come from the operation's split range, which sets the spin and slider
    // ranges.
    void Open()
    {
        m_controller = std::make_unique<TMySplit>(
            [this](bool verticalOn, bool horizontalOn, int vertical, int horizontal) {
                // Every report is logged, and the preview is moved only once an operation is
                // present, so reports made before SetOperation are counted but drawn nowhere.
                m_changes.push_back({verticalOn, horizontalOn, vertical, horizontal});
                if (m_operation)
                    Split().SetPositions(verticalOn, horizontalOn, vertical, horizontal);
            },
            [](bool) {},
            [this](wxDialog* dialog) {
                m_dialog = dynamic_cast<TMyDialogSplit*>(dialog);
                SetOperation(dialog);
                // Below the main window, so that the canvas stays free.
                if (dialog)
                    dialog->Move(MainRect.x, MainRect.GetBottom() + 20);
            });
        const wxSize range = Split().GetSplitRange();
        m_controller->SetSizeLimit(range.x, range.y);
        Settle();
    }

    // The operation is committed only when the dialog ended with OK, so a cancelled run leaves
    // m_splitCalls empty; tests check exactly that after Cancel.
    bool Run(const std::function<void(int& closeId)>& script)
    {
        wxDialog* dialog = m_dialog;
        const bool ok = RunScripted([this] { return m_controller->Run(); }, dialog, script);
        if (ok)
            Split().Commit();
        return ok;
    }

    TMySplitOperation& Split() { return dynamic_cast<TMySplitOperation&>(*m_operation); }
    // The OK button is looked up by its standard id among the dialog's children.
    wxButton* OkButton() { return dynamic_cast<wxButton*>(m_dialog->FindWindow(wxID_OK)); }

    // Ranges come back as pairs so that a single EXPECT_EQ compares both ends.
    static std::pair<int, int> Range(const wxSpinCtrl* spin) { return {spin->GetMin(), spin->GetMax()}; }
    static std::pair<int, int> Range(const wxSlider* slider) { return {slider->GetMin(), slider->GetMax()}; }

    bool LineAt(const wxImage& canvas, const wxPoint& point) { return SameColour(canvas, point, Line); }

    std::unique_ptr<TMySplit> m_controller;
    TMyDialogSplit* m_dialog = nullptr;
    std::vector<Change> m_changes;
};

TEST_F(SplitTest, PositionsLeaveAPixelOnEachSideOfTheCentre)
{
    Put({0, 0}, wxSize(200, 160), Blue);
    m_selection = {{0, 0}};
    Open();
    struct Case {
        int size;
        std::pair<int, int> range;
    };
    // The cases fit a range of -(size/2 - 1) to (size - 1)/2 in integer division. For example, 100
    // gives -49..49, 101 gives -49..50, 2 gives 0..0 and 3 gives 0..1. A position of 0 stays valid
    // for every size, and the direction stays enabled even when 0 is the only position.
    const Case cases[] = {{100, {-49, 49}}, {101, {-49, 50}}, {2, {0, 0}}, {3, {0, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        m_controller->SetSizeLimit(c.size, c.size);
        EXPECT_EQ(Range(m_dialog->SpinCtrlSplitVertical), c.range);
        EXPECT_EQ(Range(m_dialog->SpinCtrlSplitHorizontal), c.range);
        // The toolkit's slider cannot show a range of one value; the spin
        // control still holds the position to it.
        if (c.range.first < c.range.second) {
            EXPECT_EQ(Range(m_dialog->SliderSplitVertical), c.range);
        }
        EXPECT_EQ(m_dialog->SpinCtrlSplitVertical->GetValue(), 0);
        EXPECT_TRUE(m_dialog->CheckBoxSplitVertical->IsEnabled());
    }
}

// A column (row) of less than two pixels cannot be split: that direction is
// left off, and with both off OK cannot be pressed.
TEST_F(SplitTest, DirectionWithoutRoomIsOff)
{
    Put({0, 0}, wxSize(200, 160), Blue);
    m_selection = {{0, 0}};
    Open();
    // Only the reports caused by the new limits below are kept.
    m_changes.clear();
    // A width of 1 turns the vertical direction off and reports it, while a height of 160 keeps
    // the horizontal one on, so OK stays enabled.
    m_controller->SetSizeLimit(1, 160);
    EXPECT_FALSE(m_dialog->CheckBoxSplitVertical->IsEnabled());
    EXPECT_FALSE(m_dialog->SpinCtrlSplitVertical->IsEnabled());
    ASSERT_FALSE(m_changes.empty());
    EXPECT_FALSE(m_changes.back().verticalOn);
    EXPECT_TRUE(m_changes.back().horizontalOn);
    EXPECT_TRUE(OkButton()->IsEnabled());
    // A height of 1 now turns the second direction off as well, leaving nothing to split.
    m_controller->SetSizeLimit(0, 1);
    EXPECT_FALSE(m_changes.back().horizontalOn);
    EXPECT_FALSE(OkButton()->IsEnabled());
}

TEST_F(SplitTest, RangeKeepsCentredElementsWhole)
{
    Put({0, 0}, wxSize(300, 100), Blue);
    Put({0, 1}, wxSize(120, 90), Green);
    Put({1, 1}, wxSize(80, 70), Blue);
    m_selection = {{0, 1}};
    Open();
    // Column 0 is 300 wide, but the range follows the centred element in the selected cell, which
    // is 120 wide. Across, row 1 holds elements 90 and 70 high, and the range takes the smaller
    // one.
    EXPECT_EQ(Split().GetSplitRange(), wxSize(120, 70)) << "row 1 holds a centred element 70 high";
    EXPECT_EQ(Range(m_dialog->SpinCtrlSplitVertical), std::make_pair(-59, 59));
    // The first controller goes before the construct's alignment changes, and a new one is opened
    // over the changed construct.
    m_controller.reset();

    // Elements hugging a side may lie beside the line and move whole.
    SetAlignTrim({0, 1}, TMyAlignFlags(false, false, false, true), TMyTrims());
    SetAlignTrim({1, 1}, TMyAlignFlags(false, false, true, false), TMyTrims());
    m_selection = {{0, 1}, {1, 1}};
    Open();
    EXPECT_EQ(Split().GetSplitRange(), wxSize(80, 90)) << "the narrower column; row 1 is 90 high";
    m_controller.reset();
    m_selection = {{0, 1}};
    Open();
    EXPECT_EQ(Split().GetSplitRange().x, 300) << "only a west-aligned element: the column width";
}

TEST_F(SplitTest, LinesStandAtThePositionsAtDisplayZoom)
{
    Put({0, 0}, wxSize(200, 160), Blue);
    m_selection = {{0, 0}};
    Open();
    // Cell (50, 50)-(150, 130) on the canvas; centres x 100, y 90.
    wxImage canvas = Render();
    // Each line runs to the cell's last pixel, 130 down and 150 across, and stops there.
    EXPECT_TRUE(LineAt(canvas, wxPoint(100, 51)));
    EXPECT_TRUE(LineAt(canvas, wxPoint(100, 130)));
    EXPECT_FALSE(LineAt(canvas, wxPoint(100, 131)));
    EXPECT_TRUE(LineAt(canvas, wxPoint(51, 90)));
    EXPECT_TRUE(LineAt(canvas, wxPoint(150, 90)));
    EXPECT_FALSE(LineAt(canvas, wxPoint(151, 90)));

    // SetValue on a spin control raises no event of its own, so the change reaches the controller
    // through ReportSpinValue.
    m_dialog->SpinCtrlSplitVertical->SetValue(21);
    ReportSpinValue(m_dialog->SpinCtrlSplitVertical);
    m_dialog->SpinCtrlSplitHorizontal->SetValue(-9);
    ReportSpinValue(m_dialog->SpinCtrlSplitHorizontal);
    EXPECT_EQ(m_dialog->SliderSplitVertical->GetValue(), 21) << "the slider mirrors the spin control";
    canvas = Render();
    EXPECT_TRUE(LineAt(canvas, wxPoint(110, 60))) << "21 at 50 %: 10 canvas pixels right";
    EXPECT_FALSE(LineAt(canvas, wxPoint(100, 60)));
    // -9 * 0.5 = -4.5 is truncated to -4, which puts the horizontal line at 90 - 4 = 86.
    EXPECT_TRUE(LineAt(canvas, wxPoint(60, 86))) << "-9 at 50 %: 4 up, truncated";

    SetZoom(0.35);
    canvas = Render();
    // Cell (50, 50)-(120, 106): centre x 85 + int(21 * 0.35).
    EXPECT_TRUE(LineAt(canvas, wxPoint(92, 60)));
}

// With gutters and a margin the lines run through the centres of the cells
// and across the grid only.
TEST_F(SplitTest, LinesStandInTheCellsBesideGuttersAndMargin)
{
    Put({0, 0}, wxSize(200, 160), Blue);
    Put({1, 0}, wxSize(100, 160), Green);
    m_construct.SetSpacing(TMySpacing{40, 0, 20});
    UpdateView();
    m_selection = {{1, 0}};
    Open();
    // At 50 %: margin 10, gutter 20; cells 60..160 and 180..230 across, 60..140 down.
    const wxImage canvas = Render();
    // The vertical line stands in column 1 at 180 + 50 / 2 = 205. Only cell (1, 0) is selected,
    // yet the horizontal line crosses column 0 as well, running from 61 to 230.
    EXPECT_TRUE(LineAt(canvas, wxPoint(205, 61)));
    EXPECT_TRUE(LineAt(canvas, wxPoint(205, 140)));
    EXPECT_FALSE(LineAt(canvas, wxPoint(205, 141))) << "not into the margin";
    EXPECT_TRUE(LineAt(canvas, wxPoint(61, 100)));
    EXPECT_TRUE(LineAt(canvas, wxPoint(170, 100))) << "across the gutter";
    EXPECT_TRUE(LineAt(canvas, wxPoint(230, 100)));
    EXPECT_FALSE(LineAt(canvas, wxPoint(231, 100)));
    EXPECT_FALSE(LineAt(canvas, wxPoint(59, 100)));
}

TEST_F(SplitTest, CheckBoxesSwitchDirectionsAndOk)
{
    Put({0, 0}, wxSize(200, 160), Blue);
    m_selection = {{0, 0}};
    Open();
    // The script never sets closeId, and the test expects the run to end without a split.
    Run([&](int&) {
        m_input.ClickOn(m_dialog->CheckBoxSplitVertical);
        EXPECT_FALSE(m_dialog->SpinCtrlSplitVertical->IsEnabled());
        EXPECT_FALSE(m_dialog->SliderSplitVertical->IsEnabled());
        EXPECT_TRUE(OkButton()->IsEnabled());
        EXPECT_FALSE(m_changes.back().verticalOn);
        // The vertical line no longer stands at x 100 once its direction is off.
        EXPECT_FALSE(LineAt(Render(), wxPoint(100, 60)));

        m_input.ClickOn(m_dialog->CheckBoxSplitHorizontal);
        EXPECT_FALSE(OkButton()->IsEnabled());
        m_input.ClickOn(m_dialog->CheckBoxSplitHorizontal);
        EXPECT_TRUE(OkButton()->IsEnabled());

        m_dialog->SpinCtrlSplitHorizontal->SetValue(7);
        ReportSpinValue(m_dialog->SpinCtrlSplitHorizontal);
        // The reset button checks both directions again and sets both positions back to 0, and it
        // reports that state once.
        m_input.ClickOn(m_dialog->BitmapButtonSplitReset);
        EXPECT_TRUE(m_dialog->CheckBoxSplitVertical->IsChecked());
        EXPECT_TRUE(m_dialog->SpinCtrlSplitVertical->IsEnabled());
        EXPECT_EQ(m_dialog->SpinCtrlSplitHorizontal->GetValue(), 0);
        EXPECT_EQ(m_dialog->SliderSplitHorizontal->GetValue(), 0);
        const Change& last = m_changes.back();
        EXPECT_TRUE(last.verticalOn && last.horizontalOn);
        EXPECT_EQ(last.horizontal, 0);
    });
    EXPECT_TRUE(m_splitCalls.empty()) << "Cancel splits nothing";
}

TEST_F(SplitTest, OnlyTheSlidersThumbIsTakenOver)
{
    Put({0, 0}, wxSize(200, 160), Blue);
    m_selection = {{0, 0}};
    Open();
    wxSlider* slider = m_dialog->SliderSplitVertical;
    // The value is set first and a scroll event is then built by hand, since SetValue alone raises
    // no event. Only a thumb-track event is expected to reach the spin control and the callback.
    const auto send = [slider](wxEventType type, int value) {
        slider->SetValue(value);
        wxScrollEvent event(type, slider->GetId(), value, wxHORIZONTAL);
        event.SetEventObject(slider);
        slider->GetEventHandler()->ProcessEvent(event);
    };
    m_changes.clear();
    send(wxEVT_SCROLL_LINEDOWN, 5);
    EXPECT_TRUE(m_changes.empty());
    EXPECT_EQ(m_dialog->SpinCtrlSplitVertical->GetValue(), 0);
    send(wxEVT_SCROLL_THUMBTRACK, 12);
    EXPECT_EQ(m_dialog->SpinCtrlSplitVertical->GetValue(), 12);
    ASSERT_EQ(m_changes.size(), 1u);
    EXPECT_EQ(m_changes[0].vertical, 12);
}

// At 50 % a picture 400 wide is a cell from x 50 to 250, its line at 150.
TEST_F(SplitTest, DraggingALineSetsThePositionAndEscapeBringsItBack)
{
    Put({0, 0}, wxSize(400, 100), Blue);
    m_selection = {{0, 0}};
    Open();
    wxSpinCtrl* spin = m_dialog->SpinCtrlSplitVertical;
    const bool ok = Run([&](int& closeId) {
        const wxPoint line(150, 60);
        // Twenty pixels off the line the cursor is left alone; two pixels off, it becomes the
        // sizing cursor that marks a grab.
        m_input.MoveTo(Screen(line + wxPoint(20, 0)));
        EXPECT_TRUE(m_canvas->GetCursor().IsSameAs(wxNullCursor) || !m_canvas->GetCursor().IsOk());
        m_input.MoveTo(Screen(line + wxPoint(2, 0)));
        EXPECT_TRUE(m_canvas->GetCursor().IsSameAs(GetAppStrings().CursorSizeWE));
        m_input.Press();
        EXPECT_EQ(wxWindow::FindFocus(), spin);
        // The press was 2 pixels right of the line and the pointer travels 32 pixels. The result
        // still equals 30 canvas pixels: the pointer's place, 120, against the centre 150.
        m_input.MoveInSteps(Screen(line + wxPoint(2, 0)), Screen(line + wxPoint(-30, 0)));
        EXPECT_EQ(spin->GetValue(), -60) << "30 canvas pixels at 50 %";
        EXPECT_EQ(m_dialog->SliderSplitVertical->GetValue(), -60);
        EXPECT_EQ(m_changes.back().vertical, -60);
        EXPECT_TRUE(LineAt(Render(), wxPoint(120, 60))) << "the line follows the pointer";

        // Escape before the release puts back the value held at the press and reports it. The
        // release afterwards keeps that value.
        m_input.Key(WXK_ESCAPE);
        EXPECT_EQ(spin->GetValue(), 0);
        EXPECT_EQ(m_dialog->SliderSplitVertical->GetValue(), 0);
        EXPECT_EQ(m_changes.back().vertical, 0);
        EXPECT_TRUE(LineAt(Render(), wxPoint(150, 60)));
        m_input.Release();

        // A second drag, released normally, keeps its position for the commit.
        m_input.MoveTo(Screen(line));
        m_input.Press();
        m_input.MoveInSteps(Screen(line), Screen(line + wxPoint(-30, 0)));
        m_input.Release();
        EXPECT_EQ(spin->GetValue(), -60);
        closeId = wxID_OK;
    });
    EXPECT_TRUE(ok);
    ASSERT_EQ(m_splitCalls.size(), 1u);
    EXPECT_EQ(m_splitCalls[0].columns, std::vector<std::uint64_t>{0});
    EXPECT_EQ(m_splitCalls[0].rows, std::vector<std::uint64_t>{0});
    // The vertical direction passes the dragged offset, and the horizontal one, still checked,
    // passes its position of 0.
    EXPECT_EQ(m_splitCalls[0].columnOffset, -60);
    EXPECT_EQ(m_splitCalls[0].rowOffset, 0);
}

// The keyboard stays where the dialog and the press put it: Escape released
// during the drag belongs to the drag alone; only afterwards is it the
// dialog's Cancel again.
TEST_F(SplitTest, EscapeDuringALineDragKeepsTheDialogAndWhatWasTypedIntoIt)
{
    Put({0, 0}, wxSize(400, 100), Blue);
    m_selection = {{0, 0}};
    Open();
    wxSpinCtrl* vertical = m_dialog->SpinCtrlSplitVertical;
    wxSpinCtrl* horizontal = m_dialog->SpinCtrlSplitHorizontal;
    // The spy counts presses of the dialog's Cancel button, so an Escape that reached the dialog
    // would show up there.
    TMyButtonSpy cancel(m_dialog, wxID_CANCEL);
    const bool ok = Run([&](int& closeId) {
        m_input.ClickOn(horizontal);
        ASSERT_TRUE(RunEventLoopUntil([&] { return wxWindow::FindFocus() == horizontal; }));
        // Typing -7 into the horizontal control first lets the test check that the drag's Escape
        // leaves other input alone.
        horizontal->SetSelection(-1, -1);
        wxUIActionSimulator().Text("-7");
        m_input.Key(WXK_TAB);
        ASSERT_TRUE(RunEventLoopUntil([&] { return !m_changes.empty() && m_changes.back().horizontal == -7; }));

        const wxPoint line(150, 60);
        m_input.MoveTo(Screen(line + wxPoint(20, 0)));
        m_input.MoveTo(Screen(line + wxPoint(2, 0)));
        ASSERT_TRUE(m_canvas->GetCursor().IsSameAs(GetAppStrings().CursorSizeWE));
        m_input.Press();
        m_input.MoveInSteps(Screen(line + wxPoint(2, 0)), Screen(line + wxPoint(-30, 0)));
        ASSERT_EQ(vertical->GetValue(), -60);
        // Counting from here shows how many reports the Escape and the release add.
        const size_t changesBeforeEscape = m_changes.size();

        m_input.Key(WXK_ESCAPE);
        EXPECT_EQ(cancel.Count(), 0) << "the dialog was cancelled by the drag's Escape";
        EXPECT_TRUE(m_dialog->IsShown());
        EXPECT_EQ(vertical->GetValue(), 0) << "the value at the press";
        EXPECT_EQ(m_dialog->SliderSplitVertical->GetValue(), 0);
        EXPECT_EQ(horizontal->GetValue(), -7);
        // Exactly one report is expected: the restored vertical value, together with the typed
        // horizontal one.
        ASSERT_EQ(m_changes.size(), changesBeforeEscape + 1) << "only the drag's cancel is reported";
        EXPECT_EQ(m_changes.back().vertical, 0);
        EXPECT_EQ(m_changes.back().horizontal, -7);
        EXPECT_TRUE(LineAt(Render(), wxPoint(150, 60)));
        m_input.Release();
        EXPECT_EQ(cancel.Count(), 0);
        EXPECT_EQ(m_changes.size(), changesBeforeEscape + 1);

        m_input.Key(WXK_ESCAPE);
        ASSERT_TRUE(RunEventLoopUntil([&] { return cancel.Count() == 1; })) << "Escape cancels the dialog again";
        // The dialog is ended by the Cancel that the second Escape pressed, so Run returns false.
        closeId = wxID_NONE;
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(cancel.Count(), 1);
    EXPECT_TRUE(m_splitCalls.empty()) << "Cancel splits nothing";
}

TEST_F(SplitTest, DragIsClampedToTheRange)
{
    Put({0, 0}, wxSize(100, 100), Blue);
    m_selection = {{0, 0}};
    Open();
    Run([&](int&) {
        // Cell x 50..100 on the canvas, line at 75; horizontal line at y 75.
        const wxPoint line(75, 55);
        m_input.MoveTo(Screen(line));
        m_input.Press();
        // A drag of 30 canvas pixels at 50 % would mean -60, but a cell 100 wide allows no less
        // than -49, so the value stops there.
        m_input.MoveInSteps(Screen(line), Screen(line + wxPoint(-30, 0)));
        EXPECT_EQ(m_dialog->SpinCtrlSplitVertical->GetValue(), -49);
        // The right button cancels the drag while the left is still held, and the left is released
        // after it.
        m_input.RightPress();
        m_input.RightRelease();
        EXPECT_EQ(m_dialog->SpinCtrlSplitVertical->GetValue(), 0) << "the right button cancels too";
        m_input.Release();
    });
}

TEST_F(SplitTest, CommitSplitsTheSelectedColumnsAndRowsOfTheCheckedDirections)
{
    for (std::uint64_t column = 0; column < 6; ++column)
        Put({column, 0}, wxSize(100, 80), column % 2 ? Blue : Green);
    Put({2, 1}, wxSize(100, 80), Blue);
    Put({5, 1}, wxSize(100, 80), Blue);
    // Cell (2, 0) and cell (2, 1) share column 2, so the commit is expected to name column 2 once,
    // in ascending order with 5.
    m_selection = {{5, 1}, {2, 0}, {2, 1}};
    Open();
    const bool ok = Run([&](int& closeId) {
        // The horizontal direction starts checked, so this click turns it off, leaving only the
        // vertical split.
        m_input.ClickOn(m_dialog->CheckBoxSplitHorizontal);
        m_dialog->SpinCtrlSplitVertical->SetValue(-7);
        ReportSpinValue(m_dialog->SpinCtrlSplitVertical);
        closeId = wxID_OK;
    });
    EXPECT_TRUE(ok);
    ASSERT_EQ(m_splitCalls.size(), 1u);
    EXPECT_EQ(m_splitCalls[0].columns, (std::vector<std::uint64_t>{2, 5}));
    // With the horizontal direction off, no row is passed at all, even though rows 0 and 1 are
    // selected.
    EXPECT_TRUE(m_splitCalls[0].rows.empty());
    EXPECT_EQ(m_splitCalls[0].columnOffset, -7);
    EXPECT_EQ(m_splitCalls[0].rowOffset, 0) << "an unchecked direction passes 0";
}

} // namespace
