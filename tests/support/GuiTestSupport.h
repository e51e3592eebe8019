#pragma once

#include <wx/gdicmn.h>
#include <wx/window.h>

#include <functional>

// Runs the event loop until `done` returns true or `timeoutMs` passes;
// returns the last value of `done`.
bool RunEventLoopUntil(const std::function<bool()>& done, int timeoutMs = 5000);

// Like RunEventLoopUntil, but may be left while a modal dialog runs its own
// loop inside this one (RunEventLoopUntil's exit would assert there).
bool RunEventLoopAcrossModal(const std::function<bool()>& done, int timeoutMs = 5000);

// Shows the top-level window of `window` (or repaints `window` when it is
// already shown) and runs the event loop until `window` has been painted: the
// X server has mapped it, so pointer moves to its screen points reach it.
bool ShowAndWaitUntilPainted(wxWindow* window, int timeoutMs = 10000);

// Runs the event loop for `ms` milliseconds.
void RunEventLoopFor(int ms);

// Screen position of `point` given in `window`'s client coordinates.
wxPoint ScreenPoint(const wxWindow* window, const wxPoint& point);
