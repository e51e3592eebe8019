#pragma once

#include <cstdint>

#include "construct/TMyElementKey.h"
#include "image/TMyAlignTrimValue.h"
#include "image/TMyImageData.h"

// One axis of the grid as seen by a split: the key index of the lines it
// cuts, the leading side (west or north) and trailing side (east or south)
// an element may hug across the cut, and an element's trimmed extent along it.
struct TMySplitAxis {
    std::uint64_t TMyElementKey::*index;
    TMySide leading;
    TMySide trailing;
    int (TMyImageData::*trimmedSize)() const;
};

inline const TMySplitAxis ColumnSplitAxis{&TMyElementKey::first, SideWest, SideEast,
                                          &TMyImageData::GetTrimmedWidth};
inline const TMySplitAxis RowSplitAxis{&TMyElementKey::second, SideNorth, SideSouth,
                                       &TMyImageData::GetTrimmedHeight};
