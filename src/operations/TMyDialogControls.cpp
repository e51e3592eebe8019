/*
 * Creates controls the operation dialogs share: a borderless reset button with its own pressed and
 * focus bitmaps, spin controls wide enough for a sign and five digits, and the dialog foot with
 * the hide-frame check box and OK and Cancel.
 */
#include "operations/TMyDialogControls.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/intl.h>
#include <wx/sizer.h>

#include <algorithm>

#include "base/TMyCommandIcons.h"

wxBitmapButton* CreateResetButton(wxWindow* parent, wxWindowID id, const wxString& name)
{
    auto* button = new wxBitmapButton(parent, id, ResetButtonIcon(TMyResetLook::Normal), wxDefaultPosition,
                                      wxDefaultSize, wxBU_AUTODRAW | wxBORDER_NONE, wxDefaultValidator, name);
    button->SetBitmapPressed(ResetButtonIcon(TMyResetLook::Pressed));
    button->SetBitmapFocus(ResetButtonIcon(TMyResetLook::Focused));
    button->SetToolTip(_("Reset"));
    return button;
}

wxSpinCtrl* CreateSpinCtrl(wxWindow* parent, wxWindowID id, int min, int max, int width, const wxString& name)
{
    // A width of 0 becomes -1, the default. The control is widened to the size of the text
    // "-00000" when its minimum is narrower: asked for 75 with 90 needed, it gets max(75, 90) =
    // 90.
    auto* spin = new wxSpinCtrl(parent, id, "0", wxDefaultPosition, wxSize(width ? width : -1, -1), 0, min, max, 0,
                                name);
    const int needed = spin->GetSizeFromTextSize(spin->GetTextExtent("-00000")).x;
    if (spin->GetMinSize().x < needed)
        spin->SetInitialSize(wxSize(std::max(width, needed), -1));
    return spin;
}

wxCheckBox* AddHideFrameAndButtons(wxDialog* dialog, wxSizer* top, wxWindowID hideFrameId)
{
    auto* hideFrame = new wxCheckBox(dialog, hideFrameId, _("Hide selecting frame"), wxDefaultPosition,
                                     wxDefaultSize, 0, wxDefaultValidator, "ID_CHECKBOX_HIDESELECTINGFRAME");
    top->Add(hideFrame, 0, wxRIGHT | wxALIGN_RIGHT, 5);

    auto* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(new wxButton(dialog, wxID_OK, wxEmptyString));
    buttons->AddButton(new wxButton(dialog, wxID_CANCEL, wxEmptyString));
    // Realize arranges OK and Cancel in the platform's order. The check box's window name is the
    // same whatever hideFrameId is.
    buttons->Realize();
    top->Add(buttons, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
    return hideFrame;
}
