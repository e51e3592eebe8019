#pragma once

#include <wx/cursor.h>
#include <wx/string.h>

#include <set>

// Helpers of the string table and of every library above it: texts, file names
// and the table's own cursor. None of them opens a window; those that do are in
// TMyAppWindows.h, in the GUI library.

// Replaces every "%zu" by this runtime's conversion for size_t.
wxString FixSizeFormat(const wxString& format);

// `path` as wxDir opens it, ending in a path separator; empty when it cannot
// be opened as a directory (nothing is logged).
wxString DirNameWithSep(const wxString& path);

// The extensions of a file dialog wildcard, exactly as written after "*.".
std::set<wxString> ExtractFilterExtensions(const wxString& wildcard);

// 16x16 prohibition sign with its hot spot in the middle.
wxCursor CreateProhibitedCursor();

// Text of the version information box: identity, toolchain, C library, toolkit.
wxString VersionInfoText();
