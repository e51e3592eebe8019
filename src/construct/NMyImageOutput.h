#pragma once

#include <wx/image.h>
#include <wx/string.h>

#include <cstddef>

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

// Turns `count` pixels of 3 bytes, in place, into their luminance with the
// weights the toolkit's grey conversion uses, rounded. The toolkit's own
// single-channel writers get it wrong (the TIFF writer takes the green channel
// alone, the PNG grey writer's weights overflow), so the row writers convert
// first.
void ToLuminance(unsigned char* pixels, std::size_t count);


} // namespace NMyImageOutput
