#pragma once

#include <gtest/gtest.h>
#include <wx/gdicmn.h>
#include <wx/window.h>

#include <functional>

// Runs the event loop until `done` returns true or `timeoutMs` passes;
// returns the last value of `done`.
bool RunEventLoopUntil(const std::function<bool()>& done, int timeoutMs = 15000);

// Like RunEventLoopUntil, but may be left while a modal dialog runs its own
// loop inside this one (RunEventLoopUntil's exit would assert there).
bool RunEventLoopAcrossModal(const std::function<bool()>& done, int timeoutMs = 15000);

// Shows the top-level window of `window` (or repaints `window` when it is
// already shown) and runs the event loop until `window` has been painted: the
// X server has mapped it, so pointer moves to its screen points reach it.
bool ShowAndWaitUntilPainted(wxWindow* window, int timeoutMs = 10000);

// Destroys the top-level window `window` and runs the event loop until the
// toolkit has deleted it (in idle time; until then the last top-level window
// stays on the screen, over the windows of the next test).
bool DestroyAndWaitUntilGone(wxWindow* window, int timeoutMs = 10000);

// Returns once the X server has carried out everything this program asked
// of it, and the events it sent back meanwhile have been handled.
void SyncWithXServer();

// Returns once the X server has carried out what this program asked of it
// and every shown top-level window has been painted afresh: what was moved,
// resized or shown is laid out and drawn by then.
bool SettleWindows(int timeoutMs = 10000);

// Runs the event loop until `value()` equals `expected`, for a state the X
// server and the toolkit bring about in their own time (the sizes after a
// resize); fails with the last value when the bound passes first.
template <class Value, class Expected>
::testing::AssertionResult BecomesEqual(const Value& value, const Expected& expected, int timeoutMs = 15000)
{
    if (RunEventLoopUntil([&] { return value() == expected; }, timeoutMs))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "still " << ::testing::PrintToString(value()) << " after " << timeoutMs
                                         << " ms, expected " << ::testing::PrintToString(expected);
}

// Runs the event loop for `ms` milliseconds.
void RunEventLoopFor(int ms);

// Screen position of `point` given in `window`'s client coordinates.
wxPoint ScreenPoint(const wxWindow* window, const wxPoint& point);
