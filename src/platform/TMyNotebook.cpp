#include "platform/TMyNotebook.h"

#include <glib-object.h>

TMyNotebook::TMyNotebook(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                         const wxString& name)
    : wxNotebook(parent, id, pos, size, style, name)
{
}

wxSize TMyNotebook::CalcSizeFromPage(const wxSize& sizePage) const
{
    wxSize size = wxNotebook::CalcSizeFromPage(sizePage);
    size.IncTo(wxSize(TabRowWidth(), 0));
    return size;
}

// A notebook that may scroll its tabs asks GTK for room for one tab only;
// one that may not asks for its whole tab row, with the theme's padding of
// every tab. Scrolling stays on, for a screen too narrow for the row.
int TMyNotebook::TabRowWidth() const
{
    GObject* book = G_OBJECT(m_widget);
    g_object_set(book, "scrollable", FALSE, nullptr);
    const int width = GTKGetPreferredSize(m_widget).x;
    g_object_set(book, "scrollable", TRUE, nullptr);
    return width;
}
