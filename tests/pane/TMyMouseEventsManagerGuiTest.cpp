/*
 * Drives a generic mouse-events manager with real simulated input on a shown wx window. The tests
 * check which of its overridable callbacks it calls and which mouse events it lets through to the
 * window itself. A recording subclass maps positions to indices and logs each callback as a
 * string. A spy handler pushed above the manager counts events, so each step can wait until its
 * event has arrived. The fixture creates the frame, canvas, manager and spy in that order and
 * removes the handlers in reverse. Tests feed step lists through Run, which also checks that the
 * capture follows the manager's state.
 */
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/settings.h>
#include <wx/stopwatch.h>
#include <wx/uiaction.h>
#include <wx/window.h>

#include <climits>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "construct/TMyElementKey.h"
#include "pane/TMyMouseEventsManager.h"
#include "support/GuiTestSupport.h"

namespace {

using TMyIntManager = TMyMouseEventsManager<int>;

// Index 1 on the left half of the upper band, 2 on its right half, nothing
// below y = 150 or right of x = 300.
class TMyRecordingManager : public TMyIntManager {
public:
    explicit TMyRecordingManager(wxWindow* window) : TMyIntManager(window) {}

    std::vector<std::string> calls;

protected:
    // Worked example: (149, 50) gives 1, (150, 50) gives 2 and (60, 150) gives -1; the "release
    // over another index" and "release over no index" cases rely on exactly these borders.
    int HitTest(const wxPoint& pos) override
    {
        if (pos.y >= 150 || pos.x >= 300 || pos.x < 0 || pos.y < 0)
            return -1;
        return pos.x < 150 ? 1 : 2;
    }
    void Click(int index) override { Record("Click", index); }
    void BeginDrag(int index, const wxPoint& pressPos) override { Record("BeginDrag", index, pressPos); }
    void Drag(int index, const wxPoint& pos) override { Record("Drag", index, pos); }
    void EndDrag(int index, const wxPoint& pos) override { Record("EndDrag", index, pos); }
    void CancelDrag(int index) override { Record("CancelDrag", index); }

private:
    // Produces entries such as "Click 1"; the three-argument form appends "x,y", the same format
    // At builds for the expected lists.
    void Record(const char* name, int index) { calls.push_back(std::string(name) + " " + std::to_string(index)); }
    void Record(const char* name, int index, const wxPoint& p)
    {
        calls.push_back(std::string(name) + " " + std::to_string(index) + " "
                        + std::to_string(p.x) + "," + std::to_string(p.y));
    }
};

// Pushed last, so it sees every event first; counts them and lets them go on.
class TMyEventSpy : public wxEvtHandler {
public:
    // Created after the manager, so its push puts it on top of the chain; each handler calls Skip
    // so the manager and the canvas's own handlers still get the event.
    explicit TMyEventSpy(wxWindow* window) : m_window(window)
    {
        for (const wxEventTypeTag<wxMouseEvent>& type :
             {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_MOTION})
            Bind(type, [this](wxMouseEvent& e) {
                // Run compares these per-type counts before and after a step to know the step's
                // event has been dispatched.
                ++seen[e.GetEventType()];
                if (e.GetEventType() == wxEVT_MOTION)
                    lastMotion = e.GetPosition();
                e.Skip();
            });
        // Escape is awaited by its key-up, the last event that Char produces.
        Bind(wxEVT_KEY_UP, [this](wxKeyEvent& e) { ++seen[wxEVT_KEY_UP]; e.Skip(); });
        Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent& e) { ++seen[wxEVT_MOUSE_CAPTURE_LOST]; e.Skip(); });
        m_window->PushEventHandler(this);
    }
    // Uses m_window, so the spy must go before the canvas is destroyed; TearDown and the tests
    // reset it first.
    ~TMyEventSpy() override { m_window->RemoveEventHandler(this); }

    std::map<wxEventType, int> seen;
    wxPoint lastMotion;

private:
    wxWindow* m_window;
};

