#include "construct/NMyImageOutput.h"

#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>
#include <wx/wfstream.h>

#include <sys/stat.h>

#include "app/TMyAppStrings.h"
#include "settings/TMyOptionStore.h"

namespace {

// TIFF Photometric codes of the two single-channel formats.
constexpr int PhotometricMinIsWhite = 0;
constexpr int PhotometricMinIsBlack = 1;
// The PNG handler writes 8 bits per sample whatever the format.
constexpr int PngBitDepth = 8;

// A file stream that remembers any failed write: the image handlers do not
// all check their writes, and a later successful write clears the stream's
// own error state.
class CheckedFileStream : public wxFileOutputStream {
public:
    explicit CheckedFileStream(wxFile& file) : wxFileOutputStream(file) {}
    bool Failed() const { return m_failed || !IsOk(); }

protected:
    size_t OnSysWrite(const void* buffer, size_t size) override
    {
        const size_t written = wxFileOutputStream::OnSysWrite(buffer, size);
        if (written != size || GetLastError() != wxSTREAM_NO_ERROR)
            m_failed = true;
        return written;
    }

private:
    bool m_failed = false;
};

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

// Creates a new empty file beside `target` and opens it in `file`; its path,
// or empty when the directory takes no new file.
wxString CreateFileBeside(const wxFileName& target, wxFile& file)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        wxFileName candidate(target);
        candidate.SetFullName(wxString::Format(".%s-%lu-%d.part", GetAppStrings().ProgramName,
                                               wxGetProcessId(), attempt));
        const wxString path = candidate.GetFullPath();
        if (file.Create(path, false, wxS_DEFAULT))
            return path;
        if (!wxFileExists(path))
            break;
    }
    return wxString();
}

// A replaced file keeps its permissions; a new one gets the default ones.
void KeepPermissions(const wxString& target, wxFile& file)
{
    wxStructStat existing;
    if (wxStat(target, &existing) == 0)
        fchmod(file.fd(), existing.st_mode & 07777);
}

bool WriteAndFlush(const wxImage& picture, wxBitmapType type, wxFile& file)
{
    CheckedFileStream stream(file);
    const bool saved = picture.SaveFile(stream, type);
    return saved && !stream.Failed() && file.Flush() && file.Close();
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
}

bool Write(wxImage& picture, const wxString& path)
{
    // The caller reports a failure with the program's own message; the
    // toolkit's messages would only repeat it.
    wxLogNull quiet;
    const wxFileName target(path);
    const wxImageHandler* handler = wxImage::FindHandler(target.GetExt().Lower(), wxBITMAP_TYPE_ANY);
    if (!handler)
        return false;
    PrepareGrey(picture, handler->GetType());

    wxFile file;
    const wxString temporary = CreateFileBeside(target, file);
    if (temporary.empty())
        return false;
    KeepPermissions(path, file);
    // rename() replaces the target in one step; wxRenameFile could fall back
    // to copying over it.
    const bool written = WriteAndFlush(picture, handler->GetType(), file)
                         && wxRename(temporary, path) == 0;
    if (!written)
        wxRemoveFile(temporary);
    return written;
}

} // namespace NMyImageOutput
