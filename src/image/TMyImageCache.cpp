#include "image/TMyImageCache.h"

#include <wx/log.h>
#include <wx/stream.h>

#include <algorithm>
#include <map>
#include <utility>

#include "base/TMyAppStrings.h"
#include "image/NMyBoxAverage.h"
#include "image/TMyDecoderScreen.h"
#include "image/TMyJpegDecoder.h"
#include "image/TMyPictureDecoder.h"
#include "platform/TMyRegularFile.h"

namespace {

// Per-thread current implementations: see the class comment.
thread_local std::unique_ptr<TMyImageCache> t_reading;
thread_local std::unique_ptr<TMyImageCache> t_rotation;

TMyImageCache& CurrentOrPlain(std::unique_ptr<TMyImageCache>& current)
{
    if (!current)
        current = std::make_unique<TMyImageCache::Impl>();
    return *current;
}

int ScaledLength(int length, double factor)
{
    if (length <= 0)
        return 0;
    return std::max(1, static_cast<int>(length * factor));
}

// Factors closer than this are the same zoom.
constexpr double SameFactorTolerance = 1e-10;

// The identity of an image's pixel buffer; null for an image without one.
using TMyImageIdentity = const wxObjectRefData*;

TMyImageIdentity IdentityOf(const wxImage& image)
{
    return image.GetRefData();
}

// Results by source identity; each entry keeps its source alive so that no
// other image can take over the identity while the map lives.
using TMyResultsBySource = std::map<TMyImageIdentity, std::pair<wxImage, wxImage>>;

template <class Compute>
wxImage FindOrCompute(TMyResultsBySource& results, const wxImage& source, Compute compute)
{
    const TMyImageIdentity identity = IdentityOf(source);
    if (!identity)
        return compute();
    const auto found = results.find(identity);
    if (found != results.end())
        return found->second.second;
    wxImage result = compute();
    results.emplace(identity, std::make_pair(source, result));
    return result;
}

// Fitted images by kept decode and size; each entry keeps its decode alive
// so that no other decode can take over the address while the map lives.
using TMyFitKey = std::pair<const wxImage*, std::pair<int, int>>;
using TMyFittedByDecode = std::map<TMyFitKey, std::pair<TMyDecodeStore::Picture, wxImage>>;

// Hands the file's bytes to a decoder until the stop signal comes; from then
// on every read fails, which ends the handlers' decoding loops.
class TMyStoppableStream : public wxFilterInputStream {
public:
    TMyStoppableStream(wxInputStream& source, const std::atomic<bool>& stop)
        : wxFilterInputStream(source), m_stop(stop)
    {
    }

    wxFileOffset GetLength() const override { return m_parent_i_stream->GetLength(); }
    bool IsSeekable() const override { return m_parent_i_stream->IsSeekable(); }

protected:
    size_t OnSysRead(void* buffer, size_t size) override
    {
        if (m_stop.load()) {
            m_lasterror = wxSTREAM_READ_ERROR;
            return 0;
        }
        const size_t read = m_parent_i_stream->Read(buffer, size).LastRead();
        m_lasterror = m_parent_i_stream->GetLastError();
        return read;
    }
    wxFileOffset OnSysSeek(wxFileOffset position, wxSeekMode mode) override
    {
        return m_parent_i_stream->SeekI(position, mode);
    }
    wxFileOffset OnSysTell() const override { return m_parent_i_stream->TellI(); }

private:
    const std::atomic<bool>& m_stop;
};

// The JPEG decoded by libjpeg itself, typed and with the resolution options
// the toolkit's handler sets (only for a file with a JFIF header).
wxImage DecodeJpeg(TMyJpegDecoder& decoder, const std::atomic<bool>* stop)
{
    wxImage picture = decoder.ReadImage(stop);
    if (!picture.IsOk())
        return picture;
    picture.SetType(wxBITMAP_TYPE_JPEG);
    if (decoder.HasDensity()) {
        picture.SetOption(wxIMAGE_OPTION_RESOLUTIONX, decoder.GetDensity().x);
        picture.SetOption(wxIMAGE_OPTION_RESOLUTIONY, decoder.GetDensity().y);
        picture.SetOption(wxIMAGE_OPTION_RESOLUTIONUNIT, decoder.GetDensityUnit());
    }
    return picture;
}

// A HEIF or WebP file decoded whole by its own library, typed.
wxImage DecodePicture(TMyPictureDecoder& decoder, const std::atomic<bool>* stop)
{
    if (!decoder.IsOk())
        return wxImage();
    wxImage picture = decoder.ReadImage(wxSize(), stop);
    if (picture.IsOk())
        picture.SetType(decoder.GetType());
    return picture;
}

unsigned char Blend(unsigned char colour, unsigned char background, unsigned alpha)
{
    return static_cast<unsigned char>((colour * alpha + background * (255 - alpha) + 127) / 255);
}

// Every decoder that claims the file is tried in turn, as the toolkit does
// for an unknown type, but only on a file it can take safely. Each of these
// steps leaves the stream at the file's start.
wxImage DecodeWithHandlers(wxInputStream& stream)
{
    for (wxObject* object : wxImage::GetHandlers()) {
        auto* handler = static_cast<wxImageHandler*>(object);
        const wxBitmapType type = handler->GetType();
        wxImage image;
        if (handler->CanRead(stream) && !TMyDecoderScreen::IsUnsafe(type, stream) &&
            image.LoadFile(stream, type, -1))
            return image;
    }
    return wxImage();
}

}  // namespace

