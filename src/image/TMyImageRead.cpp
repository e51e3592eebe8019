#include "image/TMyImageRead.h"

#include <wx/stdstream.h>

#include <algorithm>
#include <array>
#include <exception>
#include <mutex>
#include <optional>

#include "base/NMyWorkers.h"
#include "base/TMyAppStrings.h"
#include "image/TMyEndian.h"
#include "image/TMyDecodeStore.h"
#include "image/TMyImageCache.h"
#include "image/TMyJpegDecoder.h"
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

// The Exif orientation recorded for a file of `type`, 1 where none counts.
int RecordedOrientation(const wxString& path, wxBitmapType type, bool useExifOrientation)
{
    if (!useExifOrientation || (type != wxBITMAP_TYPE_JPEG && type != wxBITMAP_TYPE_TIFF))
        return Upright;
    return ReadFileOrientation(path, type);
}

// What a reader knows of its file before any pixel is asked for: from a
// JPEG's header, or from the picture of any other format decoded whole.
struct TMyFileFacts {
    bool ok = false;
    wxBitmapType type = wxBITMAP_TYPE_INVALID;
    wxSize stored;
    std::optional<int> resolutionX;
    std::optional<int> resolutionY;
    std::optional<int> resolutionUnit;
};

std::optional<int> OptionOf(const wxImage& picture, const wxString& name)
{
    return picture.HasOption(name) ? std::optional<int>(picture.GetOptionInt(name)) : std::nullopt;
}

TMyFileFacts FactsOf(const wxImage& decoded)
{
    if (!decoded.IsOk())
        return {};
    return {true,
            decoded.GetType(),
            decoded.GetSize(),
            OptionOf(decoded, wxIMAGE_OPTION_RESOLUTIONX),
            OptionOf(decoded, wxIMAGE_OPTION_RESOLUTIONY),
            OptionOf(decoded, wxIMAGE_OPTION_RESOLUTIONUNIT)};
}

// The same facts as the toolkit's handler records in a full decode.
TMyFileFacts FactsOf(const TMyJpegDecoder& header)
{
    TMyFileFacts facts{true, wxBITMAP_TYPE_JPEG, header.GetSize(), {}, {}, {}};
    if (header.HasDensity()) {
        facts.resolutionX = header.GetDensity().x;
        facts.resolutionY = header.GetDensity().y;
        facts.resolutionUnit = header.GetDensityUnit();
    }
    return facts;
}

// `upright` in the stored picture's terms.
wxSize Stored(const wxSize& upright, int orientation)
{
    return IsTransposing(orientation) ? wxSize(upright.y, upright.x) : upright;
}

// `picture` at exactly `size`.
wxImage Sized(const wxImage& picture, const wxSize& size)
{
    if (!picture.IsOk() || picture.GetSize() == size)
        return picture;
    return TMyImageCache::ScaleTo(picture, size);
}

// Prepares the reduced decode of `path` for `factor`. A decode that fails
// here, even for want of memory, is left to the calls that follow, which
// report it their own way.
void PrepareOne(const wxString& path, double factor)
{
    try {
        const TMyJpegDecoder header(path);
        const wxSize target = TMyImageCache::ScaledSize(header.GetSize(), factor);
        if (header.IsOk() && TMyDecodeStore::IsReducible(header.GetSize(), target))
            TMyDecodeStore::Shared().Obtain(path, target);
    } catch (const std::exception&) {
    }
}

}  // namespace

class TMyImageRead::Impl {
public:
    Impl(const wxString& path, bool useExifOrientation, const std::atomic<bool>* stop)
        : path(path), stop(stop), opened(std::make_unique<TMyJpegDecoder>(path))
    {
        lazyJpeg = opened->IsOk();
        if (lazyJpeg) {
            facts = FactsOf(*opened);
        } else {
            opened.reset();
            decoded = stop ? TMyImageCache::Decode(path, stop) : TMyImageCache::Reading().Load(path);
            facts = FactsOf(decoded);
        }
        const int recorded = RecordedOrientation(path, facts.type, useExifOrientation && facts.ok);
        orientation = OrientationLeftByDecoder(facts.type, recorded);
    }

    // The full-size picture, decoded on first use for a JPEG; not IsOk if the
    // file no longer decodes to the size its header gave.
    const wxImage& Full() const
    {
        if (!lazyJpeg)
            return decoded;
        std::call_once(fullDecoded, [this] {
            wxImage picture = stop ? TMyImageCache::Decode(path, stop) : TMyImageCache::Reading().Load(path);
            if (!picture.IsOk())
                if (const std::unique_ptr<TMyJpegDecoder> header = TakeOpened())
                    picture = header->ReadImage(stop);
            if (picture.IsOk() && picture.GetSize() == facts.stored)
                full = picture;
        });
        return full;
    }

    // The decoder that read the header, for the first decode only; null once
    // taken. Its file is the one the facts describe even when the path has
    // been given to another file since.
    std::unique_ptr<TMyJpegDecoder> TakeOpened() const
    {
        std::lock_guard<std::mutex> lock(openedMutex);
        return std::move(opened);
    }

    // The JPEG at the smallest reduction still at least `target`, from the
    // opened file while it is unused.
    wxImage AtLeast(const wxSize& target) const
    {
        std::unique_ptr<TMyJpegDecoder> decoder = TakeOpened();
        if (!decoder)
            decoder = std::make_unique<TMyJpegDecoder>(path);
        decoder->ScaleToAtLeast(target);
        return decoder->ReadImage(stop);
    }

