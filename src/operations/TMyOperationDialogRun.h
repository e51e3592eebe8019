#pragma once

#include <functional>
#include <memory>

class wxCheckBox;
class wxDialog;

// Runs an operation dialog modeless in a private event loop, so that the
// main window and its canvas stay usable until OK or Cancel. It owns the
// dialog's OK and Cancel buttons and its "Hide selecting frame" check box:
// the selecting frame is hidden while the box is checked and the dialog runs.
class TMyOperationDialogRun {
public:
    // `onClose` reports the final values once more when OK or Cancel is
    // pressed; the dialog stays on screen until its owner destroys it.
    TMyOperationDialogRun(wxDialog* dialog, wxCheckBox* hideSelectingFrame,
                          std::function<void(bool)> onHideSelectingFrame, std::function<void()> onClose);
    ~TMyOperationDialogRun();
    TMyOperationDialogRun(const TMyOperationDialogRun&) = delete;
    TMyOperationDialogRun& operator=(const TMyOperationDialogRun&) = delete;

    // Shows the dialog and waits for OK (true) or Cancel (false).
    // `beforeShow`, when given, runs after the frame is hidden and before
    // the dialog appears.
    bool Run(const std::function<void()>& beforeShow = {});

    class Impl;

private:
    std::unique_ptr<Impl> m_impl;
};
