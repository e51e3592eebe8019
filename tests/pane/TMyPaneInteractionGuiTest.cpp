#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/dataobj.h>
#include <wx/dnd.h>
#include <wx/frame.h>
#include <wx/file.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <functional>
#include <memory>
#include <vector>

#include "base/TMyAppStrings.h"
#include "image/TMyImageData.h"
#include "pane/PaneTestSupport.h"
#include "pane/TMyDropFile.h"
#include "pane/TMyShowToolTip.h"
#include "pane/TMyShowTooltipDrawObj.h"
#include "platform/TMyTooltipPopup.h"
#include "settings/TMyOptionStore.h"
#include "support/TMySpacedSteps.h"

namespace {

const wxColour Red(200, 30, 30);
const wxColour Blue(30, 30, 200);
const wxColour Green(30, 200, 30);

using Keys = std::set<TMyElementKey>;

// A 3 x 2 grid: (0, 0) (1, 0) (2, 0) and (0, 1) (1, 1); (2, 1) is empty.
class PaneInteractionGui : public PaneGuiTest {
protected:
    void SetUp() override
    {
        PaneGuiTest::SetUp();
        m_red = Picture("red.png", Red);
        m_blue = Picture("blue.png", Blue);
        m_green = Picture("green.png", Green);
        Build({{{0, 0}, m_red}, {{1, 0}, m_blue}, {{2, 0}, m_green}, {{0, 1}, m_blue}, {{1, 1}, m_green}});
    }

    static wxPoint At(std::uint64_t column, std::uint64_t row) { return Centre(UniformCell(column, row)); }

    int HandlerChainLength()
    {
        int length = 0;
        for (wxEvtHandler* handler = Canvas()->GetEventHandler(); handler; handler = handler->GetNextHandler())
            ++length;
        return length;
    }

    // Presses at `from`, drags to `to` in steps and releases there.
    void DragElement(const wxPoint& from, const wxPoint& to)
    {
        MoveTo(from);
        Press();
        MoveInSteps(from, to);
        Release();
    }

