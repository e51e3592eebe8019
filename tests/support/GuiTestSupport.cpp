#include "support/GuiTestSupport.h"

#include <wx/app.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <algorithm>
#include <vector>

namespace {

// The poll is re-armed after each look, never left repeating: on a busy
// machine a repeating timer is due again whenever the loop gets to run, and
// a due timer keeps the loop from its idle time, where the toolkit runs
// queued calls (CallAfter) and deletes destroyed windows.
const int PollMs = 10;

// Waits until the X server has the pointer at `screen` and handles the
// events the move produced.
void AwaitPointerAt(const wxPoint& screen)
{
    wxStopWatch watch;
    while (wxGetMousePosition() != screen && watch.Time() < 10000)
        wxMilliSleep(1);
    EXPECT_EQ(wxGetMousePosition(), screen) << "the pointer did not move";
    wxTheApp->Yield(true);
}

// Moves the pointer with xdotool, which needs no window of this program
// (the toolkit's simulator wants a shown one). xdotool counts device pixels,
// the toolkit logical ones (GDK_SCALE).
void MovePointerAway(const wxPoint& screen)
{
    const double scale = wxDisplay().GetScaleFactor();
    const wxString move = wxString::Format("xdotool mousemove %d %d", int(screen.x * scale),
                                           int(screen.y * scale));
    EXPECT_EQ(wxExecute(move, wxEXEC_SYNC | wxEXEC_NODISABLE), 0) << move;
    AwaitPointerAt(screen);
}

} // namespace

bool RunEventLoopUntil(const std::function<bool()>& done, int timeoutMs)
{
    if (done())
        return true;
    wxGUIEventLoop loop;
    wxTimer poll;
    wxStopWatch watch;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (done() || watch.Time() >= timeoutMs)
            loop.Exit();
        else
            poll.StartOnce(PollMs);
    });
    poll.StartOnce(PollMs);
    loop.Run();
    poll.Stop();
    return done();
}

bool RunEventLoopAcrossModal(const std::function<bool()>& done, int timeoutMs)
{
    wxGUIEventLoop loop;
    wxTimer poll;
    wxStopWatch watch;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (done() || watch.Time() >= timeoutMs)
            loop.ScheduleExit();
        else
            poll.StartOnce(PollMs);
    });
    poll.StartOnce(PollMs);
    loop.Run();
    poll.Stop();
    return done();
}

// A window mapped under the resting pointer can miss the next motion there
// (seen under load: a move into it reached it only with the next press). So
// the pointer waits in the screen's far corner, where no test puts a window,
// while the window comes up, and comes back as a hand would: keyboard focus
// follows the pointer when no window manager runs.
bool ShowAndWaitUntilPainted(wxWindow* window, int timeoutMs)
{
    bool painted = false;
    const auto onPaint = [&painted](wxPaintEvent& event) {
        painted = true;
        event.Skip();
    };
    window->Bind(wxEVT_PAINT, onPaint);
    wxWindow* top = wxGetTopLevelParent(window);
    const bool wasShown = top->IsShown();
    const wxPoint rest = wxGetMousePosition();
    if (wasShown) {
        window->Refresh();
    } else {
        const wxSize screen = wxGetDisplaySize();
        MovePointerAway(wxPoint(screen.x - 1, screen.y - 1));
        top->Show();
    }
    const bool done = RunEventLoopUntil([&painted] { return painted; }, timeoutMs);
    window->Unbind(wxEVT_PAINT, onPaint);
    if (!wasShown) {
        wxUIActionSimulator().MouseMove(rest);
        AwaitPointerAt(rest);
    }
    return done;
}

bool DestroyAndWaitUntilGone(wxWindow* window, int timeoutMs)
{
    const wxWeakRef<wxWindow> alive(window);
    window->Destroy();
    return RunEventLoopUntil([&alive] { return !alive; }, timeoutMs);
}

// Reading the pointer is a round trip on the toolkit's connection: the
// server answers only after the requests sent before, and its events come
// ahead of the answer.
void SyncWithXServer()
{
    wxGetMousePosition();
    wxTheApp->Yield(true);
}

// The toolkit paints in the same frame after laying out, so a paint asked
// for now comes after every pending layout.
bool SettleWindows(int timeoutMs)
{
    SyncWithXServer();
    std::vector<wxWeakRef<wxWindow>> unpainted;
    const auto onPaint = [&unpainted](wxPaintEvent& event) {
        event.Skip();
        for (wxWeakRef<wxWindow>& window : unpainted)
            if (window == event.GetEventObject())
                window = nullptr;
    };
    for (wxWindow* window : wxTopLevelWindows) {
        if (!window->IsShown())
            continue;
        unpainted.emplace_back(window);
        window->Bind(wxEVT_PAINT, onPaint);
        window->Refresh();
    }
    const bool done = RunEventLoopUntil([&unpainted] {
        return std::all_of(unpainted.begin(), unpainted.end(), [](const wxWeakRef<wxWindow>& w) { return !w; });
    }, timeoutMs);
    for (wxWindow* window : wxTopLevelWindows)
        window->Unbind(wxEVT_PAINT, onPaint);
    SyncWithXServer();
    return done;
}

void RunEventLoopFor(int ms)
{
    wxStopWatch watch;
    RunEventLoopUntil([&] { return watch.Time() >= ms; }, ms + 1000);
}

wxPoint ScreenPoint(const wxWindow* window, const wxPoint& point)
{
    return window->ClientToScreen(point);
}
