#pragma once

#include <wx/dialog.h>

#include <memory>

class wxBitmapButton;
class wxCheckBox;
class wxSlider;
class wxSpinCtrl;
class wxStaticText;

// The "Align and trim" dialog: layout only. Its controller reaches the
// controls through the public members and binds every handler; the dialog's
// Impl persists its position and the "Hide selecting frame" check box.
class TMyDialogAlignTrim : public wxDialog {
public:
    // `id`, `pos` and `size` are accepted for the usual signature; the dialog
    // is always created with wxID_ANY, the default position and size.
    TMyDialogAlignTrim(wxWindow* parent, wxWindowID id = wxID_ANY,
                       const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
    // Writes the persisted values, then destroys the window.
    ~TMyDialogAlignTrim() override;

    // Control identifiers, allocated once per process; each control also
    // carries its identifier's name as window name.
    static const wxWindowID ID_BITMAPBUTTON_ALIGNTRIMRESET;
    static const wxWindowID ID_CHECKBOX_ALIGNEAST;
    static const wxWindowID ID_CHECKBOX_ALIGNNORTH;
    static const wxWindowID ID_CHECKBOX_ALIGNSOUTH;
    static const wxWindowID ID_CHECKBOX_ALIGNWEST;
    static const wxWindowID ID_CHECKBOX_HIDESELECTINGFRAME;
    static const wxWindowID ID_SLIDER_SLIDERTRIM;
    static const wxWindowID ID_SPINCTRL_TRIMEAST;
    static const wxWindowID ID_SPINCTRL_TRIMNORTH;
    static const wxWindowID ID_SPINCTRL_TRIMSOUTH;
    static const wxWindowID ID_SPINCTRL_TRIMWEST;
    static const wxWindowID ID_STATICTEXT_TRIM;

    wxBitmapButton* BitmapButtonAlignTrimReset;
    wxCheckBox* CheckBoxAlignEast;
    wxCheckBox* CheckBoxAlignNorth;
    wxCheckBox* CheckBoxAlignSouth;
    wxCheckBox* CheckBoxAlignWest;
    wxCheckBox* CheckBoxHideSelectingFrame;
    wxSlider* SliderTrim;
    wxSpinCtrl* SpinCtrlTrimEast;
    wxSpinCtrl* SpinCtrlTrimNorth;
    wxSpinCtrl* SpinCtrlTrimSouth;
    wxSpinCtrl* SpinCtrlTrimWest;
    wxStaticText* StaticTextTrim;

    class Impl;
    std::unique_ptr<Impl> impl;

private:
    void CreateLayout();
};
