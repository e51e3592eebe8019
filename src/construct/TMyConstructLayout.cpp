/*
 * Computes where a construct's elements lie, on the canvas at display zoom and in the
 * full-resolution output, answers hit tests on that grid, and writes the output picture. Update
 * rebuilds four TMyLayoutLines (display columns and rows, output columns and rows) with Lines;
 * every other query reads only those, so the layout is stale until Update runs after a change. Hit
 * tests send a point through a binary search over an axis's edges (LineAt), then decide between
 * cell, gutter, margin or a new line. Save hands the construct and this layout to TMyBandComposer,
 * whose bands of rows TMyRowWriter streams into a replacement file.
 */
#include "construct/TMyConstructLayout.h"

#include <wx/filename.h>
#include <wx/log.h>

#include <algorithm>

#include "base/NMyWorkers.h"
#include "base/TMyAppStrings.h"
#include "construct/NMyImageOutput.h"
#include "construct/TMyBandComposer.h"
#include "construct/TMyConstruct.h"
#include "construct/TMyRowWriter.h"
#include "image/TMyImageCache.h"
#include "platform/NMyFileReplace.h"
#include "settings/TMyOptionStore.h"

namespace {

using ElementMap = TMyConstruct::ElementMap;
using ElementSize = int (TMyImageData::*)() const;
using KeyIndex = std::uint64_t TMyElementKey::*;

// One axis from `origin`: each line is as wide as its widest element; lines
// without an element (or only elements of no extent) take no room. The
// gutter follows every line that holds an element but the last line, and the
// margin the last line.
TMyLayoutLines Lines(const ElementMap& elements, KeyIndex axis, ElementSize size, int origin, int gutter,
                     int margin)
{
    TMyLayoutLines lines;
    std::vector<bool> held;
    for (const auto& [key, element] : elements) {
        const std::uint64_t line = key.*axis;
        if (line >= lines.extents.size()) {
            lines.extents.resize(line + 1, 0);
            held.resize(line + 1, false);
        }
        lines.extents[line] = std::max(lines.extents[line], (element.*size)());
        held[line] = true;
    }
    // The last line always holds an element: there are no lines after it.
    lines.edges.push_back(origin);
    // Worked example: origin 10, extents {100, 50}, both held, gutter 4, margin 8 gives edges {10,
    // 114, 164} (10+100+4, then 114+50 with no gutter after the last line) and end 172.
    for (std::uint64_t line = 0; line < lines.Count(); ++line)
        lines.edges.push_back(lines.edges.back() + lines.extents[line] +
                              (held[line] && line + 1 < lines.Count() ? gutter : 0));
    lines.end = lines.edges.back() + margin;
    return lines;
}

// Index of the line whose span (edge k, edge k + 1], its cells and the gutter
// after them, holds `coordinate`; the coordinate must lie within (first
// edge, last edge].
std::uint64_t LineAt(const std::vector<int>& edges, int coordinate)
{
    return std::lower_bound(edges.begin(), edges.end(), coordinate) - edges.begin() - 1;
}

bool InsideGrid(const std::vector<int>& edges, int coordinate)
{
    // Open at the first edge and closed at the last, exactly the range LineAt requires.
    return edges.front() < coordinate && coordinate <= edges.back();
}

// The line whose cells (not its gutter) hold `coordinate`, as LineAt.
std::optional<std::uint64_t> CellLineAt(const TMyLayoutLines& lines, int coordinate)
{
    if (!InsideGrid(lines.edges, coordinate))
        return std::nullopt;
    const std::uint64_t line = LineAt(lines.edges, coordinate);
    if (coordinate > lines.edges[line] + lines.extents[line])
        return std::nullopt;
    return line;
}

// One axis of a drop: the line it lands in and whether a line is inserted first.
std::pair<std::uint64_t, bool> DropLineAt(const TMyLayoutLines& lines, int coordinate)
{
    // With no lines, edges holds only the origin; a drop anywhere lands in (0, 0) and inserts
    // nothing.
    if (lines.Count() == 0)
        return {0, false};
    // The display first edge already lies past the construct's margin, so a drop on that margin
    // also inserts a new first line.
    if (coordinate <= lines.edges.front())
        return {0, true};
    // Count() is one past the last line, a new line appended without an insertion flag.
    if (coordinate > lines.edges.back())
        return {lines.Count(), false};
    return {LineAt(lines.edges, coordinate), false};
}

// One axis of the drop highlight: start and extent.
std::pair<int, int> DropSpan(const TMyLayoutLines& lines, int coordinate, int margin)
{
    // A strip `margin` wide that ends at the first edge, standing for the line a drop there would
    // insert.
    if (coordinate <= lines.edges.front())
        return {lines.edges.front() - margin, margin};
    if (coordinate > lines.edges.back())
        return {lines.edges.back(), margin};
    const std::uint64_t line = LineAt(lines.edges, coordinate);
    // Only the line's cells are highlighted, even when the coordinate lies on the gutter after
    // them.
    return {lines.edges[line], lines.extents[line]};
}

// Lines whose cells lie in [start, end): the end strictly.
std::vector<std::uint64_t> EnclosedLines(const TMyLayoutLines& lines, int start, int end)
{
    std::vector<std::uint64_t> enclosed;
    for (std::uint64_t line = 0; line < lines.Count(); ++line)
        if (lines.edges[line] >= start && lines.edges[line] + lines.extents[line] < end)
            enclosed.push_back(line);
    return enclosed;
}

wxRect Cell(const TMyLayoutLines& columns, const TMyLayoutLines& rows, const TMyElementKey& key)
{
    // A key past either axis has no cell; the empty rectangle lets callers test with IsEmpty.
    if (key.first >= columns.Count() || key.second >= rows.Count())
        return wxRect();
    return wxRect(columns.edges[key.first], rows.edges[key.second], columns.extents[key.first],
                  rows.extents[key.second]);
}

} // namespace

