#pragma once

#include <wx/image.h>
#include <wx/string.h>

// Writing the composed picture to its output file.
namespace NMyImageOutput {

// Sets every output format option on `picture`, whatever the file type (each
// image handler reads only its own): the given resolution, then the JPEG,
// BMP, TIFF and PNG options of the options store.
void SetFormatOptions(wxImage& picture, int resolutionX, int resolutionY, int resolutionUnit);

// Writes `picture` with the handler that claims the path's extension, in place
// of an existing file only when the handler and every write succeeded
// (NMyFileReplace: links and permissions are kept, a failure leaves the old
// file as it was). For a grey or black-and-white TIFF and a grey PNG the
// picture is turned into its luminance in place first, because the toolkit's
// own grey conversions for these are wrong.
bool Write(wxImage& picture, const wxString& path);

} // namespace NMyImageOutput
