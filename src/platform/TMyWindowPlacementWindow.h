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
    // minimises it by the show command. A rectangle that overlaps no display's
    // work area (a monitor detached since) moves to the top left corner of
    // `offScreen`'s rectangle. The window is then made no larger than the work
    // area it overlaps most and moved just enough that the whole window lies
    // in that work area.
    void Set(const TMyWindowPlacement& placement, const TMyWindowPlacement& offScreen);

    // Moves and sizes `window` to `rect` as far as the window system can place
    // it: X11 keeps window positions in 16 bits, and a position beyond them
    // would wrap round to the other side of the screen.
    static void SetNormalRect(wxTopLevelWindow& window, const TMyWindowPlacement::Rect& rect);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
