#include "operations/TMyAlignTrim.h"

#include <wx/app.h>
#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/settings.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <array>

#include "base/NMyCommonUtility.h"
#include "base/TMyAppStrings.h"
#include "construct/TMyAlignTrimState.h"
#include "operations/TMyDialogAlignTrim.h"
#include "operations/TMyOperationDialogRun.h"

using NMyCommonUtility::CreateClosure;

namespace {

// One align check box, showing its side of the state. A mixed side shows
// the undetermined third state, which only the program sets.
class TMyCheckBoxManager {
public:
    void Setup(wxCheckBox* checkBox, TMySide side, TMyAlignTrimState* state, TMyCheckBoxManager* opposite,
               std::function<void()> onChange, std::function<void(TMyCheckBoxManager*)> onFocus)
    {
        m_checkBox = checkBox;
        m_side = side;
        m_state = state;
        m_opposite = opposite;
        m_onChange = std::move(onChange);
        m_onFocus = std::move(onFocus);
        Show();
        m_checkBox->Bind(wxEVT_CHECKBOX, &TMyCheckBoxManager::OnClick, this);
        m_checkBox->Bind(wxEVT_SET_FOCUS, &TMyCheckBoxManager::OnSetFocus, this);
    }

    void Unbind()
    {
        m_checkBox->Unbind(wxEVT_CHECKBOX, &TMyCheckBoxManager::OnClick, this);
        m_checkBox->Unbind(wxEVT_SET_FOCUS, &TMyCheckBoxManager::OnSetFocus, this);
    }

    void Show()
    {
        const bool determined = m_state->GetAlign().first[m_side];
        const bool value = m_state->GetAlign().second[m_side];
        m_checkBox->Set3StateValue(!determined ? wxCHK_UNDETERMINED : value ? wxCHK_CHECKED : wxCHK_UNCHECKED);
    }

    TMySide GetSide() const { return m_side; }

private:
    // Checking a side may have unchecked the opposite one.
    void OnClick(wxCommandEvent&)
    {
        if (!m_state->ClickAlign(m_side, m_checkBox->Get3StateValue() == wxCHK_CHECKED))
            return;
        Show();
        m_opposite->Show();
        m_onChange();
    }

    void OnSetFocus(wxFocusEvent& event)
    {
        m_onFocus(this);
        event.Skip();
    }

    wxCheckBox* m_checkBox = nullptr;
    TMySide m_side = SideNorth;
    TMyAlignTrimState* m_state = nullptr;
    TMyCheckBoxManager* m_opposite = nullptr;
    std::function<void()> m_onChange;
    std::function<void(TMyCheckBoxManager*)> m_onFocus;
};

// One trim spin control, showing its side of the state. A mixed side shows
// no readable number; giving it the keyboard focus sets that side to 0 for
// every selected element.
class TMySpinCtrlManager {
public:
    void Setup(wxSpinCtrl* spin, TMySide side, TMyAlignTrimState* state, std::function<void()> onChange,
               std::function<void(TMySpinCtrlManager*)> onFocus)
    {
        m_spin = spin;
        m_side = side;
        m_state = state;
        m_onChange = std::move(onChange);
        m_onFocus = std::move(onFocus);
        Show();
        m_spin->Bind(wxEVT_SPINCTRL, &TMySpinCtrlManager::OnSpin, this);
        m_spin->Bind(wxEVT_SET_FOCUS, &TMySpinCtrlManager::OnSetFocus, this);
    }

    void Unbind()
    {
        m_spin->Unbind(wxEVT_SPINCTRL, &TMySpinCtrlManager::OnSpin, this);
        m_spin->Unbind(wxEVT_SET_FOCUS, &TMySpinCtrlManager::OnSetFocus, this);
    }

    // The control clamps the trim to its range; the state keeps the one given.
    void Show()
    {
        m_spin->SetValue(GetValue());
        const wxColour colour = IsDetermined() ? wxNullColour : wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
        m_spin->SetForegroundColour(colour);
        m_spin->SetBackgroundColour(colour);
        m_spin->Refresh();
    }

    // Takes the control's value, as the slider sets it.
    void SetValueFromControl(int value)
    {
        m_spin->SetValue(value);
        m_state->SetTrimValue(m_side, m_spin->GetValue());
        m_onChange();
    }

    wxSpinCtrl* GetSpinCtrl() const { return m_spin; }
    TMySide GetSide() const { return m_side; }
    bool IsDetermined() const { return m_state->GetTrim().first[m_side]; }
    int GetValue() const { return m_state->GetTrim().second[m_side]; }

private:
    void OnSetFocus(wxFocusEvent& event)
    {
        if (m_state->FocusTrim(m_side)) {
            Show();
            m_onFocus(this);
            m_onChange();
        } else {
            m_onFocus(this);
        }
        event.Skip();
    }

    void OnSpin(wxSpinEvent&)
    {
        if (m_state->SetTrimValue(m_side, m_spin->GetValue()))
            m_onChange();
    }

