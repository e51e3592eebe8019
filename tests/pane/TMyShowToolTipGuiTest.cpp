#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/settings.h>
#include <wx/stopwatch.h>
#include <wx/uiaction.h>
#include <wx/window.h>

#include <memory>

#include "pane/TMyMouseEventsManager.h"
#include "pane/TMyShowToolTip.h"
#include "platform/TMyTooltipPopup.h"
#include "support/GuiTestSupport.h"

namespace {

const wxRect RectA(20, 20, 100, 60);
const wxRect RectB(200, 20, 150, 60);
const wxString TextA = "alpha.jpg";
const wxString TextB = "/home/someone/holiday-pictures/2024 summer/the coast near the lighthouse/IMG_20240712_183055.jpg";
const TMyShowToolTip::Delays ShortDelays{400, 800};
// For checks that must not be mistaken for the auto-pop.
const TMyShowToolTip::Delays NoAutoPop{400, 60000};
// For a click or a leave that must come while the tip still waits, however
// busy the machine is.
const TMyShowToolTip::Delays LongWait{2000, 60000};
// How long a step may take to arrive on a busy machine.
const int StepTimeoutMs = 10000;

// Consumes left presses inside RectA, as the element drag does on the canvas,
// so the tooltip below it never sees them through the handler chain.
class TMyPressTaker : public TMyMouseEventsManager<bool> {
public:
    using TMyMouseEventsManager<bool>::TMyMouseEventsManager;

    int clicks = 0;

protected:
    bool HitTest(const wxPoint& pos) override { return RectA.Contains(pos); }
    void Click(bool) override { ++clicks; }
    void BeginDrag(bool, const wxPoint&) override {}
    void Drag(bool, const wxPoint&) override {}
    void EndDrag(bool, const wxPoint&) override {}
    void CancelDrag(bool) override {}
};

class ShowToolTipGui : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "tooltip", wxPoint(0, 0), wxSize(500, 400));
        m_canvas = new wxWindow(m_frame, wxID_ANY, wxPoint(0, 0), wxSize(400, 300));
        // A second child keeps the frame from stretching the canvas over its whole client area.
        new wxWindow(m_frame, wxID_ANY, wxPoint(400, 0), wxSize(100, 400));
        // The canvas's own handlers run right after the tooltip's, so they see
        // the state each event left behind, before any timer can change it.
        m_canvas->Bind(wxEVT_MOTION, [this](wxMouseEvent& e) {
            m_lastMotion = e.GetPosition();
            m_stateAfterMotion = State();
            ++m_motions;
            e.Skip();
        });
        m_canvas->Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent& e) { ++m_leaves; e.Skip(); });
        m_canvas->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) { ++m_ups; e.Skip(); });
        ASSERT_TRUE(ShowAndWaitUntilPainted(m_canvas));
        MakeTip(ShortDelays);
    }

    void MakeTip(const TMyShowToolTip::Delays& delays)
    {
        m_tip.reset();
        m_delays = delays;
        m_tip = std::make_unique<TMyShowToolTip>(m_canvas, [this](const wxPoint& pos, wxRect& rect, wxString& text) {
            ++m_providerCalls;
            if (RectA.Contains(pos)) {
                rect = RectA;
                text = TextA;
            } else if (RectB.Contains(pos)) {
                rect = RectB;
                text = TextB;
            }
        }, delays);
    }

    void TearDown() override
    {
        m_tip.reset();
        DestroyAndWaitUntilGone(m_frame);
    }

    // Moves the pointer to a client point of the canvas and waits until the
    // canvas has seen the motion there (not an earlier one still on its way).
    void MoveTo(const wxPoint& pos)
    {
        const int before = m_motions;
        m_sim.MouseMove(ScreenPoint(m_canvas, pos));
        ASSERT_TRUE(RunEventLoopUntil([&] { return m_motions > before && m_lastMotion == pos; }, StepTimeoutMs))
            << "no motion at " << pos.x << "," << pos.y;
    }

    // Moves the pointer to a screen point off the canvas and waits for the leave.
    void LeaveTo(const wxPoint& screenPos)
    {
        const int before = m_leaves;
        m_sim.MouseMove(screenPos);
        ASSERT_TRUE(RunEventLoopUntil([&] { return m_leaves > before; }, StepTimeoutMs));
    }

    bool TipShown() const { return m_tip && m_tip->GetPopup().IsShown(); }
    TMyShowToolTip::State State() const { return m_tip ? m_tip->GetState() : TMyShowToolTip::Idle; }

    // Rests at `pos` until the tip shows and returns the time from the move
    // to seeing the tip, never less than the time the tip took to come.
    long RestUntilShown(const wxPoint& pos)
    {
        wxStopWatch watch;
        MoveTo(pos);
        EXPECT_EQ(m_stateAfterMotion, TMyShowToolTip::Waiting);
        EXPECT_TRUE(RunEventLoopUntil([this] { return TipShown(); }, m_delays.initial + StepTimeoutMs));
        return watch.Time();
    }

    // Waits out the initial delay and more, and tells whether a tip came.
    bool TipComesWithinInitialDelay()
    {
        return RunEventLoopUntil([this] { return TipShown(); }, m_delays.initial * 2);
    }

    wxFrame* m_frame = nullptr;
    wxWindow* m_canvas = nullptr;
    std::unique_ptr<TMyShowToolTip> m_tip;
    TMyShowToolTip::Delays m_delays = ShortDelays;
    wxUIActionSimulator m_sim;
    wxPoint m_lastMotion;
    TMyShowToolTip::State m_stateAfterMotion = TMyShowToolTip::Idle;
    int m_motions = 0;
    int m_leaves = 0;
    int m_ups = 0;
    int m_providerCalls = 0;
};

