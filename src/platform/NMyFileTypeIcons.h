#pragma once

#include <wx/image.h>
#include <wx/string.h>

namespace NMyFileTypeIcons {

// The picture that stands for a file with the extension `extension` (as
// written, without the dot) until its thumbnail is made: the icon theme's
// icon for the file type, else the toolkit's missing-image art, centred on a
// transparent canvas of the thumbnail size. Made once per extension and kept
// for the whole process (compared exactly, so "JPG" and "jpg" are two
// entries). GUI thread only.
wxImage FileTypeIcon(const wxString& extension);

} // namespace NMyFileTypeIcons
