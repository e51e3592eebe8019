/*
 * Converts between the canvas's client and display coordinates by the current scroll position, and
 * repaints display rectangles by converting them back to client ones.
 */
#include "pane/TMyDrawObjBase.h"

wxPoint ToDisplay(const wxScrolledCanvas& canvas, const wxPoint& client)
{
    // Adds the scroll offset: with the view scrolled down by 100 pixels, client y 20 is display y
    // 120.
    return canvas.CalcUnscrolledPosition(client);
}

wxRect ToClient(const wxScrolledCanvas& canvas, const wxRect& display)
{
    return wxRect(canvas.CalcScrolledPosition(display.GetPosition()), display.GetSize());
}

void RefreshDisplayRect(wxScrolledCanvas& canvas, const wxRect& display)
{
    if (display.width <= 0 || display.height <= 0)
        return;
    const wxRect client = ToClient(canvas, display);
    canvas.Refresh(true, &client);
}

void ReplaceDisplayRect(wxScrolledCanvas& canvas, wxRect& current, const wxRect& next)
{
    // Equal rectangles cause no repaint, so repeated mouse moves that give the same rectangle cost
    // nothing.
    if (current == next)
        return;
    RefreshDisplayRect(canvas, current);
    RefreshDisplayRect(canvas, next);
    current = next;
}
