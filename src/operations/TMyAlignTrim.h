#pragma once

#include <functional>
#include <memory>

#include "pane/TMyCanvasOperation.h"

class wxDialog;

// The controller of the "Align and trim" dialog. It keeps per side whether
// the selected elements agree (determined) or not (mixed), reports every
// change of the controls as the values to preview, keeps the trim controls
// within the smallest selected picture, mirrors the focused trim control on
// the slider, and runs the dialog modeless in a private event loop, so that
// the main window and its canvas stay usable until OK or Cancel.
class TMyAlignTrim {
public:
    using ChangeCallback = std::function<void(const TMyAlignPair& align, const TMyTrimPair& trim)>;

    // Builds the dialog over the application's top window and hands it to
    // `onDialog` at once; the destructor hands over null before the dialog
    // goes. `onHideSelectingFrame` receives the "Hide selecting frame" state.
    TMyAlignTrim(ChangeCallback onChange, std::function<void(bool)> onHideSelectingFrame,
                 std::function<void(wxDialog*)> onDialog);
    ~TMyAlignTrim();
    TMyAlignTrim(const TMyAlignTrim&) = delete;
    TMyAlignTrim& operator=(const TMyAlignTrim&) = delete;

    // The smallest full width and height among the selected elements.
    void SetSizeLimit(int width, int height);
    // Load the controls; nothing is reported.
    void SetAlign(const TMyAlignPair& align);
    void SetTrim(const TMyTrimPair& trim);
    // Shows the dialog and waits for OK (true) or Cancel (false).
    bool Run();

    class Impl;

private:
    std::unique_ptr<Impl> m_impl;
};
