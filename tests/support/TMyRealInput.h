#pragma once

#include <wx/eventfilter.h>
#include <wx/gdicmn.h>
#include <wx/stopwatch.h>
#include <wx/uiaction.h>
#include <wx/window.h>

#include <functional>

// Real mouse and keyboard through the X server, as a user gives them. Each
// step returns once the server has carried it out and this program has
// handled the events it produced: the pointer, button or key state is read
// back from the server until it shows the step, the events that arrived
// meanwhile are dispatched, and a move over a window of this program waits
// for the motion there (the toolkit hands motion over once per frame). A
// busy machine makes the steps slower, never lets one overtake the program.
// A step that never arrives fails the running test. A press comes no sooner
// than the double-click time after the one before, so that it reaches the
// program as a press of its own.
class TMyRealInput : private wxEventFilter {
public:
    TMyRealInput();
    ~TMyRealInput() override;
    TMyRealInput(const TMyRealInput&) = delete;
    TMyRealInput& operator=(const TMyRealInput&) = delete;

    void MoveTo(const wxPoint& screen);
    void Press(wxMouseButton button = wxMOUSE_BTN_LEFT);
    void Release(wxMouseButton button = wxMOUSE_BTN_LEFT);
    void RightPress() { Press(wxMOUSE_BTN_RIGHT); }
    void RightRelease() { Release(wxMOUSE_BTN_RIGHT); }
    // Moves to `screen`, presses and releases there.
    void Click(const wxPoint& screen, wxMouseButton button = wxMOUSE_BTN_LEFT);
    // Presses and releases the left button at a window's centre.
    void ClickOn(wxWindow* window);
    // Presses and releases `keyCode` while holding `modifiers`.
    void Key(int keyCode, int modifiers = wxMOD_NONE);
    // Moves from `from` to `to` in steps, each beyond the drag threshold of the last.
    void MoveInSteps(const wxPoint& from, const wxPoint& to, int steps = 5);

private:
    int FilterEvent(wxEvent& event) override;
    // Waits until the server shows the step, without handling its events.
    void AwaitServer(const std::function<bool()>& shown, const char* step);
    // Waits until the server shows the step, then handles its events.
    void Await(const std::function<bool()>& shown, const char* step);
    void PressOnly(wxMouseButton button);
    // Moves the pointer; whether a motion at `screen` reached the program
    // within `timeoutMs`.
    bool MoveAndAwaitMotion(const wxPoint& screen, int timeoutMs);

    wxUIActionSimulator m_sim;
    wxStopWatch m_sincePress;
    // Screen position of the last motion any window of the program handled.
    wxPoint m_lastMotion = wxDefaultPosition;
};