// Each op maps to exactly one awaited event in AwaitedEvent.
enum class TMyOp { Move, Down, Up, Escape, RightDown, RightUp, LoseCapture };

struct TMyStep {
    TMyOp op;
    // Read only by Move; the button and key ops act wherever the pointer already is.
    wxPoint pos{0, 0};
};

class MouseEventsManagerGui : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "mouse", wxPoint(0, 0), wxSize(500, 400));
        m_canvas = new wxWindow(m_frame, wxID_ANY, wxPoint(0, 0), wxSize(400, 300));
        // Bound on the window itself, below the manager and spy, so these counts show only the
        // events the manager passed on.
        m_canvas->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) { ++m_canvasSeen[wxEVT_LEFT_DOWN]; });
        m_canvas->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent&) { ++m_canvasSeen[wxEVT_LEFT_UP]; });
        m_canvas->Bind(wxEVT_MOTION, [this](wxMouseEvent&) { ++m_canvasSeen[wxEVT_MOTION]; });
        ASSERT_TRUE(ShowAndWaitUntilPainted(m_canvas));
        m_manager = std::make_unique<TMyRecordingManager>(m_canvas);
        m_spy = std::make_unique<TMyEventSpy>(m_canvas);
        // Focus is needed so that the simulated Escape reaches the canvas's chain.
        m_canvas->SetFocus();
        ASSERT_TRUE(RunEventLoopUntil([this] { return wxWindow::FindFocus() == m_canvas; }));
    }

    void TearDown() override
    {
        // Spy first, then manager: the reverse of the order they were pushed.
        m_spy.reset();
        m_manager.reset();
        DestroyAndWaitUntilGone(m_frame);
    }

    // One simulated input step, then the event loop until the canvas's handler
    // chain has seen the event it produces.
    void Run(const TMyStep& step)
    {
        const wxEventType awaited = AwaitedEvent(step.op);
        // The simulator may dispatch the event before it returns.
        const int before = m_spy->seen[awaited];
        switch (step.op) {
        case TMyOp::Move: m_sim.MouseMove(ScreenPoint(m_canvas, step.pos)); break;
        case TMyOp::Down: PressAfterDoubleClickTime(); break;
        case TMyOp::Up: m_sim.MouseUp(); break;
        case TMyOp::RightDown: m_sim.MouseDown(wxMOUSE_BTN_RIGHT); break;
        case TMyOp::RightUp: m_sim.MouseUp(wxMOUSE_BTN_RIGHT); break;
        case TMyOp::Escape: m_sim.Char(WXK_ESCAPE); break;
        case TMyOp::LoseCapture: LoseCapture(); break;
        }
        // A move is done once its motion arrived where it went, not an earlier one.
        const auto arrived = [&] {
            // Requiring lastMotion to equal the target skips stale motion events still queued from
            // earlier moves.
            return m_spy->seen[awaited] > before && (step.op != TMyOp::Move || m_spy->lastMotion == step.pos);
        };
        ASSERT_TRUE(RunEventLoopUntil(arrived)) << "event of step " << int(step.op) << " never arrived";
        // Hiding the frame to break the capture leaves it hidden, and later steps need it visible
        // again.
        if (step.op == TMyOp::LoseCapture)
            ShowAgain();
        // The capture is held exactly while a press is open.
        if (m_managerAlone) {
            EXPECT_EQ(m_canvas->HasCapture(), m_manager->GetState() != TMyIntManager::Idle);
        }
    }

    // A second press within the double-click time reaches windows as a
    // double click only, not as a press; every step here is a fresh press.
    void PressAfterDoubleClickTime()
    {
        // Worked example: with a 500 ms double-click time and 200 ms since the last press, wait =
        // 500 + 50 - 200 = 350 ms. The stopwatch runs from construction, so the first press also
        // waits if setup was quick.
        const long wait = wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC) + 50 - m_sincePress.Time();
        if (wait > 0)
            RunEventLoopFor(int(wait));
        m_sim.MouseDown();
        m_sincePress.Start();
    }

    static wxEventType AwaitedEvent(TMyOp op)
    {
        switch (op) {
        case TMyOp::Move: return wxEVT_MOTION;
        case TMyOp::Down: return wxEVT_LEFT_DOWN;
        case TMyOp::Up: return wxEVT_LEFT_UP;
        case TMyOp::RightDown: return wxEVT_RIGHT_DOWN;
        case TMyOp::RightUp: return wxEVT_RIGHT_UP;
        case TMyOp::Escape: return wxEVT_KEY_UP;
        case TMyOp::LoseCapture: return wxEVT_MOUSE_CAPTURE_LOST;
        }
        // Reached only for a value outside the enum.
        return wxEVT_NULL;
    }

    // Hiding the window breaks its pointer grab: a real capture loss.
    void LoseCapture() { m_frame->Hide(); }

    void ShowAgain() { ASSERT_TRUE(ShowAndWaitUntilPainted(m_canvas)); }

    // An ASSERT failing inside Run leaves only Run, so this check stops the remaining steps from
    // waiting on events a broken state won't produce.
    void RunAll(const std::vector<TMyStep>& steps)
    {
        for (const TMyStep& step : steps) {
            Run(step);
            if (HasFatalFailure())
                return;
        }
    }

    wxFrame* m_frame = nullptr;
    wxWindow* m_canvas = nullptr;
    std::unique_ptr<TMyRecordingManager> m_manager;
    std::unique_ptr<TMyEventSpy> m_spy;
    std::map<wxEventType, int> m_canvasSeen;
    wxUIActionSimulator m_sim;
    wxStopWatch m_sincePress;
    bool m_managerAlone = true;
};

