/*
 * Gathers the align flags and trims of the selected elements into determined/value pairs for the
 * align/trim dialog. It also writes the determined sides back into an element and turns an edge
 * drag into a trim. CommonAlignTrimValues compares each element with the first one, side by side,
 * and tracks for each side the smallest size any element keeps after its trim.
 */
#include "construct/TMyAlignTrimValues.h"

#include <algorithm>
#include <climits>

#include "construct/TMyConstruct.h"

namespace {

// Per side: determined while every element has the same value there.
template <class Value>
void MarkDetermined(TMyAlignFlags& determined, const Value& first, const Value& other)
{
    // Once a side is found mixed it stays mixed.
    for (size_t side = 0; side < SideCount; ++side)
        determined[side] = determined[side] && first[side] == other[side];
}

} // namespace

TMyAlignTrimValues CommonAlignTrimValues(const TMyConstruct& construct, const std::vector<TMyElementKey>& keys)
{
    std::vector<TMyImageData> elements;
    for (const TMyElementKey& key : keys)
        if (const TMyImageData& element = construct.FindElement(key))
            elements.push_back(element);
    TMyAlignTrimValues values{wxSize(0, 0), {}, {}};
    if (elements.empty())
        return values;

    values.align.first = TMyAlignFlags(true, true, true, true);
    values.trim.first = TMyAlignFlags(true, true, true, true);
    const TMyImageData& first = elements.front();
    int minWidth = INT_MAX;
    int minHeight = INT_MAX;
    TMyTrims minKept(INT_MAX, INT_MAX, INT_MAX, INT_MAX);
    for (const TMyImageData& element : elements) {
        const int width = element.GetWidth();
        const int height = element.GetHeight();
        const TMyTrims& trims = element.GetTrim();
        minWidth = std::min(minWidth, width);
        minHeight = std::min(minHeight, height);
        // The size kept at each side, in the order north, east, south, west: the element's extent
        // across that side less its own trim there.
        const int kept[SideCount] = {height - trims.North(), width - trims.East(), height - trims.South(),
                                     width - trims.West()};
        for (size_t side = 0; side < SideCount; ++side)
            minKept[side] = std::min(minKept[side], kept[side]);
        MarkDetermined(values.align.first, first.GetAlign(), element.GetAlign());
        MarkDetermined(values.trim.first, first.GetTrim(), trims);
    }
    values.sizeLimit = wxSize(minWidth, minHeight);
    for (size_t side = 0; side < SideCount; ++side) {
        // A mixed side's flag is false.
        values.align.second[side] = values.align.first[side] && first.GetAlign()[side];
        const int limit = side == SideNorth || side == SideSouth ? minHeight : minWidth;
        // For example, widths 100 and 80 with east trims 10 and 5 keep 90 and 75, and the limit of
        // 80 gives an east trim of 80 - 75 = 5. With a common trim of 10, the sizes kept are 90
        // and 70, and the result is 80 - 70 = 10, the common trim.
        values.trim.second[side] = limit - minKept[side];
    }
    return values;
}

void PutDetermined(const TMyAlignPair& align, const TMyTrimPair& trim, TMyAlignFlags& flags, TMyTrims& trims)
{
    for (size_t side = 0; side < SideCount; ++side) {
        // Only determined sides overwrite the element's own value.
        if (align.first[side])
            flags[side] = align.second[side];
        if (trim.first[side])
            trims[side] = trim.second[side];
    }
}

int DraggedTrim(TMySide side, const wxRect& start, const wxPoint& pointer, double scale, int startTrim)
{
    double moved = 0;
    switch (side) {
    case SideNorth: moved = (pointer.y - start.y) / scale; break;
    // East and south measure from the last pixel column or row of the rectangle, so a move inward
    // counts as positive.
    case SideEast: moved = ((start.x + start.width - 1) - pointer.x) / scale; break;
    case SideSouth: moved = ((start.y + start.height - 1) - pointer.y) / scale; break;
    case SideWest: moved = (pointer.x - start.x) / scale; break;
    // Not a side: there is no movement, and the start trim comes back.
    case SideCount: break;
    }
    // For example, a west edge at x 50, a pointer at 62 and scale 0.5 give 12 / 0.5 = 24 added to
    // the start trim. A move outward subtracts, which can take the trim below zero.
    return startTrim + int(moved);
}
