#pragma once

#include <wx/gdicmn.h>

#include <map>

class wxNotebook;

// The area of each tab in the notebook's client coordinates, found the way a
// click finds its tab: the notebook's hit test, over the tab row and well
// beyond the notebook on every side. A tab that is not laid out in the row
// (scrolled away) is found nowhere, or outside the notebook.
std::map<int, wxRect> TabAreas(wxNotebook* book);

// Every tab of `book` lies within the notebook's client area, and the
// notebook within its dialog's client area.
void ExpectEveryTabShows(wxNotebook* book);