TMyImageCache::~TMyImageCache() = default;

TMyImageCache& TMyImageCache::Reading()
{
    return CurrentOrPlain(t_reading);
}

TMyImageCache& TMyImageCache::Rotation()
{
    return CurrentOrPlain(t_rotation);
}

void TMyImageCache::SetReading(std::unique_ptr<TMyImageCache> implementation)
{
    t_reading = std::move(implementation);
}

void TMyImageCache::SetRotation(std::unique_ptr<TMyImageCache> implementation)
{
    t_rotation = std::move(implementation);
}

wxSize TMyImageCache::ScaledSize(const wxSize& size, double factor)
{
    return wxSize(ScaledLength(size.GetWidth(), factor), ScaledLength(size.GetHeight(), factor));
}

wxImage TMyImageCache::ScaleTo(const wxImage& image, const wxSize& size)
{
    return ScaleTo(image, size, GetAppStrings().ScaleQuality);
}

wxImage TMyImageCache::ScaleTo(const wxImage& image, const wxSize& size, wxImageResizeQuality quality)
{
    if (quality == wxIMAGE_QUALITY_BOX_AVERAGE && !NMyBoxAverage::FitsToolkit(image.GetSize(), size))
        return NMyBoxAverage::Scale(image, size);
    return image.Scale(size.GetWidth(), size.GetHeight(), quality);
}

wxImage TMyImageCache::Decode(const wxString& path, const std::atomic<bool>* stop)
{
    TMyJpegDecoder jpeg(path);
    if (jpeg.IsOk())
        return DecodeJpeg(jpeg, stop);
    if (const std::unique_ptr<TMyPictureDecoder> picture = TMyPictureDecoder::Open(path))
        return DecodePicture(*picture, stop);
    // Only a regular file is a picture; a pipe, a device or a directory is
    // not opened for the decoders at all.
    TMyRegularFile file(path);
    if (!file.IsOpened())
        return wxImage();
    // Undecodable files are an expected outcome the caller reports itself;
    // the decoders' messages would otherwise pop up as error boxes.
    wxLogNull quiet;
    if (!stop)
        return DecodeWithHandlers(file.GetStream());
    TMyStoppableStream stoppable(file.GetStream(), *stop);
    wxImage picture = DecodeWithHandlers(stoppable);
    return stop->load() ? wxImage() : picture;
}

wxImage TMyImageCache::LayOver(const wxImage& image, const wxColour& background)
{
    if (!image.IsOk() || (!image.HasAlpha() && !image.HasMask()))
        return image;
    wxImage result(image.GetSize(), false);
    if (!result.IsOk())
        return result;
    const std::size_t count = std::size_t(image.GetWidth()) * image.GetHeight();
    const unsigned char* in = image.GetData();
    const unsigned char* alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
    const bool masked = image.HasMask();
    const unsigned char maskRed = image.GetMaskRed();
    const unsigned char maskGreen = image.GetMaskGreen();
    const unsigned char maskBlue = image.GetMaskBlue();
    const unsigned char back[3] = {background.Red(), background.Green(), background.Blue()};
    unsigned char* out = result.GetData();
    for (std::size_t i = 0; i < count; ++i, in += 3, out += 3) {
        unsigned opacity = alpha ? alpha[i] : 255;
        if (masked && in[0] == maskRed && in[1] == maskGreen && in[2] == maskBlue)
            opacity = 0;
        for (int channel = 0; channel < 3; ++channel)
            out[channel] = Blend(in[channel], back[channel], opacity);
    }
    // The facts of the file (resolution options) are read from the decoded
    // picture; the laid-over one keeps only its type.
    result.SetType(image.GetType());
    return result;
}

wxImage TMyImageCache::Impl::Load(const wxString& path)
{
    return Decode(path, nullptr);
}

wxImage TMyImageCache::Impl::Scale(const wxImage& image, double factor, wxImageResizeQuality quality)
{
    if (!image.IsOk())
        return image;
    return ScaleTo(image, ScaledSize(image.GetSize(), factor), quality);
}

wxImage TMyImageCache::Impl::Fit(const TMyDecodeStore::Picture& picture, const wxSize& size,
                                 wxImageResizeQuality quality)
{
    // The kept image itself is never handed on: its reference count is not
    // safe across threads.
    if (picture->GetSize() == size)
        return picture->Copy();
    return ScaleTo(*picture, size, quality);
}