    // The reduced decode kept for the file, or made from the opened file
    // when the path no longer leads to a JPEG.
    TMyDecodeStore::Picture Reduced(const wxSize& target) const
    {
        if (TMyDecodeStore::Picture kept = TMyDecodeStore::Shared().Obtain(path, target, stop))
            return kept;
        const std::unique_ptr<TMyJpegDecoder> header = TakeOpened();
        return header ? TMyDecodeStore::Decode(*header, target, stop) : nullptr;
    }

    const wxString path;
    const std::atomic<bool>* const stop;
    // A JPEG that TMyJpegDecoder takes: decoded only as each picture is asked for.
    bool lazyJpeg = false;
    TMyFileFacts facts;
    // The decoded picture exactly as the decoder delivered it (other formats).
    wxImage decoded;
    // The Exif orientation still to apply to the stored picture.
    int orientation = Upright;

private:
    mutable std::mutex openedMutex;
    mutable std::unique_ptr<TMyJpegDecoder> opened;
    mutable std::once_flag fullDecoded;
    mutable wxImage full;
};

TMyImageRead::TMyImageRead(const wxString& path)
    : TMyImageRead(path, GetOptionStore().UseExifOrientation())
{
}

TMyImageRead::TMyImageRead(const wxString& path, bool useExifOrientation)
    : TMyImageRead(path, useExifOrientation, nullptr)
{
}

TMyImageRead::TMyImageRead(const wxString& path, bool useExifOrientation, const std::atomic<bool>* stop)
    : m_impl(std::make_shared<const Impl>(path, useExifOrientation, stop))
{
}

bool TMyImageRead::IsOk() const
{
    return m_impl->facts.ok;
}

wxBitmapType TMyImageRead::GetType() const
{
    return m_impl->facts.type;
}

wxSize TMyImageRead::GetSize() const
{
    if (!IsOk())
        return wxSize(0, 0);
    return Stored(m_impl->facts.stored, m_impl->orientation);
}

std::pair<int, int> TMyImageRead::GetResolution() const
{
    const TMyAppStrings& strings = GetAppStrings();
    const int x = m_impl->facts.resolutionX.value_or(strings.DefaultResolutionX);
    const int y = m_impl->facts.resolutionY.value_or(strings.DefaultResolutionY);
    return IsTransposing(m_impl->orientation) ? std::make_pair(y, x) : std::make_pair(x, y);
}

int TMyImageRead::GetResolutionUnit() const
{
    return m_impl->facts.resolutionUnit.value_or(GetAppStrings().DefaultResolutionUnit);
}

wxImage TMyImageRead::GetOriented(int rotation) const
{
    return TMyImageCache::Reading().Orient(m_impl->Full(), m_impl->orientation, rotation);
}

wxImage TMyImageRead::GetScaledOriented(int rotation, double factor) const
{
    return GetScaledOriented(rotation, factor, GetAppStrings().ScaleQuality);
}

wxImage TMyImageRead::GetScaledOriented(int rotation, double factor, wxImageResizeQuality quality) const
{
    TMyImageCache& implementation = TMyImageCache::Reading();
    const wxSize target = TMyImageCache::ScaledSize(m_impl->facts.stored, factor);
    if (m_impl->lazyJpeg && TMyDecodeStore::IsReducible(m_impl->facts.stored, target))
        if (const TMyDecodeStore::Picture reduced = m_impl->Reduced(target))
            return implementation.Orient(implementation.Fit(reduced, target, quality), m_impl->orientation,
                                         rotation);
    const wxImage scaled = implementation.Scale(m_impl->Full(), factor, quality);
    return implementation.Orient(scaled, m_impl->orientation, rotation);
}

bool TMyImageRead::CanScaleLater(double factor) const
{
    const wxSize& stored = m_impl->facts.stored;
    if (!m_impl->lazyJpeg || !TMyDecodeStore::IsReducible(stored, TMyImageCache::ScaledSize(stored, factor)))
        return false;
    TMyJpegDecoder probe(m_impl->path);
    return probe.IsOk() && probe.GetSize() == stored && !probe.IsProgressive() && probe.Start();
}

wxImage TMyImageRead::GetThumbnail(int rotation, const wxSize& target) const
{
    if (!IsOk())
        return wxImage();
    // A sliver of a picture still gets a one-pixel-wide thumbnail.
    const wxSize upright(std::max(target.x, 1), std::max(target.y, 1));
    const wxSize size = Stored(upright, m_impl->orientation);
    const wxImage source = m_impl->lazyJpeg ? m_impl->AtLeast(size) : m_impl->decoded;
    return TMyImageCache::Reading().Orient(Sized(source, size), m_impl->orientation, rotation);
}

int TMyImageRead::ReadExifOrientation(const wxString& path, const wxImage& decoded)
{
    return ReadExifOrientation(path, decoded, GetOptionStore().UseExifOrientation());
}

int TMyImageRead::ReadExifOrientation(const wxString& path, const wxImage& decoded,
                                      bool useExifOrientation)
{
    if (!decoded.IsOk())
        return Upright;
    return RecordedOrientation(path, decoded.GetType(), useExifOrientation);
}

void TMyImageRead::PrepareScaled(const std::vector<wxString>& paths, double factor, unsigned threads)
{
    NMyWorkers::ForEachIndex(paths.size(), threads, [&](std::size_t index) {
        PrepareOne(paths[index], factor);
        return true;
    });
}

void TMyImageRead::PrepareScaled(const std::vector<wxString>& paths, double factor)
{
    PrepareScaled(paths, factor, NMyWorkers::Cores());
}

TMyImageRead::CacheScope::CacheScope()
{
    TMyImageCache::SetReading(std::make_unique<TMyImageCache::ImplCache>());
}

TMyImageRead::CacheScope::~CacheScope()
{
    TMyImageCache::SetReading(std::make_unique<TMyImageCache::Impl>());
}
