#include "operations/TMyConnectSpinCtrl.h"

#include <wx/spinctrl.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

void ReportSpinValue(wxSpinCtrl* spin)
{
    wxSpinEvent event(wxEVT_SPINCTRL, spin->GetId());
    event.SetEventObject(spin);
    event.SetPosition(spin->GetValue());
    spin->GetEventHandler()->ProcessEvent(event);
}

namespace {

// The native control does not redraw its number after a colour change when
// it is set to the value it already shows; passing through another value
// first makes it redraw. Setting values raises no events.
void SetValueRedrawn(wxSpinCtrl* spin, int value)
{
    if (spin->GetValue() == value)
        spin->SetValue(value == spin->GetMin() ? spin->GetMin() + 1 : spin->GetMin());
    spin->SetValue(value);
}

} // namespace

template <bool Silent>
class TMyConnectSpinCtrl<Silent>::Impl {
public:
    Impl(wxSpinCtrl* spin, const wxColour& highlight)
        : m_spin(spin), m_startValue(spin->GetValue()), m_hook(spin)
    {
        if (wxTopLevelWindow* dialog = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(spin)))
            dialog->Raise();
        spin->SetFocus();
        spin->SetBackgroundColour(highlight);
        SetValueRedrawn(spin, m_startValue);
        spin->SetSelection(-1, -1);
        if (!Silent)
            ReportSpinValue(spin);
    }

    ~Impl()
    {
        if (!m_spin)
            return;
        const int value = m_cancelled ? m_startValue : m_spin->GetValue();
        m_spin->SetBackgroundColour(wxNullColour);
        SetValueRedrawn(m_spin, value);
        m_spin->SetSelection(-1, -1);
        if (!Silent || !m_cancelled)
            ReportSpinValue(m_spin);
    }

    wxWeakRef<wxSpinCtrl> m_spin;
    int m_startValue;
    bool m_cancelled = false;

private:
    // While connected no key changes the control. Key presses are swallowed
    // as char hooks too: the char hook comes before the key press and would
    // reach the dialog, whose Escape presses Cancel. The toolkit withholds
    // char hooks only while the canvas holds the mouse capture.
    class KeyEventHook {
    public:
        explicit KeyEventHook(wxSpinCtrl* spin) : m_spin(spin)
        {
            spin->Bind(wxEVT_CHAR_HOOK, &KeyEventHook::Swallow, this);
            spin->Bind(wxEVT_KEY_DOWN, &KeyEventHook::Swallow, this);
            spin->Bind(wxEVT_KEY_UP, &KeyEventHook::Swallow, this);
        }
        ~KeyEventHook()
        {
            if (!m_spin)
                return;
            m_spin->Unbind(wxEVT_CHAR_HOOK, &KeyEventHook::Swallow, this);
            m_spin->Unbind(wxEVT_KEY_DOWN, &KeyEventHook::Swallow, this);
            m_spin->Unbind(wxEVT_KEY_UP, &KeyEventHook::Swallow, this);
        }
        KeyEventHook(const KeyEventHook&) = delete;
        KeyEventHook& operator=(const KeyEventHook&) = delete;

    private:
        void Swallow(wxKeyEvent&) {}

        wxWeakRef<wxSpinCtrl> m_spin;
    };

    KeyEventHook m_hook;
};

template <bool Silent>
TMyConnectSpinCtrl<Silent>::TMyConnectSpinCtrl(wxSpinCtrl* spin, const wxColour& highlight)
    : m_impl(std::make_unique<Impl>(spin, highlight))
{
}

template <bool Silent>
TMyConnectSpinCtrl<Silent>::~TMyConnectSpinCtrl() = default;

template <bool Silent>
int TMyConnectSpinCtrl<Silent>::GetStartValue() const
{
    return m_impl->m_startValue;
}

template <bool Silent>
void TMyConnectSpinCtrl<Silent>::Cancel()
{
    m_impl->m_cancelled = true;
}

template class TMyConnectSpinCtrl<true>;
template class TMyConnectSpinCtrl<false>;