    wxSpinCtrl* m_spin = nullptr;
    TMySide m_side = SideNorth;
    TMyAlignTrimState* m_state = nullptr;
    std::function<void()> m_onChange;
    std::function<void(TMySpinCtrlManager*)> m_onFocus;
};

// The slider under the cross of controls: it mirrors the trim control of the
// side that last had the focus, while that side is determined.
class TMySliderManager {
public:
    void Setup(wxStaticText* label, wxSlider* slider)
    {
        m_label = label;
        m_slider = slider;
        Detach();
        m_slider->Bind(wxEVT_SLIDER, &TMySliderManager::OnSlider, this);
    }

    void Unbind() { m_slider->Unbind(wxEVT_SLIDER, &TMySliderManager::OnSlider, this); }

    void Attach(TMySpinCtrlManager* spin)
    {
        if (spin->IsDetermined()) {
            m_attached = spin;
            m_label->SetLabel(GetAppStrings().SideNames[spin->GetSide()]);
            Follow();
            m_slider->Enable();
        } else {
            Detach();
        }
        wxGetTopLevelParent(m_slider)->Layout();
    }

    void Detach()
    {
        m_attached = nullptr;
        m_label->SetLabel(wxEmptyString);
        m_slider->SetRange(0, 0);
        m_slider->SetValue(0);
        m_slider->Disable();
    }

    // The attached control's range changes with the opposite side's trim;
    // the slider keeps its range so that it never offers a value the
    // control would refuse.
    void Follow()
    {
        if (!m_attached)
            return;
        const wxSpinCtrl* spin = m_attached->GetSpinCtrl();
        m_slider->SetRange(spin->GetMin(), spin->GetMax());
        m_slider->SetValue(m_attached->GetValue());
    }

private:
    void OnSlider(wxCommandEvent&)
    {
        if (m_attached)
            m_attached->SetValueFromControl(m_slider->GetValue());
    }

    wxStaticText* m_label = nullptr;
    wxSlider* m_slider = nullptr;
    TMySpinCtrlManager* m_attached = nullptr;
};

} // namespace

class TMyAlignTrim::Impl {
public:
    Impl(ChangeCallback onChange, std::function<void(bool)> onHideSelectingFrame,
         std::function<void(wxDialog*)> onDialog);
    ~Impl();

    void SetSizeLimit(int width, int height);
    void SetAlign(const TMyAlignPair& align);
    void SetTrim(const TMyTrimPair& trim);
    bool Run();

private:
    void NotifyChange();
    void AttachSliderToCheckBox(TMyCheckBoxManager* checkBox);
    void AttachSliderToSpin(TMySpinCtrlManager* spin);
    void UpdateTrimRanges();
    void SendFocusNotification();

    void OnReset(wxCommandEvent& event);

    ChangeCallback m_onChange;
    TMyDialogAlignTrim m_dialog;
    // The managers show this state and change it; it outlives them.
    TMyAlignTrimState m_state;
    std::array<TMyCheckBoxManager, SideCount> m_checkBoxes;
    std::array<TMySpinCtrlManager, SideCount> m_spins;
    TMySliderManager m_slider;
    std::function<void(wxDialog*)> m_onDialog;
    TMyOperationDialogRun m_run;
};

TMyAlignTrim::Impl::Impl(ChangeCallback onChange, std::function<void(bool)> onHideSelectingFrame,
                         std::function<void(wxDialog*)> onDialog)
    : m_onChange(std::move(onChange)),
      m_dialog(wxTheApp->GetTopWindow(), wxID_ANY),
      m_onDialog(std::move(onDialog)),
      m_run(&m_dialog, m_dialog.CheckBoxHideSelectingFrame, std::move(onHideSelectingFrame),
            CreateClosure(&Impl::NotifyChange, this))
{
    TMyDialogAlignTrim& d = m_dialog;
    const int lowerBound = GetAppStrings().TrimLowerBound;
    for (wxSpinCtrl* spin : {d.SpinCtrlTrimNorth, d.SpinCtrlTrimEast, d.SpinCtrlTrimSouth, d.SpinCtrlTrimWest})
        spin->SetRange(lowerBound, spin->GetMax());
    m_slider.Setup(d.StaticTextTrim, d.SliderTrim);

    m_onDialog(&m_dialog);

    const auto notify = CreateClosure(&Impl::NotifyChange, this);
    const auto onCheckBoxFocus = CreateClosure(&Impl::AttachSliderToCheckBox, this);
    const auto onSpinFocus = CreateClosure(&Impl::AttachSliderToSpin, this);
    wxCheckBox* const checkBoxes[] = {d.CheckBoxAlignNorth, d.CheckBoxAlignEast, d.CheckBoxAlignSouth,
                                      d.CheckBoxAlignWest};
    wxSpinCtrl* const spins[] = {d.SpinCtrlTrimNorth, d.SpinCtrlTrimEast, d.SpinCtrlTrimSouth, d.SpinCtrlTrimWest};
    for (size_t side = 0; side < SideCount; ++side) {
        TMyCheckBoxManager* opposite = &m_checkBoxes[TMyAlignTrimState::Opposite(TMySide(side))];
        m_checkBoxes[side].Setup(checkBoxes[side], TMySide(side), &m_state, opposite, notify, onCheckBoxFocus);
    }
    for (size_t side = 0; side < SideCount; ++side)
        m_spins[side].Setup(spins[side], TMySide(side), &m_state, notify, onSpinFocus);

    d.BitmapButtonAlignTrimReset->Bind(wxEVT_BUTTON, &Impl::OnReset, this);
}

