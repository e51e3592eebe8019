/*
 * Works out how far a split may move its cut within the selected columns and rows, and converts
 * offsets between output pixels and canvas coordinates. DistinctLines reduces the selected keys to
 * sorted, distinct line indices, which AxisRange needs for its binary_search. AxisRange takes the
 * narrowest output line and then narrows that further by the trimmed sizes of elements that are
 * not aligned to a side. The member pointers of ColumnSplitAxis and RowSplitAxis drive both axes
 * through one code path.
 */
#include "construct/NMySplitRange.h"

#include <algorithm>

#include "construct/TMyConstruct.h"
#include "construct/TMyConstructLayout.h"
#include "construct/TMySplitAxis.h"
#include "image/TMyImageData.h"

namespace {

using KeyIndex = std::uint64_t TMyElementKey::*;

// Takes the chosen key member from each selected key, then sorts and deduplicates the list. An
// empty selection gives an empty vector.
std::vector<std::uint64_t> DistinctLines(const std::set<TMyElementKey>& selection, KeyIndex index)
{
    std::vector<std::uint64_t> lines;
    for (const TMyElementKey& key : selection)
        lines.push_back(key.*index);
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    return lines;
}

int AxisRange(const TMyConstruct& construct, const TMyLayoutLines& outputLines,
              const std::vector<std::uint64_t>& lines, const TMySplitAxis& axis)
{
    int range = 0;
    for (std::uint64_t line : lines) {
        // A line at or past the layout's count is skipped.
        if (line >= outputLines.Count())
            continue;
        const int size = outputLines.Extent(line);
        // For example, extents 40 and 25 give 25.
        if (range == 0 || range > size)
            range = size;
    }
    // With no usable line, that is an empty list or every line past the layout, the range is 0 and
    // the elements are not looked at.
    if (range == 0)
        return 0;
    for (const auto& [key, element] : construct.GetElements()) {
        const TMyAlignFlags& align = element.GetAlign();
        // Elements outside the selected lines, and elements aligned to either side of the axis, do
        // not limit the range.
        if (!std::binary_search(lines.begin(), lines.end(), key.*axis.index) || align[axis.leading]
            || align[axis.trailing])
            continue;
        // Calls the axis's trimmed-size member function: width for columns, height for rows.
        range = std::min(range, (element.*axis.trimmedSize)());
    }
    return range;
}

} // namespace

namespace NMySplitRange {

std::vector<std::uint64_t> SelectedColumns(const std::set<TMyElementKey>& selection)
{
    return DistinctLines(selection, ColumnSplitAxis.index);
}

std::vector<std::uint64_t> SelectedRows(const std::set<TMyElementKey>& selection)
{
    return DistinctLines(selection, RowSplitAxis.index);
}

wxSize Range(const TMyConstruct& construct, const TMyConstructLayout& layout,
             const std::vector<std::uint64_t>& columns, const std::vector<std::uint64_t>& rows)
{
    return wxSize(AxisRange(construct, layout.GetOutputColumns(), columns, ColumnSplitAxis),
                  AxisRange(construct, layout.GetOutputRows(), rows, RowSplitAxis));
}

Offsets OffsetsWithin(int range)
{
    // For range 5: minimum 1 - 2 = -1 and maximum 5 - 2 - 1 = 2. For range 1: minimum 1 and
    // maximum 0, so IsPossible is false.
    return Offsets{1 - range / 2, range - range / 2 - 1};
}

int DisplayOffset(int offset, double zoom)
{
    // The conversion to int truncates toward zero, so 1.5 gives 1 and -1.5 gives -1.
    return int(offset * zoom);
}

std::optional<int> LineCoordinate(const TMyLayoutLines& displayLines, std::uint64_t line, int offset, double zoom)
{
    if (line >= displayLines.Count())
        return std::nullopt;
    const int start = displayLines.edges[line];
    // The line's centre is computed as (2 * start + extent) / 2 in integers. For example, start 10
    // and extent 7 give 13, and the zoomed offset is then added.
    return (start + start + displayLines.extents[line]) / 2 + DisplayOffset(offset, zoom);
}

int DraggedOffset(int coordinate, int pressCoordinate, double zoom, int startOffset)
{
    // Turns the canvas movement into output pixels and then truncates the sum. For example, a move
    // of 15 at zoom 2 from offset 3 gives int(7.5 + 3) = 10.
    return int((coordinate - pressCoordinate) / zoom + startOffset);
}

} // namespace NMySplitRange
