/*
 * Tests the align-and-trim, split and spacing operation dialogs against the live widget toolkit,
 * each test building a dialog over the fixture's main frame. Per-dialog tables of ControlCase
 * entries drive ExpectControl, which finds each control by name and checks its id, type, label,
 * range, flags and first-use state. Layout tests call Settle first, then compare screen rectangles
 * to pin down the order and alignment of controls. Other tests close a dialog by ending its scope,
 * read the stored settings, and reopen it to confirm check boxes come back. The last test moves
 * the pointer to check that the focused control is restored.
 */
#include <gtest/gtest.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/stockitem.h>
#include <wx/tooltip.h>
#include <wx/uiaction.h>

#include <functional>
#include <set>

#include "base/TMyAppStrings.h"
#include "operations/DialogPlacementChecks.h"
#include "operations/DialogTestFixture.h"
#include "operations/TMyDialogAlignTrim.h"
#include "operations/TMyDialogSpacing.h"
#include "operations/TMyDialogSplit.h"
#include "support/GuiTestSupport.h"

namespace {

// Picks the branch of ExpectControl that checks a control; the two check box kinds share a branch
// and differ only in whether the box must be three-state.
enum class Kind { CheckBox3State, CheckBox, Spin, Slider, Text, ResetButton };

// One named control of a dialog and what it must be created with.
template <class Dialog>
struct ControlCase {
    // Looked up with FindWindow, compared with the window's own name, and shown by SCOPED_TRACE on
    // failures.
    const char* name;
    wxWindowID id;
    // Returns the dialog's pointer to the control so the test can confirm FindWindow found that
    // same object; the spacing labels have no such pointer and are fetched again by id.
    std::function<wxWindow*(Dialog&)> member;
    // Decides which of min, max, label, width and checked are checked at all; fields a kind
    // ignores are set to 0, "" or false.
    Kind kind;
    const char* label;  // check box label, text, or tooltip of the reset button
    int min, max;       // spin control and slider range
    // Checked as the exact minimum width for sliders, and only as a lower bound for spin controls;
    // zero skips the check, as for the split and spacing spin controls.
    int width;          // requested width, 0 when the default
    bool checked;       // initial state of a check box on first use
};

using AlignTrimCase = ControlCase<TMyDialogAlignTrim>;
using SplitCase = ControlCase<TMyDialogSplit>;
using SpacingCase = ControlCase<TMyDialogSpacing>;
using AT = TMyDialogAlignTrim;
using SP = TMyDialogSplit;
using SG = TMyDialogSpacing;

// Built once on first call as a function-local static and returned by reference, so every test
// sees the same table; entries may be in any order but their ids must differ.
const std::vector<AlignTrimCase>& AlignTrimControls()
{
    // Four three-state side boxes, four trim spin controls with a 0 to 100 range, the trim slider,
    // its label and the reset button.
    static const std::vector<AlignTrimCase> cases = {
        {"ID_BITMAPBUTTON_ALIGNTRIMRESET", AT::ID_BITMAPBUTTON_ALIGNTRIMRESET,
         [](AT& d) { return d.BitmapButtonAlignTrimReset; }, Kind::ResetButton, "Reset", 0, 0, 0, false},
        {"ID_CHECKBOX_ALIGNEAST", AT::ID_CHECKBOX_ALIGNEAST, [](AT& d) { return d.CheckBoxAlignEast; },
         Kind::CheckBox3State, "Right", 0, 0, 0, false},
        {"ID_CHECKBOX_ALIGNNORTH", AT::ID_CHECKBOX_ALIGNNORTH, [](AT& d) { return d.CheckBoxAlignNorth; },
         Kind::CheckBox3State, "Top", 0, 0, 0, false},
        {"ID_CHECKBOX_ALIGNSOUTH", AT::ID_CHECKBOX_ALIGNSOUTH, [](AT& d) { return d.CheckBoxAlignSouth; },
         Kind::CheckBox3State, "Bottom", 0, 0, 0, false},
        {"ID_CHECKBOX_ALIGNWEST", AT::ID_CHECKBOX_ALIGNWEST, [](AT& d) { return d.CheckBoxAlignWest; },
         Kind::CheckBox3State, "Left", 0, 0, 0, false},
        {"ID_CHECKBOX_HIDESELECTINGFRAME", AT::ID_CHECKBOX_HIDESELECTINGFRAME,
         [](AT& d) { return d.CheckBoxHideSelectingFrame; }, Kind::CheckBox, "Hide selecting frame", 0, 0, 0, false},
        {"ID_SLIDER_SLIDERTRIM", AT::ID_SLIDER_SLIDERTRIM, [](AT& d) { return d.SliderTrim; }, Kind::Slider, "",
         0, 100, 160, false},
        {"ID_SPINCTRL_TRIMEAST", AT::ID_SPINCTRL_TRIMEAST, [](AT& d) { return d.SpinCtrlTrimEast; }, Kind::Spin, "",
         0, 100, 75, false},
        {"ID_SPINCTRL_TRIMNORTH", AT::ID_SPINCTRL_TRIMNORTH, [](AT& d) { return d.SpinCtrlTrimNorth; }, Kind::Spin,
         "", 0, 100, 75, false},
        {"ID_SPINCTRL_TRIMSOUTH", AT::ID_SPINCTRL_TRIMSOUTH, [](AT& d) { return d.SpinCtrlTrimSouth; }, Kind::Spin,
         "", 0, 100, 75, false},
        {"ID_SPINCTRL_TRIMWEST", AT::ID_SPINCTRL_TRIMWEST, [](AT& d) { return d.SpinCtrlTrimWest; }, Kind::Spin, "",
         0, 100, 75, false},
        {"ID_STATICTEXT_TRIM", AT::ID_STATICTEXT_TRIM, [](AT& d) { return d.StaticTextTrim; }, Kind::Text, "None", 0,
         0, 0, false},
    };
    return cases;
}

// Same pattern for the split dialog; its two direction check boxes are the only ones here expected
// checked on first use.
const std::vector<SplitCase>& SplitControls()
{
    static const std::vector<SplitCase> cases = {
        {"ID_BITMAPBUTTON_SPLITRESET", SP::ID_BITMAPBUTTON_SPLITRESET, [](SP& d) { return d.BitmapButtonSplitReset; },
         Kind::ResetButton, "Reset", 0, 0, 0, false},
        {"ID_CHECKBOX_HIDESELECTINGFRAME", SP::ID_CHECKBOX_HIDESELECTINGFRAME,
         [](SP& d) { return d.CheckBoxHideSelectingFrame; }, Kind::CheckBox, "Hide selecting frame", 0, 0, 0, false},
        {"ID_CHECKBOX_SPLITHORIZONTAL", SP::ID_CHECKBOX_SPLITHORIZONTAL,
         [](SP& d) { return d.CheckBoxSplitHorizontal; }, Kind::CheckBox, "Horizontal", 0, 0, 0, true},
        {"ID_CHECKBOX_SPLITVERTICAL", SP::ID_CHECKBOX_SPLITVERTICAL, [](SP& d) { return d.CheckBoxSplitVertical; },
         Kind::CheckBox, "Vertical", 0, 0, 0, true},
        {"ID_SLIDER_SPLITHORIZONTAL", SP::ID_SLIDER_SPLITHORIZONTAL, [](SP& d) { return d.SliderSplitHorizontal; },
         Kind::Slider, "", 0, 100, 150, false},
        {"ID_SLIDER_SPLITVERTICAL", SP::ID_SLIDER_SPLITVERTICAL, [](SP& d) { return d.SliderSplitVertical; },
         Kind::Slider, "", 0, 100, 150, false},
        {"ID_SPINCTRL_SPLITHORIZONTAL", SP::ID_SPINCTRL_SPLITHORIZONTAL,
         [](SP& d) { return d.SpinCtrlSplitHorizontal; }, Kind::Spin, "", 0, 100, 0, false},
        {"ID_SPINCTRL_SPLITVERTICAL", SP::ID_SPINCTRL_SPLITVERTICAL, [](SP& d) { return d.SpinCtrlSplitVertical; },
         Kind::Spin, "", 0, 100, 0, false},
    };
    return cases;
}

// The spacing dialog has no slider or reset button; its spin controls range from 0 to 10000
// instead of 0 to 100.
const std::vector<SpacingCase>& SpacingControls()
{
    static const std::vector<SpacingCase> cases = {
        {"ID_CHECKBOX_HIDESELECTINGFRAME", SG::ID_CHECKBOX_HIDESELECTINGFRAME,
         [](SG& d) { return d.CheckBoxHideSelectingFrame; }, Kind::CheckBox, "Hide selecting frame", 0, 0, 0, false},
        {"ID_CHECKBOX_SPACINGSAMEGUTTERS", SG::ID_CHECKBOX_SPACINGSAMEGUTTERS,
         [](SG& d) { return d.CheckBoxSpacingSameGutters; }, Kind::CheckBox, "Same for both gutters", 0, 0, 0, true},
        {"ID_SPINCTRL_SPACINGCOLUMNS", SG::ID_SPINCTRL_SPACINGCOLUMNS, [](SG& d) { return d.SpinCtrlSpacingColumns; },
         Kind::Spin, "", 0, 10000, 0, false},
        {"ID_SPINCTRL_SPACINGROWS", SG::ID_SPINCTRL_SPACINGROWS, [](SG& d) { return d.SpinCtrlSpacingRows; },
         Kind::Spin, "", 0, 10000, 0, false},
        {"ID_SPINCTRL_SPACINGMARGIN", SG::ID_SPINCTRL_SPACINGMARGIN, [](SG& d) { return d.SpinCtrlSpacingMargin; },
         Kind::Spin, "", 0, 10000, 0, false},
        {"ID_STATICTEXT_SPACINGCOLUMNS", SG::ID_STATICTEXT_SPACINGCOLUMNS,
         [](SG& d) { return d.FindWindow(SG::ID_STATICTEXT_SPACINGCOLUMNS); }, Kind::Text, "Column gutter [pixels]",
         0, 0, 0, false},
        {"ID_STATICTEXT_SPACINGROWS", SG::ID_STATICTEXT_SPACINGROWS,
         [](SG& d) { return d.FindWindow(SG::ID_STATICTEXT_SPACINGROWS); }, Kind::Text, "Row gutter [pixels]", 0, 0,
         0, false},
        {"ID_STATICTEXT_SPACINGMARGIN", SG::ID_STATICTEXT_SPACINGMARGIN,
         [](SG& d) { return d.FindWindow(SG::ID_STATICTEXT_SPACINGMARGIN); }, Kind::Text, "Margin [pixels]", 0, 0, 0,
         false},
    };
    return cases;
}

// As narrow as asked where the toolkit allows, never narrower than the
// toolkit needs, even for the widest ranges the controllers set.
void ExpectRoomForLongNumbers(wxSpinCtrl* spin, int width)
{
    // The control may be wider than asked, for example 75 requested and 90 given, but never
    // narrower.
    EXPECT_GE(spin->GetSize().x, width);
    // Widens the range to the extremes this check allows, five-digit positive and negative values,
    // so the best size is measured for the longest text.
    spin->SetRange(-500, 99999);
    // Without this the cached best size from the narrow range would be compared and the check
    // would prove nothing.
    spin->InvalidateBestSize();
    EXPECT_LE(spin->GetBestSize().x, spin->GetSize().x);
    // Puts a 0 to 100 range back after measuring.
    spin->SetRange(0, 100);
}

// ASSERT failures return only from this function, so a missing control stops its own checks while
// the caller's loop goes on to the next case.
template <class Dialog>
void ExpectControl(Dialog& dialog, const ControlCase<Dialog>& c)
{
    SCOPED_TRACE(c.name);
    wxWindow* window = dialog.FindWindow(c.name);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window, c.member(dialog));
    EXPECT_EQ(window->GetId(), c.id);
    EXPECT_EQ(window->GetName(), c.name);
    // Spin controls are skipped here because ExpectRoomForLongNumbers checks their width as a
    // minimum instead.
    if (c.width && c.kind != Kind::Spin) {
        EXPECT_EQ(window->GetMinSize().x, c.width);
    }

