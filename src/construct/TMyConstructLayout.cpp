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
#include "platform/NMyFileReplace.h"
#include "settings/TMyOptionStore.h"

namespace {

using ElementMap = TMyConstruct::ElementMap;
using ElementSize = int (TMyImageData::*)() const;
using KeyIndex = std::uint64_t TMyElementKey::*;

// Edges from `origin`: each line is as wide as its widest element; lines
// without an element (or only elements of no extent) take no room.
std::vector<int> Edges(const ElementMap& elements, KeyIndex axis, ElementSize size, int origin)
{
    std::vector<int> extents;
    for (const auto& [key, element] : elements) {
        const std::uint64_t line = key.*axis;
        if (line >= extents.size())
            extents.resize(line + 1, 0);
        extents[line] = std::max(extents[line], (element.*size)());
    }
    std::vector<int> edges{origin};
    for (const int extent : extents)
        edges.push_back(edges.back() + extent);
    return edges;
}

// Index of the line whose span (edge k, edge k + 1] holds `coordinate`; the
// coordinate must lie within (first edge, last edge].
std::uint64_t LineAt(const std::vector<int>& edges, int coordinate)
{
    return std::lower_bound(edges.begin(), edges.end(), coordinate) - edges.begin() - 1;
}

bool InsideGrid(const std::vector<int>& edges, int coordinate)
{
    return edges.front() < coordinate && coordinate <= edges.back();
}

std::uint64_t LineCount(const std::vector<int>& edges)
{
    return edges.size() - 1;
}

// One axis of a drop: the line it lands in and whether a line is inserted first.
std::pair<std::uint64_t, bool> DropLineAt(const std::vector<int>& edges, int coordinate)
{
    if (LineCount(edges) == 0)
        return {0, false};
    if (coordinate <= edges.front())
        return {0, true};
    if (coordinate > edges.back())
        return {LineCount(edges), false};
    return {LineAt(edges, coordinate), false};
}

// One axis of the drop highlight: start and extent.
std::pair<int, int> DropSpan(const std::vector<int>& edges, int coordinate, int margin)
{
    if (coordinate <= edges.front())
        return {edges.front() - margin, margin};
    if (coordinate > edges.back())
        return {edges.back(), margin};
    const std::uint64_t line = LineAt(edges, coordinate);
    return {edges[line], TMyConstructLayout::LineExtent(edges, line)};
}

// Lines whose both edges lie in [start, end): the end strictly.
std::vector<std::uint64_t> EnclosedLines(const std::vector<int>& edges, int start, int end)
{
    std::vector<std::uint64_t> lines;
    for (std::uint64_t line = 0; line < LineCount(edges); ++line)
        if (edges[line] >= start && edges[line + 1] < end)
            lines.push_back(line);
    return lines;
}

} // namespace

class TMyConstructLayout::Impl {
public:
    std::vector<int> displayColumns{GetAppStrings().EmptyCellWidth};
    std::vector<int> displayRows{GetAppStrings().EmptyCellHeight};
    std::vector<int> outputColumns{0};
    std::vector<int> outputRows{0};
};

TMyConstructLayout::TMyConstructLayout() : m_impl(std::make_unique<Impl>()) {}

TMyConstructLayout::~TMyConstructLayout() = default;

void TMyConstructLayout::Update(const TMyConstruct& construct)
{
    const ElementMap& elements = construct.GetElements();
    const TMyAppStrings& strings = GetAppStrings();
    m_impl->displayColumns = Edges(elements, &TMyElementKey::first, &TMyImageData::GetDisplayTrimmedWidth,
                                   strings.EmptyCellWidth);
    m_impl->displayRows = Edges(elements, &TMyElementKey::second, &TMyImageData::GetDisplayTrimmedHeight,
                                strings.EmptyCellHeight);
    m_impl->outputColumns = Edges(elements, &TMyElementKey::first, &TMyImageData::GetTrimmedWidth, 0);
    m_impl->outputRows = Edges(elements, &TMyElementKey::second, &TMyImageData::GetTrimmedHeight, 0);
}

const std::vector<int>& TMyConstructLayout::GetDisplayColumnEdges() const
{
    return m_impl->displayColumns;
}

const std::vector<int>& TMyConstructLayout::GetDisplayRowEdges() const
{
    return m_impl->displayRows;
}

const std::vector<int>& TMyConstructLayout::GetOutputColumnEdges() const
{
    return m_impl->outputColumns;
}

const std::vector<int>& TMyConstructLayout::GetOutputRowEdges() const
{
    return m_impl->outputRows;
}

int TMyConstructLayout::LineExtent(const std::vector<int>& edges, std::uint64_t line)
{
    if (line + 1 >= edges.size())
        return 0;
    return edges[line + 1] - edges[line];
}