// The four axes are filled together by Update and read by every query.
class TMyConstructLayout::Impl {
public:
    TMyLayoutLines displayColumns;
    TMyLayoutLines displayRows;
    TMyLayoutLines outputColumns;
    TMyLayoutLines outputRows;
    // The construct's margin on the canvas.
    int displayMargin = 0;
};

TMyConstructLayout::TMyConstructLayout() : m_impl(std::make_unique<Impl>())
{
    // Starting from an empty construct leaves each edges vector holding its origin, so front() and
    // back() are valid before the first real Update.
    Update(TMyConstruct());
}

TMyConstructLayout::~TMyConstructLayout() = default;

// A construct without elements has no picture, so no margin either.
void TMyConstructLayout::Update(const TMyConstruct& construct)
{
    const ElementMap& elements = construct.GetElements();
    const TMyAppStrings& strings = GetAppStrings();
    const TMySpacing spacing = construct.GetSpacing();
    // The spacing's margin counts only when there is an element; an empty construct gets no margin
    // on either system.
    const int margin = elements.empty() ? 0 : spacing.margin;
    const double zoom = construct.GetZoom();
    const wxSize gutters = TMyImageCache::ScaledSize(wxSize(spacing.columns, spacing.rows), zoom);
    // Only the width of the scaled size is used, giving the margin at display zoom.
    const int displayMargin = TMyImageCache::ScaledSize(wxSize(margin, 0), zoom).x;
    Impl& impl = *m_impl;
    impl.displayMargin = displayMargin;
    // Display lines start after the canvas margin plus the scaled construct margin, and end adds
    // the same amount again, so the canvas is symmetric around the picture.
    impl.displayColumns = Lines(elements, &TMyElementKey::first, &TMyImageData::GetDisplayTrimmedWidth,
                                strings.EmptyCellWidth + displayMargin, gutters.x,
                                displayMargin + strings.EmptyCellWidth);
    impl.displayRows = Lines(elements, &TMyElementKey::second, &TMyImageData::GetDisplayTrimmedHeight,
                             strings.EmptyCellHeight + displayMargin, gutters.y,
                             displayMargin + strings.EmptyCellHeight);
    // Output lines use unscaled trimmed sizes and the spacing as given, starting at the margin.
    impl.outputColumns = Lines(elements, &TMyElementKey::first, &TMyImageData::GetTrimmedWidth, margin,
                               spacing.columns, margin);
    impl.outputRows = Lines(elements, &TMyElementKey::second, &TMyImageData::GetTrimmedHeight, margin,
                            spacing.rows, margin);
}

const TMyLayoutLines& TMyConstructLayout::GetDisplayColumns() const
{
    return m_impl->displayColumns;
}

const TMyLayoutLines& TMyConstructLayout::GetDisplayRows() const
{
    return m_impl->displayRows;
}

const TMyLayoutLines& TMyConstructLayout::GetOutputColumns() const
{
    return m_impl->outputColumns;
}

const TMyLayoutLines& TMyConstructLayout::GetOutputRows() const
{
    return m_impl->outputRows;
}

