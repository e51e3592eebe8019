#pragma once

#include <wx/colour.h>

#include <memory>

class wxSpinCtrl;

// Ties one spin control of an operation dialog to a drag on the canvas for as
// long as the object lives. While connected the control is given the focus
// in its raised dialog (which may hand it back to the control the user left
// there), takes no keys of its own (Escape, which the canvas drag watches
// wherever the focus is, must not reach the dialog's Cancel) and shows the
// highlight colour behind its number.
//
// Silent = true (align/trim): the canvas operation sets the value quietly and
// the control reports it once, when the connection ends without a cancel.
// Silent = false (split): the control reports its value when the connection
// starts and always when it ends, after a cancel with the start value.
template <bool Silent>
class TMyConnectSpinCtrl {
public:
    // A null `highlight` keeps the control's own background.
    TMyConnectSpinCtrl(wxSpinCtrl* spin, const wxColour& highlight);
    // Leaves the current value, or the start value when cancelled.
    ~TMyConnectSpinCtrl();
    TMyConnectSpinCtrl(const TMyConnectSpinCtrl&) = delete;
    TMyConnectSpinCtrl& operator=(const TMyConnectSpinCtrl&) = delete;

    int GetStartValue() const;
    // The drag was abandoned: the end gives the control its start value back.
    void Cancel();

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

// Sends wxEVT_SPINCTRL with the control's value to the control, as if the
// user had changed it.
void ReportSpinValue(wxSpinCtrl* spin);
