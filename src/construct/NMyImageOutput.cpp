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

// TIFF Photometric codes of the two single-channel formats.
constexpr int PhotometricMinIsWhite = 0;
constexpr int PhotometricMinIsBlack = 1;
// The PNG handler writes 8 bits per sample whatever the format.
constexpr int PngBitDepth = 8;

// Turns every pixel into its luminance, with the toolkit's grey weights. In
// place, because the picture may be very large and is not shared.
void ToLuminance(wxImage& picture)
{
    unsigned char* pixel = picture.GetData();
    const size_t count = size_t(picture.GetWidth()) * picture.GetHeight();
    for (size_t i = 0; i < count; ++i, pixel += 3) {
        const unsigned grey = (299u * pixel[0] + 587u * pixel[1] + 114u * pixel[2] + 500u) / 1000u;
        pixel[0] = pixel[1] = pixel[2] = static_cast<unsigned char>(grey);
    }
}

// The toolkit's single-channel writers do not write the picture's grey: the
// TIFF writer takes the green channel alone (pure red turns black), and the
// PNG grey writer's weights add up to more than one, so the lightest greys
// wrap round to black. Such pictures are turned into their luminance first,
// and PNG then takes the red channel, which is that grey.
void PrepareGrey(wxImage& picture, wxBitmapType type)
{
    if (type == wxBITMAP_TYPE_TIFF) {
        const int photometric = picture.GetOptionInt(wxIMAGE_OPTION_TIFF_PHOTOMETRIC);
        if (photometric == PhotometricMinIsWhite || photometric == PhotometricMinIsBlack)
            ToLuminance(picture);
    } else if (type == wxBITMAP_TYPE_PNG && picture.GetOptionInt(wxIMAGE_OPTION_PNG_FORMAT) == wxPNG_TYPE_GREY) {
        ToLuminance(picture);
        picture.SetOption(wxIMAGE_OPTION_PNG_FORMAT, wxPNG_TYPE_GREY_RED);
    }
}

} // namespace

namespace NMyImageOutput {

void SetFormatOptions(wxImage& picture, int resolutionX, int resolutionY, int resolutionUnit)
{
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
    picture.SetOption(OptionWebpLossless, options.WebpLossless() ? 1 : 0);
    picture.SetOption(OptionAvifQuality, options.AvifQuality());
    picture.SetOption(OptionAvifSpeed, options.AvifSpeed());
}

wxBitmapType OutputType(const wxString& path)
{
    const wxString extension = wxFileName(path).GetExt().Lower();
    if (extension == "webp")
        return NMyImageTypes::Webp;
    if (extension == "avif")
        return NMyImageTypes::Avif;
    const wxImageHandler* handler = extension.empty() ? nullptr : wxImage::FindHandler(extension, wxBITMAP_TYPE_ANY);
    return handler ? handler->GetType() : wxBITMAP_TYPE_INVALID;
}

wxString SizeRefusal(wxBitmapType type, const wxSize& size)
{
    if (type == NMyImageTypes::Webp && (size.x > MaxWebpSide || size.y > MaxWebpSide))
        return wxString::Format(GetAppStrings().MsgWebpTooLarge, size.x, size.y);
    return wxString();
}

void CopyFormatOptions(const wxImage& from, wxImage& to)
{
    for (const wxString& name : FormatOptions)
        if (from.HasOption(name))
            to.SetOption(name, from.GetOption(name));
}

wxImageResolution ResolutionFromOptions(const wxImage& options, int& x, int& y)
{
    if (options.HasOption(wxIMAGE_OPTION_RESOLUTIONX) && options.HasOption(wxIMAGE_OPTION_RESOLUTIONY)) {
        x = options.GetOptionInt(wxIMAGE_OPTION_RESOLUTIONX);
        y = options.GetOptionInt(wxIMAGE_OPTION_RESOLUTIONY);
    } else if (options.HasOption(wxIMAGE_OPTION_RESOLUTION)) {
        x = y = options.GetOptionInt(wxIMAGE_OPTION_RESOLUTION);
    } else {
        x = y = 0;
        return wxIMAGE_RESOLUTION_NONE;
    }
    const int unit = options.GetOptionInt(wxIMAGE_OPTION_RESOLUTIONUNIT);
    return unit ? static_cast<wxImageResolution>(unit) : wxIMAGE_RESOLUTION_INCHES;
}

bool Save(wxImage& picture, wxBitmapType type, wxOutputStream& out)
{
    PrepareGrey(picture, type);
    return picture.SaveFile(out, type);
}

} // namespace NMyImageOutput
