#pragma once

#include <functional>
#include <memory>

#include "construct/TMySpacing.h"

class wxDialog;

// The controller of the "Spacing" dialog: the column gutter, the row gutter
// and the margin in output pixels, each on a spin control, and "Same for both
// gutters", which while checked makes the row gutter follow the column gutter.
// Every change is reported as the spacing to preview; the dialog runs
// modeless in a private event loop until OK or Cancel.
class TMySpacingEditor {
public:
    using ChangeCallback = std::function<void(const TMySpacing&)>;

    // Builds the dialog over the application's top window showing `spacing`
    // ("Same for both gutters" stays checked only when both gutters are the
    // same), hands it to `onDialog`; the destructor hands over null before
    // the dialog goes. Reports nothing until a value changes.
    TMySpacingEditor(const TMySpacing& spacing, ChangeCallback onChange,
                     std::function<void(bool)> onHideSelectingFrame, std::function<void(wxDialog*)> onDialog);
    ~TMySpacingEditor();
    TMySpacingEditor(const TMySpacingEditor&) = delete;
    TMySpacingEditor& operator=(const TMySpacingEditor&) = delete;

    // Shows the dialog and waits for OK (true) or Cancel (false).
    bool Run();
    // The spacing the controls show.
    TMySpacing GetSpacing() const;

    class Impl;

private:
    std::unique_ptr<Impl> m_impl;
};
