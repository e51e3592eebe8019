/*
 * Locates notebook tabs by probing the notebook's own hit test over a grid of points. The tests
 * then check that every tab, and the notebook itself, lies within the client area that contains
 * it, so a tab pushed out of view or clipped by the dialog fails.
 */
#include "settings/NotebookTabs.h"

#include <gtest/gtest.h>
#include <wx/notebook.h>

std::map<int, wxRect> TabAreas(wxNotebook* book)
{
    const wxSize size = book->GetClientSize();
    std::map<int, wxRect> areas;
    // The scan steps by 2 pixels, so each box is accurate to about 2 pixels. For a notebook 300
    // wide, x runs from -300 to 598; y runs from -40 to 78.
    for (int y = -40; y < 80; y += 2) {
        for (int x = -size.x; x < 2 * size.x; x += 2) {
            const int page = book->HitTest(wxPoint(x, y));
            if (page == wxNOT_FOUND)
                continue;
            const wxRect point(x, y, 1, 1);
            // The first hit on a page starts its box; later hits widen it.
            areas[page] = areas.count(page) ? areas[page].Union(point) : point;
        }
    }
    return areas;
}

void ExpectEveryTabShows(wxNotebook* book)
{
    SCOPED_TRACE(book->GetName());
    const wxRect client(book->GetClientSize());
    const std::map<int, wxRect> areas = TabAreas(book);
    for (size_t i = 0; i < book->GetPageCount(); ++i) {
        SCOPED_TRACE(book->GetPageText(i));
        const auto area = areas.find(static_cast<int>(i));
        // A tab that is missing ends the check here, before the notebook's own bounds are checked.
        ASSERT_NE(area, areas.end()) << "the tab is nowhere";
        EXPECT_TRUE(client.Contains(area->second))
            << "tab at " << area->second.x << "," << area->second.y << " " << area->second.width << "x"
            << area->second.height << ", notebook " << client.width << "x" << client.height;
    }
    // The notebook itself lies within the dialog.
    wxWindow* dialog = wxGetTopLevelParent(book);
    // The notebook's screen position is turned into the dialog's client coordinates.
    const wxRect inDialog(dialog->ScreenToClient(book->GetScreenPosition()), book->GetSize());
    EXPECT_TRUE(wxRect(dialog->GetClientSize()).Contains(inDialog));
}
