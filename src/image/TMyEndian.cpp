/*
 * Reads unsigned integers in either byte order by fetching a fixed number of bytes from the stream
 * and shifting them together.
 */
#include "image/TMyEndian.h"

#include <array>

namespace {

// The next `N` bytes, or nothing (all zero) when the stream runs out.
template <std::size_t N>
std::array<std::uint8_t, N> ReadBytes(std::istream& in)
{
    std::array<char, N> raw{};
    std::array<std::uint8_t, N> bytes{};
    // A short read leaves every byte zero, even those already read, so a partial value never comes
    // back.
    if (in.read(raw.data(), N))
        for (std::size_t i = 0; i < N; ++i)
            bytes[i] = static_cast<std::uint8_t>(raw[i]);
    return bytes;
}

}  // namespace

std::uint16_t TMyEndian::Big::Read16(std::istream& in) const
{
    const auto b = ReadBytes<2>(in);
    // The bytes 0x12, 0x34 give 0x1234 here and 0x3412 from the little-endian reader.
    return static_cast<std::uint16_t>(b[0] << 8 | b[1]);
}

std::uint32_t TMyEndian::Big::Read32(std::istream& in) const
{
    const auto b = ReadBytes<4>(in);
    // Each byte is widened to 32 bits before shifting, so a top byte of 0x80 or more does not
    // overflow a signed int.
    return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
}

std::uint16_t TMyEndian::Little::Read16(std::istream& in) const
{
    const auto b = ReadBytes<2>(in);
    return static_cast<std::uint16_t>(b[1] << 8 | b[0]);
}

std::uint32_t TMyEndian::Little::Read32(std::istream& in) const
{
    const auto b = ReadBytes<4>(in);
    return std::uint32_t{b[3]} << 24 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[1]} << 8 | b[0];
}
