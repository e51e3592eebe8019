#include "app/ToolbarOverflow.h"

#include <gtest/gtest.h>
#include <wx/toolbar.h>

// GTK's own view of a toolbar, which wxWidgets does not expose: the toolkit
// moves the tools that do not fit behind an overflow arrow, unmapped. The
// functions come from the GTK 3 library the toolkit runs on.
extern "C" {
int gtk_toolbar_get_n_items(GtkToolbar* toolbar);
GtkWidget* gtk_toolbar_get_nth_item(GtkToolbar* toolbar, int n);
int gtk_widget_get_mapped(GtkWidget* widget);
int gtk_widget_get_child_visible(GtkWidget* widget);
int gtk_widget_get_allocated_width(GtkWidget* widget);
int gtk_widget_get_allocated_height(GtkWidget* widget);
int gtk_widget_translate_coordinates(GtkWidget* source, GtkWidget* destination, int x, int y, int* destX,
                                     int* destY);
}

namespace {

// Whether GTK shows the tool at `position` within the bar itself.
bool InTheBar(GtkToolbar* bar, int position)
{
    GtkWidget* barWidget = reinterpret_cast<GtkWidget*>(bar);
    GtkWidget* item = gtk_toolbar_get_nth_item(bar, position);
    int x = 0, y = 0;
    if (!item || !gtk_widget_get_mapped(item) || !gtk_widget_get_child_visible(item) ||
        !gtk_widget_translate_coordinates(item, barWidget, 0, 0, &x, &y))
        return false;
    return x >= 0 && x + gtk_widget_get_allocated_width(item) <= gtk_widget_get_allocated_width(barWidget);
}

} // namespace

std::vector<wxString> ToolsInOverflow(const wxToolBar* toolbar)
{
    GtkToolbar* bar = toolbar->GTKGetToolbar();
    EXPECT_EQ(size_t(gtk_toolbar_get_n_items(bar)), toolbar->GetToolsCount()) << "GTK holds other tools";
    std::vector<wxString> hidden;
    for (size_t position = 0; position < toolbar->GetToolsCount(); ++position) {
        if (!InTheBar(bar, int(position))) {
            const wxToolBarToolBase* tool = toolbar->GetToolByPos(int(position));
            hidden.push_back(tool->IsSeparator() ? wxString("(separator)") : tool->GetShortHelp());
        }
    }
    return hidden;
}

std::string Listed(const std::vector<wxString>& texts)
{
    std::string list;
    for (const wxString& text : texts)
        list += "\"" + text.ToStdString() + "\" ";
    return list;
}

wxRect ToolScreenRect(const wxToolBar* toolbar, int position)
{
    GtkToolbar* bar = toolbar->GTKGetToolbar();
    if (!InTheBar(bar, position))
        return wxRect();
    GtkWidget* item = gtk_toolbar_get_nth_item(bar, position);
    int x = 0, y = 0;
    gtk_widget_translate_coordinates(item, reinterpret_cast<GtkWidget*>(bar), 0, 0, &x, &y);
    return wxRect(toolbar->ClientToScreen(wxPoint(x, y)),
                  wxSize(gtk_widget_get_allocated_width(item), gtk_widget_get_allocated_height(item)));
}
