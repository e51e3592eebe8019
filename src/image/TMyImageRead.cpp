#include "image/TMyImageRead.h"

#include <wx/stdstream.h>

#include <algorithm>
#include <array>

#include "app/TMyAppStrings.h"
#include "image/TMyEndian.h"
#include "image/TMyImageCache.h"
#include "platform/TMyRegularFile.h"
#include "settings/TMyOptionStore.h"

namespace {

constexpr int Upright = 1;
constexpr std::uint16_t JpegStart = 0xFFD8;
constexpr std::uint16_t JpegApp0 = 0xFFE0;
constexpr std::uint16_t JpegApp1 = 0xFFE1;
constexpr std::uint16_t JpegApp2 = 0xFFE2;
constexpr std::uint16_t TiffMagic = 42;
constexpr std::uint32_t TiffHeaderSize = 8;
constexpr std::uint16_t OrientationTag = 274;
constexpr std::uint16_t TiffTypeShort = 3;
constexpr long long DirectoryEntryRestSize = 10;

bool IsTransposing(int orientation)
{
    return orientation >= 5;
}

// Skips `count` bytes; a negative count is malformed data.
bool Skip(std::istream& in, long long count)
{
    if (count < 0)
        return false;
    in.ignore(count);
    return static_cast<bool>(in);
}

// Walks the JPEG's leading APP0, APP1 and APP2 segments up to an APP1 that
// starts with "Exif\0\0"; the stream is then at its TIFF header.
bool FindJpegExif(std::istream& in)
{
    static const std::array<char, 6> ExifId{'E', 'x', 'i', 'f', '\0', '\0'};
    const TMyEndian::Big big;
    if (big.Read16(in) != JpegStart)
        return false;
    for (;;) {
        const std::uint16_t marker = big.Read16(in);
        if (marker == JpegApp0 || marker == JpegApp2) {
            if (!Skip(in, big.Read16(in) - 2LL))
                return false;
        } else if (marker == JpegApp1) {
            const std::uint16_t length = big.Read16(in);
            std::array<char, 6> id{};
            if (!in.read(id.data(), id.size()))
                return false;
            if (id == ExifId)
                return true;
            if (!Skip(in, length - 8LL))
                return false;
        } else {
            return false;
        }
    }
}

// The byte order named by a TIFF header's first two bytes, or null.
const TMyEndian* ReadByteOrder(std::istream& in)
{
    static const TMyEndian::Big big;
    static const TMyEndian::Little little;
    std::array<char, 2> order{};
    if (!in.read(order.data(), order.size()))
        return nullptr;
    if (order[0] == 'M' && order[1] == 'M')
        return &big;
    if (order[0] == 'I' && order[1] == 'I')
        return &little;
    return nullptr;
}

// The Orientation entry of IFD0 of the TIFF structure starting at the
// stream's position; only a single SHORT of 1..8 counts.
int ReadTiffOrientation(std::istream& in)
{
    const TMyEndian* endian = ReadByteOrder(in);
    if (!endian || endian->Read16(in) != TiffMagic)
        return Upright;
    const std::uint32_t offset = endian->Read32(in);
    if (offset < TiffHeaderSize || !Skip(in, offset - TiffHeaderSize))
        return Upright;
    const std::uint16_t entries = endian->Read16(in);
    for (std::uint16_t entry = 0; entry < entries && in; ++entry) {
        if (endian->Read16(in) != OrientationTag) {
            Skip(in, DirectoryEntryRestSize);
            continue;
        }
        if (endian->Read16(in) != TiffTypeShort || endian->Read32(in) != 1)
            return Upright;
        const std::uint16_t value = endian->Read16(in);
        return value >= 1 && value <= 8 ? value : Upright;
    }
    return Upright;
}

int ReadFileOrientation(const wxString& path, wxBitmapType type)
{
    // The file may have been swapped since it was decoded: only a regular
    // file is read.
    TMyRegularFile file(path);
    if (!file.IsOpened())
        return Upright;
    wxStdInputStream in(file.GetStream());
    if (type == wxBITMAP_TYPE_JPEG && !FindJpegExif(in))
        return Upright;
    return ReadTiffOrientation(in);
}

// The part of a file's orientation the decoder has not applied yet. The TIFF
// decoder reads pixels through libtiff's RGBA interface, which flips 2, 3 and
// 4 upright and handles 5..8 as if they were 1..4 (it flips without
// transposing): 6 and 8 are left transversed (7), 7 is left transposed (5).
int OrientationLeftByDecoder(wxBitmapType type, int orientation)
{
    if (type != wxBITMAP_TYPE_TIFF)
        return orientation;
    static const std::array<int, 9> TiffLeft{Upright, 1, 1, 1, 1, 5, 7, 5, 7};
    return TiffLeft[orientation];
}

// The Exif orientation still to apply to a decoded picture.
int OrientationToApply(const wxString& path, const wxImage& decoded, bool useExifOrientation)
{
    const int recorded = TMyImageRead::ReadExifOrientation(path, decoded, useExifOrientation);
    return decoded.IsOk() ? OrientationLeftByDecoder(decoded.GetType(), recorded) : recorded;
}

}  // namespace

