/*
 * Runs a dialog modeless in a private wxGUIEventLoop and ties its hide-frame check box and
 * OK/Cancel buttons to the owner's callbacks. Impl binds the handlers at construction and unbinds
 * them at destruction. Run hides the frame if the box is checked, shows the dialog, presets Cancel
 * as the result and spins the loop until a button handler schedules its exit; it then restores the
 * frame and returns whether OK was pressed. Every toggle of the box is reported at once, so the
 * frame follows the box while the dialog runs.
 */
#include "operations/TMyOperationDialogRun.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>

class TMyOperationDialogRun::Impl {
public:
    Impl(wxDialog* dialog, wxCheckBox* hideSelectingFrame, std::function<void(bool)> onHideSelectingFrame,
         std::function<void()> onClose);
    ~Impl();

    bool Run(const std::function<void()>& beforeShow);

private:
    void OnHideFrameCheckBox(wxCommandEvent& event);
    void OnCloseButton(wxCommandEvent& event);

    wxDialog* m_dialog;
    wxCheckBox* m_hideSelectingFrame;
    std::function<void(bool)> m_onHideSelectingFrame;
    std::function<void()> m_onClose;
    wxButton* m_okButton;
    wxButton* m_cancelButton;
    // The loop Run blocks in; m_running tells the button handler whether it is active.
    wxGUIEventLoop m_loop;
    bool m_running = false;
};

namespace {

wxButton* FindButton(wxWindow* dialog, wxWindowID id)
{
    // Null when no window has that id or it is not a wxButton; both buttons are therefore
    // optional.
    return dynamic_cast<wxButton*>(dialog->FindWindow(id));
}

} // namespace

TMyOperationDialogRun::Impl::Impl(wxDialog* dialog, wxCheckBox* hideSelectingFrame,
                                  std::function<void(bool)> onHideSelectingFrame, std::function<void()> onClose)
    : m_dialog(dialog),
      m_hideSelectingFrame(hideSelectingFrame),
      m_onHideSelectingFrame(std::move(onHideSelectingFrame)),
      m_onClose(std::move(onClose)),
      m_okButton(FindButton(dialog, wxID_OK)),
      m_cancelButton(FindButton(dialog, wxID_CANCEL))
{
    m_hideSelectingFrame->Bind(wxEVT_CHECKBOX, &Impl::OnHideFrameCheckBox, this);
    // The handler does not skip the event, so it never reaches the dialog's own OK/Cancel handling
    // and the dialog is not closed here.
    for (wxButton* button : {m_okButton, m_cancelButton}) {
        if (button)
            button->Bind(wxEVT_BUTTON, &Impl::OnCloseButton, this);
    }
}

// The dialog outlives this object; its destruction must reach no handler here.
TMyOperationDialogRun::Impl::~Impl()
{
    m_hideSelectingFrame->Unbind(wxEVT_CHECKBOX, &Impl::OnHideFrameCheckBox, this);
    for (wxButton* button : {m_okButton, m_cancelButton}) {
        if (button)
            button->Unbind(wxEVT_BUTTON, &Impl::OnCloseButton, this);
    }
}

bool TMyOperationDialogRun::Impl::Run(const std::function<void()>& beforeShow)
{
    // The frame is hidden before `beforeShow` runs and before the dialog appears.
    if (m_hideSelectingFrame->IsChecked())
        m_onHideSelectingFrame(true);
    if (beforeShow)
        beforeShow();
    m_dialog->Show();
    // Set after Show so that a loop ending without a button press, or a return code left from an
    // earlier run, counts as Cancel.
    m_dialog->SetReturnCode(wxID_CANCEL);
    m_running = true;
    // Blocks until ScheduleExit; being modeless, other windows keep handling events meanwhile.
    m_loop.Run();
    m_running = false;
    const bool ok = m_dialog->GetReturnCode() == wxID_OK;
    // The box is read again: it may have been toggled during the run, and each toggle was already
    // reported, so the frame is shown again only if it is still hidden.
    if (m_hideSelectingFrame->IsChecked())
        m_onHideSelectingFrame(false);
    return ok;
}

void TMyOperationDialogRun::Impl::OnHideFrameCheckBox(wxCommandEvent& event)
{
    m_onHideSelectingFrame(event.IsChecked());
}

// OK and Cancel alike.
void TMyOperationDialogRun::Impl::OnCloseButton(wxCommandEvent& event)
{
    // Runs before the return code is set, for OK and Cancel alike.
    m_onClose();
    // The button's id, wxID_OK or wxID_CANCEL, becomes the result Run compares against wxID_OK.
    m_dialog->SetReturnCode(event.GetId());
    // A nested loop (a message box) may be running inside the private one.
    if (m_running)
        m_loop.ScheduleExit(0);
}

TMyOperationDialogRun::TMyOperationDialogRun(wxDialog* dialog, wxCheckBox* hideSelectingFrame,
                                             std::function<void(bool)> onHideSelectingFrame,
                                             std::function<void()> onClose)
    : m_impl(std::make_unique<Impl>(dialog, hideSelectingFrame, std::move(onHideSelectingFrame),
                                    std::move(onClose)))
{
}

TMyOperationDialogRun::~TMyOperationDialogRun() = default;

bool TMyOperationDialogRun::Run(const std::function<void()>& beforeShow)
{
    return m_impl->Run(beforeShow);
}
