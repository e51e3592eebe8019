/*
 * GUI tests for the align/trim controller, its dialog and the canvas operation that lets a user
 * drag element edges. AlignTrimTest builds the controller with three callbacks. The first records
 * each reported change and applies it through the operation. The second records hide-frame calls.
 * The third makes the operation for the dialog when one appears and removes it when it is passed
 * null. Open must come after the elements and selection are set, because it loads the operation's
 * values into the controller. Run drives the modal dialog through RunScripted and restores the
 * elements on Cancel. AlignTrimCanvasTest adds pointer helpers and reads frames and hatch from
 * rendered pixels at 50 % zoom.
 */
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/bmpbuttn.h>
#include <wx/settings.h>

#include "base/TMyAppStrings.h"
#include "image/TMyImageData.h"
#include "operations/OperationTestSupport.h"
#include "operations/TMyAlignTrim.h"
#include "operations/TMyConnectSpinCtrl.h"
#include "operations/TMyDialogAlignTrim.h"
#include "support/GuiTestSupport.h"

namespace {

const wxColour Blue(30, 30, 200);
const wxColour Green(30, 160, 30);
// The tests compare Frame exactly with the frame drawn around a hovered element and with the
// background of a highlighted spin control.
const wxColour Frame(255, 150, 150);

// One reported change. In each pair, the first member marks which sides the report sets and the
// second holds their values; a reset, for example, marks all four sides and holds default values.
struct Change {
    TMyAlignPair align;
    TMyTrimPair trim;
};

// The align/trim controller with its canvas operation over a construct, the
// way the "Align and trim" command wires them to the image pane: every change
// is applied to the selected elements at once; Cancel restores them.
class AlignTrimTest : public OperationCanvasTest {
protected:
    void TearDown() override
    {
        // Destroying the controller passes null to the dialog callback, which removes the
        // operation while the rest of the fixture still exists.
        m_controller.reset();
        OperationCanvasTest::TearDown();
    }

    // Builds the controller and loads the selection's values into it.
    void Open()
    {
        m_controller = std::make_unique<TMyAlignTrim>(
            [this](const TMyAlignPair& align, const TMyTrimPair& trim) {
                m_changes.push_back({align, trim});
                // AlignTrim() dereferences m_operation, which exists because the dialog callback
                // ran when the controller made its dialog.
                AlignTrim().Apply(align, trim);
            },
            [this](bool hide) { m_hideCalls.push_back(hide); },
            [this](wxDialog* dialog) {
                // Called with the new dialog and with null when it goes; the null case also clears
                // m_dialog.
                m_dialog = dynamic_cast<TMyDialogAlignTrim*>(dialog);
                SetOperation(dialog);
                // Below the main window, so that the canvas stays free.
                if (dialog)
                    dialog->Move(MainRect.x, MainRect.GetBottom() + 20);
            });
        // The values come from the operation made for the controller's dialog, so the controller
        // must already exist here.
        const TMyAlignTrimValues values = AlignTrim().GetValues();
        // The trim ranges depend on the size limit: a limit of 100 x 80 gives the north control a
        // maximum of 79.
        m_controller->SetSizeLimit(values.sizeLimit.x, values.sizeLimit.y);
        m_controller->SetAlign(values.align);
        m_controller->SetTrim(values.trim);
        Settle();
    }

    // Runs the dialog with `script`; on Cancel the elements get their old values back.
    bool Run(const std::function<void(int& closeId)>& script)
    {
        // A local copy, because RunScripted keeps a reference to the pointer and reads it when its
        // timer fires; m_dialog itself changes when a controller goes.
        wxDialog* dialog = m_dialog;
        const bool ok = RunScripted([this] { return m_controller->Run(); }, dialog, script);
        // Run returns false for Cancel. The changes were applied to the elements as they happened,
        // so they are undone here.
        if (!ok)
            AlignTrim().Restore();
        return ok;
    }

    // A reference dynamic_cast throws if the operation is of another type; it also requires an
    // operation to exist.
    TMyAlignTrimOperation& AlignTrim() { return dynamic_cast<TMyAlignTrimOperation&>(*m_operation); }
    const TMyTrims& TrimsOf(const TMyElementKey& key) { return m_construct.FindElement(key).GetTrim(); }
    const TMyAlignFlags& AlignOf(const TMyElementKey& key) { return m_construct.FindElement(key).GetAlign(); }

    wxSpinCtrl* Spin(TMySide side) const
    {
        wxSpinCtrl* spins[] = {m_dialog->SpinCtrlTrimNorth, m_dialog->SpinCtrlTrimEast, m_dialog->SpinCtrlTrimSouth,
                               m_dialog->SpinCtrlTrimWest};
        // Indexed by TMySide, so the array has to list north, east, south, west in the enum's
        // order.
        return spins[side];
    }

    static bool ShowsMixed(const wxSpinCtrl* spin)
    {
        const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
        // A mixed value is shown by painting the text in the button face colour on the same
        // background, which makes the number unreadable.
        return spin->GetForegroundColour() == face && spin->GetBackgroundColour() == face;
    }

    // Default means the control has no colours of its own: neither the mixed look nor the drag
    // highlight.
    static bool ShowsDefault(wxSpinCtrl* spin) { return !spin->UseBgCol() && !spin->UseForegroundColour(); }

    void FocusAndWait(wxWindow* window)
    {
        window->SetFocus();
        // Focus arrives through the event loop, so the helper waits for it. A failed ASSERT
        // returns from this helper only.
        ASSERT_TRUE(RunEventLoopUntil([&] { return wxWindow::FindFocus() == window; }));
        Settle();
    }