wxImage TMyImageCache::Impl::Flatten(const wxImage& image, const wxColour& background)
{
    return LayOver(image, background);
}

wxImage TMyImageCache::Impl::Orient(const wxImage& image, int orientation, int rotation)
{
    if (!image.IsOk())
        return image;
    wxImage result = image;
    int turns = rotation;
    switch (orientation) {
    case 2: result = result.Mirror(true); break;
    case 3: turns += 2; break;
    case 4: result = result.Mirror(true); turns += 2; break;
    case 5: result = result.Mirror(false); turns += 1; break;
    case 6: turns += 1; break;
    case 7: result = result.Mirror(false); turns += 3; break;
    case 8: turns += 3; break;
    default: break;
    }
    switch ((turns % 4 + 4) % 4) {
    case 1: return result.Rotate90(true);
    case 2: return result.Rotate180();
    case 3: return result.Rotate90(false);
    default: return result;
    }
}

wxImage TMyImageCache::Impl::Rotate(const wxImage& image, bool clockwise)
{
    if (!image.IsOk())
        return image;
    return image.Rotate90(clockwise);
}

struct TMyImageCache::ImplCache::Maps {
    std::unique_ptr<TMyImageCache> computer;
    std::map<wxString, wxImage> decoded;
    TMyResultsBySource flattened;
    TMyResultsBySource scaled;
    TMyFittedByDecode fitted;
    TMyResultsBySource oriented;
    TMyResultsBySource rotated;
    wxColour background;
    double factor = 0;
    wxImageResizeQuality quality = wxIMAGE_QUALITY_NORMAL;
    int rotation = 0;
    bool clockwise = true;
};

TMyImageCache::ImplCache::ImplCache() : ImplCache(std::make_unique<Impl>()) {}

TMyImageCache::ImplCache::ImplCache(std::unique_ptr<TMyImageCache> computer)
    : m_maps(std::make_unique<Maps>())
{
    m_maps->computer = std::move(computer);
}

TMyImageCache::ImplCache::~ImplCache() = default;

wxImage TMyImageCache::ImplCache::Load(const wxString& path)
{
    const auto found = m_maps->decoded.find(path);
    if (found != m_maps->decoded.end())
        return found->second;
    wxImage image = m_maps->computer->Load(path);
    // Failures are not remembered: the file may become readable later.
    if (image.IsOk())
        m_maps->decoded.emplace(path, image);
    return image;
}

wxImage TMyImageCache::ImplCache::Scale(const wxImage& image, double factor, wxImageResizeQuality quality)
{
    if (std::abs(factor - m_maps->factor) > SameFactorTolerance || quality != m_maps->quality) {
        m_maps->scaled.clear();
        m_maps->fitted.clear();
        m_maps->factor = factor;
        m_maps->quality = quality;
    }
    return FindOrCompute(m_maps->scaled, image, [&] { return m_maps->computer->Scale(image, factor, quality); });
}

wxImage TMyImageCache::ImplCache::Fit(const TMyDecodeStore::Picture& picture, const wxSize& size,
                                      wxImageResizeQuality quality)
{
    if (quality != m_maps->quality) {
        m_maps->scaled.clear();
        m_maps->fitted.clear();
        m_maps->quality = quality;
    }
    const TMyFitKey key(picture.get(), {size.x, size.y});
    const auto found = m_maps->fitted.find(key);
    if (found != m_maps->fitted.end())
        return found->second.second;
    wxImage result = m_maps->computer->Fit(picture, size, quality);
    m_maps->fitted.emplace(key, std::make_pair(picture, result));
    return result;
}

wxImage TMyImageCache::ImplCache::Flatten(const wxImage& image, const wxColour& background)
{
    if (!image.IsOk() || (!image.HasAlpha() && !image.HasMask()))
        return image;
    if (background != m_maps->background) {
        m_maps->flattened.clear();
        m_maps->background = background;
    }
    return FindOrCompute(m_maps->flattened, image,
                         [&] { return m_maps->computer->Flatten(image, background); });
}

wxImage TMyImageCache::ImplCache::Orient(const wxImage& image, int orientation, int rotation)
{
    // The orientation is not part of the key: one source image always comes
    // from one file, so it always has the same orientation.
    if (rotation != m_maps->rotation) {
        m_maps->oriented.clear();
        m_maps->rotation = rotation;
    }
    return FindOrCompute(m_maps->oriented, image,
                         [&] { return m_maps->computer->Orient(image, orientation, rotation); });
}

wxImage TMyImageCache::ImplCache::Rotate(const wxImage& image, bool clockwise)
{
    if (clockwise != m_maps->clockwise) {
        m_maps->rotated.clear();
        m_maps->clockwise = clockwise;
    }
    return FindOrCompute(m_maps->rotated, image,
                         [&] { return m_maps->computer->Rotate(image, clockwise); });
}
