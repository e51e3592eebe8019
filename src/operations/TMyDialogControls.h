#pragma once

#include <wx/bmpbuttn.h>
#include <wx/spinctrl.h>

#include "settings/TMyRegValues.h"

class wxCheckBox;
class wxDialog;
class wxSizer;

// Controls that the dialogs of the program create alike.

// The flat reset button of the operation dialogs: a pair of circular arrows,
// framed in grey while pressed and in dots while it has the focus.
wxBitmapButton* CreateResetButton(wxWindow* parent, wxWindowID id, const wxString& name);

// A spin control without arrow-key stepping or wrapping, starting at 0, at
// least `width` wide (the default width when 0). Where the toolkit cannot
// draw a spin control that narrow it gets the toolkit's minimum, measured for
// six characters so that a sign and five digits still fit when the owner
// widens the range later.
wxSpinCtrl* CreateSpinCtrl(wxWindow* parent, wxWindowID id, int min, int max, int width, const wxString& name);

// The foot of an operation dialog, added to its vertical `top` sizer: the
// "Hide selecting frame" check box on the right above the centred OK and
// Cancel buttons. Returns the check box.
wxCheckBox* AddHideFrameAndButtons(wxDialog* dialog, wxSizer* top, wxWindowID hideFrameId);

// A dialog's persisted check box: the stored value (0 or 1; `defaultValue`
// when none is stored) checks it when read, its state is stored when written.
// The check box must outlive the dialog's values.
TMyRegValues::ValueSet CheckBoxValueSet(wxCheckBox* checkBox, const char* valueName, long defaultValue);