wxString Joined(const std::vector<wxString>& lines)
{
    wxString text;
    for (const wxString& line : lines)
        text += line;
    return text;
}

TEST_F(ShowToolTipGui, RestingShowsTheTextAtThePointerAfterTheInitialDelay)
{
    MakeTip(NoAutoPop);
    const wxPoint rest(50, 40);
    EXPECT_GE(RestUntilShown(rest), NoAutoPop.initial - 10);
    EXPECT_EQ(State(), TMyShowToolTip::Shown);
    EXPECT_EQ(m_tip->GetPopup().GetLines(), std::vector<wxString>{TextA});
    // At the pointer, and not under it.
    const wxRect tip = m_tip->GetPopup().GetScreenRect();
    const wxPoint pointer = ScreenPoint(m_canvas, rest);
    EXPECT_EQ(tip.x, pointer.x);
    EXPECT_GT(tip.y, pointer.y);
    EXPECT_LE(tip.y, pointer.y + 40);
}

TEST_F(ShowToolTipGui, TheTipAutoPopsAndStaysAwayWhileThePointerStaysInside)
{
    // Started before the tip's timer, so it never measures less than the
    // tip waited and showed.
    wxStopWatch sinceRest;
    EXPECT_GE(RestUntilShown({50, 40}), ShortDelays.initial - 10);
    ASSERT_TRUE(RunEventLoopUntil([this] { return !TipShown(); }, ShortDelays.autoPop + StepTimeoutMs));
    EXPECT_GE(sinceRest.Time(), ShortDelays.initial + ShortDelays.autoPop - 10);
    EXPECT_EQ(State(), TMyShowToolTip::Expired);

    // Moving within the same rectangle does not bring it back.
    MoveTo({80, 60});
    EXPECT_EQ(State(), TMyShowToolTip::Expired);
    EXPECT_FALSE(TipComesWithinInitialDelay());

    // Out and back in starts a new delay.
    MoveTo({150, 200});
    EXPECT_EQ(State(), TMyShowToolTip::Idle);
    EXPECT_GE(RestUntilShown({60, 50}), ShortDelays.initial - 10);
}

TEST_F(ShowToolTipGui, NothingWhereTheProviderHasNoText)
{
    MoveTo({150, 200});
    MoveTo({152, 202});
    EXPECT_GE(m_providerCalls, 2);
    EXPECT_EQ(State(), TMyShowToolTip::Idle);
    EXPECT_FALSE(TipComesWithinInitialDelay());
}

TEST_F(ShowToolTipGui, MovingToAnotherElementRestartsWithItsText)
{
    MakeTip(NoAutoPop);
    RestUntilShown({50, 40});
    MoveTo({250, 40});
    EXPECT_FALSE(TipShown());
    EXPECT_EQ(State(), TMyShowToolTip::Idle);

    EXPECT_GE(RestUntilShown({252, 42}), NoAutoPop.initial - 10);
    const std::vector<wxString> lines = m_tip->GetPopup().GetLines();
    EXPECT_EQ(Joined(lines), TextB);
    EXPECT_GT(lines.size(), 1u);
    const wxRect tip = m_tip->GetPopup().GetScreenRect();
    EXPECT_GT(tip.width, 0);
    EXPECT_LE(tip.width, 350);
}

