/*
 * Applies the dialog's per-side rules to the pairs, where first marks a side as determined and
 * second holds its value. Each change reports whether the state actually changed.
 */
#include "construct/TMyAlignTrimState.h"

#include <algorithm>

bool TMyAlignTrimState::ClickAlign(TMySide side, bool checked)
{
    const bool determined = m_align.first[side];
    if (determined && m_align.second[side] == checked)
        return false;
    m_align.first[side] = true;
    // A mixed side always becomes unchecked, whatever `checked` says; only a determined side takes
    // the reported value.
    m_align.second[side] = determined && checked;
    if (m_align.second[side]) {
        // Only checking clears the opposite side; unchecking leaves that side as it was.
        m_align.first[Opposite(side)] = true;
        m_align.second[Opposite(side)] = false;
    }
    return true;
}

bool TMyAlignTrimState::FocusTrim(TMySide side)
{
    if (m_trim.first[side])
        return false;
    m_trim.first[side] = true;
    // The 0 becomes the trim every element gets on this side.
    m_trim.second[side] = 0;
    return true;
}

bool TMyAlignTrimState::SetTrimValue(TMySide side, int trim)
{
    if (m_trim.second[side] == trim)
        return false;
    m_trim.second[side] = trim;
    return true;
}

void TMyAlignTrimState::Reset()
{
    m_align = {TMyAlignFlags(true, true, true, true), TMyAlignFlags()};
    m_trim = {TMyAlignFlags(true, true, true, true), TMyTrims()};
}

int TMyAlignTrimState::TrimMaximum(TMySide side, int oppositeTrim) const
{
    const bool across = side == SideEast || side == SideWest;
    const int limit = across ? m_sizeLimit.x : m_sizeLimit.y;
    // For example, a limit of 100 with an opposite trim of 30 allows 99 - 30 = 69. A negative
    // opposite trim counts as 0, which allows 99.
    return (limit - 1) - std::max(oppositeTrim, 0);
}
