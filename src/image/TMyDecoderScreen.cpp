#include "image/TMyDecoderScreen.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <string_view>

namespace {

constexpr unsigned char ExtensionIntroducer = 0x21;
constexpr unsigned char ImageSeparator = 0x2C;
constexpr unsigned char Trailer = 0x3B;
constexpr unsigned char GraphicControlLabel = 0xF9;
// Label, block size 4, four bytes of fields, terminator.
constexpr size_t GraphicControlLength = 7;
constexpr size_t HeaderLength = 13;
constexpr size_t ScreenFlagsOffset = 10;
constexpr size_t DescriptorLength = 9;
constexpr size_t DescriptorFlagsOffset = 8;
constexpr int MaxLzwCodeSize = 8;
constexpr int MaxLzwCodeWidth = 12;
// The dictionary size; also the most pixels one code can stand for.
constexpr int MaxLzwCodes = 1 << MaxLzwCodeWidth;
constexpr size_t TgaHeaderLength = 18;
// Enough for the numbers and comments of any sensible PNM header.
constexpr size_t PnmHeaderLength = 4096;

size_t ColourTableLength(unsigned char flags)
{
    return (flags & 0x80) ? size_t{3} << ((flags & 7) + 1) : 0;
}

int ReadLittle16(const std::vector<unsigned char>& bytes, size_t pos)
{
    return bytes[pos] | bytes[pos + 1] << 8;
}

// Walks a chain of data sub-blocks from `pos`, appending their bytes to
// `data` unless it is null and noting the last sub-block's length in
// `lastBlock`; false when the file ends inside the chain.
bool ReadSubBlocks(const std::vector<unsigned char>& bytes, size_t& pos,
                   std::vector<unsigned char>* data, size_t* lastBlock = nullptr)
{
    while (pos < bytes.size()) {
        const size_t length = bytes[pos++];
        if (length == 0)
            return true;
        if (pos + length > bytes.size())
            return false;
        if (data)
            data->insert(data->end(), bytes.begin() + pos, bytes.begin() + pos + length);
        if (lastBlock)
            *lastBlock = length;
        pos += length;
    }
    return false;
}

// Reads the variable-width codes of an LZW stream, least significant bit first.
class TMyLzwCodeReader {
public:
    explicit TMyLzwCodeReader(const std::vector<unsigned char>& data) : m_data(data) {}

    // False when the data ends before a whole code.
    bool Read(int width, int& code)
    {
        while (m_bitCount < width) {
            if (m_next == m_data.size())
                return false;
            m_bits |= std::uint32_t{m_data[m_next++]} << m_bitCount;
            m_bitCount += 8;
        }
        code = static_cast<int>(m_bits & ((1u << width) - 1));
        m_bits >>= width;
        m_bitCount -= width;
        return true;
    }