std::string At(const char* name, int index, int x, int y)
{
    return std::string(name) + " " + std::to_string(index) + " " + std::to_string(x) + "," + std::to_string(y);
}

// SideNone has value 0, and the traits test expects it to be the invalid side.
enum TMyTestSide { SideNone, SideNorth, SideEast, SideSouth, SideWest };

TEST(MouseEventsManagerIndexTraits, InvalidValueOfEachIndexType)
{
    using ULLKey = std::pair<unsigned long long, unsigned long long>;
    using KeyTraits = TMyMouseEventsManagerIndexTraits<ULLKey>;
    // The pair's invalid key has both halves at the maximum; the checks below show that one
    // maximal half alone still counts as valid.
    EXPECT_EQ(KeyTraits::Invalid(), ULLKey(ULLONG_MAX, ULLONG_MAX));
    EXPECT_FALSE(KeyTraits::IsValid(KeyTraits::Invalid()));
    EXPECT_TRUE(KeyTraits::IsValid({0, 0}));
    EXPECT_TRUE(KeyTraits::IsValid({ULLONG_MAX, 0}));
    EXPECT_TRUE(KeyTraits::IsValid({0, ULLONG_MAX}));

    using ElementTraits = TMyMouseEventsManagerIndexTraits<TMyElementKey>;
    EXPECT_FALSE(ElementTraits::IsValid(ElementTraits::Invalid()));
    EXPECT_EQ(ElementTraits::Invalid().first, std::numeric_limits<TMyElementKey::first_type>::max());
    EXPECT_TRUE(ElementTraits::IsValid({3, 7}));

    using BandTraits = TMyMouseEventsManagerIndexTraits<bool>;
    // For bool the invalid index is false, so only true is a usable index.
    EXPECT_FALSE(BandTraits::Invalid());
    EXPECT_TRUE(BandTraits::IsValid(true));
    EXPECT_FALSE(BandTraits::IsValid(false));

    using LineTraits = TMyMouseEventsManagerIndexTraits<int>;
    EXPECT_EQ(LineTraits::Invalid(), -1);
    EXPECT_TRUE(LineTraits::IsValid(0));
    EXPECT_FALSE(LineTraits::IsValid(-1));

    using SideTraits = TMyMouseEventsManagerIndexTraits<TMyTestSide>;
    EXPECT_EQ(SideTraits::Invalid(), SideNone);
    for (TMyTestSide side : {SideNorth, SideEast, SideSouth, SideWest})
        EXPECT_TRUE(SideTraits::IsValid(side));
    EXPECT_FALSE(SideTraits::IsValid(SideNone));
}

