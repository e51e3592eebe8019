/*
 * Runs a list of test steps against modal dialogs. Registering as a modal dialog hook keeps a
 * stack of the open dialogs, innermost last. A 20 ms timer, which also fires inside a dialog's
 * modal loop, asks the current step on each tick and moves on when it returns true. The free
 * builders wrap actions and waits as steps. QueueClick and ChooseColour act on dialog controls as
 * a user would.
 */
#include "settings/ModalScript.h"

#include <gtest/gtest.h>
#include <wx/colordlg.h>
#include <wx/dialog.h>
#include <wx/uiaction.h>

#include <glib-object.h>

#include <algorithm>
#include <memory>

namespace {

// Each tick asks at most one step, so a script of n steps takes at least n ticks.
constexpr int TickMs = 20;
// Time for the toolkit to settle a window that just appeared.
constexpr int SettleMs = 150;

} // namespace

TMyModalScript::TMyModalScript(std::vector<Step> steps, int timeoutMs)
    : m_steps(std::move(steps)), m_timeoutMs(timeoutMs)
{
    // Registering the hook makes every modal dialog pass through Enter and Exit.
    Register();
    m_timer.Bind(wxEVT_TIMER, &TMyModalScript::OnTimer, this);
    m_timer.Start(TickMs);
}

TMyModalScript::~TMyModalScript()
{
    m_timer.Stop();
    Unregister();
}

wxDialog* TMyModalScript::TopModal() const
{
    return m_modals.empty() ? nullptr : m_modals.back();
}

int TMyModalScript::Enter(wxDialog* dialog)
{
    m_modals.push_back(dialog);
    // Returning wxID_NONE lets the dialog run its own modal loop as usual.
    return wxID_NONE;
}

void TMyModalScript::Exit(wxDialog* dialog)
{
    // Every entry for this dialog is removed, wherever it sits in the stack.
    m_modals.erase(std::remove(m_modals.begin(), m_modals.end(), dialog), m_modals.end());
}

void TMyModalScript::OnTimer(wxTimerEvent&)
{
    // After a timeout, each later tick cancels the innermost dialog, so nested dialogs close one
    // per tick. The timer stops only once none is open, and the failure is reported only once.
    if (m_timedOut || (!Finished() && m_watch.Time() > m_timeoutMs)) {
        if (!m_timedOut)
            ADD_FAILURE() << "the script stopped at step " << m_next << " of " << m_steps.size();
        m_timedOut = true;
        if (wxDialog* dialog = TopModal())
            dialog->EndModal(wxID_CANCEL);
        else
            m_timer.Stop();
        return;
    }
    // A step that returns false stays current and is asked again on the next tick.
    if (!Finished() && m_steps[m_next]())
        ++m_next;
}

TMyModalScript::Step Do(std::function<void()> action)
{
    return [action] {
        action();
        return true;
    };
}

TMyModalScript::Step WaitFor(std::function<bool()> condition)
{
    return condition;
}

TMyModalScript::Step Pause(int ms)
{
    // The stopwatch is created on the first call, so the pause counts from when the step becomes
    // current rather than from when it was built. The shared pointer gives every copy of the step
    // the same stopwatch.
    auto since = std::make_shared<std::unique_ptr<wxStopWatch>>();
    return [ms, since] {
        if (!*since)
            *since = std::make_unique<wxStopWatch>();
        return (*since)->Time() >= ms;
    };
}

TMyModalScript::Step WaitShown(std::function<wxWindow*()> window)
{
    // The stopwatch restarts when the window is first seen on screen, and the step succeeds 150 ms
    // after that.
    auto since = std::make_shared<wxStopWatch>();
    auto seen = std::make_shared<bool>(false);
    return [window, since, seen] {
        wxWindow* w = window();
        if (!w || !w->IsShownOnScreen())
            return false;
        if (!*seen) {
            *seen = true;
            since->Start();
        }
        return since->Time() >= SettleMs;
    };
}

void QueueClick(wxWindow* window)
{
    const wxRect rect = window->GetScreenRect();
    wxUIActionSimulator simulator;
    simulator.MouseMove(rect.x + rect.width / 2, rect.y + rect.height / 2);
    simulator.MouseClick();
}

void ChooseColour(wxColourDialog* dialog, const wxColour& colour)
{
    // The four doubles match the GdkRGBA layout. Each channel is scaled to 0 to 1 (255 becomes
    // 1.0), with alpha fully opaque.
    struct Rgba {
        double red, green, blue, alpha;
    } rgba{colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0, 1.0};
    GObject* selection = nullptr;
    g_object_get(G_OBJECT(dialog->GetHandle()), "color-selection", &selection, nullptr);
    // On failure the ASSERT returns from this function before the property is set.
    ASSERT_NE(selection, nullptr);
    g_object_set(selection, "current-rgba", &rgba, nullptr);
    g_object_unref(selection);
}
