#pragma once

#include <chrono>
#include <optional>

// When the recovery copy of a construct that keeps changing is written: once
// the changes pause for `quiet`, and while they go on without a pause, at the
// latest `longest` after the first change the copy does not hold yet. Times
// are points on one steady clock, in milliseconds. Pure logic.
class TMyRecoverySchedule {
public:
    using Milliseconds = std::chrono::milliseconds;

    TMyRecoverySchedule(Milliseconds quiet, Milliseconds longest);

    // A change at `now`.
    void Changed(Milliseconds now);
    // The copy now holds every change, or needs none: nothing is due.
    void Clear();
    bool IsPending() const;
    // When the copy is due; only while IsPending.
    Milliseconds Due() const;

private:
    Milliseconds m_quiet;
    Milliseconds m_longest;
    // The first and the last change the copy does not hold.
    std::optional<Milliseconds> m_first;
    Milliseconds m_last{0};
};