TEST_F(MouseEventsManagerGui, DragThresholdIsTheSystemMetric)
{
    const wxSize threshold = TMyIntManager::GetDragThreshold();
    // Negative system metrics are expected to be clamped to 0.
    EXPECT_EQ(threshold.x, std::max(0, wxSystemSettings::GetMetric(wxSYS_DRAG_X)));
    EXPECT_EQ(threshold.y, std::max(0, wxSystemSettings::GetMetric(wxSYS_DRAG_Y)));
    // The cases below need room for a move that stays a click.
    EXPECT_GE(threshold.x, 1);
    EXPECT_GE(threshold.y, 1);
}

struct TMyProtocolCase {
    const char* name;
    std::vector<TMyStep> steps;
    std::vector<std::string> calls;
    int leftDownsPassedOn;
    int leftUpsPassedOn;
};

TEST_F(MouseEventsManagerGui, ProtocolTable)
{
    const wxSize t = TMyIntManager::GetDragThreshold();
    const wxPoint press(50, 50);
    // Worked example with a threshold of 4: withinX is (54, 50) and stays a click, while beyondX
    // is (55, 50) and starts a drag. A move equal to the threshold is not enough; one pixel more
    // is.
    const wxPoint withinX(50 + t.x, 50);
    // Moves the full threshold on both axes at once, still expected to be a click.
    const wxPoint withinXY(50 - t.x, 50 + t.y);
    const wxPoint beyondX(51 + t.x, 50);
    const wxPoint beyondY(50, 51 + t.y);
    const wxPoint far(200, 100);
    using S = TMyStep;
    const TMyOp Move = TMyOp::Move, Down = TMyOp::Down, Up = TMyOp::Up, Esc = TMyOp::Escape,
                RDown = TMyOp::RightDown, RUp = TMyOp::RightUp, Lose = TMyOp::LoseCapture;

    // The last two numbers in each case count the left presses and releases that reached the
    // canvas; a cancelled drag passes its release on, and a press on no index passes both on.
    const std::vector<TMyProtocolCase> cases = {
        {"click", {S{Move, press}, S{Down}, S{Up}}, {"Click 1"}, 0, 0},
        {"moves within the threshold stay a click",
         {S{Move, press}, S{Down}, S{Move, withinX}, S{Move, withinXY}, S{Up}}, {"Click 1"}, 0, 0},
        {"release over another index is no click",
         {S{Move, {149, 50}}, S{Down}, S{Move, {150, 50}}, S{Up}}, {}, 0, 0},
        {"release over no index is no click",
         {S{Move, {60, 149}}, S{Down}, S{Move, {60, 150}}, S{Up}}, {}, 0, 0},
        {"drag across x threshold",
         {S{Move, press}, S{Down}, S{Move, beyondX}, S{Move, far}, S{Up}},
         {At("BeginDrag", 1, 50, 50), At("Drag", 1, beyondX.x, 50), At("Drag", 1, 200, 100),
          At("EndDrag", 1, 200, 100)}, 0, 0},
        {"drag across y threshold, released outside any index",
         {S{Move, press}, S{Down}, S{Move, beyondY}, S{Move, {350, 250}}, S{Up}},
         {At("BeginDrag", 1, 50, 50), At("Drag", 1, 50, beyondY.y), At("Drag", 1, 350, 250),
          At("EndDrag", 1, 350, 250)}, 0, 0},
        {"escape cancels a drag; the release is passed on",
         {S{Move, press}, S{Down}, S{Move, beyondX}, S{Esc}, S{Move, far}, S{Up}},
         {At("BeginDrag", 1, 50, 50), At("Drag", 1, beyondX.x, 50), "CancelDrag 1"}, 0, 1},
        {"escape while only pressed changes nothing",
         {S{Move, press}, S{Down}, S{Esc}, S{Up}}, {"Click 1"}, 0, 0},
        {"right button release cancels a drag",
         {S{Move, {200, 50}}, S{Down}, S{Move, far}, S{RDown}, S{RUp}, S{Up}},
         {At("BeginDrag", 2, 200, 50), At("Drag", 2, 200, 100), "CancelDrag 2"}, 0, 1},
        {"right button while only pressed changes nothing",
         {S{Move, press}, S{Down}, S{RDown}, S{RUp}, S{Up}}, {"Click 1"}, 0, 0},
        {"capture lost while pressed: idle without any call",
         {S{Move, press}, S{Down}, S{Lose}, S{Up}}, {}, 0, 1},
        {"capture lost while dragging cancels",
         {S{Move, press}, S{Down}, S{Move, beyondX}, S{Lose}, S{Move, far}, S{Up}},
         {At("BeginDrag", 1, 50, 50), At("Drag", 1, beyondX.x, 50), "CancelDrag 1"}, 0, 1},
        {"press on no index passes on and never drags",
         {S{Move, {50, 200}}, S{Down}, S{Move, {120, 260}}, S{Up}}, {}, 1, 1},
    };

    // The cases share one manager and window, so each must end idle and without capture; the
    // checks below make sure the next case starts clean.
    for (const TMyProtocolCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_manager->calls.clear();
        m_canvasSeen.clear();
        RunAll(c.steps);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(m_manager->calls, c.calls);
        EXPECT_EQ(m_canvasSeen[wxEVT_LEFT_DOWN], c.leftDownsPassedOn);
        EXPECT_EQ(m_canvasSeen[wxEVT_LEFT_UP], c.leftUpsPassedOn);
        EXPECT_EQ(m_manager->GetState(), TMyIntManager::Idle);
        EXPECT_EQ(m_manager->GetIndex(), -1);
        EXPECT_EQ(wxWindow::GetCapture(), nullptr);
    }
}

