/*
 * Runs the align/trim and split commands on a real image pane and drives their dialogs with real
 * and xdotool input. The fixture's dialog handler records every call it receives and hands the
 * dialog to the pane, which switches the pane into operation mode. AlignTrim and Split pass a
 * script that works the open dialog and sets closeId to wxID_OK to accept it. A script that leaves
 * closeId alone ends in a cancel, as the tests expecting false show. The tests then check history
 * steps, trims, selection, column widths, the saved image, Escape during a canvas drag, and the
 * dialogs' remembered placement and check boxes.
 */
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/spinctrl.h>
#include <wx/uiaction.h>

#include "image/TMyImageData.h"
#include "operations/NMyOperationCommands.h"
#include "operations/OperationTestSupport.h"
#include "operations/TMyConnectSpinCtrl.h"
#include "operations/TMyDialogAlignTrim.h"
#include "operations/TMyDialogSplit.h"
#include "pane/TMyDrawObjBase.h"
#include "support/GuiTestSupport.h"

namespace {

const wxColour Red(200, 30, 30);
const wxColour Blue(30, 30, 200);
const wxColour Green(30, 160, 30);
const wxColour Yellow(220, 200, 40);
// This is the colour that ColourBounds looks for in the rendered layers to measure the selection
// frame on the canvas.
const wxColour Frame(255, 150, 150);

// The two commands run on a real image pane, with the pane taking the
// dialog into operation mode as the main frame's dialog handler does.
class OperationCommandsTest : public PaneGuiTest {
protected:
    void SetUp() override
    {
        PaneGuiTest::SetUp();
        // m_frame is the top window only during the test; TearDown clears it before the base
        // fixture tears the pane down.
        wxTheApp->SetTopWindow(m_frame);
    }

    void TearDown() override
    {
        wxTheApp->SetTopWindow(nullptr);
        PaneGuiTest::TearDown();
    }

    // This is called with the dialog when it opens and, as the tests show, with nullptr once it
    // closes. m_dialog follows the current value, m_dialogCalls keeps every call, and
    // SetOperation(nullptr) returns the pane to normal mode.
    void OnDialog(wxDialog* dialog)
    {
        m_dialog = dialog;
        m_dialogCalls.push_back(dialog);
        Pane().SetOperation(dialog);
    }

    bool AlignTrim(const std::function<void(int& closeId)>& script)
    {
        return RunScripted(
            [this] {
                return NMyOperationCommands::RunAlignTrim(Pane(), [this](wxDialog* d) { OnDialog(d); });
            },
            m_dialog, script);
    }

    bool Split(const std::function<void(int& closeId)>& script)
    {
        return RunScripted(
            [this] { return NMyOperationCommands::RunSplit(Pane(), [this](wxDialog* d) { OnDialog(d); }); },
            m_dialog, script);
    }

    // The reference form of dynamic_cast throws std::bad_cast when the open dialog is of the other
    // kind.
    TMyDialogAlignTrim& AlignTrimDialog() { return dynamic_cast<TMyDialogAlignTrim&>(*m_dialog); }
    TMyDialogSplit& SplitDialog() { return dynamic_cast<TMyDialogSplit&>(*m_dialog); }

    // Commits a spin control's value as the user does by leaving it.
    static void Enter(wxSpinCtrl* spin, int value)
    {
        spin->SetValue(value);
        // SetValue by itself does not send the spin event that an edit by the user sends, so the
        // value is reported explicitly.
        ReportSpinValue(spin);
    }


    const TMyTrims& TrimsOf(const TMyElementKey& key) { return Pane().FindElement(key).GetTrim(); }

    // One xdotool command; windows stay enabled while it runs, or they get no input.
    static void Xdotool(const wxString& arguments)
    {
        // The command must exit with status 0; the arguments are added to the failure message.
        ASSERT_EQ(wxExecute("xdotool " + arguments, wxEXEC_SYNC | wxEXEC_NODISABLE), 0) << arguments;
    }

    void ControlClick(const wxPoint& display)
    {
        // Holding Control while clicking adds the cell to the selection instead of replacing it.
        KeyDown(WXK_CONTROL);
        Click(display);
        KeyUp(WXK_CONTROL);
    }

