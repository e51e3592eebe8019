#pragma once

#include <wx/dialog.h>

#include <memory>

class wxBitmapButton;
class wxCheckBox;
class wxSlider;
class wxSpinCtrl;

// The "Split" dialog: layout only. Its controller reaches the controls through
// the public members and binds every handler; the dialog's Impl persists its
// position, "Hide selecting frame" and the two direction check boxes.
class TMyDialogSplit : public wxDialog {
public:
    // `id`, `pos` and `size` are accepted for the usual signature; the dialog
    // is always created with wxID_ANY, the default position and size.
    TMyDialogSplit(wxWindow* parent, wxWindowID id = wxID_ANY,
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
    // Writes the persisted values, then destroys the window.
    ~TMyDialogSplit() override;

    // Control identifiers, allocated once per process; each control also
    // carries its identifier's name as window name.
    static const wxWindowID ID_BITMAPBUTTON_SPLITRESET;
    static const wxWindowID ID_CHECKBOX_HIDESELECTINGFRAME;
    static const wxWindowID ID_CHECKBOX_SPLITHORIZONTAL;
    static const wxWindowID ID_CHECKBOX_SPLITVERTICAL;
    static const wxWindowID ID_SLIDER_SPLITHORIZONTAL;
    static const wxWindowID ID_SLIDER_SPLITVERTICAL;
    static const wxWindowID ID_SPINCTRL_SPLITHORIZONTAL;
    static const wxWindowID ID_SPINCTRL_SPLITVERTICAL;

    wxBitmapButton* BitmapButtonSplitReset;
    wxCheckBox* CheckBoxHideSelectingFrame;
    wxCheckBox* CheckBoxSplitHorizontal;
    wxCheckBox* CheckBoxSplitVertical;
    wxSlider* SliderSplitHorizontal;
    wxSlider* SliderSplitVertical;
    wxSpinCtrl* SpinCtrlSplitHorizontal;
    wxSpinCtrl* SpinCtrlSplitVertical;

    class Impl;
    std::unique_ptr<Impl> impl;

private:
    void CreateLayout();
};
