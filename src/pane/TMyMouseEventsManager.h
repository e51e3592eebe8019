#pragma once

#include <wx/event.h>
#include <wx/eventfilter.h>
#include <wx/gdicmn.h>
#include <wx/settings.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <type_traits>
#include <utility>

// Which value of a press index means "the press is not about me".
//
// The general form serves enumerations whose zero value means "none" (the
// align/trim side); the other index types have their own forms below.
template <class Index>
struct TMyMouseEventsManagerIndexTraits {
    static_assert(std::is_enum<Index>::value,
                  "give this index type its own TMyMouseEventsManagerIndexTraits");
    static Index Invalid() { return static_cast<Index>(0); }
    static bool IsValid(Index index) { return index != Invalid(); }
};

// Element keys (column, row): both components at their maximum mean no element.
template <class Component>
struct TMyMouseEventsManagerIndexTraits<std::pair<Component, Component>> {
    static_assert(std::is_unsigned<Component>::value, "element key components are unsigned");
    using Index = std::pair<Component, Component>;
    static Index Invalid()
    {
        return {std::numeric_limits<Component>::max(), std::numeric_limits<Component>::max()};
    }
    static bool IsValid(const Index& index) { return index != Invalid(); }
};

// Rubber band: true means the press starts a band.
template <>
struct TMyMouseEventsManagerIndexTraits<bool> {
    static bool Invalid() { return false; }
    static bool IsValid(bool index) { return index; }
};

// Split line numbers count from 0; -1 is no line.
template <>
struct TMyMouseEventsManagerIndexTraits<int> {
    static int Invalid() { return -1; }
    static bool IsValid(int index) { return index != -1; }
};

// The press, click-or-drag, release protocol shared by every canvas
// interaction. Pushed onto the window's handler chain at construction; a
// subclass says through HitTest whether a left press concerns it, and gets
// Click, BeginDrag, Drag, EndDrag or CancelDrag for the presses it took.
//
// Presses it does not want, motion while idle or within the drag threshold,
// and every other event pass on to the handlers below it, so several managers
// and the tooltip share one window.
template <class Index, class Traits = TMyMouseEventsManagerIndexTraits<Index>>
class TMyMouseEventsManager : public wxEvtHandler {
public:
    enum State { Idle, Pressed, Dragging };

    explicit TMyMouseEventsManager(wxWindow* window)
    {
        Bind(wxEVT_MOUSE_CAPTURE_LOST, &TMyMouseEventsManager::OnCaptureLost, this);
        Bind(wxEVT_LEFT_DOWN, &TMyMouseEventsManager::OnLeftDown, this);
        Bind(wxEVT_LEFT_UP, &TMyMouseEventsManager::OnLeftUp, this);
        Bind(wxEVT_MOTION, &TMyMouseEventsManager::OnMotion, this);
        Bind(wxEVT_RIGHT_UP, &TMyMouseEventsManager::OnRightUp, this);
        wxEvtHandler::AddFilter(&m_escape);
        m_window = window;
        if (m_window)
            m_window->PushEventHandler(this);
    }

    // A manager destroyed in the middle of a press (the pane switching mode
    // from a keyboard command) gives the capture back, so the window does not
    // keep a grab that nobody will ever release.
    ~TMyMouseEventsManager() override
    {
        wxEvtHandler::RemoveFilter(&m_escape);
        if (!m_window)
            return;
        if (m_state != Idle && m_window->HasCapture())
            m_window->ReleaseMouse();
        m_window->RemoveEventHandler(this);
    }

    TMyMouseEventsManager(const TMyMouseEventsManager&) = delete;
    TMyMouseEventsManager& operator=(const TMyMouseEventsManager&) = delete;

    State GetState() const { return m_state; }
    const Index& GetIndex() const { return m_index; }

    // The system's drag threshold (wxSYS_DRAG_X, wxSYS_DRAG_Y), read once.
    // Pointer moves of at most this many pixels from the press are still a click.
    static wxSize GetDragThreshold()
    {
        static const wxSize threshold(ReadDragMetric(wxSYS_DRAG_X), ReadDragMetric(wxSYS_DRAG_Y));
        return threshold;
    }

protected:
    // The index under a client point; Traits::Invalid() leaves the press to others.
    virtual Index HitTest(const wxPoint& pos) = 0;
    // Press and release on the same index without passing the drag threshold.
    virtual void Click(Index index) = 0;
    // The pointer passed the threshold; `pressPos` is where the button went down.
    virtual void BeginDrag(Index index, const wxPoint& pressPos) = 0;
    // Drag, EndDrag: `pos` is the pointer's current client position.
    virtual void Drag(Index index, const wxPoint& pos) = 0;
    virtual void EndDrag(Index index, const wxPoint& pos) = 0;
    // Escape released (wherever the keyboard focus is), right button released
    // or capture lost while dragging.
    virtual void CancelDrag(Index index) = 0;

private:
    // An unknown metric (negative) would make even a motion event at the press
    // position start a drag.
    static int ReadDragMetric(wxSystemMetric metric)
    {
        return std::max(0, wxSystemSettings::GetMetric(metric));
    }