TEST_F(MouseEventsManagerGui, MotionPassesOnUntilTheDragStarts)
{
    const wxSize t = TMyIntManager::GetDragThreshold();
    // The press opens at (50, 50), which hits index 1.
    RunAll({{TMyOp::Move, {50, 50}}, {TMyOp::Down}});
    m_canvasSeen.clear();
    RunAll({{TMyOp::Move, {50, 50 + t.y}}});
    // A move of exactly the threshold is still passed on to the window.
    EXPECT_EQ(m_canvasSeen[wxEVT_MOTION], 1);
    RunAll({{TMyOp::Move, {50, 51 + t.y}}, {TMyOp::Move, {80, 90}}});
    // The motion that crosses the threshold and every motion after it are kept by the manager once
    // dragging.
    EXPECT_EQ(m_canvasSeen[wxEVT_MOTION], 1);
    EXPECT_EQ(m_manager->GetState(), TMyIntManager::Dragging);
    // Ends the drag so TearDown finds the button up.
    RunAll({{TMyOp::Up}});
}

// Two managers on one window: the one pushed last decides first, and a press
// it does not want reaches the one below.
TEST_F(MouseEventsManagerGui, PressesItDoesNotWantReachTheManagerBelow)
{
    // Claims only the lower band (y >= 150), which the recording manager's HitTest rejects.
    class TMyLowerManager : public TMyMouseEventsManager<bool> {
    public:
        using TMyMouseEventsManager<bool>::TMyMouseEventsManager;
        int clicks = 0;

    protected:
        bool HitTest(const wxPoint& pos) override { return pos.y >= 150; }
        void Click(bool) override { ++clicks; }
        void BeginDrag(bool, const wxPoint&) override {}
        void Drag(bool, const wxPoint&) override {}
        void EndDrag(bool, const wxPoint&) override {}
        void CancelDrag(bool) override {}
    };
    // Rebuilt so the chain from the top is spy, recording manager, lower manager, canvas.
    m_spy.reset();
    m_manager.reset();
    // The per-step capture check looks only at the upper manager, which stays idle while the lower
    // one holds the capture.
    m_managerAlone = false;
    TMyLowerManager lower(m_canvas);
    m_manager = std::make_unique<TMyRecordingManager>(m_canvas);
    m_spy = std::make_unique<TMyEventSpy>(m_canvas);

    RunAll({{TMyOp::Move, {50, 200}}, {TMyOp::Down}});
    EXPECT_EQ(lower.GetState(), TMyLowerManager::Pressed);
    EXPECT_EQ(m_manager->GetState(), TMyIntManager::Idle);
    EXPECT_TRUE(m_canvas->HasCapture());
    // The second press at (50, 50) hits index 1, so the upper manager takes it and the lower one
    // never sees it.
    RunAll({{TMyOp::Up}, {TMyOp::Move, {50, 50}}, {TMyOp::Down}, {TMyOp::Up}});
    EXPECT_EQ(lower.clicks, 1);
    EXPECT_EQ(m_manager->calls, std::vector<std::string>{"Click 1"});
    // Each press was taken by one of the managers, so none reached the canvas.
    EXPECT_EQ(m_canvasSeen[wxEVT_LEFT_DOWN], 0);

    // Removed before the local lower manager goes out of scope, so the handlers leave the chain in
    // reverse order of pushing.
    m_spy.reset();
    m_manager.reset();
}

