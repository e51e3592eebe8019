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

// Runs the event loop for `ms` milliseconds.
void RunEventLoopFor(int ms);

// Screen position of `point` given in `window`'s client coordinates.
wxPoint ScreenPoint(const wxWindow* window, const wxPoint& point);
