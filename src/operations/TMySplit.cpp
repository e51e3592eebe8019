/*
 * Controls the "Split" dialog. Each of the two TMySplitCtrls keeps one direction's check box,
 * slider and spin control consistent: what is enabled follows whether a split is possible and
 * whether the box is checked, the slider and spin control copy each other, and every change calls
 * the owner back. TMySplit::Impl owns the dialog, both groups and the run helper; its NotifyChange
 * enables OK only while at least one direction is on and reports both flags and both spin values.
 * The dialog is declared first, so it exists before anything binds to its controls and is
 * destroyed after all of them unbind.
 */
#include "operations/TMySplit.h"

#include <wx/app.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>

#include "base/NMyCommonUtility.h"
#include "construct/NMySplitRange.h"
#include "operations/TMyDialogSplit.h"
#include "operations/TMyOperationDialogRun.h"

using NMyCommonUtility::CreateClosure;

namespace {

// The controls of one direction: on or off, and its position on a slider
// and a spin control that mirror each other. Only dragging the slider's
// thumb is taken over; its keyboard and page steps are not.
class TMySplitCtrls {
public:
    TMySplitCtrls(wxCheckBox* checkBox, wxSlider* slider, wxSpinCtrl* spin, std::function<void()> onChange)
        : m_checkBox(checkBox), m_slider(slider), m_spin(spin), m_onChange(std::move(onChange))
    {
        // Runs before binding; m_possible starts true, so only the loaded check state decides
        // whether the slider and spin control are enabled.
        UpdateEnabled();
        m_checkBox->Bind(wxEVT_CHECKBOX, &TMySplitCtrls::OnCheck, this);
        m_slider->Bind(wxEVT_SCROLL_THUMBTRACK, &TMySplitCtrls::OnSlider, this);
        m_spin->Bind(wxEVT_SPINCTRL, &TMySplitCtrls::OnSpin, this);
    }

    ~TMySplitCtrls()
    {
        m_checkBox->Unbind(wxEVT_CHECKBOX, &TMySplitCtrls::OnCheck, this);
        m_slider->Unbind(wxEVT_SCROLL_THUMBTRACK, &TMySplitCtrls::OnSlider, this);
        m_spin->Unbind(wxEVT_SPINCTRL, &TMySplitCtrls::OnSpin, this);
    }

    TMySplitCtrls(const TMySplitCtrls&) = delete;
    TMySplitCtrls& operator=(const TMySplitCtrls&) = delete;

    // A size below 2 leaves no position: the direction is then off and
    // cannot be turned on.
    void SetRange(int size)
    {
        // Computes the permitted offsets for this size; whether any exist becomes m_possible.
        const NMySplitRange::Offsets offsets = NMySplitRange::OffsetsWithin(size);
        m_possible = offsets.IsPossible();
        // With no valid offsets both controls collapse to the single value 0.
        const int low = m_possible ? offsets.minimum : 0;
        const int high = m_possible ? offsets.maximum : 0;
        m_slider->SetRange(low, high);
        // The position returns to 0 on every range change, so an old offset never lies outside the
        // new range.
        m_slider->SetValue(0);
        m_spin->SetRange(low, high);
        m_spin->SetValue(0);
        UpdateEnabled();
    }

    void Reset()
    {
        // Checking the box cannot turn on an impossible direction: IsOn also needs m_possible.
        m_checkBox->SetValue(true);
        m_slider->SetValue(0);
        m_spin->SetValue(0);
        UpdateEnabled();
    }

    bool IsPossible() const { return m_possible; }
    // True only if the direction can be split and its box is checked.
    bool IsOn() const { return m_possible && m_checkBox->IsChecked(); }
    // The spin control holds the authoritative value; the slider only mirrors it.
    int GetPosition() const { return m_spin->GetValue(); }

private:
    void UpdateEnabled()
    {
        // For example, when no split is possible everything is disabled; when one is possible with
        // the box unchecked, only the box is enabled.
        m_checkBox->Enable(m_possible);
        m_slider->Enable(IsOn());
        m_spin->Enable(IsOn());
    }

    void OnCheck(wxCommandEvent&)
    {
        UpdateEnabled();
        m_onChange();
    }

    void OnSlider(wxScrollEvent&)
    {
        // Dragging the thumb copies its value to the spin control, which GetPosition reads.
        m_spin->SetValue(m_slider->GetValue());
        m_onChange();
    }

    void OnSpin(wxSpinEvent&)
    {
        // The slider follows the spin control so both show the same position.
        m_slider->SetValue(m_spin->GetValue());
        m_onChange();
    }