wxSize TMyConstructLayout::CanvasSize() const
{
    const TMyAppStrings& strings = GetAppStrings();
    return wxSize(m_impl->displayColumns.back() + strings.EmptyCellWidth,
                  m_impl->displayRows.back() + strings.EmptyCellHeight);
}

std::optional<TMyElementKey> TMyConstructLayout::CellAt(const wxPoint& point) const
{
    if (!InsideGrid(m_impl->displayColumns, point.x) || !InsideGrid(m_impl->displayRows, point.y))
        return std::nullopt;
    return TMyElementKey(LineAt(m_impl->displayColumns, point.x), LineAt(m_impl->displayRows, point.y));
}

std::pair<TMyElementKey, TMyInsertFlags> TMyConstructLayout::DropCellAt(const wxPoint& point) const
{
    const auto [column, newColumn] = DropLineAt(m_impl->displayColumns, point.x);
    const auto [row, newRow] = DropLineAt(m_impl->displayRows, point.y);
    return {TMyElementKey(column, row), TMyInsertFlags(newColumn, newRow)};
}

wxRect TMyConstructLayout::CellRect(const TMyElementKey& key) const
{
    const std::vector<int>& columns = m_impl->displayColumns;
    const std::vector<int>& rows = m_impl->displayRows;
    if (key.first >= LineCount(columns) || key.second >= LineCount(rows))
        return wxRect();
    return wxRect(columns[key.first], rows[key.second], LineExtent(columns, key.first),
                  LineExtent(rows, key.second));
}

wxRect TMyConstructLayout::DropCellRect(const wxPoint& point) const
{
    const TMyAppStrings& strings = GetAppStrings();
    return DropCellRect(point, strings.EmptyCellWidth, strings.EmptyCellHeight);
}

wxRect TMyConstructLayout::DropCellRect(const wxPoint& point, int marginX, int marginY) const
{
    const std::vector<int>& columns = m_impl->displayColumns;
    const std::vector<int>& rows = m_impl->displayRows;
    if (LineCount(columns) == 0 || LineCount(rows) == 0)
        return GetAppStrings().NoCellRect;
    if (point.x >= columns.back() + marginX || point.y >= rows.back() + marginY)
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
    const int x = align.West() ? x0 : align.East() ? x1 - size.x : (x0 + x1) / 2 - size.x / 2;
    const int y = align.North() ? y0 : align.South() ? y1 - size.y : (y0 + y1) / 2 - size.y / 2;
    return wxPoint(x, y);
}

std::optional<TMyElementGeometry> TMyConstructLayout::ElementGeometry(const TMyConstruct& construct,
                                                                      const TMyElementKey& key) const
{
    const TMyImageData& element = construct.FindElement(key);
    const std::vector<int>& columns = m_impl->outputColumns;
    const std::vector<int>& rows = m_impl->outputRows;
    if (!element || key.first >= LineCount(columns) || key.second >= LineCount(rows))
        return std::nullopt;
    const TMyTrims& trims = element.GetTrim();
    return TMyElementGeometry{key.second + 1,
                              key.first + 1,
                              LineExtent(columns, key.first),
                              LineExtent(rows, key.second),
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
    if (construct.IsEmpty() || !SaveRefusal(construct, path).empty())
        return false;
    const TMyOptionStore& options = GetOptionStore();
    const TMyBandComposer::Settings settings{options.BackgroundColor(), options.InvalidImageColor(),
                                             options.UseExifOrientation(),
                                             NMyWorkers::Cores(), 0};
    TMyBandComposer composer(construct, m_impl->outputColumns, m_impl->outputRows, settings);
    const wxSize size = composer.GetSize();
    if (size.x <= 0 || size.y <= 0)
        return false;

    // The caller reports a failure with the program's own message; the
    // toolkit's messages and the reason in `ignored` would only repeat it.
    wxLogNull quiet;
    const wxBitmapType type = NMyImageOutput::OutputType(path);
    if (type == wxBITMAP_TYPE_INVALID)
        return false;
    const TMyImageData& first = construct.GetElements().begin()->second;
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
            const std::unique_ptr<TMyRowWriter> writer = TMyRowWriter::Create(type, formatOptions);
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
    const wxSize size(m_impl->outputColumns.back(), m_impl->outputRows.back());
    return NMyImageOutput::SizeRefusal(NMyImageOutput::OutputType(path), size);
}

TMyConstructLayout::VisibleBlock TMyConstructLayout::VisiblePart(const wxSize& size, const TMyTrims& trims)
{
    const int left = std::max(trims.West(), 0);
    const int top = std::max(trims.North(), 0);
    const wxRect source(left, top, size.x - left - std::max(trims.East(), 0),
                        size.y - top - std::max(trims.South(), 0));
    return VisibleBlock{source, wxPoint(std::max(-trims.West(), 0), std::max(-trims.North(), 0))};
}
