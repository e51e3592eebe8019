#include "pane/TMyShowTooltipDrawObj.h"

#include <optional>

#include "base/NMyCommonUtility.h"
#include "construct/TMyConstruct.h"
#include "construct/TMyConstructLayout.h"
#include "pane/TMyShowToolTip.h"

TMyShowTooltip::TMyShowTooltip(wxScrolledCanvas* canvas, const TMyConstruct& construct,
                               const TMyConstructLayout& layout)
    : m_canvas(canvas),
      m_construct(construct),
      m_layout(layout),
      m_toolTip(std::make_unique<TMyShowToolTip>(
          canvas, NMyCommonUtility::CreateClosure(&TMyShowTooltip::ProvideText, this)))
{
}

TMyShowTooltip::~TMyShowTooltip() = default;

void TMyShowTooltip::Draw(wxDC&) {}

void TMyShowTooltip::ProvideText(const wxPoint& pos, wxRect& rect, wxString& text)
{
    const wxPoint point = ToDisplay(*m_canvas, pos);
    const std::optional<TMyElementKey> cell = m_layout.CellAt(point);
    if (!cell)
        return;
    const TMyImageData& element = m_construct.FindElement(*cell);
    if (!element)
        return;
    const wxSize size(element.GetDisplayTrimmedWidth(), element.GetDisplayTrimmedHeight());
    const wxPoint placed = TMyConstructLayout::PlaceInCell(m_layout.CellRect(*cell), size, element.GetAlign());
    // The points over the image in the terms the layout hit-tests cells in:
    // right of the left edge up to the right edge, and likewise downwards. In
    // drawing terms a one-pixel image would share no point with its cell.
    const wxRect image(placed + wxPoint(1, 1), size);
    if (!image.Contains(point))
        return;
    rect = ToClient(*m_canvas, image);
    text = element.GetPath();
}

const TMyShowToolTip& TMyShowTooltip::GetToolTip() const
{
    return *m_toolTip;
}
