#pragma once

#include <wx/dialog.h>

#include <memory>

class wxCheckBox;
class wxSpinCtrl;

// The "Spacing" dialog: layout only. Its controller reaches the controls
// through the public members and binds every handler; the dialog's Impl
// persists its position, "Hide selecting frame" and "Same for both gutters".
class TMyDialogSpacing : public wxDialog {
public:
    // `id`, `pos` and `size` are accepted for the usual signature; the dialog
    // is always created with wxID_ANY, the default position and size.
    TMyDialogSpacing(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize);
    // Writes the persisted values, then destroys the window.
    ~TMyDialogSpacing() override;

    // Control identifiers, allocated once per process; each control also
    // carries its identifier's name as window name.
    static const wxWindowID ID_CHECKBOX_HIDESELECTINGFRAME;
    static const wxWindowID ID_CHECKBOX_SPACINGSAMEGUTTERS;
    static const wxWindowID ID_SPINCTRL_SPACINGCOLUMNS;
    static const wxWindowID ID_SPINCTRL_SPACINGMARGIN;
    static const wxWindowID ID_SPINCTRL_SPACINGROWS;
    static const wxWindowID ID_STATICTEXT_SPACINGCOLUMNS;
    static const wxWindowID ID_STATICTEXT_SPACINGMARGIN;
    static const wxWindowID ID_STATICTEXT_SPACINGROWS;

    wxCheckBox* CheckBoxHideSelectingFrame;
    wxCheckBox* CheckBoxSpacingSameGutters;
    wxSpinCtrl* SpinCtrlSpacingColumns;
    wxSpinCtrl* SpinCtrlSpacingMargin;
    wxSpinCtrl* SpinCtrlSpacingRows;

    class Impl;
    std::unique_ptr<Impl> impl;

private:
    void CreateLayout();
};