    // How many bytes the codes read so far reach into.
    size_t BytesRead() const { return m_next; }

private:
    const std::vector<unsigned char>& m_data;
    size_t m_next = 0;
    std::uint32_t m_bits = 0;
    int m_bitCount = 0;
};

// Follows the dictionary an LZW decoder builds and checks that every code
// refers to a literal or to an entry that exists (or is being made) by then.
// The decoder takes such codes as indices without checking them. An end code
// must lie in the last `lastBlock` bytes (the last sub-block): the decoder
// stops reading in the middle of the chain otherwise and takes the rest of
// the image data for blocks.
bool IsLzwStreamSound(const std::vector<unsigned char>& data, int codeSize, size_t lastBlock)
{
    const int clear = 1 << codeSize;
    const int end = clear + 1;
    int width = codeSize + 1;
    int next = clear + 2;
    bool afterClear = true;
    TMyLzwCodeReader reader(data);
    int code = 0;
    while (reader.Read(width, code)) {
        if (code == clear) {
            width = codeSize + 1;
            next = clear + 2;
            afterClear = true;
            continue;
        }
        if (code == end)
            return reader.BytesRead() + lastBlock > data.size();
        if (code > (afterClear ? clear - 1 : next))
            return false;
        if (!afterClear && next < MaxLzwCodes && ++next >= (1 << width) && width < MaxLzwCodeWidth)
            ++width;
        afterClear = false;
    }
    return true;
}

// Checks one image from just after its separator; false when decoding it is
// unsafe. Leaves `pos` after the image's data.
bool IsImageSafe(const std::vector<unsigned char>& bytes, size_t& pos)
{
    if (pos + DescriptorLength >= bytes.size())
        return false;
    const std::uint64_t width = ReadLittle16(bytes, pos + 4);
    const std::uint64_t height = ReadLittle16(bytes, pos + 6);
    pos += DescriptorLength + ColourTableLength(bytes[pos + DescriptorFlagsOffset]);
    if (pos >= bytes.size())
        return false;
    const int codeSize = bytes[pos++];
    if (codeSize < 1 || codeSize > MaxLzwCodeSize)
        return false;
    std::vector<unsigned char> data;
    size_t lastBlock = 0;
    if (!ReadSubBlocks(bytes, pos, &data, &lastBlock) || !IsLzwStreamSound(data, codeSize, lastBlock))
        return false;
    const std::uint64_t shortestCodes = data.size() * 8 / (codeSize + 1);
    return width * height <= (shortestCodes + 1) * MaxLzwCodes;
}

// Checks one extension from just after its introducer. The decoder reads a
// graphic control extension by its fixed layout, so only that layout is
// accepted; others are skipped by their sub-blocks as everywhere.
bool IsExtensionSafe(const std::vector<unsigned char>& bytes, size_t& pos)
{
    if (pos >= bytes.size())
        return false;
    if (bytes[pos] == GraphicControlLabel) {
        const size_t end = pos + GraphicControlLength;
        if (end > bytes.size() || bytes[pos + 1] != 4 || bytes[end - 1] != 0)
            return false;
        pos = end;
        return true;
    }
    ++pos;
    return ReadSubBlocks(bytes, pos, nullptr);
}

// A GIF whose block grammar or LZW stream the decoder cannot take safely.
bool IsGifUnsafe(const std::vector<unsigned char>& bytes)
{
    if (bytes.size() < HeaderLength)
        return true;
    size_t pos = HeaderLength + ColourTableLength(bytes[ScreenFlagsOffset]);
    while (pos < bytes.size()) {
        const unsigned char block = bytes[pos++];
        if (block == Trailer)
            return false;
        const bool safe = (block == ExtensionIntroducer && IsExtensionSafe(bytes, pos)) ||
                          (block == ImageSeparator && IsImageSafe(bytes, pos));
        if (!safe)
            return true;
    }
    // Past the end only when the global colour table is cut short.
    return pos > bytes.size();
}

// The TGA decoder looks colour-mapped pixels up in the colour map without
// checking that the file has one, writes the map from its first index on
// into room for its length only, and counts with signed 16-bit numbers. Only
// maps from index 0 of fewer than 0x8000 entries are passed.
bool IsTgaUnsafe(const std::vector<unsigned char>& bytes)
{
    constexpr size_t ColourMapTypeOffset = 1;
    constexpr size_t ImageTypeOffset = 2;
    constexpr size_t MapFirstIndexOffset = 3;
    constexpr size_t MapLengthOffset = 5;
    constexpr unsigned char ColourMapped = 1;
    constexpr unsigned char ColourMappedRle = 9;
    constexpr int MaxMapCount = 0x7FFF;
    if (bytes.size() <= ImageTypeOffset)
        return false;
    const unsigned char imageType = bytes[ImageTypeOffset];
    const bool colourMapped = imageType == ColourMapped || imageType == ColourMappedRle;
    if (bytes[ColourMapTypeOffset] != 1)
        return colourMapped;
    if (bytes.size() < MapLengthOffset + 2)
        return true;
    return ReadLittle16(bytes, MapFirstIndexOffset) != 0 ||
           ReadLittle16(bytes, MapLengthOffset) > MaxMapCount;
}

// Skips comment lines that start right at `pos`; the PNM decoder looks for
// them only there, not after white space.
void SkipPnmComments(const std::vector<unsigned char>& bytes, size_t& pos)
{
    while (pos < bytes.size() && bytes[pos] == '#') {
        const auto endOfLine = std::find(bytes.begin() + pos, bytes.end(), '\n');
        pos = std::min(static_cast<size_t>(endOfLine - bytes.begin()) + 1, bytes.size());
    }
}

// Reads a header number as the PNM decoder's text reading does: white space
// skipped, then digits; anything else reads as 0 and stays unread.
unsigned long ReadPnmNumber(const std::vector<unsigned char>& bytes, size_t& pos)
{
    while (pos < bytes.size() && std::isspace(bytes[pos]))
        ++pos;
    unsigned long number = 0;
    for (; pos < bytes.size() && std::isdigit(bytes[pos]); ++pos)
        number = std::min(number * 10 + (bytes[pos] - '0'), 0xFFFFFFFFul);
    return number;
}

// The PNM decoder skips the rest of the magic number's line, reads width,
// height and maximum value and divides by the maximum: a 0 there (or any
// header number the decoder would read as 0) must not reach it. Comment lines
// are passed only before the width; where else the decoder takes a "#" for a
// comment depends on how far its text reading has looked ahead.
bool IsPnmUnsafe(const std::vector<unsigned char>& bytes)
{
    const std::string_view withMaximum = "2356";
    if (bytes.size() < 2 || bytes[0] != 'P' || withMaximum.find(bytes[1]) == std::string_view::npos)
        return false;
    const auto endOfLine = std::find(bytes.begin(), bytes.end(), '\n');
    if (endOfLine == bytes.end())
        return true;
    size_t pos = static_cast<size_t>(endOfLine - bytes.begin()) + 1;
    SkipPnmComments(bytes, pos);
    const unsigned long width = ReadPnmNumber(bytes, pos);
    const unsigned long height = ReadPnmNumber(bytes, pos);
    const unsigned long maximum = ReadPnmNumber(bytes, pos);
    return width == 0 || height == 0 || maximum == 0;
}

// Up to `limit` bytes from the stream's position, to which it is set back.
std::vector<unsigned char> ReadAhead(wxInputStream& stream, size_t limit)
{
    constexpr size_t Chunk = 65536;
    const wxFileOffset start = stream.TellI();
    std::vector<unsigned char> bytes;
    while (bytes.size() < limit) {
        const size_t before = bytes.size();
        bytes.resize(before + std::min(Chunk, limit - before));
        bytes.resize(before + stream.Read(bytes.data() + before, bytes.size() - before).LastRead());
        if (bytes.size() == before)
            break;
    }
    stream.SeekI(start);
    return bytes;
}

}  // namespace

bool TMyDecoderScreen::IsUnsafe(wxBitmapType type, wxInputStream& stream)
{
    if (type != wxBITMAP_TYPE_GIF && type != wxBITMAP_TYPE_TGA && type != wxBITMAP_TYPE_PNM)
        return false;
    // The TGA and PNM checks need only the header; the GIF check walks the
    // whole file.
    const size_t wanted = type == wxBITMAP_TYPE_GIF ? std::numeric_limits<size_t>::max()
                          : type == wxBITMAP_TYPE_TGA ? TgaHeaderLength
                                                      : PnmHeaderLength;
    return IsUnsafe(type, ReadAhead(stream, wanted));
}

bool TMyDecoderScreen::IsUnsafe(wxBitmapType type, const std::vector<unsigned char>& bytes)
{
    switch (type) {
    case wxBITMAP_TYPE_GIF: return IsGifUnsafe(bytes);
    case wxBITMAP_TYPE_TGA: return IsTgaUnsafe(bytes);
    case wxBITMAP_TYPE_PNM: return IsPnmUnsafe(bytes);
    default: return false;
    }
}
