#pragma once

#include <wx/gdicmn.h>

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "construct/TMyElementKey.h"

class TMyConstruct;
class TMyConstructLayout;
struct TMyLayoutLines;

// Where a split of the selected columns and rows may cut them: the lines a
// selection cuts, how far from their centres a cut may lie, and where a cut
// stands on the canvas.
namespace NMySplitRange {

// The distinct column (row) indices of the selected keys, ascending.
std::vector<std::uint64_t> SelectedColumns(const std::set<TMyElementKey>& selection);
std::vector<std::uint64_t> SelectedRows(const std::set<TMyElementKey>& selection);

// The split range (width, height) in output pixels. Width: the smallest
// output width among the columns, where a width of 0 counts as no value yet;
// then, unless that is 0, no smaller than the trimmed width of any element in
// the columns that hugs neither the east nor the west side, so a centred
// element is never cut to nothing. Height: the same for the rows, with
// north, south and trimmed heights. Lines beyond the layout count for nothing.
wxSize Range(const TMyConstruct& construct, const TMyConstructLayout& layout,
             const std::vector<std::uint64_t>& columns, const std::vector<std::uint64_t>& rows);

// The offsets from a cell's centre a cut may take along a split range of
// `range` pixels. With a cell spanning -(range / 2) to range - range / 2
// around its centre, each leaves at least one pixel on either side. A range
// below 2 leaves none (minimum above maximum).
struct Offsets {
    int minimum;
    int maximum;

    bool IsPossible() const { return minimum <= maximum; }
};
Offsets OffsetsWithin(int range);

// An offset in output pixels at display `zoom`, truncated toward zero.
int DisplayOffset(int offset, double zoom);

// The canvas coordinate of the cut through the cells of column (row) `line`
// at `offset` from their centre, from the display columns (rows); none for a
// line beyond the last.
std::optional<int> LineCoordinate(const TMyLayoutLines& displayLines, std::uint64_t line, int offset, double zoom);

// The offset that dragging a cut from canvas coordinate `pressCoordinate`
// (where it stood at `startOffset`) to `coordinate` gives, truncated toward zero.
int DraggedOffset(int coordinate, int pressCoordinate, double zoom, int startOffset);

} // namespace NMySplitRange