    wxCheckBox* m_checkBox;
    wxSlider* m_slider;
    wxSpinCtrl* m_spin;
    std::function<void()> m_onChange;
    // Stays true until SetRange is called.
    bool m_possible = true;
};

wxButton* FindButton(wxWindow* dialog, wxWindowID id)
{
    return dynamic_cast<wxButton*>(dialog->FindWindow(id));
}

} // namespace

class TMySplit::Impl {
public:
    Impl(ChangeCallback onChange, std::function<void(bool)> onHideSelectingFrame,
         std::function<void(wxDialog*)> onDialog);
    ~Impl();

    void SetSizeLimit(int width, int height);
    bool Run();

private:
    void NotifyChange();

    void OnReset(wxCommandEvent& event);

    ChangeCallback m_onChange;
    TMyDialogSplit m_dialog;
    // May be null; NotifyChange then skips enabling it.
    wxButton* m_okButton;
    TMySplitCtrls m_vertical;
    // Both groups are built after m_dialog, whose controls they bind to, and are destroyed before
    // it.
    TMySplitCtrls m_horizontal;
    std::function<void(wxDialog*)> m_onDialog;
    // Declared last: built after every control exists and destroyed first, unbinding from the
    // dialog's buttons before the rest.
    TMyOperationDialogRun m_run;
};

TMySplit::Impl::Impl(ChangeCallback onChange, std::function<void(bool)> onHideSelectingFrame,
                     std::function<void(wxDialog*)> onDialog)
    : m_onChange(std::move(onChange)),
      m_dialog(wxTheApp->GetTopWindow(), wxID_ANY),
      m_okButton(FindButton(&m_dialog, wxID_OK)),
      m_vertical(m_dialog.CheckBoxSplitVertical, m_dialog.SliderSplitVertical, m_dialog.SpinCtrlSplitVertical,
                 CreateClosure(&Impl::NotifyChange, this)),
      m_horizontal(m_dialog.CheckBoxSplitHorizontal, m_dialog.SliderSplitHorizontal,
                   m_dialog.SpinCtrlSplitHorizontal, CreateClosure(&Impl::NotifyChange, this)),
      m_onDialog(std::move(onDialog)),
      m_run(&m_dialog, m_dialog.CheckBoxHideSelectingFrame, std::move(onHideSelectingFrame),
            CreateClosure(&Impl::NotifyChange, this))
{
    // The dialog is handed over before the initial report, so the owner already has it when
    // NotifyChange fires.
    m_onDialog(&m_dialog);
    m_dialog.BitmapButtonSplitReset->Bind(wxEVT_BUTTON, &Impl::OnReset, this);
    // Reports the loaded check states with both positions at 0; no range has been set yet, so both
    // directions still count as possible.
    NotifyChange();
}

// The canvas operation goes first (it may still end a connection to a spin
// control); the two control groups unbind themselves before the dialog goes.
TMySplit::Impl::~Impl()
{
    m_onDialog(nullptr);
}

void TMySplit::Impl::SetSizeLimit(int width, int height)
{
    // Vertical lines move across the width, horizontal lines across the height.
    m_vertical.SetRange(width);
    m_horizontal.SetRange(height);
    // A direction that cannot be split must leave the preview at once.
    if (!m_vertical.IsPossible() || !m_horizontal.IsPossible())
        NotifyChange();
}

bool TMySplit::Impl::Run()
{
    return m_run.Run();
}

void TMySplit::Impl::NotifyChange()
{
    const bool verticalOn = m_vertical.IsOn();
    const bool horizontalOn = m_horizontal.IsOn();
    // For example, with both boxes unchecked OK is disabled, so OK can never confirm a split in
    // neither direction.
    if (m_okButton)
        m_okButton->Enable(verticalOn || horizontalOn);
    // Positions are reported even for a direction that is off; the receiver decides whether to use
    // them.
    m_onChange(verticalOn, horizontalOn, m_vertical.GetPosition(), m_horizontal.GetPosition());
}

// Split both ways through the cell centres.
void TMySplit::Impl::OnReset(wxCommandEvent&)
{
    // Both directions are checked and return to 0 before a single report.
    m_vertical.Reset();
    m_horizontal.Reset();
    NotifyChange();
}

TMySplit::TMySplit(ChangeCallback onChange, std::function<void(bool)> onHideSelectingFrame,
                   std::function<void(wxDialog*)> onDialog)
    : m_impl(std::make_unique<Impl>(std::move(onChange), std::move(onHideSelectingFrame), std::move(onDialog)))
{
}

TMySplit::~TMySplit() = default;

void TMySplit::SetSizeLimit(int width, int height)
{
    m_impl->SetSizeLimit(width, height);
}

bool TMySplit::Run()
{
    return m_impl->Run();
}
