/*
 * Implements the delayed tooltip as a handler pushed onto the window plus an application-wide
 * press filter, driven by a four-state machine. In Idle, motion asks the provider for a rectangle
 * and text and starts the initial timer (Waiting). The timer shows the popup and starts the
 * auto-pop delay (Shown), and the next tick expires it (Expired). Leaving the rectangle, or
 * leaving the window onto anything but the popup, returns to Idle. A press inside the rectangle,
 * or moving onto the popup, expires the tip.
 */
#include "pane/TMyShowToolTip.h"

#include <wx/event.h>
#include <wx/eventfilter.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <utility>

#include "base/TMyAppStrings.h"
#include "platform/TMyTooltipPopup.h"

class TMyShowToolTip::Impl : public wxEvtHandler {
public:
    // Members are built before the body runs, so if m_popup's construction throws, neither the
    // filter nor the handler has been installed.
    Impl(wxWindow* window, TextProvider provider, const Delays& delays)
        : m_window(window),
          m_provider(std::move(provider)),
          m_popup(window, GetAppStrings().MaxTooltipWidth),
          m_delays(delays),
          m_pressFilter(this)
    {
        // The timer was given no owner, so its tick is bound here directly.
        m_timer.Bind(wxEVT_TIMER, &Impl::OnTimer, this);
        Bind(wxEVT_MOTION, &Impl::OnMotion, this);
        Bind(wxEVT_LEAVE_WINDOW, &Impl::OnLeaveWindow, this);
        // The filter sees every event of the application, which is why FilterEvent checks the
        // event object.
        wxEvtHandler::AddFilter(&m_pressFilter);
        // Pushed on top of the window's handlers, so motion and leave events reach this handler
        // first; each handler skips to pass them on.
        m_window->PushEventHandler(this);
    }

    ~Impl() override
    {
        // Undoes the constructor in reverse: handler, then filter, then timer.
        m_window->RemoveEventHandler(this);
        wxEvtHandler::RemoveFilter(&m_pressFilter);
        m_timer.Stop();
    }

    State GetState() const { return m_state; }
    const TMyTooltipPopup& GetPopup() const { return m_popup; }

private:
    // Button presses are watched before any handler runs: the interactions
    // pushed above the tooltip consume the presses they take (an element
    // drag), and a click must hide the tip all the same.
    class PressFilter : public wxEventFilter {
    public:
        explicit PressFilter(Impl* impl) : m_impl(impl) {}
        int FilterEvent(wxEvent& event) override
        {
            const wxEventType type = event.GetEventType();
            if ((type == wxEVT_LEFT_DOWN || type == wxEVT_RIGHT_DOWN)
                && event.GetEventObject() == m_impl->m_window)
                m_impl->OnButtonDown(static_cast<wxMouseEvent&>(event).GetPosition());
            // The filter only watches presses and never stops one.
            return Event_Skip;
        }

    private:
        Impl* m_impl;
    };

    // Reset empties m_toolRect, and the provider leaves it untouched where no text applies, so an
    // empty rectangle here means nothing is under the pointer.
    bool HasToolRect() const { return m_toolRect.width > 0 && m_toolRect.height > 0; }

    void HideTip()
    {
        // Hides only when the popup is actually showing; the state alone does not tell.
        if (!m_shown)
            return;
        m_popup.Hide();
        m_shown = false;
    }

    void Reset()
    {
        // Stopping the timer keeps a pending tick from acting on the new state.
        m_timer.Stop();
        m_state = Idle;
        m_toolRect = wxRect();
    }

    // The tip stays away while the pointer stays in the tool rectangle.
    void Expire()
    {
        // m_toolRect is kept, so further motion inside it changes nothing; only leaving it resets
        // the tip.
        HideTip();
        m_timer.Stop();
        m_state = Expired;
    }

    void OnMotion(wxMouseEvent& event)
    {
        event.Skip();
        if (m_state == Idle) {
            // m_toolRect is empty in Idle, so only a provider that fills it can move the state to
            // Waiting.
            m_provider(event.GetPosition(), m_toolRect, m_text);
            if (HasToolRect()) {
                m_timer.StartOnce(m_delays.initial);
                m_state = Waiting;
            }
        } else if (!m_toolRect.Contains(event.GetPosition())) {
            HideTip();
            Reset();
        }
    }

    void OnTimer(wxTimerEvent&)
    {
        if (m_state == Waiting) {
            m_shown = true;
            // The popup appears at the pointer's screen position at the moment the timer fires.
            m_popup.ShowAt(wxGetMousePosition(), m_text);
            m_timer.StartOnce(m_delays.autoPop);
            m_state = Shown;
        } else if (m_state == Shown) {
            // Ticks in Idle or Expired are ignored.
            Expire();
        }
    }

    void OnLeaveWindow(wxMouseEvent& event)
    {
        event.Skip();
        // A leave caused by the pointer moving onto the popup only expires the tip. Any other
        // leave starts over from Idle.
        if (m_shown && m_popup.GetScreenRect().Contains(wxGetMousePosition())) {
            if (m_state != Expired)
                Expire();
        } else if (m_state != Idle) {
            HideTip();
            Reset();
        }
    }

    void OnButtonDown(const wxPoint& pos)
    {
        // The press position is in client coordinates, like m_toolRect.
        if (m_toolRect.Contains(pos)) {
            if (m_state != Expired)
                Expire();
        } else if (m_state != Idle) {
            HideTip();
            Reset();
        }
    }

    wxWindow* m_window;
    TextProvider m_provider;
    TMyTooltipPopup m_popup;
    // Tracks whether the popup is visible, which HideTip needs regardless of m_state.
    bool m_shown = false;
    Delays m_delays;
    wxTimer m_timer;
    State m_state = Idle;
    wxRect m_toolRect;
    wxString m_text;
    PressFilter m_pressFilter;
};

// Delegates with delays read from the application strings.
TMyShowToolTip::TMyShowToolTip(wxWindow* window, TextProvider provider)
    : TMyShowToolTip(window, std::move(provider),
                     Delays{GetAppStrings().TooltipInitialDelay, GetAppStrings().TooltipAutoPopDelay})
{
}

TMyShowToolTip::TMyShowToolTip(wxWindow* window, TextProvider provider, const Delays& delays)
    : m_impl(std::make_unique<Impl>(window, std::move(provider), delays))
{
}

TMyShowToolTip::~TMyShowToolTip() = default;

TMyShowToolTip::State TMyShowToolTip::GetState() const
{
    return m_impl->GetState();
}

const TMyTooltipPopup& TMyShowToolTip::GetPopup() const
{
    return m_impl->GetPopup();
}
