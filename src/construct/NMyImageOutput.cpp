/*
 * Prepares and reads back the options that the image writers use when the composed picture is
 * saved. SetFormatOptions puts the resolution and every format's settings from the options store
 * onto a wxImage. CopyFormatOptions carries exactly those keys, as listed in FormatOptions, to
 * another image, and ResolutionFromOptions reads the resolution back the way the handlers do.
 * OutputType picks the file type from the path, SizeRefusal rejects a picture before any byte is
 * written, and ToLuminance turns RGB pixels to grey in place.
 */
#include "construct/NMyImageOutput.h"

#include <wx/filename.h>

#include "base/TMyAppStrings.h"
#include "image/NMyImageTypes.h"
#include "settings/TMyOptionStore.h"

namespace {

// Every option SetFormatOptions sets.
const wxString FormatOptions[] = {
    wxIMAGE_OPTION_RESOLUTIONX,      wxIMAGE_OPTION_RESOLUTIONY,       wxIMAGE_OPTION_RESOLUTIONUNIT,
    wxIMAGE_OPTION_QUALITY,          wxIMAGE_OPTION_BMP_FORMAT,        wxIMAGE_OPTION_TIFF_PHOTOMETRIC,
    wxIMAGE_OPTION_TIFF_BITSPERSAMPLE, wxIMAGE_OPTION_TIFF_COMPRESSION, wxIMAGE_OPTION_PNG_FORMAT,
    wxIMAGE_OPTION_PNG_BITDEPTH,     wxIMAGE_OPTION_PNG_COMPRESSION_LEVEL,
    NMyImageOutput::OptionWebpQuality, NMyImageOutput::OptionWebpLossless, NMyImageOutput::OptionAvifQuality,
    NMyImageOutput::OptionAvifSpeed,
};

// The PNG handler writes 8 bits per sample whatever the format.
constexpr int PngBitDepth = 8;

} // namespace

namespace NMyImageOutput {

void SetFormatOptions(wxImage& picture, int resolutionX, int resolutionY, int resolutionUnit)
{
    // The store is read once per call; TiffFormat gives the photometric and the bits per sample
    // together.
    const TMyOptionStore& options = GetOptionStore();
    const TMyOptionStore::TiffFormatValues tiff = options.TiffFormat();
    picture.SetOption(wxIMAGE_OPTION_RESOLUTIONX, resolutionX);
    picture.SetOption(wxIMAGE_OPTION_RESOLUTIONY, resolutionY);
    picture.SetOption(wxIMAGE_OPTION_RESOLUTIONUNIT, resolutionUnit);
    picture.SetOption(wxIMAGE_OPTION_QUALITY, options.JpegQuality());
    picture.SetOption(wxIMAGE_OPTION_BMP_FORMAT, options.BmpFormat());
    picture.SetOption(wxIMAGE_OPTION_TIFF_PHOTOMETRIC, tiff.photometric);
    picture.SetOption(wxIMAGE_OPTION_TIFF_BITSPERSAMPLE, tiff.bitsPerSample);
    picture.SetOption(wxIMAGE_OPTION_TIFF_COMPRESSION, options.TiffCompression());
    picture.SetOption(wxIMAGE_OPTION_PNG_FORMAT, options.PngFormat());
    picture.SetOption(wxIMAGE_OPTION_PNG_BITDEPTH, PngBitDepth);
    picture.SetOption(wxIMAGE_OPTION_PNG_COMPRESSION_LEVEL, options.PngCompressionLevel());
    picture.SetOption(OptionWebpQuality, options.WebpQuality());
    // Stored as 1 or 0, the range the lossless option takes.
    picture.SetOption(OptionWebpLossless, options.WebpLossless() ? 1 : 0);
    picture.SetOption(OptionAvifQuality, options.AvifQuality());
    picture.SetOption(OptionAvifSpeed, options.AvifSpeed());
}

wxBitmapType OutputType(const wxString& path)
{
    // Lower-cased, so "PHOTO.WEBP" and "photo.webp" give the same type.
    const wxString extension = wxFileName(path).GetExt().Lower();
    // WebP and AVIF are decided here by name, before any toolkit handler is consulted.
    if (extension == "webp")
        return NMyImageTypes::Webp;
    if (extension == "avif")
        return NMyImageTypes::Avif;
    // An empty extension, as in "out", skips the lookup and gives wxBITMAP_TYPE_INVALID. An
    // extension that no handler claims, such as "xyz", gives the same result.
    const wxImageHandler* handler = extension.empty() ? nullptr : wxImage::FindHandler(extension, wxBITMAP_TYPE_ANY);
    return handler ? handler->GetType() : wxBITMAP_TYPE_INVALID;
}

wxString SizeRefusal(wxBitmapType type, const wxSize& size)
{
    // Only WebP has a size limit here. For example, 16384 by 100 is refused and 16383 by 16383
    // passes.
    if (type == NMyImageTypes::Webp && (size.x > MaxWebpSide || size.y > MaxWebpSide))
        return wxString::Format(GetAppStrings().MsgWebpTooLarge, size.x, size.y);
    return wxString();
}

void CopyFormatOptions(const wxImage& from, wxImage& to)
{
    // An option missing on `from` is left as it is on `to`, not removed.
    for (const wxString& name : FormatOptions)
        if (from.HasOption(name))
            to.SetOption(name, from.GetOption(name));
}

wxImageResolution ResolutionFromOptions(const wxImage& options, int& x, int& y)
{
    // X and Y are used only when both are present; either one alone falls through to the single
    // resolution option.
    if (options.HasOption(wxIMAGE_OPTION_RESOLUTIONX) && options.HasOption(wxIMAGE_OPTION_RESOLUTIONY)) {
        x = options.GetOptionInt(wxIMAGE_OPTION_RESOLUTIONX);
        y = options.GetOptionInt(wxIMAGE_OPTION_RESOLUTIONY);
    } else if (options.HasOption(wxIMAGE_OPTION_RESOLUTION)) {
        x = y = options.GetOptionInt(wxIMAGE_OPTION_RESOLUTION);
    } else {
        // Zeros, so the caller never reads unset values.
        x = y = 0;
        return wxIMAGE_RESOLUTION_NONE;
    }
    // A missing or zero unit option reads as 0 and is taken as inches. Any other integer is cast
    // to wxImageResolution as it stands.
    const int unit = options.GetOptionInt(wxIMAGE_OPTION_RESOLUTIONUNIT);
    return unit ? static_cast<wxImageResolution>(unit) : wxIMAGE_RESOLUTION_INCHES;
}

void ToLuminance(unsigned char* pixels, std::size_t count)
{
    // Moves three bytes per pixel, so the buffer must hold 3 * count bytes.
    for (std::size_t i = 0; i < count; ++i, pixels += 3) {
        // The weights are 0.299, 0.587 and 0.114 scaled by 1000, and adding 500 rounds to the
        // nearest value. For example, (255, 0, 0) gives (76245 + 500) / 1000 = 76. The largest
        // possible sum, 255500, fits easily, and the result is at most 255.
        const unsigned grey = (299u * pixels[0] + 587u * pixels[1] + 114u * pixels[2] + 500u) / 1000u;
        pixels[0] = pixels[1] = pixels[2] = static_cast<unsigned char>(grey);
    }
}

} // namespace NMyImageOutput
