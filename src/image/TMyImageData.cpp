#include "image/TMyImageData.h"

#include <utility>

#include "app/TMyAppStrings.h"
#include "image/TMyImageCache.h"
#include "image/TMyImageRead.h"
#include "settings/TMyOptionStore.h"

namespace {

// A picture of `size` filled with the InvalidImageColor option; an empty
// image when there is nothing to fill.
wxImage Placeholder(const wxSize& size)
{
    if (size.x <= 0 || size.y <= 0)
        return wxImage();
    wxImage image(size, false);
    const wxColour colour = GetOptionStore().InvalidImageColor();
    image.SetRGB(wxRect(size), colour.Red(), colour.Green(), colour.Blue());
    return image;
}

wxSize SizeOf(const wxImage& image)
{
    return image.IsOk() ? image.GetSize() : wxSize(0, 0);
}

// `length` at display zoom minus both trims scaled by display length / length,
// each product truncated separately.
int DisplayTrimmed(int displayLength, int length, int trimA, int trimB)
{
    const double scale = length != 0 ? static_cast<double>(displayLength) / length : 0.0;
    return displayLength - static_cast<int>(trimA * scale) - static_cast<int>(trimB * scale);
}

}  // namespace

class TMyImageData::Impl {
public:
    Impl(const wxString& path, int rotation) : path(path), rotation(rotation) {}

    void Reload(double zoom)
    {
        const TMyImageRead read(path);
        // A JPEG's header may read well and its data still fail to decode.
        const wxImage shown = read.IsOk() ? read.GetScaledOriented(rotation, zoom) : wxImage();
        valid = shown.IsOk();
        if (!valid) {
            display = Placeholder(TMyImageCache::ScaledSize(wxSize(width, height), zoom));
            return;
        }
        const wxSize size = read.GetSize();
        width = size.x;
        height = size.y;
        std::tie(resolutionX, resolutionY) = read.GetResolution();
        resolutionUnit = read.GetResolutionUnit();
        display = shown;
        if (rotation % 2 == 1) {
            std::swap(width, height);
            std::swap(resolutionX, resolutionY);
        }
    }

    void Rotate(bool clockwise)
    {
        rotation = (rotation + (clockwise ? 1 : 3)) % 4;
        display = TMyImageCache::Rotation().Rotate(display, clockwise);
        std::swap(width, height);
        std::swap(resolutionX, resolutionY);
        const TMyTrims old = trim;
        trim = clockwise ? TMyTrims(old.West(), old.North(), old.East(), old.South())
                         : TMyTrims(old.East(), old.South(), old.West(), old.North());
    }

    bool valid = false;
    wxString path;
    wxImage display;
    int width = 0;
    int height = 0;
    int rotation = 0;
    TMyAlignFlags align;
    TMyTrims trim;
    int resolutionX = 0;
    int resolutionY = 0;
    int resolutionUnit = 0;
};

TMyImageData::TMyImageData() = default;

TMyImageData::TMyImageData(std::shared_ptr<Impl> impl) : m_impl(std::move(impl)) {}

TMyImageData TMyImageData::Create(const wxString& path, double zoom, int rotation)
{
    TMyImageData record(std::make_shared<Impl>(path, (rotation % 4 + 4) % 4));
    record.Reload(zoom);
    return record;
}

TMyImageData TMyImageData::Create(const wxString& path, double zoom, int rotation, const wxSize& knownSize)
{
    auto impl = std::make_shared<Impl>(path, (rotation % 4 + 4) % 4);
    impl->width = knownSize.x;
    impl->height = knownSize.y;
    TMyImageData record(std::move(impl));
    record.Reload(zoom);
    return record;
}

TMyImageData::operator bool() const
{
    return static_cast<bool>(m_impl);
}

void TMyImageData::Reload(double zoom)
{
    m_impl->Reload(zoom);
}

TMyImageData TMyImageData::DeepCopy() const
{
    return TMyImageData(std::make_shared<Impl>(*m_impl));
}

void TMyImageData::RefillPlaceholder()
{
    if (!m_impl->valid)
        m_impl->display = Placeholder(SizeOf(m_impl->display));
}

bool TMyImageData::HasSamePath(const wxString& path) const
{
    return m_impl->path == path;
}

bool TMyImageData::IsValid() const
{
    return m_impl->valid;
}

const wxString& TMyImageData::GetPath() const
{
    return m_impl->path;
}

const wxImage& TMyImageData::GetDisplayImage() const
{
    return m_impl->display;
}

int TMyImageData::GetDisplayWidth() const
{
    return SizeOf(m_impl->display).x;
}

int TMyImageData::GetDisplayHeight() const
{
    return SizeOf(m_impl->display).y;
}

int TMyImageData::GetWidth() const
{
    return m_impl->width;
}

int TMyImageData::GetHeight() const
{
    return m_impl->height;
}

int TMyImageData::GetRotation() const
{
    return m_impl->rotation;
}

wchar_t TMyImageData::GetRotationLetter() const
{
    return GetAppStrings().SideLetters[m_impl->rotation];
}

const TMyAlignFlags& TMyImageData::GetAlign() const
{
    return m_impl->align;
}

wxString TMyImageData::GetAlignLetters() const
{
    const auto& letters = GetAppStrings().SideLetters;
    wxString result;
    for (const TMySide side : {SideNorth, SideSouth, SideEast, SideWest})
        if (m_impl->align[side])
            result += letters[side];
    return result;
}

const TMyTrims& TMyImageData::GetTrim() const
{
    return m_impl->trim;
}

int TMyImageData::GetTrimmedWidth() const
{
    return m_impl->width - m_impl->trim.West() - m_impl->trim.East();
}

int TMyImageData::GetTrimmedHeight() const
{
    return m_impl->height - m_impl->trim.South() - m_impl->trim.North();
}

int TMyImageData::GetDisplayTrimmedWidth() const
{
    return DisplayTrimmed(GetDisplayWidth(), m_impl->width, m_impl->trim.East(), m_impl->trim.West());
}

int TMyImageData::GetDisplayTrimmedHeight() const
{
    return DisplayTrimmed(GetDisplayHeight(), m_impl->height, m_impl->trim.North(),
                          m_impl->trim.South());
}

int TMyImageData::GetResolutionX() const
{
    return m_impl->resolutionX;
}

int TMyImageData::GetResolutionY() const
{
    return m_impl->resolutionY;
}

int TMyImageData::GetResolutionUnit() const
{
    return m_impl->resolutionUnit;
}

void TMyImageData::Rotate(bool clockwise)
{
    m_impl->Rotate(clockwise);
}

void TMyImageData::SetAlignTrim(const TMyAlignFlags& align, const TMyTrims& trim)
{
    m_impl->align = align;
    m_impl->trim = trim;
}

TMyImageData::CacheScope::CacheScope()
{
    TMyImageCache::SetRotation(std::make_unique<TMyImageCache::ImplCache>());
}

TMyImageData::CacheScope::~CacheScope()
{
    TMyImageCache::SetRotation(std::make_unique<TMyImageCache::Impl>());
}