    bool CursorIs(const wxCursor& cursor) const { return m_canvas->GetCursor().IsSameAs(cursor); }

    // Two selected elements of different sizes; north trims 3 and 5.
    void TwoElementsWithMixedNorth()
    {
        Put({0, 0}, wxSize(200, 160), Blue);
        Put({1, 0}, wxSize(240, 120), Green);
        SetAlignTrim({0, 0}, TMyAlignFlags(), TMyTrims(3, 0, 0, 0));
        // North is 3 and 5, so it is mixed; the other sides are 0 in both elements and so are
        // determined.
        SetAlignTrim({1, 0}, TMyAlignFlags(), TMyTrims(5, 0, 0, 0));
        m_selection = {{0, 0}, {1, 0}};
    }

    std::unique_ptr<TMyAlignTrim> m_controller;
    TMyDialogAlignTrim* m_dialog = nullptr;
    std::vector<Change> m_changes;
    std::vector<bool> m_hideCalls;
};

TEST_F(AlignTrimTest, ValuesOfTheSelection)
{
    Put({0, 0}, wxSize(200, 160), Blue);
    Put({1, 0}, wxSize(300, 100), Green);
    SetAlignTrim({0, 0}, TMyAlignFlags(false, false, false, true), TMyTrims(3, 2, 10, 7));
    SetAlignTrim({1, 0}, TMyAlignFlags(true, false, false, true), TMyTrims(50, 2, 10, 1));

    // No controller here: the dialog is made directly, so the operation is set by hand and its
    // values are read straight from it.
    auto* dialog = new TMyDialogAlignTrim(MainFrame());
    m_selection = {{0, 0}};
    SetOperation(dialog);
    TMyAlignTrimValues one = AlignTrim().GetValues();
    EXPECT_EQ(one.sizeLimit, wxSize(200, 160));
    // With a single element every side is determined.
    EXPECT_EQ(one.align.first, TMyAlignFlags(true, true, true, true));
    EXPECT_EQ(one.align.second, TMyAlignFlags(false, false, false, true));
    EXPECT_EQ(one.trim.first, TMyAlignFlags(true, true, true, true));
    EXPECT_EQ(one.trim.second, TMyTrims(3, 2, 10, 7));

    m_selection = {{0, 0}, {1, 0}};
    // Setting the same dialog again rebuilds the operation for the new selection.
    SetOperation(dialog);
    TMyAlignTrimValues two = AlignTrim().GetValues();
    EXPECT_EQ(two.sizeLimit, wxSize(200, 100)) << "the smallest width and the smallest height";
    // North differs (unset against set); east, south and west agree.
    EXPECT_EQ(two.align.first, TMyAlignFlags(false, true, true, true));
    EXPECT_EQ(two.align.second, TMyAlignFlags(false, false, false, true));
    // North (3 against 50) and west (7 against 1) are mixed; east 2 and south 10 agree.
    EXPECT_EQ(two.trim.first, TMyAlignFlags(false, true, true, false));
    // Mixed sides: the size limit less what the most-trimmed element keeps
    // there (north: 100 - min(157, 50); west: 200 - min(193, 299)).
    EXPECT_EQ(two.trim.second, TMyTrims(50, 2, 10, 7));

    m_selection.clear();
    SetOperation(dialog);
    TMyAlignTrimValues none = AlignTrim().GetValues();
    // An empty selection gives a zero limit and no determined side.
    EXPECT_EQ(none.sizeLimit, wxSize(0, 0));
    EXPECT_EQ(none.align.first, TMyAlignFlags());
    EXPECT_EQ(none.trim.first, TMyAlignFlags());
    EXPECT_EQ(none.trim.second, TMyTrims());
    // The operation goes before the dialog it was made for.
    SetOperation(nullptr);
    dialog->Destroy();
}

TEST_F(AlignTrimTest, MixedTrimIsUnreadableUntilFocusSetsEveryElementToZero)
{
    TwoElementsWithMixedNorth();
    Open();
    EXPECT_TRUE(ShowsMixed(Spin(SideNorth)));
    for (TMySide side : {SideEast, SideSouth, SideWest})
        EXPECT_TRUE(ShowsDefault(Spin(side))) << side;

    // closeId is left at Cancel, so the elements are restored afterwards.
    const bool ok = Run([&](int&) {
        m_changes.clear();
        // Focusing the mixed control writes 0 to every selected element in one change.
        FocusAndWait(Spin(SideNorth));
        ASSERT_EQ(m_changes.size(), 1u);
        EXPECT_TRUE(m_changes[0].trim.first.North());
        EXPECT_EQ(m_changes[0].trim.second.North(), 0);
        EXPECT_EQ(TrimsOf({0, 0}).North(), 0);
        EXPECT_EQ(TrimsOf({1, 0}).North(), 0);
        EXPECT_EQ(Spin(SideNorth)->GetValue(), 0);
        EXPECT_TRUE(ShowsDefault(Spin(SideNorth)));
        EXPECT_EQ(m_dialog->StaticTextTrim->GetLabel(), "Top") << "the slider follows the focused control";
    });
    // Cancel makes Run return false, and the fixture's Run restored the trims.
    EXPECT_FALSE(ok);
    EXPECT_EQ(TrimsOf({0, 0}).North(), 3) << "Cancel gives every element its own value back";
    EXPECT_EQ(TrimsOf({1, 0}).North(), 5);
}

TEST_F(AlignTrimTest, CheckingTopUnchecksBottomInOneChange)
{
    Put({0, 0}, wxSize(200, 160), Blue);
    // The element starts aligned south only.
    SetAlignTrim({0, 0}, TMyAlignFlags(false, false, true, false), TMyTrims());
    m_selection = {{0, 0}};
    Open();
    EXPECT_EQ(m_dialog->CheckBoxAlignSouth->Get3StateValue(), wxCHK_CHECKED);

    const bool ok = Run([&](int& closeId) {
        m_changes.clear();
        // Checking north unchecks south. Both go out in one change with all four sides marked.
        m_input.ClickOn(m_dialog->CheckBoxAlignNorth);
        ASSERT_EQ(m_changes.size(), 1u);
        EXPECT_EQ(m_changes[0].align.first, TMyAlignFlags(true, true, true, true));
        EXPECT_EQ(m_changes[0].align.second, TMyAlignFlags(true, false, false, false));
        EXPECT_EQ(m_dialog->CheckBoxAlignNorth->Get3StateValue(), wxCHK_CHECKED);
        EXPECT_EQ(m_dialog->CheckBoxAlignSouth->Get3StateValue(), wxCHK_UNCHECKED);
        closeId = wxID_OK;
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(AlignOf({0, 0}), TMyAlignFlags(true, false, false, false));
}

TEST_F(AlignTrimTest, UndeterminedCheckBoxGoesToUncheckedThenChecked)
{
    Put({0, 0}, wxSize(200, 160), Blue);
    Put({0, 1}, wxSize(200, 160), Green);
    // Only {0, 0} aligns west, so the west box starts undetermined.
    SetAlignTrim({0, 0}, TMyAlignFlags(false, false, false, true), TMyTrims());
    m_selection = {{0, 0}, {0, 1}};
    Open();
    wxCheckBox* west = m_dialog->CheckBoxAlignWest;
    EXPECT_EQ(west->Get3StateValue(), wxCHK_UNDETERMINED);

    Run([&](int&) {
        m_changes.clear();
        // From undetermined, the first click gives unchecked and clears west on every element.
        m_input.ClickOn(west);
        EXPECT_EQ(west->Get3StateValue(), wxCHK_UNCHECKED);
        ASSERT_EQ(m_changes.size(), 1u);
        EXPECT_TRUE(m_changes[0].align.first.West());
        EXPECT_FALSE(m_changes[0].align.second.West());
        EXPECT_FALSE(AlignOf({0, 0}).West());

        // The second click checks it and sets west on both elements.
        m_input.ClickOn(west);
        EXPECT_EQ(west->Get3StateValue(), wxCHK_CHECKED);
        ASSERT_EQ(m_changes.size(), 2u);
        EXPECT_TRUE(m_changes[1].align.second.West());
        EXPECT_TRUE(AlignOf({0, 0}).West());
        EXPECT_TRUE(AlignOf({0, 1}).West());
    });
    // Cancel gives each element its own value back: {0, 0} had west and {0, 1} did not.
    EXPECT_TRUE(AlignOf({0, 0}).West());
    EXPECT_FALSE(AlignOf({0, 1}).West()) << "Cancel restores";
}

TEST_F(AlignTrimTest, TrimRangesFollowTheSizeLimitAndTheOppositeTrim)
{
    Put({0, 0}, wxSize(100, 80), Blue);
    Put({1, 0}, wxSize(300, 200), Green);
    // The size limit is the smallest width and height, 100 x 80. Each maximum is the limit less 1
    // less the opposite trim: north 80 - 1 - 0 = 79, east 100 - 1 - 0 = 99.
    m_selection = {{0, 0}, {1, 0}};
    Open();
    const auto range = [](wxSpinCtrl* spin) { return std::make_pair(spin->GetMin(), spin->GetMax()); };
    EXPECT_EQ(range(Spin(SideNorth)), std::make_pair(-500, 79));
    EXPECT_EQ(range(Spin(SideSouth)), std::make_pair(-500, 79));
    EXPECT_EQ(range(Spin(SideEast)), std::make_pair(-500, 99));
    EXPECT_EQ(range(Spin(SideWest)), std::make_pair(-500, 99));

    Run([&](int&) {
        // Typed into the south control and committed by leaving it.
        FocusAndWait(Spin(SideSouth));
        // Selecting everything makes the typed text replace the old value.
        Spin(SideSouth)->SetSelection(-1, -1);
        wxUIActionSimulator sim;
        sim.Text("30");
        // Tab leaves the control, which commits the typed value.
        m_input.Key(WXK_TAB);
        ASSERT_TRUE(RunEventLoopUntil([&] { return TrimsOf({0, 0}).South() == 30; }));
        // North's maximum shrinks by the new south trim: 80 - 1 - 30 = 49.
        EXPECT_EQ(range(Spin(SideNorth)), std::make_pair(-500, 49));
        EXPECT_EQ(range(Spin(SideSouth)), std::make_pair(-500, 79));
        EXPECT_EQ(TrimsOf({1, 0}).South(), 30);

        // SetValue does not send the spin event, so the value is reported separately.
        Spin(SideSouth)->SetValue(-20);
        ReportSpinValue(Spin(SideSouth));
        // With a south trim of -20, north's maximum stays 79: a negative opposite trim does not
        // raise it.
        EXPECT_EQ(range(Spin(SideNorth)), std::make_pair(-500, 79)) << "a margin does not widen the other side";
        EXPECT_EQ(TrimsOf({0, 0}).South(), -20);
    });
}

TEST_F(AlignTrimTest, SliderAttachesToTheFocusedSide)
{
    Put({0, 0}, wxSize(120, 90), Blue);
    Put({0, 1}, wxSize(150, 90), Green);
    SetAlignTrim({0, 0}, TMyAlignFlags(), TMyTrims(0, 0, 12, 5));
    // South is 12 in both elements and so is determined; west (5 against 0) is mixed.
    SetAlignTrim({0, 1}, TMyAlignFlags(), TMyTrims(0, 0, 12, 0));
    m_selection = {{0, 0}, {0, 1}};
    Open();
    wxSlider* slider = m_dialog->SliderTrim;
    wxStaticText* label = m_dialog->StaticTextTrim;

    Run([&](int&) {
        // The control focused when the dialog appeared has told its manager
        // (the focus arrives once the dialog is up).
        ASSERT_TRUE(RunEventLoopUntil([&] { return wxWindow::FindFocus() == m_dialog->CheckBoxAlignNorth; }));
        EXPECT_EQ(label->GetLabel(), "Top");
        EXPECT_TRUE(slider->IsEnabled());

        FocusAndWait(m_dialog->CheckBoxAlignWest);
        EXPECT_EQ(label->GetLabel(), "") << "a mixed side has no slider";
        EXPECT_FALSE(slider->IsEnabled());

        FocusAndWait(m_dialog->CheckBoxAlignSouth);
        EXPECT_EQ(label->GetLabel(), "Bottom");
        EXPECT_TRUE(slider->IsEnabled());
        EXPECT_EQ(slider->GetMin(), -500);
        // Both heights are 90, so south's maximum is 90 - 1 - 0 = 89.
        EXPECT_EQ(slider->GetMax(), 89);
        EXPECT_EQ(slider->GetValue(), 12);

        m_changes.clear();
        // SetValue sends no event, so the slider event is sent by hand, as a user move would send
        // it.
        slider->SetValue(40);
        wxCommandEvent moved(wxEVT_SLIDER, slider->GetId());
        moved.SetEventObject(slider);
        moved.SetInt(40);
        slider->GetEventHandler()->ProcessEvent(moved);
        EXPECT_EQ(Spin(SideSouth)->GetValue(), 40);
        ASSERT_EQ(m_changes.size(), 1u);
        EXPECT_EQ(m_changes[0].trim.second.South(), 40);
        EXPECT_EQ(TrimsOf({0, 0}).South(), 40);
        EXPECT_EQ(TrimsOf({0, 1}).South(), 40);
        // North's maximum shrinks by the new south trim: 89 - 40 = 49.
        EXPECT_EQ(Spin(SideNorth)->GetMax(), 89 - 40);
        EXPECT_EQ(TrimsOf({0, 0}).West(), 5) << "the mixed side keeps each element's own value";
        EXPECT_EQ(TrimsOf({0, 1}).West(), 0);

        // The same value committed again reports nothing.
        ReportSpinValue(Spin(SideSouth));
        EXPECT_EQ(m_changes.size(), 1u);

        // Focusing the mixed west control sets the side to 0 and attaches it.
        FocusAndWait(Spin(SideWest));
        EXPECT_EQ(label->GetLabel(), "Left");
        // The width limit is min(120, 150) = 120, so west's maximum is 120 - 1 - 0 = 119.
        EXPECT_EQ(slider->GetMax(), 119);
        // Focusing the mixed side wrote 0 to both elements; {0, 1} already had 0.
        EXPECT_EQ(TrimsOf({0, 0}).West(), 0);
    });
}

TEST_F(AlignTrimTest, ResetClearsAlignAndTrimOfEveryElement)
{
    Put({0, 0}, wxSize(200, 160), Blue);
    Put({1, 0}, wxSize(200, 160), Green);
    Put({2, 0}, wxSize(200, 160), Blue);
    SetAlignTrim({0, 0}, TMyAlignFlags(true, false, false, false), TMyTrims(4, 5, 6, 7));
    SetAlignTrim({1, 0}, TMyAlignFlags(false, true, false, false), TMyTrims(-9, 0, 8, 0));
    SetAlignTrim({2, 0}, TMyAlignFlags(), TMyTrims(1, 1, 1, 1));
    m_selection = {{0, 0}, {1, 0}, {2, 0}};
    Open();

    const bool ok = Run([&](int& closeId) {
        m_changes.clear();
        // A reset is one change that marks every side of both align and trim and holds default
        // values.
        m_input.ClickOn(m_dialog->BitmapButtonAlignTrimReset);
        ASSERT_EQ(m_changes.size(), 1u);
        EXPECT_EQ(m_changes[0].align.first, TMyAlignFlags(true, true, true, true));
        EXPECT_EQ(m_changes[0].align.second, TMyAlignFlags());
        EXPECT_EQ(m_changes[0].trim.first, TMyAlignFlags(true, true, true, true));
        EXPECT_EQ(m_changes[0].trim.second, TMyTrims());
        // The previously mixed sides lose their mixed look as well.
        for (TMySide side : {SideNorth, SideEast, SideSouth, SideWest})
            EXPECT_TRUE(ShowsDefault(Spin(side))) << side;
        closeId = wxID_OK;
    });
    EXPECT_TRUE(ok);
    // OK keeps the reset values on all three elements.
    for (const TMyElementKey& key : m_selection) {
        EXPECT_EQ(AlignOf(key), TMyAlignFlags());
        EXPECT_EQ(TrimsOf(key), TMyTrims());
    }
}

TEST_F(AlignTrimTest, CloseButtonsReportTheFinalValuesOnce)
{
    Put({0, 0}, wxSize(200, 160), Blue);
    m_selection = {{0, 0}};
    Open();
    // The same controller and dialog run twice, first closed with Cancel and then with OK.
    for (int id : {wxID_CANCEL, wxID_OK}) {
        int changesBefore = 0;
        const bool ok = Run([&](int& closeId) {
            changesBefore = int(m_changes.size());
            closeId = id;
        });
        EXPECT_EQ(ok, id == wxID_OK);
        // Each close reports the final values exactly once, Cancel included; the fixture then
        // restores on Cancel.
        EXPECT_EQ(int(m_changes.size()), changesBefore + 1);
        EXPECT_TRUE(m_dialog->IsShown()) << "the dialog stays until the controller goes";
    }
}

TEST_F(AlignTrimTest, HideSelectingFrameIsReportedAroundRun)
{
    Put({0, 0}, wxSize(200, 160), Blue);
    m_selection = {{0, 0}};
    Open();
    Run([&](int&) {
        EXPECT_TRUE(m_hideCalls.empty()) << "unchecked on first use";
        m_input.ClickOn(m_dialog->CheckBoxHideSelectingFrame);
        // Checking the box reports true at once.
        EXPECT_EQ(m_hideCalls, std::vector<bool>{true});
    });
    // Leaving Run reports false, so the frame shows again outside the dialog.
    EXPECT_EQ(m_hideCalls, (std::vector<bool>{true, false}));

    // A new controller reads the saved checkbox state; with it checked, Run reports true on entry
    // and false on exit.
    m_controller.reset();
    m_hideCalls.clear();
    Open();
    EXPECT_TRUE(m_dialog->CheckBoxHideSelectingFrame->IsChecked()) << "the state persists";
    Run([&](int&) { EXPECT_EQ(m_hideCalls, std::vector<bool>{true}); });
    EXPECT_EQ(m_hideCalls, (std::vector<bool>{true, false}));
}

TEST_F(AlignTrimTest, DestructionRemovesTheOperationBeforeTheDialog)
{
    Put({0, 0}, wxSize(200, 160), Blue);
    m_selection = {{0, 0}};
    Open();
    ASSERT_NE(m_operation, nullptr);
    // The controller's destruction passes null to the dialog callback, which clears both the
    // operation and m_dialog.
    m_controller.reset();
    EXPECT_EQ(m_operation, nullptr);
    EXPECT_EQ(m_dialog, nullptr);
}

} // namespace

namespace {

// Dragging edges of the selected element under the pointer. At 50 % a
// picture of 200 x 160 shows as 100 x 80 at the display margin (50, 50).
class AlignTrimCanvasTest : public AlignTrimTest {
protected:
    const TMyElementKey Key{0, 0};

    // One selected element with a north trim of 4 (2 on the canvas).
    void OneElementTrimmedFour()
    {
        Put(Key, wxSize(200, 160), Blue);
        // A north trim of 4 full-resolution rows is 2 display rows at 50 %.
        SetAlignTrim(Key, TMyAlignFlags(), TMyTrims(4, 0, 0, 0));
        m_selection = {Key};
    }

    // Moves over the element, then onto a point of it.
    void HoverAt(const wxPoint& display)
    {
        // The pointer passes over the centre first, so it reaches the target point from inside the
        // element.
        m_input.MoveTo(Screen(Centre(ElementRect(Key))));
        m_input.MoveTo(Screen(display));
    }

    static wxPoint Centre(const wxRect& rect) { return rect.GetPosition() + rect.GetSize() / 2; }
    // The frame's extent is found in the pixels of a full render; an empty rectangle means no
    // frame is drawn.
    wxRect FrameRect() { return ColourBounds(Render(), Frame, wxRect(m_canvas->GetVirtualSize())); }
    // The hatch lines (grey, blended by the toolkit's pattern) in the margin
    // above and left of the construct, which is otherwise canvas background.
    bool HasHatch()
    {
        const wxImage canvas = Render();
        int lines = 0;
        // The margin at 50 % is 50 x 50, which is 2500 pixels; more than 100 that differ from the
        // background count as hatch.
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 50; ++x)
                lines += !SameColour(canvas, wxPoint(x, y), m_canvas->GetBackgroundColour());
        return lines > 100;
    }
};

TEST_F(AlignTrimCanvasTest, DraggingTheNorthEdgeChangesTheTrimThroughTheSpinControl)
{
    OneElementTrimmedFour();
    Open();
    const wxRect start = ElementRect(Key);
    // 200 x 160 at 0.5 gives 100 x 80, less 2 rows of north trim, so the height is 78.
    ASSERT_EQ(start, wxRect(50, 50, 100, 78));
    const bool ok = Run([&](int& closeId) {
        // The midpoint of the top edge, where the north handle is.
        const wxPoint edge(Centre(start).x, start.y);
        HoverAt(edge);
        EXPECT_TRUE(CursorIs(GetAppStrings().CursorSizeNS));
        EXPECT_EQ(FrameRect(), start);
        m_changes.clear();
        // The press highlights the north control and gives it the focus.
        m_input.Press();
        EXPECT_EQ(Spin(SideNorth)->GetBackgroundColour(), Frame) << "the connected control is highlighted";
        EXPECT_EQ(wxWindow::FindFocus(), Spin(SideNorth));
        m_input.MoveInSteps(Screen(edge), Screen(edge + wxPoint(0, 10)));
        // 4 + 10 / 0.5; the copy follows, the bottom edge stays, the model waits.
        EXPECT_EQ(Spin(SideNorth)->GetValue(), 24);
        // Only the top moves: it goes 10 rows down while the bottom right corner stays put.
        EXPECT_EQ(FrameRect(), wxRect(wxPoint(start.x, start.y + 10), start.GetBottomRight()));
        EXPECT_EQ(TrimsOf(Key).North(), 4);
        EXPECT_TRUE(m_changes.empty());
        m_input.Release();
        // The trim reaches the model only on release, as a single change.
        EXPECT_EQ(TrimsOf(Key).North(), 24);
        ASSERT_EQ(m_changes.size(), 1u);
        EXPECT_EQ(m_changes[0].trim.second.North(), 24);
        // The highlight goes with the release.
        EXPECT_FALSE(Spin(SideNorth)->UseBgCol());
        closeId = wxID_OK;
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(TrimsOf(Key).North(), 24);
}

// Beside a gutter and inside a margin an edge is dragged where it is shown.
TEST_F(AlignTrimCanvasTest, AnEdgeBesideAGutterIsDraggedWhereItIsShown)
{
    Put({0, 0}, wxSize(200, 160), Blue);
    Put({1, 0}, wxSize(200, 160), Green);
    m_construct.SetSpacing(TMySpacing{40, 0, 20});
    UpdateView();
    m_selection = {{1, 0}};
    Open();
    // At 50 %: margin 10, gutter 20; the second element at 180..280 across, 60..140 down.
    const bool ok = Run([&](int& closeId) {
        // The west edge of the second element, whose left side is at 180.
        const wxPoint edge(180, 100);
        // The pointer approaches from inside the second element, at 230.
        m_input.MoveTo(Screen(wxPoint(230, 100)));
        m_input.MoveTo(Screen(edge));
        EXPECT_TRUE(CursorIs(GetAppStrings().CursorSizeWE));
        EXPECT_EQ(FrameRect(), wxRect(180, 60, 100, 80));
        m_input.Press();
        m_input.MoveInSteps(Screen(edge), Screen(edge + wxPoint(10, 0)));
        m_input.Release();
        // 10 display pixels at 0.5 are 20 full-resolution columns of west trim.
        EXPECT_EQ(TrimsOf({1, 0}).West(), 20);
        closeId = wxID_OK;
    });
    EXPECT_TRUE(ok);
}

TEST_F(AlignTrimCanvasTest, DraggingBeyondTheRangeStopsAtTheControlsLimit)
{
    OneElementTrimmedFour();
    // With a south trim of 150, north's maximum is 160 - 1 - 150 = 9.
    SetAlignTrim(Key, TMyAlignFlags(), TMyTrims(4, 0, 150, 0));
    Open();
    EXPECT_EQ(Spin(SideNorth)->GetMax(), 9);
    Run([&](int&) {
        const wxRect start = ElementRect(Key);
        const wxPoint edge(Centre(start).x, start.y);
        HoverAt(edge);
        m_input.Press();
        // Unlimited, 30 display rows would make 4 + 60 = 64, but the control stops at 9.
        m_input.MoveInSteps(Screen(edge), Screen(edge + wxPoint(0, 30)));
        EXPECT_EQ(Spin(SideNorth)->GetValue(), 9);
        m_input.Release();
        EXPECT_EQ(TrimsOf(Key).North(), 9) << "exactly the control's value is applied";
    });
}

TEST_F(AlignTrimCanvasTest, EscapeOrTheRightButtonRestoresCopyAndControl)
{
    for (bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "right button");
        OneElementTrimmedFour();
        Open();
        const bool ok = Run([&](int& closeId) {
            const wxRect start = ElementRect(Key);
            const wxPoint edge(Centre(start).x, start.y);
            HoverAt(edge);
            m_changes.clear();
            m_input.Press();
            m_input.MoveInSteps(Screen(edge), Screen(edge + wxPoint(0, 10)));
            // On failure this returns from the script with closeId still Cancel.
            ASSERT_EQ(Spin(SideNorth)->GetValue(), 24);
            if (escape) {
                m_input.Key(WXK_ESCAPE);
            } else {
                m_input.RightPress();
                m_input.RightRelease();
            }
            // Both ways of cancelling put back the value from the press and remove the highlight.
            EXPECT_EQ(Spin(SideNorth)->GetValue(), 4);
            EXPECT_FALSE(Spin(SideNorth)->UseBgCol());
            EXPECT_EQ(FrameRect(), start);
            // The release after a cancelled drag reports nothing.
            m_input.Release();
            EXPECT_TRUE(m_changes.empty());
            EXPECT_EQ(TrimsOf(Key).North(), 4);
            closeId = wxID_OK;
        });
        EXPECT_TRUE(ok) << "Escape cancels the drag, not the dialog";
        // The next pass opens a fresh controller.
        m_controller.reset();
        m_changes.clear();
    }
}

// The keyboard stays where the dialog and the press put it: Escape released
// during the drag belongs to the drag alone; only afterwards is it the
// dialog's Cancel again.
TEST_F(AlignTrimCanvasTest, EscapeDuringAnEdgeDragKeepsTheDialogAndWhatWasTypedIntoIt)
{
    Put(Key, wxSize(200, 160), Blue);
    m_selection = {Key};
    Open();
    // The spy counts Escape too, because the dialog turns Escape into a Cancel click.
    TMyButtonSpy cancel(m_dialog, wxID_CANCEL);
    const bool ok = Run([&](int& closeId) {
        // An east trim of 6 is typed in and committed, and north alignment is checked; the drag's
        // Escape must leave both alone.
        m_input.ClickOn(Spin(SideEast));
        ASSERT_TRUE(RunEventLoopUntil([&] { return wxWindow::FindFocus() == Spin(SideEast); }));
        Spin(SideEast)->SetSelection(-1, -1);
        wxUIActionSimulator().Text("6");
        m_input.Key(WXK_TAB);
        ASSERT_TRUE(RunEventLoopUntil([&] { return TrimsOf(Key).East() == 6; }));
        m_input.ClickOn(m_dialog->CheckBoxAlignNorth);
        ASSERT_TRUE(AlignOf(Key).North());

        const wxRect start = ElementRect(Key);
        const wxPoint edge(start.x, Centre(start).y);
        HoverAt(edge);
        ASSERT_TRUE(CursorIs(GetAppStrings().CursorSizeWE));
        m_changes.clear();
        m_input.Press();
        m_input.MoveInSteps(Screen(edge), Screen(edge + wxPoint(10, 0)));
        // 10 display pixels at 0.5 make a west trim of 20.
        ASSERT_EQ(Spin(SideWest)->GetValue(), 20);

        m_input.Key(WXK_ESCAPE);
        EXPECT_EQ(cancel.Count(), 0) << "the dialog was cancelled by the drag's Escape";
        EXPECT_TRUE(m_changes.empty()) << "nothing is reported, not even the closing values";
        EXPECT_TRUE(m_dialog->IsShown());
        EXPECT_EQ(Spin(SideWest)->GetValue(), 0) << "the value at the press";
        EXPECT_EQ(Spin(SideEast)->GetValue(), 6);
        EXPECT_EQ(m_dialog->CheckBoxAlignNorth->Get3StateValue(), wxCHK_CHECKED);
        EXPECT_EQ(FrameRect(), start);
        m_input.Release();
        EXPECT_EQ(cancel.Count(), 0);
        EXPECT_EQ(ElementRect(Key), start);
        // East keeps the typed 6 and west stays 0.
        EXPECT_EQ(TrimsOf(Key), TMyTrims(0, 6, 0, 0));

        // With no drag running, Escape reaches the dialog again.
        m_input.Key(WXK_ESCAPE);
        ASSERT_TRUE(RunEventLoopUntil([&] { return cancel.Count() == 1; })) << "Escape cancels the dialog again";
        // The dialog has already been cancelled, so nothing more is pressed.
        closeId = wxID_NONE;
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(cancel.Count(), 1);
    // Cancel undoes the typed east trim and the north alignment too.
    EXPECT_EQ(TrimsOf(Key), TMyTrims()) << "Cancel restores";
    EXPECT_EQ(AlignOf(Key), TMyAlignFlags());
}

TEST_F(AlignTrimCanvasTest, MixedSideShowsTheBarredCursorAndIgnoresAPress)
{
    TwoElementsWithMixedNorth();
    Open();
    Run([&](int&) {
        const wxRect rect = ElementRect(Key);
        const wxPoint north(Centre(rect).x, rect.y);
        // North is mixed, so its handle shows the prohibited cursor.
        HoverAt(north);
        EXPECT_TRUE(CursorIs(GetAppStrings().CursorProhibited));
        m_changes.clear();
        m_input.Press();
        m_input.MoveInSteps(Screen(north), Screen(north + wxPoint(0, 12)));
        m_input.Release();
        // The ignored drag leaves the control mixed and both trims as they were.
        EXPECT_TRUE(ShowsMixed(Spin(SideNorth)));
        EXPECT_TRUE(m_changes.empty());
        EXPECT_EQ(TrimsOf({0, 0}).North(), 3);
        EXPECT_EQ(TrimsOf({1, 0}).North(), 5);

        HoverAt(wxPoint(rect.GetRight(), Centre(rect).y));
        // East is 0 in both elements and so still works as a handle.
        EXPECT_TRUE(CursorIs(GetAppStrings().CursorSizeWE)) << "the determined east side is a handle";
    });
}

// Within the drag distance of two edges: east before west before north
// before south. A click on a handle only gives its control the focus.
TEST_F(AlignTrimCanvasTest, EdgeOrderAndClickOnAHandle)
{
    // 200 x 10 shows as 100 x 5, so the top and bottom edges are close enough for both to be in
    // reach.
    Put(Key, wxSize(200, 10), Blue);
    m_selection = {Key};
    Open();
    const wxRect rect = ElementRect(Key);
    ASSERT_EQ(rect.height, 5);
    struct Case {
        wxPoint point;
        TMySide side;
        const char* label;
    };
    // At the top-right corner east wins over north, and at the top-left corner west wins. At y + 3
    // the point is 3 rows from the top and 1 from the bottom (y + 4), yet north wins by order, not
    // by nearness.
    const Case cases[] = {
        {rect.GetTopRight(), SideEast, "Right"},
        {rect.GetTopLeft(), SideWest, "Left"},
        {wxPoint(Centre(rect).x, rect.y + 3), SideNorth, "Top"},
    };
    Run([&](int&) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            HoverAt(c.point);
            m_changes.clear();
            m_input.Press();
            EXPECT_EQ(Spin(c.side)->GetBackgroundColour(), Frame);
            m_input.Release();
            EXPECT_FALSE(Spin(c.side)->UseBgCol());
            EXPECT_EQ(wxWindow::FindFocus(), Spin(c.side));
            EXPECT_EQ(m_dialog->StaticTextTrim->GetLabel(), c.label);
            // A press and release without movement only moves the focus.
            EXPECT_EQ(TrimsOf(Key), TMyTrims()) << "a click changes no trim";
        }
    });
}

TEST_F(AlignTrimCanvasTest, HatchWhileThePointerIsOnTheCanvasAndFrameAroundTheHoveredElement)
{
    OneElementTrimmedFour();
    Put({1, 0}, wxSize(200, 160), Green);
    Open();
    Run([&](int&) {
        // A point outside the main frame leaves the canvas, so there is neither hatch nor frame.
        m_input.MoveTo(MainFrame()->GetScreenRect().GetBottomRight() + wxPoint(30, 30));
        EXPECT_FALSE(HasHatch());
        EXPECT_EQ(FrameRect(), wxRect());

        // (20, 20) lies in the canvas margin, away from every element.
        m_input.MoveTo(Screen(wxPoint(20, 20)));
        EXPECT_TRUE(HasHatch());
        EXPECT_EQ(FrameRect(), wxRect()) << "no element under the pointer";

        HoverAt(Centre(ElementRect(Key)));
        const wxImage canvas = Render();
        EXPECT_EQ(ColourBounds(canvas, Frame, wxRect(m_canvas->GetVirtualSize())), ElementRect(Key));
        EXPECT_TRUE(SameColour(canvas, Centre(ElementRect(Key)), Blue)) << "the copy is drawn over the hatch";

        m_input.MoveTo(Screen(Centre(ElementRect({1, 0}))));
        EXPECT_EQ(FrameRect(), wxRect()) << "only selected elements are handles";

        m_input.MoveTo(MainFrame()->GetScreenRect().GetBottomRight() + wxPoint(30, 30));
        EXPECT_FALSE(HasHatch());
    });
}

TEST_F(AlignTrimCanvasTest, ZoomChangeMakesTheCopyAgainAtTheNewScale)
{
    OneElementTrimmedFour();
    Open();
    Run([&](int&) {
        // (90, 80) lies inside the element's 50..150 by 50..128.
        HoverAt(wxPoint(90, 80));
        EXPECT_EQ(FrameRect(), ElementRect(Key));
        SetZoom(0.35);
        // 200 at 0.35 is 70 columns; the 156 untrimmed rows at 0.35 are 54.6, shown as 55.
        EXPECT_EQ(ElementRect(Key).GetSize(), wxSize(70, 55));
        EXPECT_EQ(FrameRect(), ElementRect(Key));
    });
}

// A picture of 40 x 300000 in stripes of 20 rows shows at 50 % as 20 x 150000,
// longer than a drawing surface of the toolkit can be; each stripe is 10 rows.
TEST_F(AlignTrimCanvasTest, TheCopyOfAnElementLongerThanADrawingSurfaceIsDrawnAndTrimmed)
{
    const wxString path = m_files.File("long.png");
    ASSERT_TRUE(StripedPicture(wxSize(40, 300000), 20).SaveFile(path, wxBITMAP_TYPE_PNG));
    ASSERT_TRUE(m_construct.PutFile(TMyInsertFlags(false, false), path, Key));
    UpdateView();
    m_selection = {Key};
    Open();
    const wxRect start = ElementRect(Key);
    // At 50 %, 40 x 300000 becomes 20 x 150000, placed at the display margin (50, 50).
    ASSERT_EQ(start, wxRect(50, 50, 20, 150000));
    const bool ok = Run([&](int& closeId) {
        m_input.MoveTo(Screen(wxPoint(60, 200)));
        // The pointer stays inside the element, so its copy and frame are drawn.
        m_input.MoveTo(Screen(wxPoint(60, 205)));
        // The canvas is painted now, so the screen capture shows the copy.
        m_canvas->Refresh();
        m_canvas->Update();
        Settle();
        const wxImage screen = CaptureClientArea(m_canvas, m_files.File("screen.png"));
        ASSERT_TRUE(screen.IsOk());
        // Stripe k starts at display row 50 + 10 k, so row 55 + 10 k lies in the middle of its 10
        // rows.
        for (int stripe : {1, 15, 40})
            EXPECT_TRUE(SameColour(screen, m_canvas->CalcScrolledPosition(wxPoint(60, 55 + 10 * stripe)),
                                   StripeColour(stripe)))
                << stripe;
        // Points on the left edge (x 50) and the top edge (y 50) must show the frame.
        EXPECT_TRUE(SameColour(screen, m_canvas->CalcScrolledPosition(wxPoint(50, 205)), Frame));
        EXPECT_TRUE(SameColour(screen, m_canvas->CalcScrolledPosition(wxPoint(60, 50)), Frame));

        const wxPoint edge(60, 50);
        m_input.MoveTo(Screen(edge));
        m_input.Press();
        m_input.MoveInSteps(Screen(edge), Screen(edge + wxPoint(0, 10)));
        // 10 display rows at 0.5 make a north trim of 20.
        EXPECT_EQ(Spin(SideNorth)->GetValue(), 20);
        m_input.Release();
        closeId = wxID_OK;
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(TrimsOf(Key).North(), 20);
}

} // namespace
