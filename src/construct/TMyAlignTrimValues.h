#pragma once

#include <wx/gdicmn.h>

#include <utility>
#include <vector>

#include "image/TMyAlignTrimValue.h"
#include "construct/TMyElementKey.h"

class TMyConstruct;

// Per side: first = the value is the same for every selected element
// (determined), second = that value (false or 0 where it is mixed).
using TMyAlignPair = std::pair<TMyAlignFlags, TMyAlignFlags>;
using TMyTrimPair = std::pair<TMyAlignFlags, TMyTrims>;

// What the align/trim dialog starts from: the smallest full width and height
// among the selected elements, and their align flags and trims.
struct TMyAlignTrimValues {
    wxSize sizeLimit;
    TMyAlignPair align;
    TMyTrimPair trim;
};

// The values of the elements at `keys` (keys without an element count for
// nothing). A side is determined where every element has the same value.
// A trim is the size limit less the smallest size any element keeps after
// its own trim there: for a determined side the common trim; for a mixed one
// it bounds the opposite side's range so that no element is cut to nothing.
// No element: size limit (0, 0), every side mixed, all values 0.
TMyAlignTrimValues CommonAlignTrimValues(const TMyConstruct& construct, const std::vector<TMyElementKey>& keys);

// One element's own flags and trims with every side that the pairs determine
// put in; mixed sides keep the element's own value.
void PutDetermined(const TMyAlignPair& align, const TMyTrimPair& trim, TMyAlignFlags& flags, TMyTrims& trims);

// The trim that dragging the edge of `side` to `pointer` gives, from the
// element's display rectangle `start` when the drag began, its trim
// `startTrim` there and its display scale (display size / full size): the
// distance moved inwards at full resolution, truncated toward zero.
int DraggedTrim(TMySide side, const wxRect& start, const wxPoint& pointer, double scale, int startTrim);