    switch (c.kind) {
    case Kind::CheckBox3State:
    case Kind::CheckBox: {
        auto* check = dynamic_cast<wxCheckBox*>(window);
        ASSERT_NE(check, nullptr);
        EXPECT_EQ(check->GetLabel(), c.label);
        EXPECT_EQ(check->Is3State(), c.kind == Kind::CheckBox3State);
        // Even the three-state side boxes must not let a click cycle into the undetermined state.
        EXPECT_FALSE(check->Is3rdStateAllowedForUser());
        // Split's two direction boxes and spacing's "Same for both gutters" box start checked;
        // every other box starts unchecked.
        EXPECT_EQ(check->GetValue(), c.checked);
        break;
    }
    case Kind::Spin: {
        auto* spin = dynamic_cast<wxSpinCtrl*>(window);
        ASSERT_NE(spin, nullptr);
        EXPECT_EQ(spin->GetMin(), c.min);
        EXPECT_EQ(spin->GetMax(), c.max);
        EXPECT_EQ(spin->GetValue(), 0);
        // Neither arrow-key stepping nor wrapping past the ends may be turned on.
        EXPECT_FALSE(spin->HasFlag(wxSP_ARROW_KEYS));
        EXPECT_FALSE(spin->HasFlag(wxSP_WRAP));
        ExpectRoomForLongNumbers(spin, c.width);
        break;
    }
    case Kind::Slider: {
        auto* slider = dynamic_cast<wxSlider*>(window);
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->GetMin(), c.min);
        EXPECT_EQ(slider->GetMax(), c.max);
        EXPECT_EQ(slider->GetValue(), 0);
        EXPECT_TRUE(slider->HasFlag(wxSL_HORIZONTAL));
        break;
    }
    case Kind::Text: {
        auto* text = dynamic_cast<wxStaticText*>(window);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->GetLabel(), c.label);
        break;
    }
    case Kind::ResetButton: {
        auto* button = dynamic_cast<wxBitmapButton*>(window);
        ASSERT_NE(button, nullptr);
        // Guards the dereference below; a button without a tooltip would otherwise crash the test.
        ASSERT_NE(button->GetToolTip(), nullptr);
        EXPECT_EQ(button->GetToolTip()->GetTip(), c.label);
        EXPECT_TRUE(button->HasFlag(wxBORDER_NONE));
        // The normal, pressed and focused pictures must all be loaded and each 22 by 22 pixels.
        const wxBitmap pictures[] = {button->GetBitmapLabel(), button->GetBitmapPressed(), button->GetBitmapFocus()};
        for (const wxBitmap& picture : pictures) {
            ASSERT_TRUE(picture.IsOk());
            EXPECT_EQ(picture.GetSize(), wxSize(22, 22));
        }
        // Normal on a transparent ground; pressed and focused framed.
        const wxImage normal = pictures[0].ConvertToImage();
        EXPECT_TRUE(normal.HasMask() || normal.HasAlpha());
        // The top-left pixel is the probe: transparent on the normal picture, opaque on the
        // pressed and focused ones where a frame is drawn.
        EXPECT_TRUE(normal.IsTransparent(0, 0));
        for (const wxBitmap& framed : {pictures[1], pictures[2]})
            EXPECT_FALSE(framed.ConvertToImage().IsTransparent(0, 0));
        break;
    }
    }
}

