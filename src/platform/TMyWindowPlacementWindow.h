#pragma once

#include <memory>

#include "platform/TMyWindowPlacement.h"

class wxTopLevelWindow;

// Reads and applies the placement record of a top-level window the way the
// Windows calls do: show command 1 normal, 2 minimised, 3 maximised, and the
// window's normal (restored) rectangle with right = left + width and
// bottom = top + height. The normal rectangle is followed while the window
// lives, so a maximised or minimised window still reports where it returns to.
class TMyWindowPlacementWindow {
public:
    // `window` must outlive this object.
    explicit TMyWindowPlacementWindow(wxTopLevelWindow& window);
    ~TMyWindowPlacementWindow();
    TMyWindowPlacementWindow(const TMyWindowPlacementWindow&) = delete;
    TMyWindowPlacementWindow& operator=(const TMyWindowPlacementWindow&) = delete;

    // The record with length 44, flags 0 and zero minimised/maximised positions.
    TMyWindowPlacement Get() const;
    // Moves and sizes the window to the normal rectangle, then maximises or
    // minimises it by the show command. A rectangle that lies on no display is
    // centred on the primary display instead, so the window can always be reached.
    void Set(const TMyWindowPlacement& placement);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
