#pragma once

#include <memory>

class TMyRegValues;
class wxDialog;

// What every dialog of the program shares: its settings key with the stored
// window position, the focus handling that makes a modeless dialog pleasant
// next to the canvas (activation on pointer enter, the focused control given
// back on reactivation), and OK as the default button.
//
// Built after the dialog's layout: the stored position is applied at once,
// which also puts the dialog on screen. The registered values are written
// when this object is destroyed, which must happen before the dialog's window.
class TMyDialogImplBase {
public:
    // `keyPath` is the dialog's settings key, "Software\\Quellvane\\Mosaicor\\Dialog...".
    TMyDialogImplBase(wxDialog* dialog, const char* keyPath);
    ~TMyDialogImplBase();
    TMyDialogImplBase(const TMyDialogImplBase&) = delete;
    TMyDialogImplBase& operator=(const TMyDialogImplBase&) = delete;

    // The dialog's values on its key, for the dialog's own persisted values:
    // register them with a TMyRegValues::Initiator on it.
    TMyRegValues& GetRegValues();

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};