// The stock OK and Cancel buttons below everything else, OK being the default.
void ExpectStockButtons(wxDialog& dialog)
{
    // dynamic_cast yields null both when the id is absent and when the window is not a wxButton,
    // and the ASSERTs catch either case.
    auto* ok = dynamic_cast<wxButton*>(dialog.FindWindow(wxID_OK));
    auto* cancel = dynamic_cast<wxButton*>(dialog.FindWindow(wxID_CANCEL));
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(ok->GetLabel(), wxGetStockLabel(wxID_OK));
    EXPECT_EQ(cancel->GetLabel(), wxGetStockLabel(wxID_CANCEL));
    // OK must be the item that Enter activates.
    EXPECT_EQ(dialog.GetDefaultItem(), ok);
    // All three dialogs carry a "Hide selecting frame" check box, so it serves as the reference
    // for "below everything else".
    EXPECT_GT(ok->GetScreenRect().y, dialog.FindWindow("ID_CHECKBOX_HIDESELECTINGFRAME")->GetScreenRect().y);
}

// Short name for the screen rectangle, used throughout the layout tests.
wxRect R(wxWindow* window)
{
    return window->GetScreenRect();
}

// Integer halving: a rectangle at x 10 of width 75 has centre x 47, so centres of equal-sized
// controls can differ by one pixel.
wxPoint Centre(wxWindow* window)
{
    const wxRect r = R(window);
    return {r.x + r.width / 2, r.y + r.height / 2};
}

