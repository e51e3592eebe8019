#include "support/TMyRealInput.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/control.h>
#include <wx/popupwin.h>
#include <wx/settings.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include <vector>

#include "support/GuiTestSupport.h"

namespace {

const int StepTimeoutMs = 10000;

bool ButtonDown(wxMouseButton button)
{
    return wxGetMouseState().ButtonIsDown(button);
}

// Whether a move to `screen` reaches the program as a motion event: a window
// holding the capture gets it wherever the pointer is; otherwise the client
// area of a window of the program does, while the toolkit's own controls
// and a frame's bars keep theirs, and a tip may go away as the pointer
// comes onto it.
bool GetsMotion(const wxPoint& screen)
{
    if (wxWindow::GetCapture())
        return true;
    wxWindow* window = wxFindWindowAtPoint(screen);
    if (!window || dynamic_cast<wxControl*>(window) || dynamic_cast<wxPopupWindow*>(wxGetTopLevelParent(window)))
        return false;
    return wxRect(window->ClientToScreen(wxPoint(0, 0)), window->GetClientSize()).Contains(screen);
}

// The keys `modifiers` holds, as wxGetKeyState knows them.
std::vector<wxKeyCode> ModifierKeys(int modifiers)
{
    std::vector<wxKeyCode> keys;
    if (modifiers & wxMOD_CONTROL)
        keys.push_back(WXK_CONTROL);
    if (modifiers & wxMOD_SHIFT)
        keys.push_back(WXK_SHIFT);
    if (modifiers & wxMOD_ALT)
        keys.push_back(WXK_ALT);
    return keys;
}

} // namespace

TMyRealInput::TMyRealInput()
{
    wxEvtHandler::AddFilter(this);
}

TMyRealInput::~TMyRealInput()
{
    wxEvtHandler::RemoveFilter(this);
}

int TMyRealInput::FilterEvent(wxEvent& event)
{
    if (event.GetEventType() == wxEVT_MOTION) {
        if (auto* window = dynamic_cast<wxWindow*>(event.GetEventObject()))
            m_lastMotion = window->ClientToScreen(static_cast<wxMouseEvent&>(event).GetPosition());
    }
    return Event_Skip;
}

// Every read of the state is a round trip to the server; once it shows the
// step, the events the step produced are already queued on this program's
// connection, ahead of the reply, for the next Yield to dispatch.
void TMyRealInput::AwaitServer(const std::function<bool()>& shown, const char* step)
{
    wxStopWatch watch;
    while (!shown()) {
        if (watch.Time() > StepTimeoutMs) {
            ADD_FAILURE() << "the X server never carried out the step: " << step;
            return;
        }
        wxMilliSleep(1);
    }
}

void TMyRealInput::Await(const std::function<bool()>& shown, const char* step)
{
    AwaitServer(shown, step);
    wxTheApp->Yield(true);
}

// Now and then (about one run of a test binary in fifteen on a loaded
// machine) GTK hands the program a motion at the pointer's previous position
// instead of the one the server reports, and none at the new one. A user's
// pointer sends a stream of motions and never notices; here the pointer then
// steps one pixel aside and back, and the motion at `screen` must come.
void TMyRealInput::MoveTo(const wxPoint& screen)
{
    // A move to where the pointer already is produces no event at all.
    if (wxGetMousePosition() == screen)
        return;
    if (MoveAndAwaitMotion(screen, StepTimeoutMs / 4))
        return;
    const wxPoint aside = screen + wxPoint(screen.x > 0 ? -1 : 1, 0);
    m_sim.MouseMove(aside);
    AwaitServer([&] { return wxGetMousePosition() == aside; }, "pointer move aside");
    if (!MoveAndAwaitMotion(screen, StepTimeoutMs))
        ADD_FAILURE() << "no motion at " << screen.x << "," << screen.y << " reached the program";
}

bool TMyRealInput::MoveAndAwaitMotion(const wxPoint& screen, int timeoutMs)
{
    m_lastMotion = wxDefaultPosition;
    m_sim.MouseMove(screen);
    Await([&] { return wxGetMousePosition() == screen; }, "pointer move");
    return !GetsMotion(screen) || RunEventLoopUntil([&] { return m_lastMotion == screen; }, timeoutMs);
}

void TMyRealInput::PressOnly(wxMouseButton button)
{
    const long wait = wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC) + 50 - m_sincePress.Time();
    if (wait > 0)
        RunEventLoopFor(int(wait));
    m_sim.MouseDown(button);
    AwaitServer([&] { return ButtonDown(button); }, "button press");
    m_sincePress.Start();
}

void TMyRealInput::Press(wxMouseButton button)
{
    PressOnly(button);
    wxTheApp->Yield(true);
}

void TMyRealInput::Release(wxMouseButton button)
{
    m_sim.MouseUp(button);
    Await([&] { return !ButtonDown(button); }, "button release");
}

// The program gets press and release together, as from a quick hand: a
// press that opens a menu runs the menu's loop until the menu closes.
void TMyRealInput::Click(const wxPoint& screen, wxMouseButton button)
{
    MoveTo(screen);
    PressOnly(button);
    Release(button);
}

void TMyRealInput::ClickOn(wxWindow* window)
{
    Click(window->GetScreenRect().GetPosition() + window->GetSize() / 2);
}

void TMyRealInput::Key(int keyCode, int modifiers)
{
    const wxKeyCode key = static_cast<wxKeyCode>(keyCode);
    m_sim.KeyDown(keyCode, modifiers);
    AwaitServer([&] { return wxGetKeyState(key); }, "key press");
    m_sim.KeyUp(keyCode, modifiers);
    Await([&] {
        if (wxGetKeyState(key))
            return false;
        for (wxKeyCode modifier : ModifierKeys(modifiers))
            if (wxGetKeyState(modifier))
                return false;
        return true;
    }, "key release");
}

void TMyRealInput::MoveInSteps(const wxPoint& from, const wxPoint& to, int steps)
{
    for (int i = 1; i <= steps; ++i)
        MoveTo(from + wxPoint((to.x - from.x) * i / steps, (to.y - from.y) * i / steps));
}
