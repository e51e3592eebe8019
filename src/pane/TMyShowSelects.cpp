#include "pane/TMyShowSelects.h"

#include <wx/dc.h>

#include "base/TMyAppStrings.h"
#include "app/TMyAppWindows.h"

TMyShowSelects::TMyShowSelects(const std::vector<wxRect>& frames) : m_frames(frames) {}

void TMyShowSelects::Draw(wxDC& dc)
{
    TMyDrawStyleScope style(dc, GetAppStrings().StyleSelectionFrame);
    for (const wxRect& frame : m_frames) {
        // A selected cell that the layout does not count (a column a split
        // left empty) has no extent and no frame.
        const wxRect stroke = style.StrokeRect(frame);
        if (frame.IsEmpty() || stroke.IsEmpty())
            continue;
        dc.DrawRectangle(stroke);
    }
}