using OperationDialogsTest = DialogTest;

} // namespace

// Checks the dialog's title, its name and that every bit of the default dialog style is set.
TEST_F(OperationDialogsTest, AlignTrimHasEveryControl)
{
    TMyDialogAlignTrim dialog(MainFrame());
    EXPECT_EQ(dialog.GetTitle(), "Align and trim");
    EXPECT_EQ(dialog.GetName(), "wxID_ANY");
    EXPECT_EQ(dialog.GetWindowStyleFlag() & wxDEFAULT_DIALOG_STYLE, wxDEFAULT_DIALOG_STYLE);
    std::set<wxWindowID> ids;
    for (const AlignTrimCase& c : AlignTrimControls()) {
        ExpectControl(dialog, c);
        ids.insert(c.id);
    }
    // The set drops repeated ids, so equal sizes prove no two table entries share an id.
    EXPECT_EQ(ids.size(), AlignTrimControls().size());
    // wxALIGN_RIGHT puts the box to the right of its text, so only the east box shows its text
    // toward the centre of the cross.
    EXPECT_TRUE(dialog.CheckBoxAlignEast->HasFlag(wxALIGN_RIGHT));
    EXPECT_FALSE(dialog.CheckBoxAlignWest->HasFlag(wxALIGN_RIGHT));
    ExpectStockButtons(dialog);
}