const std::vector<int>& TMyConstructLayout::GetDisplayColumnEdges() const
{
    return m_impl->displayColumns.edges;
}

const std::vector<int>& TMyConstructLayout::GetDisplayRowEdges() const
{
    return m_impl->displayRows.edges;
}

const std::vector<int>& TMyConstructLayout::GetOutputColumnEdges() const
{
    return m_impl->outputColumns.edges;
}

const std::vector<int>& TMyConstructLayout::GetOutputRowEdges() const
{
    return m_impl->outputRows.edges;
}

wxSize TMyConstructLayout::OutputSize() const
{
    return wxSize(m_impl->outputColumns.end, m_impl->outputRows.end);
}

wxRect TMyConstructLayout::OutputCellRect(const TMyElementKey& key) const
{
    return Cell(m_impl->outputColumns, m_impl->outputRows, key);
}

wxSize TMyConstructLayout::CanvasSize() const
{
    return wxSize(m_impl->displayColumns.end, m_impl->displayRows.end);
}

wxRect TMyConstructLayout::DisplayPictureRect() const
{
    const TMyLayoutLines& columns = m_impl->displayColumns;
    const TMyLayoutLines& rows = m_impl->displayRows;
    const int margin = m_impl->displayMargin;
    // Steps back by the margin from the first edge and runs to the last edge plus the margin; with
    // column edges {10, 164} and margin 8 this gives x 2 and width 170.
    return wxRect(columns.edges.front() - margin, rows.edges.front() - margin,
                  columns.edges.back() - columns.edges.front() + 2 * margin,
                  rows.edges.back() - rows.edges.front() + 2 * margin);
}

std::optional<TMyElementKey> TMyConstructLayout::CellAt(const wxPoint& point) const
{
    const std::optional<std::uint64_t> column = CellLineAt(m_impl->displayColumns, point.x);
    const std::optional<std::uint64_t> row = CellLineAt(m_impl->displayRows, point.y);
    // A point must hit a cell on both axes; a gutter or margin on either gives none.
    if (!column || !row)
        return std::nullopt;
    return TMyElementKey(*column, *row);
}

std::pair<TMyElementKey, TMyInsertFlags> TMyConstructLayout::DropCellAt(const wxPoint& point) const
{
    const auto [column, newColumn] = DropLineAt(m_impl->displayColumns, point.x);
    const auto [row, newRow] = DropLineAt(m_impl->displayRows, point.y);
    return {TMyElementKey(column, row), TMyInsertFlags(newColumn, newRow)};
}

wxRect TMyConstructLayout::CellRect(const TMyElementKey& key) const
{
    return Cell(m_impl->displayColumns, m_impl->displayRows, key);
}

wxRect TMyConstructLayout::DropCellRect(const wxPoint& point) const
{
    const TMyAppStrings& strings = GetAppStrings();
    return DropCellRect(point, strings.EmptyCellWidth, strings.EmptyCellHeight);
}

wxRect TMyConstructLayout::DropCellRect(const wxPoint& point, int marginX, int marginY) const
{
    const TMyLayoutLines& columns = m_impl->displayColumns;
    const TMyLayoutLines& rows = m_impl->displayRows;
    // An empty construct has no lines, and the highlight is the application's fixed rectangle.
    if (columns.Count() == 0 || rows.Count() == 0)
        return GetAppStrings().NoCellRect;
    const int margin = m_impl->displayMargin;
    // Only the far side is checked here; a point before the grid still gets the virtual strip from
    // DropSpan.
    if (point.x >= columns.edges.back() + margin + marginX || point.y >= rows.edges.back() + margin + marginY)
        return wxRect();
    const auto [x, width] = DropSpan(columns, point.x, marginX);
    const auto [y, height] = DropSpan(rows, point.y, marginY);
    return wxRect(x, y, width, height);
}

std::set<TMyElementKey> TMyConstructLayout::EnclosedCells(const wxRect& rect) const
{
    std::set<TMyElementKey> cells;
    for (const std::uint64_t column : EnclosedLines(m_impl->displayColumns, rect.x, rect.x + rect.width))
        for (const std::uint64_t row : EnclosedLines(m_impl->displayRows, rect.y, rect.y + rect.height))
            cells.emplace(column, row);
    return cells;
}

