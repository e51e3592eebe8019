/*
 * Decides when a recovery copy falls due. A pause of `quiet` after the last change, or `longest`
 * after the first unsaved change, whichever is sooner.
 */
#include "construct/TMyRecoverySchedule.h"

#include <algorithm>

TMyRecoverySchedule::TMyRecoverySchedule(Milliseconds quiet, Milliseconds longest)
    : m_quiet(quiet), m_longest(longest)
{
}

void TMyRecoverySchedule::Changed(Milliseconds now)
{
    if (!m_first)
        m_first = now;
    m_last = now;
}

void TMyRecoverySchedule::Clear()
{
    m_first.reset();
}

bool TMyRecoverySchedule::IsPending() const
{
    return m_first.has_value();
}

TMyRecoverySchedule::Milliseconds TMyRecoverySchedule::Due() const
{
    // For example, with quiet 2000 and longest 10000, a first change at 0 and a last change at
    // 9000 give min(11000, 10000), so the copy is due at 10000.
    return std::min(m_last + m_quiet, *m_first + m_longest);
}