TEST_F(OperationDialogsTest, SplitHasEveryControl)
{
    TMyDialogSplit dialog(MainFrame());
    EXPECT_EQ(dialog.GetTitle(), "Split");
    EXPECT_EQ(dialog.GetName(), "wxID_ANY");
    std::set<wxWindowID> ids;
    for (const SplitCase& c : SplitControls()) {
        ExpectControl(dialog, c);
        ids.insert(c.id);
    }
    EXPECT_EQ(ids.size(), SplitControls().size());
    ExpectStockButtons(dialog);
}

TEST_F(OperationDialogsTest, SpacingHasEveryControl)
{
    TMyDialogSpacing dialog(MainFrame());
    EXPECT_EQ(dialog.GetTitle(), "Spacing");
    EXPECT_EQ(dialog.GetName(), "wxID_ANY");
    std::set<wxWindowID> ids;
    for (const SpacingCase& c : SpacingControls()) {
        ExpectControl(dialog, c);
        ids.insert(c.id);
    }
    EXPECT_EQ(ids.size(), SpacingControls().size());
    // Each label left of its spin control, the three one below the other.
    wxSpinCtrl* const spins[] = {dialog.SpinCtrlSpacingColumns, dialog.SpinCtrlSpacingRows,
                                 dialog.SpinCtrlSpacingMargin};
    // Looked up by id because the dialog keeps no pointers to these labels.
    const wxWindowID labels[] = {SG::ID_STATICTEXT_SPACINGCOLUMNS, SG::ID_STATICTEXT_SPACINGROWS,
                                 SG::ID_STATICTEXT_SPACINGMARGIN};
    // Each label must end left of its spin control, and from the second row on, each spin control
    // must start below the previous one's bottom.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_LT(R(dialog.FindWindow(labels[i])).GetRight(), R(spins[i]).x);
        if (i > 0) {
            EXPECT_GT(R(spins[i]).y, R(spins[i - 1]).GetBottom());
        }
    }
    // The gutter check box sits below the last spin control.
    EXPECT_GT(R(dialog.CheckBoxSpacingSameGutters).y, R(dialog.SpinCtrlSpacingMargin).GetBottom());
    ExpectStockButtons(dialog);
}

// The side controls form a cross: each check box lies outside its trim
// control, as the side it stands for lies outside the picture.
TEST_F(OperationDialogsTest, AlignTrimControlsFormACross)
{
    TMyDialogAlignTrim dialog(MainFrame());
    // Lets pending layout and size events run so the rectangles measured below are final.
    Settle();
    const wxPoint top = Centre(dialog.CheckBoxAlignNorth), north = Centre(dialog.SpinCtrlTrimNorth);
    const wxPoint south = Centre(dialog.SpinCtrlTrimSouth), bottom = Centre(dialog.CheckBoxAlignSouth);
    const wxPoint left = Centre(dialog.CheckBoxAlignWest), west = Centre(dialog.SpinCtrlTrimWest);
    const wxPoint east = Centre(dialog.SpinCtrlTrimEast), right = Centre(dialog.CheckBoxAlignEast);

    // Strict vertical order down the middle: top box, north trim, west trim, south trim, bottom
    // box; the west row lies between north and south.
    EXPECT_LT(R(dialog.CheckBoxAlignNorth).GetBottom(), R(dialog.SpinCtrlTrimNorth).y);
    EXPECT_LT(R(dialog.SpinCtrlTrimNorth).GetBottom(), R(dialog.SpinCtrlTrimWest).y);
    EXPECT_LT(R(dialog.SpinCtrlTrimWest).GetBottom(), R(dialog.SpinCtrlTrimSouth).y);
    EXPECT_LT(R(dialog.SpinCtrlTrimSouth).GetBottom(), R(dialog.CheckBoxAlignSouth).y);
    // Strict horizontal order along the row: left box, west trim, north trim, east trim, right
    // box.
    EXPECT_LT(R(dialog.CheckBoxAlignWest).GetRight(), R(dialog.SpinCtrlTrimWest).x);
    EXPECT_LT(R(dialog.SpinCtrlTrimWest).GetRight(), R(dialog.SpinCtrlTrimNorth).x);
    EXPECT_LT(R(dialog.SpinCtrlTrimNorth).GetRight(), R(dialog.SpinCtrlTrimEast).x);
    EXPECT_LT(R(dialog.SpinCtrlTrimEast).GetRight(), R(dialog.CheckBoxAlignEast).x);
    // One column in the middle, one row across.
    for (const wxPoint& p : {north, south, bottom})
        EXPECT_NEAR(p.x, top.x, 1);
    for (const wxPoint& p : {west, east, right})
        EXPECT_NEAR(p.y, left.y, 1);

    // Below the cross: label, slider and reset button in a row, then the
    // "Hide selecting frame" check box at the right.
    EXPECT_LT(R(dialog.CheckBoxAlignSouth).GetBottom(), R(dialog.SliderTrim).y);
    EXPECT_LT(R(dialog.StaticTextTrim).GetRight(), R(dialog.SliderTrim).x);
    // At least 40 pixels must separate the slider's right edge from the reset button.
    EXPECT_LE(R(dialog.SliderTrim).GetRight() + 40, R(dialog.BitmapButtonAlignTrimReset).x);
    EXPECT_LT(R(dialog.SliderTrim).GetBottom(), R(dialog.CheckBoxHideSelectingFrame).y);
    // The client area in screen coordinates, comparable with the R rectangles.
    const wxRect client(dialog.ClientToScreen(wxPoint(0, 0)), dialog.GetClientSize());
    // GetRight is the last pixel column, so adding 1 gives the edge; with a client area at x 100
    // and width 300 the box must end at column 394, leaving a 5-pixel margin.
    EXPECT_EQ(R(dialog.CheckBoxHideSelectingFrame).GetRight() + 1 + 5, client.GetRight() + 1);
}