// A press whose release went missing (the toolkit turned the next press into
// a double click, or another window ate the release) must not leave the
// manager stuck: the next press cancels the open drag and starts afresh.
TEST_F(MouseEventsManagerGui, APressWhileADragIsOpenCancelsItFirst)
{
    const wxSize t = TMyIntManager::GetDragThreshold();
    RunAll({{TMyOp::Move, {50, 50}}, {TMyOp::Down}, {TMyOp::Move, {50, 51 + t.y}}});
    ASSERT_EQ(m_manager->GetState(), TMyIntManager::Dragging);

    // Sent directly instead of simulated, so no release comes before this press while the drag is
    // still open.
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    press.SetPosition({200, 60});
    press.SetEventObject(m_canvas);
    // GetEventHandler returns the top of the chain, so the spy and then the manager handle it
    // synchronously.
    m_canvas->GetEventHandler()->ProcessEvent(press);

    EXPECT_EQ(m_manager->calls, (std::vector<std::string>{At("BeginDrag", 1, 50, 50),
                                                          At("Drag", 1, 50, 51 + t.y), "CancelDrag 1"}));
    EXPECT_EQ(m_manager->GetState(), TMyIntManager::Pressed);
    // The new press at (200, 60) hits index 2.
    EXPECT_EQ(m_manager->GetIndex(), 2);
    EXPECT_TRUE(m_canvas->HasCapture());
    // Releases the real button still held since the first simulated press.
    RunAll({{TMyOp::Up}});
    EXPECT_EQ(m_manager->GetState(), TMyIntManager::Idle);
    EXPECT_FALSE(m_canvas->HasCapture());
}

TEST_F(MouseEventsManagerGui, DestroyedWhilePressedGivesTheCaptureBack)
{
    RunAll({{TMyOp::Move, {50, 50}}, {TMyOp::Down}});
    // The press on index 1 made the manager take the capture.
    ASSERT_TRUE(m_canvas->HasCapture());
    m_spy.reset();
    m_manager.reset();
    // Destroying the manager while pressed releases the capture and pops it off the chain, leaving
    // the window as its own handler.
    EXPECT_EQ(wxWindow::GetCapture(), nullptr);
    EXPECT_EQ(m_canvas->GetEventHandler(), m_canvas);
    // The button is still down; its release now goes straight to the canvas's own handler.
    m_sim.MouseUp();
    RunEventLoopUntil([this] { return m_canvasSeen[wxEVT_LEFT_UP] == 1; });
    EXPECT_EQ(m_canvasSeen[wxEVT_LEFT_UP], 1);
}

} // namespace
