/*
 * Controls the "Spacing" dialog: it owns the dialog and the run helper, fills the three spin
 * controls, hands the dialog to its owner and binds the handlers. Every spin change, every toggle
 * of "Same for both gutters", and OK or Cancel through the run helper, all go through
 * NotifyChange. NotifyChange first makes the row gutter copy the column gutter when the box is
 * checked, then reports the spacing read back from the controls. The dialog is declared before the
 * run helper, so it exists when the helper binds to its check box and buttons and is destroyed
 * after the helper unbinds.
 */
#include "operations/TMySpacingEditor.h"

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/spinctrl.h>

#include "base/NMyCommonUtility.h"
#include "operations/TMyDialogSpacing.h"
#include "operations/TMyOperationDialogRun.h"

using NMyCommonUtility::CreateClosure;

class TMySpacingEditor::Impl {
public:
    Impl(const TMySpacing& spacing, ChangeCallback onChange, std::function<void(bool)> onHideSelectingFrame,
         std::function<void(wxDialog*)> onDialog);
    ~Impl();

    bool Run();
    TMySpacing GetSpacing() const;

private:
    void Show(const TMySpacing& spacing);
    void FollowColumnGutter();
    void NotifyChange();

    void OnSpin(wxSpinEvent& event);
    void OnSameGutters(wxCommandEvent& event);

    ChangeCallback m_onChange;
    // Must stay declared before m_run, whose constructor takes this dialog and its check box.
    TMyDialogSpacing m_dialog;
    std::function<void(wxDialog*)> m_onDialog;
    TMyOperationDialogRun m_run;
};

TMySpacingEditor::Impl::Impl(const TMySpacing& spacing, ChangeCallback onChange,
                             std::function<void(bool)> onHideSelectingFrame,
                             std::function<void(wxDialog*)> onDialog)
    : m_onChange(std::move(onChange)),
      m_dialog(wxTheApp->GetTopWindow(), wxID_ANY),
      m_onDialog(std::move(onDialog)),
      m_run(&m_dialog, m_dialog.CheckBoxHideSelectingFrame, std::move(onHideSelectingFrame),
            CreateClosure(&Impl::NotifyChange, this))
{
    // Runs before any handler is bound, so filling the controls reports nothing.
    Show(spacing);
    // The owner receives the dialog before any change can be reported.
    m_onDialog(&m_dialog);
    for (wxSpinCtrl* spin :
         {m_dialog.SpinCtrlSpacingColumns, m_dialog.SpinCtrlSpacingRows, m_dialog.SpinCtrlSpacingMargin})
        spin->Bind(wxEVT_SPINCTRL, &Impl::OnSpin, this);
    m_dialog.CheckBoxSpacingSameGutters->Bind(wxEVT_CHECKBOX, &Impl::OnSameGutters, this);
}

// The dialog outlives this object; its destruction must reach no handler here.
TMySpacingEditor::Impl::~Impl()
{
    m_dialog.CheckBoxSpacingSameGutters->Unbind(wxEVT_CHECKBOX, &Impl::OnSameGutters, this);
    for (wxSpinCtrl* spin :
         {m_dialog.SpinCtrlSpacingColumns, m_dialog.SpinCtrlSpacingRows, m_dialog.SpinCtrlSpacingMargin})
        spin->Unbind(wxEVT_SPINCTRL, &Impl::OnSpin, this);
    // Called while m_dialog still exists: members are destroyed only after this body, in reverse
    // order.
    m_onDialog(nullptr);
}

// A stored "Same for both gutters" would change a spacing whose gutters
// differ the moment the dialog opens: it is left unchecked then.
void TMySpacingEditor::Impl::Show(const TMySpacing& spacing)
{
    m_dialog.SpinCtrlSpacingColumns->SetValue(spacing.columns);
    m_dialog.SpinCtrlSpacingRows->SetValue(spacing.rows);
    m_dialog.SpinCtrlSpacingMargin->SetValue(spacing.margin);
    // For example, columns 4 and rows 6 clear a stored check; 4 and 4 keep whatever state was
    // loaded.
    if (spacing.columns != spacing.rows)
        m_dialog.CheckBoxSpacingSameGutters->SetValue(false);
    // The row spin control is usable only while the gutters are independent.
    m_dialog.SpinCtrlSpacingRows->Enable(!m_dialog.CheckBoxSpacingSameGutters->GetValue());
}

bool TMySpacingEditor::Impl::Run()
{
    return m_run.Run();
}

TMySpacing TMySpacingEditor::Impl::GetSpacing() const
{
    // Built in columns, rows, margin order straight from the controls.
    return TMySpacing{m_dialog.SpinCtrlSpacingColumns->GetValue(), m_dialog.SpinCtrlSpacingRows->GetValue(),
                      m_dialog.SpinCtrlSpacingMargin->GetValue()};
}

void TMySpacingEditor::Impl::FollowColumnGutter()
{
    const bool same = m_dialog.CheckBoxSpacingSameGutters->GetValue();
    m_dialog.SpinCtrlSpacingRows->Enable(!same);
    if (same)
        m_dialog.SpinCtrlSpacingRows->SetValue(m_dialog.SpinCtrlSpacingColumns->GetValue());
}

void TMySpacingEditor::Impl::NotifyChange()
{
    FollowColumnGutter();
    // Following first means the reported rows already equal the columns when the box is checked.
    m_onChange(GetSpacing());
}

void TMySpacingEditor::Impl::OnSpin(wxSpinEvent&)
{
    // The event itself is not used: any spin control's change is handled alike.
    NotifyChange();
}

void TMySpacingEditor::Impl::OnSameGutters(wxCommandEvent&)
{
    NotifyChange();
}

TMySpacingEditor::TMySpacingEditor(const TMySpacing& spacing, ChangeCallback onChange,
                                   std::function<void(bool)> onHideSelectingFrame,
                                   std::function<void(wxDialog*)> onDialog)
    : m_impl(std::make_unique<Impl>(spacing, std::move(onChange), std::move(onHideSelectingFrame),
                                    std::move(onDialog)))
{
}

TMySpacingEditor::~TMySpacingEditor() = default;

bool TMySpacingEditor::Run()
{
    return m_impl->Run();
}

TMySpacing TMySpacingEditor::GetSpacing() const
{
    return m_impl->GetSpacing();
}
