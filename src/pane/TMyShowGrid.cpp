#include "pane/TMyShowGrid.h"

#include <wx/dc.h>

#include <vector>

#include "base/TMyAppStrings.h"
#include "app/TMyAppWindows.h"
#include "construct/TMyConstructLayout.h"

namespace {

// The text colour for the labels, restored when the scope ends.
class TextForegroundScope {
public:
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

} // namespace

TMyShowGrid::TMyShowGrid(const TMyConstructLayout& layout) : m_layout(layout) {}

void TMyShowGrid::Draw(wxDC& dc)
{
    const TMyAppStrings& strings = GetAppStrings();
    const std::vector<int>& xs = m_layout.GetDisplayColumnEdges();
    const std::vector<int>& ys = m_layout.GetDisplayRowEdges();
    const std::vector<int>& outputXs = m_layout.GetOutputColumnEdges();
    const std::vector<int>& outputYs = m_layout.GetOutputRowEdges();
    if (xs.size() < 2)
        return;
    TMyDrawStyleScope style(dc, strings.StyleGrid);
    TextForegroundScope text(dc, strings.StyleGrid.pen.GetColour());

    dc.DrawText(wxString::Format(strings.GridTotalSizeFormat, outputXs.back() - outputXs.front(),
                                 outputYs.back() - outputYs.front()),
                0, 0);
    for (size_t i = 0; i < xs.size(); ++i) {
        dc.DrawLine(xs[i], ys.front(), xs[i], ys.back() + 1);
        if (i + 1 < xs.size())
            dc.DrawLabel(
                wxString::Format(strings.GridColumnWidthFormat, TMyConstructLayout::LineExtent(outputXs, i)),
                wxRect(xs[i], 0, TMyConstructLayout::LineExtent(xs, i), ys.front()),
                wxALIGN_BOTTOM | wxALIGN_CENTRE_HORIZONTAL | wxALIGN_CENTRE_VERTICAL);
    }
    for (size_t j = 0; j < ys.size(); ++j) {
        dc.DrawLine(xs.front(), ys[j], xs.back() + 1, ys[j]);
        if (j + 1 < ys.size())
            dc.DrawLabel(
                wxString::Format(strings.GridRowHeightFormat, TMyConstructLayout::LineExtent(outputYs, j)),
                wxRect(0, ys[j], xs.front(), TMyConstructLayout::LineExtent(ys, j)),
                wxALIGN_RIGHT | wxALIGN_CENTRE_VERTICAL);
    }
}