// The canvas operation goes first (it may still end a connection to a trim
// control), then the handlers, so that the dialog's destruction reaches no
// manager.
TMyAlignTrim::Impl::~Impl()
{
    m_onDialog(nullptr);
    for (TMySpinCtrlManager& spin : m_spins)
        spin.Unbind();
    for (TMyCheckBoxManager& checkBox : m_checkBoxes)
        checkBox.Unbind();
    m_slider.Unbind();
}

void TMyAlignTrim::Impl::SetSizeLimit(int width, int height)
{
    m_state.SetSizeLimit(wxSize(width, height));
}

void TMyAlignTrim::Impl::SetAlign(const TMyAlignPair& align)
{
    m_state.SetAlign(align);
    for (TMyCheckBoxManager& checkBox : m_checkBoxes)
        checkBox.Show();
}

// The controls take the trims within the size limit alone first; the
// opposite trims narrow the ranges once every control shows its trim.
void TMyAlignTrim::Impl::SetTrim(const TMyTrimPair& trim)
{
    for (TMySpinCtrlManager& spin : m_spins) {
        wxSpinCtrl* control = spin.GetSpinCtrl();
        control->SetRange(control->GetMin(), m_state.TrimMaximum(spin.GetSide(), 0));
    }
    m_state.SetTrim(trim);
    for (TMySpinCtrlManager& spin : m_spins)
        spin.Show();
    UpdateTrimRanges();
}

bool TMyAlignTrim::Impl::Run()
{
    return m_run.Run(CreateClosure(&Impl::SendFocusNotification, this));
}

// The control focused when the dialog appeared got its focus event before
// the managers were bound; this one lets its manager react.
void TMyAlignTrim::Impl::SendFocusNotification()
{
    wxWindow* focus = wxWindow::FindFocus();
    if (!focus || wxGetTopLevelParent(focus) != &m_dialog)
        return;
    wxFocusEvent event(wxEVT_SET_FOCUS, focus->GetId());
    event.SetEventObject(focus);
    focus->GetEventHandler()->ProcessEvent(event);
}

void TMyAlignTrim::Impl::NotifyChange()
{
    m_onChange(m_state.GetAlign(), m_state.GetTrim());
    UpdateTrimRanges();
    m_slider.Follow();
}

void TMyAlignTrim::Impl::AttachSliderToCheckBox(TMyCheckBoxManager* checkBox)
{
    m_slider.Attach(&m_spins[checkBox->GetSide()]);
}

void TMyAlignTrim::Impl::AttachSliderToSpin(TMySpinCtrlManager* spin)
{
    m_slider.Attach(spin);
}

// Each range follows the trim the opposite control shows (clamped to that
// control's range). They are set north, east, south, west, each from the
// values at that moment, since narrowing a range may clamp its control.
void TMyAlignTrim::Impl::UpdateTrimRanges()
{
    for (TMySpinCtrlManager& spin : m_spins) {
        const int opposite = m_spins[TMyAlignTrimState::Opposite(spin.GetSide())].GetSpinCtrl()->GetValue();
        wxSpinCtrl* control = spin.GetSpinCtrl();
        control->SetRange(control->GetMin(), m_state.TrimMaximum(spin.GetSide(), opposite));
    }
}

void TMyAlignTrim::Impl::OnReset(wxCommandEvent&)
{
    m_state.Reset();
    for (TMyCheckBoxManager& checkBox : m_checkBoxes)
        checkBox.Show();
    for (TMySpinCtrlManager& spin : m_spins)
        spin.Show();
    m_dialog.Refresh();
    NotifyChange();
}

TMyAlignTrim::TMyAlignTrim(ChangeCallback onChange, std::function<void(bool)> onHideSelectingFrame,
                           std::function<void(wxDialog*)> onDialog)
    : m_impl(std::make_unique<Impl>(std::move(onChange), std::move(onHideSelectingFrame), std::move(onDialog)))
{
}

TMyAlignTrim::~TMyAlignTrim() = default;

void TMyAlignTrim::SetSizeLimit(int width, int height)
{
    m_impl->SetSizeLimit(width, height);
}

void TMyAlignTrim::SetAlign(const TMyAlignPair& align)
{
    m_impl->SetAlign(align);
}

void TMyAlignTrim::SetTrim(const TMyTrimPair& trim)
{
    m_impl->SetTrim(trim);
}

bool TMyAlignTrim::Run()
{
    return m_impl->Run();
}
