#pragma once

#include <wx/gdicmn.h>

#include "construct/TMyAlignTrimValues.h"

// What the align/trim dialog's controls stand for, per side: whether the
// selected elements agree there (determined) or not (mixed), and the align
// flag and trim to give them; and, from the smallest selected picture, how
// far the trims may go. The rules by which a click, the focus or a new value
// change a side are kept here; the dialog's controller only shows the state.
// A new state has every side mixed, flags false and trims 0.
class TMyAlignTrimState {
public:
    const TMyAlignPair& GetAlign() const { return m_align; }
    const TMyTrimPair& GetTrim() const { return m_trim; }

    // The smallest full width and height among the selected elements.
    void SetSizeLimit(const wxSize& sizeLimit) { m_sizeLimit = sizeLimit; }
    void SetAlign(const TMyAlignPair& align) { m_align = align; }
    void SetTrim(const TMyTrimPair& trim) { m_trim = trim; }

    // A click on the align check box of `side`, which the toolkit reports as
    // `checked`. It reports the undetermined state's click as checked, so a
    // mixed side becomes unchecked first and a second click checks it.
    // Checking a side unchecks the opposite one: an element cannot hug both.
    // False when nothing changed.
    bool ClickAlign(TMySide side, bool checked);
    // The trim control of `side` got the keyboard focus: a mixed side becomes
    // 0 for every element. False when the side was already determined.
    bool FocusTrim(TMySide side);
    // A new trim for `side`; the side stays as determined as it was (a mixed
    // control has become determined when it got the focus). False when the
    // side has that trim already.
    bool SetTrimValue(TMySide side, int trim);
    // No alignment and no trim on any side, for every element.
    void Reset();

    // The largest trim of `side` while the opposite side's control shows
    // `oppositeTrim`: a pair of opposite positive trims never removes the last
    // pixel row or column of the smallest picture; a blank margin (a negative
    // trim) does not widen the range.
    int TrimMaximum(TMySide side, int oppositeTrim) const;

    static TMySide Opposite(TMySide side) { return TMySide((side + 2) % SideCount); }

private:
    wxSize m_sizeLimit{0, 0};
    TMyAlignPair m_align;
    TMyTrimPair m_trim;
};