    wxPoint PointerPosition() const { return m_window->ScreenToClient(wxGetMousePosition()); }

    // Back to Idle with the capture returned before the subclass acts, so
    // that whatever the subclass runs (a repaint, a nested event loop) sees a
    // finished interaction. Returns the index the interaction was about.
    Index Finish(bool releaseCapture)
    {
        const Index index = m_index;
        m_state = Idle;
        m_index = Traits::Invalid();
        if (releaseCapture && m_window->HasCapture())
            m_window->ReleaseMouse();
        return index;
    }

    // A press that arrives while a previous one is still open (its release
    // went missing) ends the previous one as cancelled first.
    void AbandonOpenPress()
    {
        const State state = m_state;
        const Index index = Finish(true);
        if (state == Dragging)
            CancelDrag(index);
    }

    void OnLeftDown(wxMouseEvent& event)
    {
        if (m_state != Idle)
            AbandonOpenPress();
        m_lastPos = event.GetPosition();
        m_index = HitTest(m_lastPos);
        if (!Traits::IsValid(m_index)) {
            m_index = Traits::Invalid();
            event.Skip();
            return;
        }
        m_state = Pressed;
        if (!m_window->HasCapture())
            m_window->CaptureMouse();
    }

    bool WithinDragThreshold(const wxPoint& pos) const
    {
        const wxSize threshold = GetDragThreshold();
        return std::abs(pos.x - m_lastPos.x) <= threshold.x
            && std::abs(pos.y - m_lastPos.y) <= threshold.y;
    }

    void OnMotion(wxMouseEvent& event)
    {
        if (m_state == Idle) {
            event.Skip();
            return;
        }
        if (m_state == Pressed) {
            if (WithinDragThreshold(event.GetPosition())) {
                event.Skip();
                return;
            }
            BeginDrag(m_index, m_lastPos);
            m_state = Dragging;
        }
        m_lastPos = event.GetPosition();
        Drag(m_index, PointerPosition());
    }

    void OnLeftUp(wxMouseEvent& event)
    {
        if (m_state == Idle) {
            event.Skip();
            return;
        }
        const State state = m_state;
        const bool sameIndex = state == Pressed && HitTest(event.GetPosition()) == m_index;
        const wxPoint pointer = PointerPosition();
        const Index index = Finish(true);
        if (state == Dragging)
            EndDrag(index, pointer);
        else if (sameIndex)
            Click(index);
    }

    void CancelIfDragging(wxEvent& event)
    {
        if (m_state != Dragging) {
            event.Skip();
            return;
        }
        CancelDrag(Finish(true));
    }

    // The key goes on to whichever window has the keyboard: releasing it
    // there does nothing, and only the press could have meant that window.
    int OnKeyEvent(wxEvent& event)
    {
        if (m_state == Dragging && event.GetEventType() == wxEVT_KEY_UP
            && static_cast<wxKeyEvent&>(event).GetKeyCode() == WXK_ESCAPE)
            CancelDrag(Finish(true));
        return wxEventFilter::Event_Skip;
    }

    void OnRightUp(wxMouseEvent& event) { CancelIfDragging(event); }

    // The toolkit requires the window that held the capture to handle this
    // event, so the manager that was pressed consumes it; idle managers pass
    // it on to the one below that may hold the press.
    void OnCaptureLost(wxMouseCaptureLostEvent& event)
    {
        if (m_state == Idle) {
            event.Skip();
            return;
        }
        const State state = m_state;
        const Index index = Finish(false);
        if (state == Dragging)
            CancelDrag(index);
    }

    // Escape belongs to the drag wherever the keyboard focus is: an operation
    // dialog beside the canvas may give its focus to one of its controls while
    // the button is held. The watch stays in the toolkit's filter list for
    // the manager's life: a filter that removed itself while the toolkit runs
    // the list would hide the event from the filters after it.
    class EscapeWatch : public wxEventFilter {
    public:
        explicit EscapeWatch(TMyMouseEventsManager& manager) : m_manager(manager) {}
        int FilterEvent(wxEvent& event) override { return m_manager.OnKeyEvent(event); }

    private:
        TMyMouseEventsManager& m_manager;
    };

    wxWindow* m_window = nullptr;
    EscapeWatch m_escape{*this};
    State m_state = Idle;
    Index m_index = Traits::Invalid();
    wxPoint m_lastPos{0, 0};
};
