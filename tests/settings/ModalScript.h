#pragma once

#include <wx/colour.h>
#include <wx/modalhook.h>
#include <wx/timer.h>

#include <functional>
#include <vector>

class wxColourDialog;
class wxDialog;
class wxWindow;

// Plays the user in front of modal dialogs: runs its steps one after another
// from a timer, which keeps firing inside the dialogs' own loops. A step
// returns true when it is done and false to be asked again at the next tick
// (it waits for something). Steps must not run a modal dialog themselves:
// they queue input (clicks) and let a later step see its effect.
//
// When the steps take longer than the timeout the test fails and the script
// closes the open modal dialogs with Cancel, innermost first, so that the
// test never hangs.
class TMyModalScript : public wxModalDialogHook {
public:
    using Step = std::function<bool()>;

    explicit TMyModalScript(std::vector<Step> steps, int timeoutMs = 10000);
    ~TMyModalScript() override;

    bool Finished() const { return m_next == m_steps.size(); }
    // The innermost modal dialog on screen, or null.
    wxDialog* TopModal() const;

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

private:
    void OnTimer(wxTimerEvent& event);

    std::vector<Step> m_steps;
    size_t m_next = 0;
    int m_timeoutMs;
    wxStopWatch m_watch;
    wxTimer m_timer;
    std::vector<wxDialog*> m_modals;
    bool m_timedOut = false;
};

// Step builders.
TMyModalScript::Step Do(std::function<void()> action);
TMyModalScript::Step WaitFor(std::function<bool()> condition);
// Lets `ms` milliseconds pass, for queued input to arrive.
TMyModalScript::Step Pause(int ms);
// Waits until `window` is on screen and a little longer, so that the toolkit
// has given it its final place.
TMyModalScript::Step WaitShown(std::function<wxWindow*()> window);

// Queues a real click in the middle of `window`; returns at once.
void QueueClick(wxWindow* window);

// Picks `colour` in the toolkit's colour dialog as a user would.
void ChooseColour(wxColourDialog* dialog, const wxColour& colour);
