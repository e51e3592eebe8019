#pragma once

#include <wx/image.h>
#include <wx/stream.h>
#include <wx/string.h>

// Writing the composed picture to its output file.
namespace NMyImageOutput {

// Sets every output format option on `picture`, whatever the file type (each
// image handler reads only its own): the given resolution, then the JPEG,
// BMP, TIFF and PNG options of the options store.
void SetFormatOptions(wxImage& picture, int resolutionX, int resolutionY, int resolutionUnit);

// Copies the options SetFormatOptions sets from one picture to another.
void CopyFormatOptions(const wxImage& from, wxImage& to);

// The resolution the toolkit's handlers write for a picture's options: X and
// Y from their own options, else both from the single one, else none; the
// unit from its option, inches when it has none.
wxImageResolution ResolutionFromOptions(const wxImage& options, int& x, int& y);

// Writes `picture` to `out` with the handler of `type`. For a grey or
// black-and-white TIFF and a grey PNG the picture is turned into its
// luminance in place first, because the toolkit's own grey conversions for
// these are wrong.
bool Save(wxImage& picture, wxBitmapType type, wxOutputStream& out);


} // namespace NMyImageOutput