TEST_F(OperationDialogsTest, SplitControlsStackByDirection)
{
    TMyDialogSplit dialog(MainFrame());
    Settle();
    // Listed top to bottom: vertical box, its slider, horizontal box, its slider, then the reset
    // button.
    wxWindow* column[] = {dialog.CheckBoxSplitVertical, dialog.SliderSplitVertical, dialog.CheckBoxSplitHorizontal,
                          dialog.SliderSplitHorizontal, dialog.BitmapButtonSplitReset};
    // Compares each control with the one before it; the streamed index names the pair that failed.
    for (size_t i = 1; i < std::size(column); ++i)
        EXPECT_LT(R(column[i - 1]).GetBottom(), R(column[i]).y) << i;
    EXPECT_LT(R(dialog.SliderSplitVertical).GetRight(), R(dialog.SpinCtrlSplitVertical).x);
    EXPECT_LT(R(dialog.SliderSplitHorizontal).GetRight(), R(dialog.SpinCtrlSplitHorizontal).x);
    EXPECT_NEAR(Centre(dialog.SliderSplitVertical).y, Centre(dialog.SpinCtrlSplitVertical).y, 1);
    // The reset button closes the right column.
    EXPECT_EQ(R(dialog.BitmapButtonSplitReset).GetRight(), R(dialog.SpinCtrlSplitVertical).GetRight());
    EXPECT_LT(R(dialog.BitmapButtonSplitReset).GetBottom(), R(dialog.CheckBoxHideSelectingFrame).y);
}

// Each dialog type goes through the same shared helper with the main frame as parent.
TEST_F(OperationDialogsTest, FirstUseIsCentredOverTheMainWindow)
{
    ExpectCentredOverMainWindow<TMyDialogAlignTrim>(MainFrame());
    ExpectCentredOverMainWindow<TMyDialogSplit>(MainFrame());
    ExpectCentredOverMainWindow<TMyDialogSpacing>(MainFrame());
}

TEST_F(OperationDialogsTest, PlacementIsWrittenWhenTheDialogCloses)
{
    // Each dialog has its own settings key, passed alongside its type so the helpers read and
    // write the right record.
    const TMyAppStrings& s = GetAppStrings();
    ExpectPlacementWrittenAtClose<TMyDialogAlignTrim>(MainFrame(), s.RegKeyDialogAlignTrim);
    ExpectPlacementWrittenAtClose<TMyDialogSplit>(MainFrame(), s.RegKeyDialogSplit);
    ExpectPlacementWrittenAtClose<TMyDialogSpacing>(MainFrame(), s.RegKeyDialogSpacing);
}

TEST_F(OperationDialogsTest, ReopenedDialogKeepsItsPositionAndFittedSize)
{
    ExpectPositionRestored<TMyDialogAlignTrim>(MainFrame());
    ExpectPositionRestored<TMyDialogSplit>(MainFrame());
    ExpectPositionRestored<TMyDialogSpacing>(MainFrame());
}

