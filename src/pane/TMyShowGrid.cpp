/*
 * Draws the grid and its size labels from the layout's display columns and rows, while the labels
 * show the matching output extents. SidesOfCells collects every line's start and end into a sorted
 * set, so cells that touch share one drawn line. TextForegroundScope lends the grid pen's colour
 * to the text and restores the previous colour on exit.
 */
#include "pane/TMyShowGrid.h"

#include <wx/dc.h>

#include <set>

#include "base/TMyAppStrings.h"
#include "app/TMyAppWindows.h"
#include "construct/TMyConstructLayout.h"

namespace {

// The text colour for the labels, restored when the scope ends.
class TextForegroundScope {
public:
    // The current colour is saved in the initialiser, before the body changes it.
    TextForegroundScope(wxDC& dc, const wxColour& colour) : m_dc(dc), m_saved(dc.GetTextForeground())
    {
        m_dc.SetTextForeground(colour);
    }
    ~TextForegroundScope() { m_dc.SetTextForeground(m_saved); }
    TextForegroundScope(const TextForegroundScope&) = delete;
    TextForegroundScope& operator=(const TextForegroundScope&) = delete;

private:
    wxDC& m_dc;
    wxColour m_saved;
};

// Where the cells of each line begin and end, each coordinate once.
std::set<int> SidesOfCells(const TMyLayoutLines& lines)
{
    // With edges 10 and 60 and extents 50 and 40, the set is {10, 60, 100}: the shared side at 60
    // is drawn once. A gutter would leave 60 and, say, 64 as separate lines.
    std::set<int> sides(lines.edges.begin(), lines.edges.end());
    for (std::uint64_t line = 0; line < lines.Count(); ++line)
        sides.insert(lines.edges[line] + lines.extents[line]);
    return sides;
}

} // namespace

TMyShowGrid::TMyShowGrid(const TMyConstructLayout& layout) : m_layout(layout) {}

// A line along both sides of every column's and row's cells (one line where
// no gutter parts them), labelled with the output sizes.
void TMyShowGrid::Draw(wxDC& dc)
{
    const TMyAppStrings& strings = GetAppStrings();
    const TMyLayoutLines& columns = m_layout.GetDisplayColumns();
    const TMyLayoutLines& rows = m_layout.GetDisplayRows();
    const TMyLayoutLines& outputColumns = m_layout.GetOutputColumns();
    const TMyLayoutLines& outputRows = m_layout.GetOutputRows();
    // With no columns there is no grid. The return also comes before edges.front() and
    // edges.back() are read.
    if (columns.Count() == 0)
        return;
    TMyDrawStyleScope style(dc, strings.StyleGrid);
    // Labels are drawn in the grid pen's colour.
    TextForegroundScope text(dc, strings.StyleGrid.pen.GetColour());

    const wxSize picture = m_layout.OutputSize();
    // The total sits at the origin, in the corner left of the first column and above the first
    // row.
    dc.DrawText(wxString::Format(strings.GridTotalSizeFormat, picture.x, picture.y), 0, 0);
    const int top = rows.edges.front();
    const int bottom = rows.edges.back();
    const int left = columns.edges.front();
    const int right = columns.edges.back();
    for (const int x : SidesOfCells(columns))
        dc.DrawLine(x, top, x, bottom + 1);
    for (const int y : SidesOfCells(rows))
        dc.DrawLine(left, y, right + 1, y);
    // Each column's label sits in the band above the first row, as wide as the column, and shows
    // outputColumns.Extent(i) for the same index. Display and output columns must therefore be in
    // the same order.
    for (std::uint64_t i = 0; i < columns.Count(); ++i)
        dc.DrawLabel(wxString::Format(strings.GridColumnWidthFormat, outputColumns.Extent(i)),
                     wxRect(columns.edges[i], 0, columns.Extent(i), top),
                     wxALIGN_BOTTOM | wxALIGN_CENTRE_HORIZONTAL | wxALIGN_CENTRE_VERTICAL);
    // Row labels are right-aligned in the strip left of the first column, one per row height.
    for (std::uint64_t j = 0; j < rows.Count(); ++j)
        dc.DrawLabel(wxString::Format(strings.GridRowHeightFormat, outputRows.Extent(j)),
                     wxRect(0, rows.edges[j], left, rows.Extent(j)), wxALIGN_RIGHT | wxALIGN_CENTRE_VERTICAL);
}