TEST_F(ShowToolTipGui, LeavingTheWindowHidesAndResets)
{
    RestUntilShown({50, 40});
    LeaveTo(ScreenPoint(m_canvas, {450, 40}));
    EXPECT_FALSE(TipShown());
    EXPECT_EQ(State(), TMyShowToolTip::Idle);

    // Leaving while still waiting: no tip comes later.
    MakeTip(LongWait);
    MoveTo({50, 40});
    EXPECT_EQ(m_stateAfterMotion, TMyShowToolTip::Waiting);
    LeaveTo(ScreenPoint(m_canvas, {450, 40}));
    EXPECT_EQ(State(), TMyShowToolTip::Idle);
    EXPECT_FALSE(TipComesWithinInitialDelay());
}

TEST_F(ShowToolTipGui, PointerOntoTheTipExpiresIt)
{
    MakeTip(NoAutoPop);
    RestUntilShown({50, 40});
    const wxRect tip = m_tip->GetPopup().GetScreenRect();
    LeaveTo(tip.GetPosition() + wxPoint(tip.width / 2, tip.height / 2));
    EXPECT_FALSE(TipShown());
    EXPECT_EQ(State(), TMyShowToolTip::Expired);
}

// A click in the rectangle hides the tip even when a handler above the
// tooltip takes the press, and the tip stays away until the pointer leaves.
TEST_F(ShowToolTipGui, ClickHidesTheTipUntilThePointerLeaves)
{
    MakeTip(NoAutoPop);
    TMyPressTaker taker(m_canvas);
    RestUntilShown({50, 40});
    const int ups = m_ups;
    m_sim.MouseClick();
    // The press alone hides the tip; the release comes after it.
    ASSERT_TRUE(RunEventLoopUntil([&] { return taker.clicks == 1; }, StepTimeoutMs)) << "the click never ended";
    EXPECT_EQ(taker.GetState(), TMyPressTaker::Idle);
    EXPECT_EQ(m_ups, ups);
    EXPECT_FALSE(TipShown());
    EXPECT_EQ(State(), TMyShowToolTip::Expired);

    MoveTo({52, 42});
    EXPECT_FALSE(TipComesWithinInitialDelay());

    MoveTo({150, 200});
    EXPECT_EQ(State(), TMyShowToolTip::Idle);
    RestUntilShown({50, 40});
    EXPECT_TRUE(TipShown());
}

TEST_F(ShowToolTipGui, RightPressInTheRectangleHidesTheTip)
{
    MakeTip(NoAutoPop);
    RestUntilShown({50, 40});
    m_sim.MouseClick(wxMOUSE_BTN_RIGHT);
    EXPECT_TRUE(RunEventLoopUntil([this] { return !TipShown(); }, StepTimeoutMs));
    EXPECT_EQ(State(), TMyShowToolTip::Expired);
}

TEST_F(ShowToolTipGui, AClickWhileWaitingCancelsTheDelay)
{
    MakeTip(LongWait);
    MoveTo({50, 40});
    ASSERT_EQ(m_stateAfterMotion, TMyShowToolTip::Waiting);
    const int ups = m_ups;
    m_sim.MouseClick();
    ASSERT_TRUE(RunEventLoopUntil([&] { return m_ups > ups; }, StepTimeoutMs)) << "the click never ended";
    EXPECT_EQ(State(), TMyShowToolTip::Expired);
    EXPECT_FALSE(TipComesWithinInitialDelay());
}

TEST_F(ShowToolTipGui, DestructionHidesTheTipAndLeavesTheWindowAsItWas)
{
    RestUntilShown({50, 40});
    m_tip.reset();
    EXPECT_EQ(m_canvas->GetEventHandler(), m_canvas);
    RunEventLoopFor(ShortDelays.autoPop);
    MoveTo({250, 40});
    RunEventLoopFor(ShortDelays.initial * 2);
    EXPECT_EQ(m_providerCalls, 1);
}

} // namespace
