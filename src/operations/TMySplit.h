#pragma once

#include <functional>
#include <memory>

class wxDialog;

// The controller of the "Split" dialog: two directions, each on or off with
// a position from the cell centres in full-resolution pixels on a slider and
// a spin control that mirror each other. Every change is reported as the
// four values to preview; the dialog runs modeless in a private event loop
// until OK or Cancel.
class TMySplit {
public:
    using ChangeCallback =
        std::function<void(bool verticalOn, bool horizontalOn, int verticalPosition, int horizontalPosition)>;

    // Builds the dialog over the application's top window, hands it to
    // `onDialog` and reports the initial state once; the destructor hands
    // over null before the dialog goes.
    TMySplit(ChangeCallback onChange, std::function<void(bool)> onHideSelectingFrame,
             std::function<void(wxDialog*)> onDialog);
    ~TMySplit();
    TMySplit(const TMySplit&) = delete;
    TMySplit& operator=(const TMySplit&) = delete;

    // The split range (width, height) in output pixels: every offered
    // position leaves at least one pixel on each side of the centre. A
    // direction whose range is below 2 cannot be split and is left off.
    void SetSizeLimit(int width, int height);
    // Shows the dialog and waits for OK (true) or Cancel (false).
    bool Run();

    class Impl;

private:
    std::unique_ptr<Impl> m_impl;
};