    wxString m_red;
    wxString m_blue;
    wxString m_green;
};

enum class TMyModifier { None, Control, Alt };

struct TMySelectionCase {
    const char* name;
    Keys before;
    wxPoint press;
    wxPoint release;
    TMyModifier atPress;
    bool controlAtRelease;
    Keys after;
};

// Every case starts from `before` (set with clicks), presses at `press`
// holding the modifier, moves to `release` and releases, holding Control at
// the release when asked.
TEST_F(PaneInteractionGui, LeftPressesAndRubberBands)
{
    using M = TMyModifier;
    const wxPoint empty = At(2, 1);
    const wxPoint margin(20, 20);
    const std::vector<TMySelectionCase> cases = {
        {"click selects only that element", {{1, 0}, {2, 0}}, At(0, 0), At(0, 0), M::None, false, {{0, 0}}},
        {"control-click adds", {{1, 0}}, At(0, 0), At(0, 0), M::Control, false, {{0, 0}, {1, 0}}},
        {"control-click toggles off", {{0, 0}, {1, 0}}, At(0, 0), At(0, 0), M::Control, false, {{1, 0}}},
        {"click on an empty cell clears", {{0, 0}, {1, 0}}, empty, empty, M::None, false, {}},
        {"click in the margin clears", {{0, 0}}, margin, margin, M::None, false, {}},
        {"control-click on empty space keeps", {{0, 0}}, empty, empty, M::Control, false, {{0, 0}}},
        {"band encloses whole cells only", {{2, 0}}, margin, wxPoint(255, 175), M::None, false,
         {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        {"band cutting through a cell leaves it out", {}, margin, wxPoint(240, 140), M::None, false, {{0, 0}}},
        {"band over an empty cell selects nothing there", {{0, 0}}, wxPoint(355, 175), wxPoint(245, 105), M::None,
         false, {}},
        {"control at press and release adds", {{2, 0}}, margin, wxPoint(152, 112), M::Control, true,
         {{0, 0}, {2, 0}}},
        {"control only at release: the press already cleared", {{2, 0}}, margin, wxPoint(152, 112), M::None, true,
         {{0, 0}}},
        {"control only at the press: the band replaces", {{2, 0}}, margin, wxPoint(152, 112), M::Control, false,
         {{0, 0}}},
        {"alt on an element starts a band and clears", {{2, 0}}, At(1, 1), wxPoint(40, 40), M::Alt, false,
         {{0, 0}}},
    };
    for (const TMySelectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Counting the steps goes through undo and redo, which clear the selection.
        const int steps = HistorySteps();
        Click(empty);
        for (const TMyElementKey& key : c.before) {
            KeyDown(WXK_CONTROL);
            Click(At(key.first, key.second));
            KeyUp(WXK_CONTROL);
        }
        ASSERT_EQ(Pane().GetSelection(), c.before);

        MoveTo(c.press);
        if (c.atPress != M::None)
            KeyDown(c.atPress == M::Control ? WXK_CONTROL : WXK_ALT);
        Press();
        if (c.atPress != M::None)
            KeyUp(c.atPress == M::Control ? WXK_CONTROL : WXK_ALT);
        if (c.release != c.press)
            MoveInSteps(c.press, c.release);
        if (c.controlAtRelease)
            KeyDown(WXK_CONTROL);
        Release();
        if (c.controlAtRelease)
            KeyUp(WXK_CONTROL);

        EXPECT_EQ(Pane().GetSelection(), c.after);
        EXPECT_EQ(HistorySteps(), steps) << "selecting changes nothing in the construct";
        EXPECT_EQ(Canvas()->GetCursor().IsOk(), false);
        EXPECT_EQ(wxWindow::GetCapture(), nullptr);
    }
}

TEST_F(PaneInteractionGui, TheRubberBandIsDrawnWhileDragging)
{
    const wxColour background = GetAppStrings().CanvasBackground;
    MoveTo(wxPoint(20, 20));
    Press();
    MoveInSteps(wxPoint(20, 20), wxPoint(260, 150));
    const wxImage band = RenderLayers();
    // The dotted black outline (the toolkit softens the dots a little) runs
    // along the band's edges.
    auto dots = [&band](wxPoint from, const wxPoint& step, int count) {
        int dark = 0;
        for (int i = 0; i < count; ++i, from += step)
            dark += band.GetRed(from.x, from.y) < 60 && band.GetGreen(from.x, from.y) < 60
                 && band.GetBlue(from.x, from.y) < 60;
        return dark;
    };
    EXPECT_GT(dots(wxPoint(20, 20), wxPoint(1, 0), 241), 60);
    EXPECT_GT(dots(wxPoint(260, 20), wxPoint(0, 1), 131), 30);
    EXPECT_EQ(dots(wxPoint(20, 19), wxPoint(1, 0), 241), 0);
    EXPECT_TRUE(SameColour(band, wxPoint(30, 30), background));
    Release();
    EXPECT_TRUE(SameColour(RenderLayers(), wxPoint(20, 20), background));
}

TEST_F(PaneInteractionGui, EscapeDuringTheBandKeepsThePressTimeSelection)
{
    Click(At(2, 1));
    KeyDown(WXK_CONTROL);
    Click(At(0, 0));
    Click(At(1, 0));
    KeyUp(WXK_CONTROL);
    // A press with Control on empty space keeps the selection; Escape leaves it so.
    MoveTo(At(2, 1));
    KeyDown(WXK_CONTROL);
    Press();
    KeyUp(WXK_CONTROL);
    MoveInSteps(At(2, 1), wxPoint(20, 20));
    Escape();
    MoveTo(wxPoint(25, 25));
    Release();
    EXPECT_EQ(Pane().GetSelection(), (Keys{{0, 0}, {1, 0}}));

    // Without Control the press cleared it; Escape does not bring it back.
    MoveTo(At(2, 1));
    Press();
    MoveInSteps(At(2, 1), wxPoint(20, 20));
    Escape();
    Release();
    EXPECT_EQ(Pane().GetSelection(), Keys{});
}

TEST_F(PaneInteractionGui, RightPressSelectsTheElementForTheContextMenu)
{
    Pane().SelectAll();
    MoveTo(At(1, 1));
    RightPress();
    RightRelease();
    EXPECT_EQ(Pane().GetSelection(), (Keys{{1, 1}}));

    KeyDown(WXK_CONTROL);
    MoveTo(At(0, 0));
    RightPress();
    RightRelease();
    MoveTo(At(2, 1));
    RightPress();
    RightRelease();
    KeyUp(WXK_CONTROL);
    EXPECT_EQ(Pane().GetSelection(), (Keys{{1, 1}})) << "Control keeps the selection";

    RightPress();
    RightRelease();
    EXPECT_EQ(Pane().GetSelection(), Keys{});
}

struct TMyDragCase {
    const char* name;
    TMyElementKey from;
    wxPoint to;
    // Paths expected at keys afterwards; an empty path for an empty cell.
    std::vector<std::pair<TMyElementKey, wxString>> result;
    TMyElementKey selected;
    int addedSteps;
};

TEST_F(PaneInteractionGui, DraggingAnElementMovesOrSwaps)
{
    const std::vector<TMyDragCase> cases = {
        {"own cell changes nothing", {1, 0}, At(1, 0) + wxPoint(20, 10), {{{1, 0}, m_blue}, {{2, 0}, m_green}},
         {1, 0}, 0},
        {"onto another element swaps", {0, 0}, At(2, 0), {{{0, 0}, m_green}, {{2, 0}, m_red}, {{0, 1}, m_blue}},
         {2, 0}, 1},
        {"into an empty cell moves", {1, 1}, At(2, 1), {{{1, 1}, wxString()}, {{2, 1}, m_green}}, {2, 1}, 1},
    };
    for (const TMyDragCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int steps = HistorySteps();
        DragElement(At(c.from.first, c.from.second), c.to);
        for (const auto& [key, path] : c.result)
            EXPECT_EQ(Pane().FindElement(key) ? Pane().FindElement(key).GetPath() : wxString(), path)
                << key.first << "," << key.second;
        EXPECT_EQ(Pane().GetSelection(), Keys{c.selected});
        EXPECT_EQ(HistorySteps(), steps + c.addedSteps);
        EXPECT_FALSE(Canvas()->GetCursor().IsOk());
        if (c.addedSteps)
            Pane().Undo();
    }
}

// Column 1 holds (1, 0) and (1, 1); moving both away removes the column.
TEST_F(PaneInteractionGui, DroppingLeftOfTheGridInsertsAColumnAndClosesUpTheEmptiedOne)
{
    DragElement(At(1, 1), wxPoint(30, At(1, 1).y));
    EXPECT_EQ(Pane().FindElement({0, 1}).GetPath(), m_green);
    EXPECT_EQ(Pane().FindElement({1, 1}).GetPath(), m_blue);
    EXPECT_EQ(Pane().GetSelection(), (Keys{{0, 1}}));
    // Columns now: new, red/blue, blue, green.
    DragElement(Centre(UniformCell(2, 0)), wxPoint(30, At(0, 0).y));
    // The moved element's old column closed up: the last green is in column 3 again.
    EXPECT_EQ(ElementKeys(), (Keys{{0, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 0}}));
    EXPECT_EQ(Pane().FindElement({0, 0}).GetPath(), m_blue);
    EXPECT_EQ(Pane().FindElement({1, 1}).GetPath(), m_green);
    EXPECT_EQ(Pane().FindElement({2, 0}).GetPath(), m_red);
    EXPECT_EQ(Pane().FindElement({3, 0}).GetPath(), m_green);
    EXPECT_EQ(CanvasExtent(), wxSize(50 + 400 + 50, 50 + 120 + 50));
}

TEST_F(PaneInteractionGui, FeedbackWhileDraggingAndReleasingFarRight)
{
    const TMyAppStrings& strings = GetAppStrings();
    MoveTo(At(0, 0));
    Press();
    MoveInSteps(At(0, 0), At(1, 1));
    EXPECT_TRUE(Canvas()->GetCursor().IsSameAs(strings.CursorHand));
    EXPECT_EQ(Pane().GetSelection(), (Keys{{0, 0}}));
    wxImage lifted = RenderLayers();
    // The element's own cell shows the background; the image follows the
    // pointer at the grab offset (its centre, pressed at the centre).
    EXPECT_TRUE(SameColour(lifted, At(0, 0), GetOptionStore().BackgroundColor()));
    EXPECT_TRUE(SameColour(lifted, At(1, 1) + wxPoint(-48, -28), Red));
    EXPECT_TRUE(SameColour(lifted, At(1, 1) + wxPoint(48, 28), Red));
    EXPECT_TRUE(SameColour(lifted, At(1, 1) + wxPoint(55, 0), GetOptionStore().BackgroundColor()))
        << "the empty cell beside shows the background";

    // Beyond the margin after the last column the target is empty.
    MoveInSteps(At(1, 1), wxPoint(50 + 300 + 120, At(1, 1).y));
    EXPECT_TRUE(Canvas()->GetCursor().IsSameAs(strings.CursorProhibited));
    Release();
    EXPECT_FALSE(Canvas()->GetCursor().IsOk());
    // Still a move: into a new last column, and column 0 keeps its blue.
    EXPECT_EQ(Pane().FindElement({3, 1}).GetPath(), m_red);
    EXPECT_EQ(Pane().FindElement({0, 1}).GetPath(), m_blue);
    EXPECT_FALSE(Pane().FindElement({0, 0}));
    EXPECT_EQ(Pane().GetSelection(), (Keys{{3, 1}}));
}

TEST_F(PaneInteractionGui, EscapeAndTheRightButtonCancelADrag)
{
    const int steps = HistorySteps();
    MoveTo(At(0, 0));
    Press();
    MoveInSteps(At(0, 0), At(2, 0));
    Escape();
    EXPECT_FALSE(Canvas()->GetCursor().IsOk());
    Release();
    EXPECT_EQ(Pane().FindElement({0, 0}).GetPath(), m_red);
    EXPECT_EQ(Pane().FindElement({2, 0}).GetPath(), m_green);

    MoveTo(At(0, 0));
    Press();
    MoveInSteps(At(0, 0), At(2, 1));
    RightPress();
    RightRelease();
    Release();
    EXPECT_FALSE(Pane().FindElement({2, 1}));
    EXPECT_EQ(HistorySteps(), steps);
    EXPECT_TRUE(SameColour(RenderLayers(), At(0, 0), Red)) << "the element is back in its cell";
}

TEST_F(PaneInteractionGui, FileDropsIntoCellsAndMargins)
{
    const wxString yellow = Picture("yellow.png", wxColour(220, 220, 20));
    const int steps = HistorySteps();
    wxArrayString three;
    three.Add(yellow);
    three.Add(m_red);
    three.Add(m_blue);
    EXPECT_TRUE(DropAt(At(2, 1), three));
    EXPECT_EQ(Pane().FindElement({2, 1}).GetPath(), yellow);
    EXPECT_EQ(Pane().GetSelection(), (Keys{{2, 1}}));
    EXPECT_EQ(HistorySteps(), steps + 1) << "only the first file was used";

    // Left of the first column and above the first row.
    EXPECT_TRUE(DropAt(wxPoint(20, At(0, 1).y), m_green));
    EXPECT_EQ(Pane().FindElement({0, 1}).GetPath(), m_green);
    EXPECT_EQ(Pane().FindElement({1, 1}).GetPath(), m_blue);
    EXPECT_TRUE(DropAt(wxPoint(At(1, 0).x, 20), m_red));
    EXPECT_EQ(Pane().FindElement({1, 0}).GetPath(), m_red);
    EXPECT_EQ(Pane().FindElement({1, 1}).GetPath(), m_red) << "old row 0 moved down";
    // Beyond the far margin nothing is accepted.
    EXPECT_FALSE(DropAt(wxPoint(50 + 400 + 60, 100), m_red));
    EXPECT_TRUE(m_messages.messages.empty());
}

TEST_F(PaneInteractionGui, DropsThatChangeNothingAndDropsThatFail)
{
    // A file that is no picture fails with a message and changes nothing.
    const int steps = HistorySteps();
    Click(At(2, 0));
    const wxString broken = m_files.File("broken.png");
    ASSERT_TRUE(wxFile(broken, wxFile::write).Write("not a picture"));
    EXPECT_FALSE(DropAt(At(2, 1), broken));
    ASSERT_EQ(m_messages.messages.size(), 1u);
    EXPECT_EQ(m_messages.messages[0], "Failed to get image.");
    EXPECT_FALSE(Pane().FindElement({2, 1}));
    EXPECT_EQ(Pane().GetSelection(), (Keys{{2, 0}}));
    EXPECT_TRUE(Pane().CanUndo());
    EXPECT_FALSE(Pane().CanRedo());
    EXPECT_EQ(HistorySteps(), steps);

    // The same file with default properties: nothing to do.
    EXPECT_FALSE(DropAt(At(1, 0), m_blue));
    EXPECT_EQ(HistorySteps(), steps);
    // A turned element is reset by dropping its own file again.
    Click(At(1, 0));
    Pane().RotateSelected(true);
    EXPECT_TRUE(DropAt(At(1, 0), m_blue));
    EXPECT_EQ(Pane().FindElement({1, 0}).GetRotation(), 0);
    EXPECT_EQ(HistorySteps(), steps + 2);

    // Inherited properties: the same file never changes anything.
    ASSERT_TRUE(GetOptionStore().SetOption(GetAppStrings().ValDropFileInheritProperty, 1));
    Click(At(1, 0));
    Pane().RotateSelected(true);
    EXPECT_FALSE(DropAt(At(1, 0), m_blue));
    EXPECT_EQ(HistorySteps(), steps + 3);
    // Another file takes over the turn.
    EXPECT_TRUE(DropAt(At(1, 0), m_red));
    EXPECT_EQ(Pane().FindElement({1, 0}).GetRotation(), 1);
    EXPECT_EQ(Pane().FindElement({1, 0}).GetPath(), m_red);
    EXPECT_EQ(m_messages.messages.size(), 1u);
}

// In operation mode only the operation may use the mouse; leaving it brings
// back selection, drag, tooltips and (with the option on) file drops, with
// the selection seeing a press before the element drag.
TEST_F(PaneInteractionGui, OperationModeTakesTheCanvasAndLeavingGivesItBack)
{
    ASSERT_TRUE(GetOptionStore().SetOption(GetAppStrings().ValDropFileAcceptFromOthers, 1));
    Pane().ApplyOptions();
    const int steps = HistorySteps();
    Click(At(1, 0));
    const int normalChain = HandlerChainLength();
    auto* dialog = new wxDialog(m_frame, wxID_ANY, "other");
    Pane().SetOperation(dialog);
    for (int kind : {KindShowTooltip, KindDropFile, KindDragImage, KindSelectImages, KindOperation})
        EXPECT_EQ(Pane().FindDrawObj(kind), nullptr) << kind;
    EXPECT_NE(Pane().FindDrawObj(KindShowImages), nullptr);
    EXPECT_NE(Pane().FindDrawObj(KindShowSelects), nullptr);
    EXPECT_EQ(HandlerChainLength(), normalChain - 3) << "selection, drag and tooltip left the canvas";
    Pane().EnableFileDrop(true);
    EXPECT_EQ(Canvas()->GetDropTarget(), nullptr);

    DragElement(At(0, 0), At(2, 1));
    EXPECT_EQ(Pane().GetSelection(), (Keys{{1, 0}}));
    EXPECT_EQ(HistorySteps(), steps);
    EXPECT_FALSE(Pane().FindElement({2, 1}));

    Pane().SetOperation(nullptr);
    for (int kind : {KindShowTooltip, KindDropFile, KindDragImage, KindSelectImages})
        EXPECT_NE(Pane().FindDrawObj(kind), nullptr) << kind;
    EXPECT_NE(Canvas()->GetDropTarget(), nullptr);
    EXPECT_EQ(HandlerChainLength(), normalChain);
    Click(At(2, 1));
    KeyDown(WXK_CONTROL);
    Click(At(0, 0));
    Click(At(1, 0));
    Click(At(0, 0));
    KeyUp(WXK_CONTROL);
    EXPECT_EQ(Pane().GetSelection(), (Keys{{1, 0}})) << "Control-click toggles, so selection saw the presses";
    DragElement(At(0, 0), At(2, 1));
    EXPECT_EQ(Pane().FindElement({2, 1}).GetPath(), m_red);
    dialog->Destroy();
}

TEST_F(PaneInteractionGui, TooltipGivesTheElementPath)
{
    const wxString small = Picture("small.png", Red, wxSize(500, 300));
    ASSERT_TRUE(DropAt(At(2, 1), small));
    auto* tooltip = dynamic_cast<TMyShowTooltip*>(Pane().FindDrawObj(KindShowTooltip));
    ASSERT_NE(tooltip, nullptr);
    const TMyShowToolTip& tip = tooltip->GetToolTip();
    const TMyAppStrings& strings = GetAppStrings();
    auto shownText = [&] {
        wxString text;
        for (const wxString& line : tip.GetPopup().GetLines())
            text += line;
        return text;
    };

    // Bounds for a busy machine; a watch started before the move never
    // measures less than the tip waited.
    const int stepTimeoutMs = 10000;
    wxStopWatch sinceMove;
    MoveTo(At(0, 0));
    ASSERT_TRUE(RunEventLoopUntil([&] { return tip.GetPopup().IsShown(); },
                                  strings.TooltipInitialDelay + stepTimeoutMs));
    EXPECT_GE(sinceMove.Time(), strings.TooltipInitialDelay - 10) << "not before the initial delay";
    EXPECT_EQ(shownText(), m_red);
    // It goes after the auto-pop delay and stays away while the pointer stays.
    ASSERT_TRUE(RunEventLoopUntil([&] { return !tip.GetPopup().IsShown(); },
                                  strings.TooltipAutoPopDelay + stepTimeoutMs));
    EXPECT_EQ(tip.GetState(), TMyShowToolTip::Expired);
    MoveTo(At(0, 0) + wxPoint(10, 5));
    RunEventLoopFor(strings.TooltipInitialDelay + 200);
    EXPECT_FALSE(tip.GetPopup().IsShown());

    // Nothing over an empty cell, the empty part of a cell, or the margin.
    for (const wxPoint& nothing : {At(2, 1) + wxPoint(-40, -25), wxPoint(20, 20), wxPoint(At(2, 0).x, 200)}) {
        MoveTo(nothing);
        MoveTo(nothing + wxPoint(1, 1));
        RunEventLoopFor(strings.TooltipInitialDelay + 200);
        EXPECT_FALSE(tip.GetPopup().IsShown()) << nothing.x << "," << nothing.y;
        EXPECT_EQ(tip.GetState(), TMyShowToolTip::Idle);
    }
    // The small picture's own area does have a tip.
    MoveTo(At(2, 1));
    MoveTo(At(2, 1) + wxPoint(1, 1));
    ASSERT_TRUE(RunEventLoopUntil([&] { return tip.GetPopup().IsShown(); },
                                  strings.TooltipInitialDelay + stepTimeoutMs));
    EXPECT_EQ(shownText(), small);

    // A click hides it until the pointer has left the element.
    Press();
    Release();
    EXPECT_FALSE(tip.GetPopup().IsShown());
    RunEventLoopFor(strings.TooltipInitialDelay + 200);
    EXPECT_FALSE(tip.GetPopup().IsShown());
    // Leaving the rectangle resets the tip; the next motion asks for a new one.
    MoveTo(At(1, 1));
    EXPECT_EQ(tip.GetState(), TMyShowToolTip::Idle);
    MoveTo(At(1, 1) + wxPoint(3, 2));
    ASSERT_TRUE(RunEventLoopUntil([&] { return tip.GetPopup().IsShown(); },
                                  strings.TooltipInitialDelay + stepTimeoutMs));
    EXPECT_EQ(shownText(), m_green);
    MoveTo(wxPoint(20, 20));
    EXPECT_FALSE(tip.GetPopup().IsShown());
}

// The real toolkit drag and drop from another window.
TEST_F(PaneInteractionGui, AFileDraggedFromAnotherWindowLandsInTheCell)
{
    const wxString yellow = Picture("yellow.png", wxColour(220, 220, 20));
    const TMyFileDrag drag = DragFileFromAnotherWindow(yellow, At(2, 1));
    EXPECT_TRUE(drag.started);
    EXPECT_EQ(drag.result, wxDragCopy) << "files are copied, never moved";
    EXPECT_EQ(Pane().FindElement({2, 1}).GetPath(), yellow);
    EXPECT_EQ(Pane().GetSelection(), (Keys{{2, 1}}));
    Pane().EnableFileDrop(false);
    EXPECT_EQ(Canvas()->GetDropTarget(), nullptr);
}

} // namespace