wxPoint TMyConstructLayout::PlaceInCell(const wxRect& cell, const wxSize& size, const TMyAlignFlags& align)
{
    const int x0 = cell.x;
    const int x1 = cell.x + cell.width;
    const int y0 = cell.y;
    const int y1 = cell.y + cell.height;
    // Centring uses integer halves: cell x 10, width 100, element width 51 gives 60 - 25 = 35.
    const int x = align.West() ? x0 : align.East() ? x1 - size.x : (x0 + x1) / 2 - size.x / 2;
    const int y = align.North() ? y0 : align.South() ? y1 - size.y : (y0 + y1) / 2 - size.y / 2;
    return wxPoint(x, y);
}

std::optional<TMyElementGeometry> TMyConstructLayout::ElementGeometry(const TMyConstruct& construct,
                                                                      const TMyElementKey& key) const
{
    const TMyImageData& element = construct.FindElement(key);
    const wxRect cell = OutputCellRect(key);
    // Either the cell holds no element or the key lies beyond the last Update's lines.
    if (!element || cell.IsEmpty())
        return std::nullopt;
    const TMyTrims& trims = element.GetTrim();
    // Rows and columns are reported 1-based, the row from the key's second index and the column
    // from its first.
    return TMyElementGeometry{key.second + 1,
                              key.first + 1,
                              cell.width,
                              cell.height,
                              element.GetRotationLetter(),
                              element.GetAlignLetters(),
                              element.GetTrimmedWidth(),
                              trims.West(),
                              trims.East(),
                              element.GetTrimmedHeight(),
                              trims.North(),
                              trims.South(),
                              element.GetPath(),
                              element.IsValid()};
}

bool TMyConstructLayout::Save(const TMyConstruct& construct, const wxString& path) const
{
    // Refusals known in advance are checked before any composing starts.
    if (construct.IsEmpty() || !SaveRefusal(construct, path).empty())
        return false;
    const TMyOptionStore& options = GetOptionStore();
    const TMyBandComposer::Settings settings{options.BackgroundColor(), options.InvalidImageColor(),
                                             options.UseExifOrientation(),
                                             NMyWorkers::Cores(), 0};
    TMyBandComposer composer(construct, *this, settings);
    const wxSize size = composer.GetSize();
    if (size.x <= 0 || size.y <= 0)
        return false;

    // The caller reports a failure with the program's own message; the
    // toolkit's messages and the reason in `ignored` would only repeat it.
    wxLogNull quiet;
    const wxBitmapType type = NMyImageOutput::OutputType(path);
    if (type == wxBITMAP_TYPE_INVALID)
        return false;
    // The first element in key order supplies the resolution; the check above guarantees there is
    // one.
    const TMyImageData& first = construct.GetElements().begin()->second;
    // A 1x1 image serves only to carry the format options to the writer.
    wxImage formatOptions(1, 1, false);
    NMyImageOutput::SetFormatOptions(formatOptions, first.GetResolutionX(), first.GetResolutionY(),
                                     first.GetResolutionUnit());
    // The rows go to the file as they are composed, into the temporary file
    // that replaces the target only when every row and the end were written.
    // The writer ends before the stream it writes to.
    wxString ignored;
    return NMyFileReplace::Replace(
        path,
        [&](wxOutputStream& out) {
            const std::unique_ptr<TMyRowWriter> writer = TMyRowWriter::Create(type, formatOptions, settings.threads);
            // The chain stops at the first step that fails, and the false result reaches Replace,
            // so the target is not replaced.
            return writer->Start(out, size)
                   && composer.Compose([&writer](unsigned char* rows, int count) {
                          return writer->WriteRows(rows, count);
                      })
                   && writer->Finish();
        },
        ignored);
}

wxString TMyConstructLayout::SaveRefusal(const TMyConstruct& construct, const wxString& path) const
{
    if (construct.IsEmpty())
        return wxString();
    // Reads OutputSize, so the answer is only as current as the last Update.
    return NMyImageOutput::SizeRefusal(NMyImageOutput::OutputType(path), OutputSize());
}

TMyConstructLayout::VisibleBlock TMyConstructLayout::VisiblePart(const wxSize& size, const TMyTrims& trims)
{
    const int left = std::max(trims.West(), 0);
    const int top = std::max(trims.North(), 0);
    const wxRect source(left, top, size.x - left - std::max(trims.East(), 0),
                        size.y - top - std::max(trims.South(), 0));
    // Positive trims cut the source and negative ones shift the placement. Size 100x80 with west
    // -5, east 10, north 3, south 0 gives source (0, 3, 90, 77) and offset (5, 0).
    return VisibleBlock{source, wxPoint(std::max(-trims.West(), 0), std::max(-trims.North(), 0))};
}