class TMyImageRead::Impl {
public:
    Impl(const wxString& path, bool useExifOrientation)
        : decoded(TMyImageCache::Reading().Load(path)),
          orientation(OrientationToApply(path, decoded, useExifOrientation))
    {
    }

    int OptionOr(const wxString& name, int fallback) const
    {
        return decoded.IsOk() && decoded.HasOption(name) ? decoded.GetOptionInt(name) : fallback;
    }

    // The decoded picture exactly as the decoder delivered it.
    const wxImage decoded;
    // The Exif orientation still to apply to `decoded`.
    const int orientation;
};

TMyImageRead::TMyImageRead(const wxString& path)
    : TMyImageRead(path, GetOptionStore().UseExifOrientation())
{
}

TMyImageRead::TMyImageRead(const wxString& path, bool useExifOrientation)
    : m_impl(std::make_shared<const Impl>(path, useExifOrientation))
{
}

bool TMyImageRead::IsOk() const
{
    return m_impl->decoded.IsOk();
}

wxBitmapType TMyImageRead::GetType() const
{
    return IsOk() ? m_impl->decoded.GetType() : wxBITMAP_TYPE_INVALID;
}

wxSize TMyImageRead::GetSize() const
{
    if (!IsOk())
        return wxSize(0, 0);
    const wxSize size = m_impl->decoded.GetSize();
    return IsTransposing(m_impl->orientation) ? wxSize(size.y, size.x) : size;
}

std::pair<int, int> TMyImageRead::GetResolution() const
{
    const TMyAppStrings& strings = GetAppStrings();
    const int x = m_impl->OptionOr(wxIMAGE_OPTION_RESOLUTIONX, strings.DefaultResolutionX);
    const int y = m_impl->OptionOr(wxIMAGE_OPTION_RESOLUTIONY, strings.DefaultResolutionY);
    return IsTransposing(m_impl->orientation) ? std::make_pair(y, x) : std::make_pair(x, y);
}

int TMyImageRead::GetResolutionUnit() const
{
    return m_impl->OptionOr(wxIMAGE_OPTION_RESOLUTIONUNIT, GetAppStrings().DefaultResolutionUnit);
}

wxImage TMyImageRead::GetOriented(int rotation) const
{
    return TMyImageCache::Reading().Orient(m_impl->decoded, m_impl->orientation, rotation);
}

wxImage TMyImageRead::GetScaledOriented(int rotation, double factor) const
{
    TMyImageCache& implementation = TMyImageCache::Reading();
    const wxImage scaled = implementation.Scale(m_impl->decoded, factor);
    return implementation.Orient(scaled, m_impl->orientation, rotation);
}

wxImage TMyImageRead::GetThumbnail(int rotation, const wxSize& target) const
{
    if (!IsOk())
        return wxImage();
    // A sliver of a picture still gets a one-pixel-wide thumbnail.
    const wxSize upright(std::max(target.x, 1), std::max(target.y, 1));
    const wxSize size = IsTransposing(m_impl->orientation) ? wxSize(upright.y, upright.x) : upright;
    const wxImage scaled = TMyImageCache::ScaleTo(m_impl->decoded, size);
    return TMyImageCache::Reading().Orient(scaled, m_impl->orientation, rotation);
}

int TMyImageRead::ReadExifOrientation(const wxString& path, const wxImage& decoded)
{
    return ReadExifOrientation(path, decoded, GetOptionStore().UseExifOrientation());
}

int TMyImageRead::ReadExifOrientation(const wxString& path, const wxImage& decoded,
                                      bool useExifOrientation)
{
    if (!useExifOrientation || !decoded.IsOk())
        return Upright;
    const wxBitmapType type = decoded.GetType();
    if (type != wxBITMAP_TYPE_JPEG && type != wxBITMAP_TYPE_TIFF)
        return Upright;
    return ReadFileOrientation(path, type);
}

TMyImageRead::CacheScope::CacheScope()
{
    TMyImageCache::SetReading(std::make_unique<TMyImageCache::ImplCache>());
}

TMyImageRead::CacheScope::~CacheScope()
{
    TMyImageCache::SetReading(std::make_unique<TMyImageCache::Impl>());
}
