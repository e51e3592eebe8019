/*
 * Records each message box's caption and message and answers it with a fixed code through the
 * modal dialog hook, which Register and Unregister tie to the recorder's lifetime.
 */
#include "support/MessageBoxRecorder.h"

#include <wx/msgdlg.h>

TMyMessageBoxRecorder::TMyMessageBoxRecorder(int answer) : m_answer(answer)
{
    Register();
}

TMyMessageBoxRecorder::~TMyMessageBoxRecorder()
{
    Unregister();
}

int TMyMessageBoxRecorder::Enter(wxDialog* dialog)
{
    const auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
    // Returning wxID_NONE lets the toolkit show any other dialog as usual.
    if (!box)
        return wxID_NONE;
    m_boxes.push_back({box->GetCaption(), box->GetMessage()});
    return m_answer;
}

void TMyMessageBoxRecorder::Exit(wxDialog*) {}