TEST_F(OperationDialogsTest, StoredPlacementGivesOnlyItsPosition)
{
    const TMyAppStrings& s = GetAppStrings();
    ExpectStoredRecordsHonoured<TMyDialogAlignTrim>(MainFrame(), s.RegKeyDialogAlignTrim);
    ExpectStoredRecordsHonoured<TMyDialogSplit>(MainFrame(), s.RegKeyDialogSplit);
    ExpectStoredRecordsHonoured<TMyDialogSpacing>(MainFrame(), s.RegKeyDialogSpacing);
}

TEST_F(OperationDialogsTest, FarStoredPositionIsNotWrappedRound)
{
    const TMyAppStrings& s = GetAppStrings();
    ExpectFarPositionNotWrapped<TMyDialogAlignTrim>(MainFrame(), s.RegKeyDialogAlignTrim);
    ExpectFarPositionNotWrapped<TMyDialogSplit>(MainFrame(), s.RegKeyDialogSplit);
    ExpectFarPositionNotWrapped<TMyDialogSpacing>(MainFrame(), s.RegKeyDialogSpacing);
}

// The inner scope destroys the dialog, which is when the check box state gets stored.
TEST_F(OperationDialogsTest, AlignTrimRemembersHideSelectingFrame)
{
    const TMyAppStrings& s = GetAppStrings();
    // Running true then false makes the second pass overwrite a stored 1 with 0 instead of only
    // writing onto an empty key.
    for (bool hide : {true, false}) {
        {
            TMyDialogAlignTrim dialog(MainFrame());
            dialog.CheckBoxHideSelectingFrame->SetValue(hide);
        }
        // A read that fails is caught by ASSERT_TRUE; the -1 start value differs from both valid
        // results, 0 and 1.
        long stored = -1;
        ASSERT_TRUE(ReadSetting(s.RegKeyDialogAlignTrim, s.ValHideSelectingFrame, stored));
        EXPECT_EQ(stored, hide ? 1 : 0);
        // A fresh dialog must load the value just stored and show it.
        TMyDialogAlignTrim reopened(MainFrame());
        EXPECT_EQ(reopened.CheckBoxHideSelectingFrame->GetValue(), hide);
    }
}

TEST_F(OperationDialogsTest, SplitRemembersItsCheckBoxes)
{
    const TMyAppStrings& s = GetAppStrings();
    struct States { bool hide, vertical, horizontal; };
    // Each of the three boxes takes both values across these four combinations, and each box
    // changes value at least once from one pass to the next.
    for (const States& states : {States{true, false, true}, States{false, true, false}, States{true, false, false},
                                 States{false, true, true}}) {
        // Labels each failure with the combination under test.
        SCOPED_TRACE(testing::Message() << states.hide << states.vertical << states.horizontal);
        {
            TMyDialogSplit dialog(MainFrame());
            dialog.CheckBoxHideSelectingFrame->SetValue(states.hide);
            dialog.CheckBoxSplitVertical->SetValue(states.vertical);
            dialog.CheckBoxSplitHorizontal->SetValue(states.horizontal);
        }
        long hide = -1, vertical = -1, horizontal = -1;
        ASSERT_TRUE(ReadSetting(s.RegKeyDialogSplit, s.ValHideSelectingFrame, hide));
        ASSERT_TRUE(ReadSetting(s.RegKeyDialogSplit, s.ValSplitVertical, vertical));
        ASSERT_TRUE(ReadSetting(s.RegKeyDialogSplit, s.ValSplitHorizontal, horizontal));
        EXPECT_EQ(hide, states.hide ? 1 : 0);
        EXPECT_EQ(vertical, states.vertical ? 1 : 0);
        EXPECT_EQ(horizontal, states.horizontal ? 1 : 0);

        TMyDialogSplit reopened(MainFrame());
        EXPECT_EQ(reopened.CheckBoxHideSelectingFrame->GetValue(), states.hide);
        EXPECT_EQ(reopened.CheckBoxSplitVertical->GetValue(), states.vertical);
        EXPECT_EQ(reopened.CheckBoxSplitHorizontal->GetValue(), states.horizontal);
    }
}