    wxDialog* m_dialog = nullptr;
    std::vector<wxDialog*> m_dialogCalls;
    TMyRealInput m_input;
};

TEST_F(OperationCommandsTest, AlignTrimOkRecordsOneStepAndCancelRestoresWithoutOne)
{
    Build({{{0, 0}, Picture("a.png", Red)}, {{1, 0}, Picture("b.png", Blue, wxSize(800, 500))}});
    const int steps = HistorySteps();
    Pane().SelectAll();

    const bool ok = AlignTrim([&](int& closeId) {
        EXPECT_NE(Pane().FindDrawObj(KindOperation), nullptr);
        EXPECT_EQ(Pane().FindDrawObj(KindSelectImages), nullptr) << "operation mode";
        // b.png is 500 high, so a north trim can reach at most 499 before nothing of it is left.
        EXPECT_EQ(AlignTrimDialog().SpinCtrlTrimNorth->GetMax(), 499) << "the smaller picture limits the trim";
        Enter(AlignTrimDialog().SpinCtrlTrimNorth, 10);
        // Two values are entered before OK, yet the history grows by one step below, so preview
        // changes record no steps.
        Enter(AlignTrimDialog().SpinCtrlTrimNorth, 12);
        EXPECT_EQ(TrimsOf({0, 0}).North(), 12) << "previewed at once";
        EXPECT_EQ(TrimsOf({1, 0}).North(), 12);
        closeId = wxID_OK;
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(HistorySteps(), steps + 1);
    EXPECT_EQ(TrimsOf({0, 0}).North(), 12);
    EXPECT_EQ(TrimsOf({1, 0}).North(), 12);
    // The last call was with nullptr, which means the dialog was handed back when the command
    // ended.
    EXPECT_EQ(m_dialogCalls.back(), nullptr);
    EXPECT_EQ(Pane().FindDrawObj(KindOperation), nullptr);
    EXPECT_NE(Pane().FindDrawObj(KindSelectImages), nullptr) << "normal mode again";
    Pane().SelectAll();

    // This script never sets closeId, so the run is cancelled, and both the trim and the West
    // check box click must be rolled back.
    const bool cancelled = AlignTrim([&](int&) {
        Enter(AlignTrimDialog().SpinCtrlTrimNorth, 30);
        m_input.ClickOn(AlignTrimDialog().CheckBoxAlignWest);
        EXPECT_EQ(TrimsOf({1, 0}).North(), 30);
        EXPECT_TRUE(Pane().FindElement({1, 0}).GetAlign().West());
    });
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(Pane().GetSelection(), (std::set<TMyElementKey>{{0, 0}, {1, 0}})) << "the selection stays";
    EXPECT_EQ(TrimsOf({0, 0}).North(), 12);
    EXPECT_EQ(TrimsOf({1, 0}).North(), 12);
    EXPECT_FALSE(Pane().FindElement({1, 0}).GetAlign().West());
    EXPECT_EQ(HistorySteps(), steps + 1);
}

TEST_F(OperationCommandsTest, ControlWheelDuringAlignTrimMakesTheCopyAtTheNewScale)
{
    Build({{{0, 0}, Picture("a.png", Red)}});
    Pane().SelectAll();
    AlignTrim([&](int&) {
        MoveTo(wxPoint(80, 70));
        // At 10 % the 1000 x 600 picture is drawn as 100 x 60 at 50,50.
        wxRect frame = ColourBounds(RenderLayers(), Frame, wxRect(Canvas()->GetVirtualSize()));
        EXPECT_EQ(frame, wxRect(50, 50, 100, 60));
        KeyDown(WXK_CONTROL);
        // Button 4 is the wheel turned up; with Control held, it changes the zoom instead of
        // scrolling.
        ASSERT_EQ(wxExecute("xdotool click 4", wxEXEC_SYNC | wxEXEC_NODISABLE), 0);
        ASSERT_TRUE(RunEventLoopUntil([&] { return Pane().GetZoom() > 0.1; }));
        KeyUp(WXK_CONTROL);
        frame = ColourBounds(RenderLayers(), Frame, wxRect(Canvas()->GetVirtualSize()));
        // 1000 x 600 at 15 % gives 150 x 90; the origin stays at 50,50.
        EXPECT_EQ(frame, wxRect(50, 50, 150, 90)) << "at 15 %";
    });
}

// Columns 5 and 2 hold selected cells: column 5 is split first, so that
// column 2's split does not move it before its turn.
TEST_F(OperationCommandsTest, SplitCommitKeepsBothHalvesSelected)
{
    std::vector<std::pair<TMyElementKey, wxString>> row;
    // Columns alternate Green and Blue, so neighbouring cells differ.
    for (std::uint64_t column = 0; column < 6; ++column)
        row.push_back({{column, 0}, Picture(wxString::Format("%llu.png", (unsigned long long)column),
                                            column % 2 ? Blue : Green)});
    Build(row);
    const int steps = HistorySteps();
    // A plain click selects cell 2 alone, and the Control click adds cell 5.
    Click(Centre(UniformCell(2, 0)));
    ControlClick(Centre(UniformCell(5, 0)));
    ASSERT_EQ(Pane().GetSelection(), (std::set<TMyElementKey>{{2, 0}, {5, 0}}));

    const bool ok = Split([&](int& closeId) {
        EXPECT_TRUE(SplitDialog().CheckBoxSplitHorizontal->IsChecked());
        // Unchecking the horizontal split leaves only the vertical line. The minimum of -499 shows
        // that the value is an offset from the centre of a 1000-wide column.
        m_input.ClickOn(SplitDialog().CheckBoxSplitHorizontal);
        EXPECT_EQ(SplitDialog().SpinCtrlSplitVertical->GetMin(), -499);
        // An offset of 100 puts the line at 500 + 100 = 600, giving halves of 600 and 400. Column
        // 2 becomes 2 and 3, old columns 3 and 4 move to 4 and 5, and old column 5 becomes 6 and
        // 7.
        Enter(SplitDialog().SpinCtrlSplitVertical, 100);
        closeId = wxID_OK;
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(Pane().GetSelection(), (std::set<TMyElementKey>{{2, 0}, {3, 0}, {6, 0}, {7, 0}}));
    EXPECT_EQ(HistorySteps(), steps + 1);
    const int widths[] = {1000, 1000, 600, 400, 1000, 1000, 600, 400};
    for (std::uint64_t column = 0; column < 8; ++column)
        EXPECT_EQ(Pane().GetColumnWidth(column), widths[column]) << column;
    // With the horizontal split off, no row 1 appears, so its height stays 0.
    EXPECT_EQ(Pane().GetRowHeight(1), 0) << "no row was split";
}

TEST_F(OperationCommandsTest, SplitCancelChangesNothing)
{
    Build({{{0, 0}, Picture("a.png", Red)}, {{1, 0}, Picture("b.png", Blue)}});
    const int steps = HistorySteps();
    Pane().SelectAll();
    EXPECT_FALSE(Split([&](int&) { Enter(SplitDialog().SpinCtrlSplitVertical, 100); }));
    EXPECT_EQ(HistorySteps(), steps);
    EXPECT_EQ(Pane().GetColumnWidth(0), 1000);
    // Column 2 still has width 0, which shows that no new column was made.
    EXPECT_EQ(Pane().GetColumnWidth(2), 0);
}

TEST_F(OperationCommandsTest, SplitLeavesTheSavedPictureUnchanged)
{
    Build({{{0, 0}, Picture("a.png", Red)},
           {{1, 0}, Picture("b.png", Blue, wxSize(700, 500))},
           {{0, 1}, Picture("c.png", Green, wxSize(900, 400))},
           {{1, 1}, Picture("d.png", Yellow, wxSize(500, 650))}});
    Pane().SelectAll();
    // Trims and align flags of every kind, so the halves must carry them.
    ASSERT_TRUE(AlignTrim([&](int& closeId) {
        m_input.ClickOn(AlignTrimDialog().CheckBoxAlignWest);
        Enter(AlignTrimDialog().SpinCtrlTrimNorth, 30);
        Enter(AlignTrimDialog().SpinCtrlTrimEast, -40);
        closeId = wxID_OK;
    }));
    const wxString before = m_files.File("before.png");
    const wxString after = m_files.File("after.png");
    ASSERT_TRUE(Pane().Save(before));

    Pane().SelectAll();
    // Odd offsets on both axes put the cuts inside every picture, so the halves must carry the
    // earlier trims and align flags exactly.
    ASSERT_TRUE(Split([&](int& closeId) {
        Enter(SplitDialog().SpinCtrlSplitVertical, 37);
        Enter(SplitDialog().SpinCtrlSplitHorizontal, -11);
        closeId = wxID_OK;
    }));
    // Before the split there are only two columns, so a column 3 with any width means the split
    // took place.
    EXPECT_EQ(Pane().GetColumnWidth(3) > 0, true) << "the columns were split";
    ASSERT_TRUE(Pane().Save(after));

    const wxImage expected(before, wxBITMAP_TYPE_PNG);
    const wxImage actual(after, wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(expected.IsOk() && actual.IsOk());
    ASSERT_EQ(actual.GetSize(), expected.GetSize());
    int differing = 0;
    for (int y = 0; y < expected.GetHeight(); ++y)
        for (int x = 0; x < expected.GetWidth(); ++x)
            differing += !SameColour(actual, wxPoint(x, y),
                                     wxColour(expected.GetRed(x, y), expected.GetGreen(x, y), expected.GetBlue(x, y)));
    // Any pixel that differs between the two saved images means the split changed the mosaic's
    // output.
    EXPECT_EQ(differing, 0);
}

// A canvas drag of either dialog as a user's hand gives it through the X
// server, after a number was typed into another field: the main window gets
// the input focus (as a click-to-focus window manager gives it on the press),
// the left button goes down on the edge or line and stays down through the
// moves, Escape is pressed and released, and only then the button comes up.
// The drag is cancelled; the dialog, and the number typed into it, stay.
// (xdotool's --clearmodifiers would release the button before the key and so
// end the drag instead: the button's state is read back before the key.)
TEST_F(OperationCommandsTest, EscapeWithTheButtonHeldCancelsOnlyTheCanvasDrag)
{
    struct Case {
        const char* name;
        bool split;
        wxPoint press;
        int draggedValue;
    };
    // One 1000 x 600 picture, at 50,50 on the canvas as 100 x 60: 3 pixels
    // inside its west edge, which then follows the pointer, and on the
    // vertical split line through the column's centre.
    const Case cases[] = {{"align/trim edge", false, wxPoint(53, 80), 430},
                          {"split line", true, wxPoint(100, 65), 400}};
    Build({{{0, 0}, Picture("a.png", Red)}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pane().SelectAll();
        const auto script = [&](int& closeId) {
            wxSpinCtrl* typed = c.split ? SplitDialog().SpinCtrlSplitHorizontal : AlignTrimDialog().SpinCtrlTrimEast;
            wxSpinCtrl* dragged = c.split ? SplitDialog().SpinCtrlSplitVertical : AlignTrimDialog().SpinCtrlTrimWest;
            m_input.ClickOn(typed);
            ASSERT_TRUE(RunEventLoopUntil([&] { return wxWindow::FindFocus() == typed; }));
            typed->SetSelection(-1, -1);
            wxUIActionSimulator().Text("12");
            m_input.Key(WXK_TAB);
            ASSERT_TRUE(RunEventLoopUntil([&] { return wxWindow::FindFocus() != typed; }));
            ASSERT_NE(wxWindow::FindFocus(), dragged) << "the dialog remembers another field";
            TMyButtonSpy cancel(m_dialog, wxID_CANCEL);
            // The press point is converted from virtual canvas coordinates to client coordinates,
            // then to screen coordinates for xdotool.
            const wxPoint screen = Canvas()->ClientToScreen(Canvas()->CalcScrolledPosition(c.press));
            // The main window is found by its exact title and focused, as a click-to-focus window
            // manager would focus it on the press.
            Xdotool(wxString::Format("search --sync --onlyvisible --name '^%s$' windowfocus --sync",
                                     m_frame->GetTitle()));
            Xdotool(wxString::Format("mousemove --sync %d %d", screen.x + 4, screen.y));
            Xdotool(wxString::Format("mousemove --sync %d %d", screen.x, screen.y));
            Xdotool("mousedown 1");
            // Eight moves of 5 pixels make a 40-pixel drag with the button held down the whole
            // time.
            for (int step = 1; step <= 8; ++step)
                Xdotool(wxString::Format("mousemove --sync %d %d", screen.x + 5 * step, screen.y));
            ASSERT_TRUE(RunEventLoopUntil([&] { return dragged->GetValue() == c.draggedValue; }))
                << "dragged 40 pixels at 10 %: " << dragged->GetValue();
            // The button must still be down when Escape arrives, or the test would be checking a
            // drag that had already finished.
            ASSERT_TRUE(wxGetMouseState().LeftIsDown());

            Xdotool("key Escape");
            // The dragged field going back to 0 shows that Escape undid the drag itself.
            EXPECT_TRUE(RunEventLoopUntil([&] { return dragged->GetValue() == 0; })) << "the drag is cancelled";
            Xdotool("mouseup 1");
            ASSERT_TRUE(RunEventLoopUntil([&] { return !wxGetMouseState().LeftIsDown(); }));
            Settle();
            // cancel counts wxID_CANCEL reaching the dialog; none may arrive from the same Escape.
            EXPECT_EQ(cancel.Count(), 0) << "the dialog was cancelled by the drag's Escape";
            EXPECT_TRUE(m_dialog->IsShown());
            EXPECT_EQ(typed->GetValue(), 12);
            EXPECT_EQ(dragged->GetValue(), 0);
            closeId = wxID_OK;
        };
        const bool ok = c.split ? Split(script) : AlignTrim(script);
        EXPECT_TRUE(ok);
        if (c.split) {
            // The vertical value is back at 0 after the cancel, so the line sits at the centre,
            // 500.
            EXPECT_EQ(Pane().GetColumnWidth(0), 500) << "split where the line was before the drag";
            // The typed 12 is an offset from the centre row at 300, so the row is 312 high.
            EXPECT_EQ(Pane().GetRowHeight(0), 312) << "split where the typed number put the line";
        } else {
            EXPECT_EQ(TrimsOf({0, 0}), TMyTrims(0, 12, 0, 0));
        }
        // Undo restores the single picture, so the second case starts from the same unsplit
        // mosaic.
        Pane().Undo();
    }
}

TEST_F(OperationCommandsTest, DialogsAreCentredAtFirstUseAndRememberPositionAndChecks)
{
    Build({{{0, 0}, Picture("a.png", Red)}});
    Pane().SelectAll();
    // This position lies away from where the dialog opens centred, so a restored position cannot
    // be mistaken for the default one.
    const wxPoint moved(30, 740);
    Split([&](int&) {
        const wxRect rect = m_dialog->GetRect();
        const wxRect area = m_frame->GetScreenRect();
        EXPECT_EQ(rect.GetPosition(), wxPoint(area.x + (area.width - rect.width) / 2,
                                             area.y + (area.height - rect.height) / 2));
        // At first use the frames are shown and both split directions are checked.
        EXPECT_FALSE(SplitDialog().CheckBoxHideSelectingFrame->IsChecked());
        EXPECT_TRUE(SplitDialog().CheckBoxSplitVertical->IsChecked());
        EXPECT_TRUE(SplitDialog().CheckBoxSplitHorizontal->IsChecked());
        m_dialog->Move(moved);
        Settle();
        m_input.ClickOn(SplitDialog().CheckBoxHideSelectingFrame);
        // Hiding the frames takes effect while the dialog is still open.
        EXPECT_EQ(Pane().FindDrawObj(KindShowSelects), nullptr) << "frames hidden at once";
        m_input.ClickOn(SplitDialog().CheckBoxSplitVertical);
    });
    // The frames come back once the run ends, but the checked state is stored for the next run.
    EXPECT_NE(Pane().FindDrawObj(KindShowSelects), nullptr) << "frames back after the dialog";

    Split([&](int&) {
        EXPECT_EQ(m_dialog->GetPosition(), moved);
        EXPECT_TRUE(SplitDialog().CheckBoxHideSelectingFrame->IsChecked());
        EXPECT_EQ(Pane().FindDrawObj(KindShowSelects), nullptr) << "hidden for the whole run";
        EXPECT_FALSE(SplitDialog().CheckBoxSplitVertical->IsChecked());
        EXPECT_TRUE(SplitDialog().CheckBoxSplitHorizontal->IsChecked());
    });
    EXPECT_NE(Pane().FindDrawObj(KindShowSelects), nullptr);

    AlignTrim([&](int&) {
        // The hide-frames check box is stored per dialog, so the split dialog's setting does not
        // carry over to this one.
        EXPECT_FALSE(AlignTrimDialog().CheckBoxHideSelectingFrame->IsChecked()) << "each dialog has its own";
        m_dialog->Move(moved);
    });
    // Align/trim keeps its own position just as the split dialog does.
    AlignTrim([&](int&) { EXPECT_EQ(m_dialog->GetPosition(), moved); });
}

} // namespace
