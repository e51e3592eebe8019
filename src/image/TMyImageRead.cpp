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
#include "image/TMyPictureDecoder.h"
#include "image/NMyImageTypes.h"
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

// The cache scopes open on this thread.
thread_local int t_openCacheScopes = 0;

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

std::uint32_t ReadLittle32(std::istream& in)
{
    return TMyEndian::Little().Read32(in);
}

// Walks a WebP file's RIFF chunks up to its EXIF chunk; the stream is then
// at the chunk's TIFF header (after an "Exif\0\0" some writers put first).
bool FindWebpExif(std::istream& in)
{
    static const std::array<char, 4> Riff{'R', 'I', 'F', 'F'};
    static const std::array<char, 4> Webp{'W', 'E', 'B', 'P'};
    static const std::array<char, 4> Exif{'E', 'X', 'I', 'F'};
    static const std::array<char, 6> ExifId{'E', 'x', 'i', 'f', '\0', '\0'};
    std::array<char, 4> id{};
    if (!in.read(id.data(), id.size()) || id != Riff)
        return false;
    ReadLittle32(in);
    if (!in.read(id.data(), id.size()) || id != Webp)
        return false;
    while (in.read(id.data(), id.size())) {
        const std::uint32_t size = ReadLittle32(in);
        if (!in)
            return false;
        if (id == Exif) {
            std::array<char, 6> prefix{};
            if (!in.read(prefix.data(), prefix.size()))
                return false;
            return prefix == ExifId || static_cast<bool>(in.seekg(-6, std::ios::cur));
        }
        // Chunks are padded to an even length; their data is passed over
        // without reading it.
        if (!in.seekg(static_cast<std::streamoff>(size) + (size & 1), std::ios::cur))
            return false;
    }
    return false;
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
    if (type == NMyImageTypes::Webp && !FindWebpExif(in))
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

// The Exif orientation recorded for a file of `type`, 1 where none counts. A
// HEIF file's Exif data is not among them: libheif has turned the picture by
// the file's own transformations already.
int RecordedOrientation(const wxString& path, wxBitmapType type, bool useExifOrientation)
{
    const bool recorded = type == wxBITMAP_TYPE_JPEG || type == wxBITMAP_TYPE_TIFF || type == NMyImageTypes::Webp;
    if (!useExifOrientation || !recorded)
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

// A HEIF or WebP file: the size as shown; such files record no resolution.
TMyFileFacts FactsOf(const TMyPictureDecoder& header)
{
    return {true, header.GetType(), header.GetSize(), {}, {}, {}};
}

// `upright` in the stored picture's terms.
wxSize Stored(const wxSize& upright, int orientation)
{
    return IsTransposing(orientation) ? wxSize(upright.y, upright.x) : upright;
}

// `picture` at exactly `size`, scaled with `quality`.
wxImage Sized(const wxImage& picture, const wxSize& size, wxImageResizeQuality quality)
{
    if (!picture.IsOk() || picture.GetSize() == size)
        return picture;
    return TMyImageCache::ScaleTo(picture, size, quality);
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
    Impl(const wxString& path, bool useExifOrientation, const wxColour& background, const std::atomic<bool>* stop)
        : path(path),
          stop(stop),
          backgroundRed(background.Red()),
          backgroundGreen(background.Green()),
          backgroundBlue(background.Blue()),
          opened(std::make_unique<TMyJpegDecoder>(path))
    {
        lazyJpeg = opened->IsOk();
        if (lazyJpeg) {
            facts = FactsOf(*opened);
        } else {
            opened.reset();
            OpenOther();
        }
        const int recorded = RecordedOrientation(path, facts.type, useExifOrientation && facts.ok);
        orientation = OrientationLeftByDecoder(facts.type, recorded);
    }

    // A HEIF or WebP file has its header read; any other file is decoded.
    void OpenOther()
    {
        openedPicture = TMyPictureDecoder::Open(path);
        if (openedPicture) {
            lazyPicture = openedPicture->IsOk();
            if (lazyPicture)
                facts = FactsOf(*openedPicture);
            else
                openedPicture.reset();
            return;
        }
        decoded = stop ? TMyImageCache::Decode(path, stop) : TMyImageCache::Reading().Load(path);
        facts = FactsOf(decoded);
    }

    bool IsLazy() const { return lazyJpeg || lazyPicture; }

    // The full-size picture, decoded on first use for a JPEG, HEIF or WebP
    // file; not IsOk if the file no longer decodes to the size its header
    // gave.
    const wxImage& Full() const
    {
        if (!IsLazy())
            return decoded;
        std::call_once(fullDecoded, [this] {
            wxImage picture = stop ? TMyImageCache::Decode(path, stop) : TMyImageCache::Reading().Load(path);
            if (!picture.IsOk())
                picture = DecodeOpened();
            if (picture.IsOk() && picture.GetSize() == facts.stored)
                full = picture;
        });
        return full;
    }

    // The whole picture from the decoder that read the header, when it is
    // still unused: the path may lead to another file by now.
    wxImage DecodeOpened() const
    {
        if (const std::unique_ptr<TMyJpegDecoder> header = TakeOpened())
            return header->ReadImage(stop);
        if (const std::unique_ptr<TMyPictureDecoder> header = TakeOpenedPicture())
            return header->ReadImage(wxSize(), stop);
        return wxImage();
    }

    // The decoder that read the header, for the first decode only; null once
    // taken. Its file is the one the facts describe even when the path has
    // been given to another file since.
    std::unique_ptr<TMyJpegDecoder> TakeOpened() const
    {
        std::lock_guard<std::mutex> lock(openedMutex);
        return std::move(opened);
    }

    std::unique_ptr<TMyPictureDecoder> TakeOpenedPicture() const
    {
        std::lock_guard<std::mutex> lock(openedMutex);
        return std::move(openedPicture);
    }

    // The smallest picture at least `target` a JPEG, HEIF or WebP file gives
    // cheaply, from the opened file while it is unused.
    wxImage AtLeast(const wxSize& target) const
    {
        if (lazyPicture) {
            std::unique_ptr<TMyPictureDecoder> decoder = TakeOpenedPicture();
            if (!decoder)
                decoder = TMyPictureDecoder::Open(path);
            return decoder && decoder->GetType() == facts.type ? decoder->ReadImage(target, stop) : wxImage();
        }
        std::unique_ptr<TMyJpegDecoder> decoder = TakeOpened();
        if (!decoder)
            decoder = std::make_unique<TMyJpegDecoder>(path);
        decoder->ScaleToAtLeast(target);
        return decoder->ReadImage(stop);
    }

    // Whether a HEIF or WebP file gives a picture for `target` that is
    // smaller than the whole one.
    bool HasSmallerPicture(const wxSize& target) const
    {
        if (!lazyPicture)
            return false;
        std::lock_guard<std::mutex> lock(openedMutex);
        if (!openedPicture)
            return true;
        const wxSize read = openedPicture->GetReadSize(target);
        return read.x < facts.stored.x || read.y < facts.stored.y;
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

    // The colour transparent pixels show, made afresh for each use: the
    // toolkit's colours count their references without locks, and readers
    // live on workers.
    wxColour Background() const { return wxColour(backgroundRed, backgroundGreen, backgroundBlue); }

    const wxString path;
    const std::atomic<bool>* const stop;
    const unsigned char backgroundRed;
    const unsigned char backgroundGreen;
    const unsigned char backgroundBlue;
    // A JPEG that TMyJpegDecoder takes: decoded only as each picture is asked for.
    bool lazyJpeg = false;
    // A HEIF or WebP file: the same.
    bool lazyPicture = false;
    TMyFileFacts facts;
    // The decoded picture exactly as the decoder delivered it (other formats).
    wxImage decoded;
    // The Exif orientation still to apply to the stored picture.
    int orientation = Upright;

private:
    mutable std::mutex openedMutex;
    mutable std::unique_ptr<TMyJpegDecoder> opened;
    mutable std::unique_ptr<TMyPictureDecoder> openedPicture;
    mutable std::once_flag fullDecoded;
    mutable wxImage full;
};

TMyImageRead::TMyImageRead(const wxString& path)
    : TMyImageRead(path, GetOptionStore().UseExifOrientation(), GetOptionStore().BackgroundColor())
{
}

TMyImageRead::TMyImageRead(const wxString& path, bool useExifOrientation, const wxColour& background,
                           const std::atomic<bool>* stop)
    : m_impl(std::make_shared<const Impl>(path, useExifOrientation, background, stop))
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
    TMyImageCache& implementation = TMyImageCache::Reading();
    const wxImage flat = implementation.Flatten(m_impl->Full(), m_impl->Background());
    return implementation.Orient(flat, m_impl->orientation, rotation);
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
    if (m_impl->HasSmallerPicture(target)) {
        const wxImage reduced = m_impl->AtLeast(target);
        if (reduced.IsOk() && reduced.GetWidth() >= target.x && reduced.GetHeight() >= target.y)
            return implementation.Orient(Sized(implementation.Flatten(reduced, m_impl->Background()), target, quality),
                                         m_impl->orientation, rotation);
    }
    const wxImage flat = implementation.Flatten(m_impl->Full(), m_impl->Background());
    return implementation.Orient(implementation.Scale(flat, factor, quality), m_impl->orientation, rotation);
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
    const wxImage source = m_impl->IsLazy() ? m_impl->AtLeast(size) : m_impl->decoded;
    TMyImageCache& implementation = TMyImageCache::Reading();
    const wxImage flat = implementation.Flatten(source, m_impl->Background());
    return implementation.Orient(Sized(flat, size, GetAppStrings().ScaleQuality), m_impl->orientation, rotation);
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
    return ReadExifOrientation(path, decoded.GetType(), useExifOrientation);
}

int TMyImageRead::ReadExifOrientation(const wxString& path, wxBitmapType type, bool useExifOrientation)
{
    return RecordedOrientation(path, type, useExifOrientation);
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
    if (t_openCacheScopes++ == 0)
        TMyImageCache::SetReading(std::make_unique<TMyImageCache::ImplCache>());
}

TMyImageRead::CacheScope::~CacheScope()
{
    if (--t_openCacheScopes == 0)
        TMyImageCache::SetReading(std::make_unique<TMyImageCache::Impl>());
}