TEST_F(OperationDialogsTest, SpacingRemembersItsCheckBoxes)
{
    const TMyAppStrings& s = GetAppStrings();
    // The four pairs cover every combination of the two boxes.
    for (const auto& [hide, same] : {std::make_pair(true, false), std::make_pair(false, true),
                                     std::make_pair(true, true), std::make_pair(false, false)}) {
        SCOPED_TRACE(testing::Message() << hide << same);
        {
            TMyDialogSpacing dialog(MainFrame());
            dialog.CheckBoxHideSelectingFrame->SetValue(hide);
            dialog.CheckBoxSpacingSameGutters->SetValue(same);
        }
        long storedHide = -1, storedSame = -1;
        ASSERT_TRUE(ReadSetting(s.RegKeyDialogSpacing, s.ValHideSelectingFrame, storedHide));
        ASSERT_TRUE(ReadSetting(s.RegKeyDialogSpacing, s.ValSpacingSameGutters, storedSame));
        EXPECT_EQ(storedHide, hide ? 1 : 0);
        EXPECT_EQ(storedSame, same ? 1 : 0);
        TMyDialogSpacing reopened(MainFrame());
        EXPECT_EQ(reopened.CheckBoxHideSelectingFrame->GetValue(), hide);
        EXPECT_EQ(reopened.CheckBoxSpacingSameGutters->GetValue(), same);
    }
}

// Any stored number other than 0 checks a box; closing writes it back as 1.
TEST_F(OperationDialogsTest, NonZeroStoredNumbersCheckTheBoxes)
{
    const TMyAppStrings& s = GetAppStrings();
    // Neither 0 nor 1 is stored for two of the values, so only a zero test, not an equality with
    // 1, checks the boxes; -3 shows negatives count too.
    WriteSetting(s.RegKeyDialogSplit, s.ValHideSelectingFrame, 7);
    WriteSetting(s.RegKeyDialogSplit, s.ValSplitVertical, 0);
    WriteSetting(s.RegKeyDialogSplit, s.ValSplitHorizontal, -3);
    {
        TMyDialogSplit dialog(MainFrame());
        EXPECT_TRUE(dialog.CheckBoxHideSelectingFrame->GetValue());
        EXPECT_FALSE(dialog.CheckBoxSplitVertical->GetValue());
        EXPECT_TRUE(dialog.CheckBoxSplitHorizontal->GetValue());
    }
    // Only the values that entered as 7 and -3 are read back; each must now be stored as 1.
    long hide = -1, horizontal = -1;
    ASSERT_TRUE(ReadSetting(s.RegKeyDialogSplit, s.ValHideSelectingFrame, hide));
    ASSERT_TRUE(ReadSetting(s.RegKeyDialogSplit, s.ValSplitHorizontal, horizontal));
    EXPECT_EQ(hide, 1);
    EXPECT_EQ(horizontal, 1);
}

// The user works on the canvas and comes back: pointing at the dialog is
// enough to continue typing in the control that had the focus.
TEST_F(OperationDialogsTest, PointerEnterGivesTheFocusBackToTheLastControl)
{
    TMyDialogAlignTrim dialog(MainFrame());
    // Places the dialog 20 pixels right of the main window so the two do not overlap and the
    // pointer can be on one without the other.
    dialog.Move(MainRect.GetRight() + 20, MainRect.y);
    Settle();
    wxUIActionSimulator sim;
    // The pointer starts over the dialog so that the later move back counts as entering it again.
    sim.MouseMove(Centre(&dialog));
    dialog.SpinCtrlTrimNorth->SetFocus();
    // RunEventLoopUntil's result is asserted, so the test stops here if activation or focus never
    // arrives.
    ASSERT_TRUE(RunEventLoopUntil([&] { return dialog.IsActive(); }));
    ASSERT_TRUE(RunEventLoopUntil([&] { return wxWindow::FindFocus() == dialog.SpinCtrlTrimNorth; }));

    // The main window takes over; the dialog loses the focus.
    sim.MouseMove(Centre(MainFrame()));
    // Raising the main frame with the pointer over it takes activation away from the dialog.
    MainFrame()->Raise();
    ASSERT_TRUE(RunEventLoopUntil([&] { return MainFrame()->IsActive() && !dialog.IsActive(); }));
    EXPECT_TRUE(wxGetTopLevelParent(wxWindow::FindFocus()) != &dialog);
    // Whatever moved the dialog's own focus meanwhile, the user's control wins.
    dialog.SpinCtrlTrimWest->SetFocus();
    Settle();

    // Two pixels inside the client area's top-left corner is enough to enter the dialog.
    sim.MouseMove(dialog.ClientToScreen(wxPoint(2, 2)));
    EXPECT_TRUE(RunEventLoopUntil([&] { return dialog.IsActive(); }));
    // On failure the message names whichever window has the focus, or "none" when no window does.
    EXPECT_TRUE(RunEventLoopUntil([&] { return wxWindow::FindFocus() == dialog.SpinCtrlTrimNorth; })) << (wxWindow::FindFocus() ? wxWindow::FindFocus()->GetName() : wxString("none"));
}
