#include "image/TMyGifScreen.h"

#include <wx/ffile.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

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
// An LZW code stands for at most one dictionary entry's worth of pixels.
constexpr std::uint64_t MaxPixelsPerCode = 4096;

size_t ColourTableLength(unsigned char flags)
{
    return (flags & 0x80) ? size_t{3} << ((flags & 7) + 1) : 0;
}

int ReadLittle16(const std::vector<unsigned char>& bytes, size_t pos)
{
    return bytes[pos] | bytes[pos + 1] << 8;
}

// Walks a chain of data sub-blocks from `pos`, adding their lengths to
// `dataBytes`; false when the file ends inside the chain.
bool SkipSubBlocks(const std::vector<unsigned char>& bytes, size_t& pos, std::uint64_t& dataBytes)
{
    while (pos < bytes.size()) {
        const size_t length = bytes[pos++];
        if (length == 0)
            return true;
        pos += length;
        dataBytes += length;
    }
    return false;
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
    std::uint64_t dataBytes = 0;
    if (!SkipSubBlocks(bytes, pos, dataBytes))
        return false;
    const std::uint64_t shortestCodes = dataBytes * 8 / (codeSize + 1);
    return width * height <= (shortestCodes + 1) * MaxPixelsPerCode;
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
    std::uint64_t ignored = 0;
    return SkipSubBlocks(bytes, pos, ignored);
}

}  // namespace

bool TMyGifScreen::IsUnsafe(const wxString& path)
{
    wxFFile file(path, "rb");
    char signature[3] = {};
    if (!file.IsOpened() || file.Read(signature, 3) != 3 || std::memcmp(signature, "GIF", 3) != 0)
        return false;
    std::vector<unsigned char> bytes(static_cast<size_t>(std::max<wxFileOffset>(file.Length(), 0)));
    if (!file.Seek(0) || file.Read(bytes.data(), bytes.size()) != bytes.size())
        return true;
    return IsUnsafe(bytes);
}

bool TMyGifScreen::IsUnsafe(const std::vector<unsigned char>& bytes)
{
    if (bytes.size() < 3 || std::memcmp(bytes.data(), "GIF", 3) != 0)
        return false;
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
