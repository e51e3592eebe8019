#pragma once

#include <wx/image.h>
#include <wx/string.h>

#include <cstddef>

// Writing the composed picture to its output file.
namespace NMyImageOutput {

// The image options of the WebP and AVIF writers, which the toolkit has no
// names for: quality 1..100, lossless 0 or 1, encoder speed 0..9.
constexpr const char* OptionWebpQuality = "WebpQuality";
constexpr const char* OptionWebpLossless = "WebpLossless";
constexpr const char* OptionAvifQuality = "AvifQuality";
constexpr const char* OptionAvifSpeed = "AvifSpeed";

// The longest side a WebP picture can have.
constexpr int MaxWebpSide = 16383;

// Sets every output format option on `picture`, whatever the file type (each
// image handler reads only its own): the given resolution, then the JPEG,
// BMP, TIFF, PNG, WebP and AVIF options of the options store.
void SetFormatOptions(wxImage& picture, int resolutionX, int resolutionY, int resolutionUnit);

// The type a picture saved to `path` is written as, by the path's extension
// in any case: WebP and AVIF (NMyImageTypes), or the type of the toolkit's
// handler for the extension; wxBITMAP_TYPE_INVALID when there is none.
wxBitmapType OutputType(const wxString& path);

// Why a picture of `size` cannot be written as `type`, known before a byte is
// written (a WebP picture larger than MaxWebpSide on a side); empty when it
// can. The text is the program's message for the user.
wxString SizeRefusal(wxBitmapType type, const wxSize& size);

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
