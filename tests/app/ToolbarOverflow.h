#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <string>
#include <vector>

class wxToolBar;

// The short help of every tool of `toolbar` that the user cannot see in the
// bar, because GTK moved it into the overflow menu behind the bar's arrow.
std::vector<wxString> ToolsInOverflow(const wxToolBar* toolbar);

// The texts quoted one after the other, for a test's message.
std::string Listed(const std::vector<wxString>& texts);

// Where GTK shows the tool at `position` of `toolbar`, in screen coordinates
// of the toolkit (logical pixels); empty when the tool is not in the bar.
wxRect ToolScreenRect(const wxToolBar* toolbar, int position);
