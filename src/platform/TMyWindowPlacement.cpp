/*
 * Converts a window placement to a byte record of eleven 32-bit little-endian fields and back.
 * Fields fixes the one field order that encoding and comparison share, and Decode reads the fields
 * back in that same order.
 */
#include "platform/TMyWindowPlacement.h"

namespace {

void PutField(std::vector<unsigned char>& bytes, std::uint32_t value)
{
    // Least significant byte first, so 0x11223344 appends 44 33 22 11.
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<unsigned char>(value >> shift));
}

std::uint32_t GetField(const std::vector<unsigned char>& bytes, std::size_t index)
{
    std::uint32_t value = 0;
    // Rebuilds the field from its highest byte down, undoing PutField; the caller must ensure
    // `bytes` holds index * 4 + 4 bytes.
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | bytes[index * 4 + i];
    return value;
}

std::array<std::uint32_t, 11> Fields(const TMyWindowPlacement& p)
{
    // Signed coordinates travel as their bit pattern, so -1 is stored as 0xFFFFFFFF and turned
    // back by `s` in Decode.
    auto u = [](std::int32_t v) { return static_cast<std::uint32_t>(v); };
    return {p.length, p.flags, p.showCmd,
            u(p.minPosition.x), u(p.minPosition.y), u(p.maxPosition.x), u(p.maxPosition.y),
            u(p.normalPosition.left), u(p.normalPosition.top),
            u(p.normalPosition.right), u(p.normalPosition.bottom)};
}

} // namespace

std::vector<unsigned char> TMyWindowPlacement::Encode() const
{
    std::vector<unsigned char> bytes;
    bytes.reserve(RecordSize);
    for (std::uint32_t field : Fields(*this))
        PutField(bytes, field);
    return bytes;
}

bool TMyWindowPlacement::Decode(const std::vector<unsigned char>& bytes, TMyWindowPlacement& out)
{
    // A record of the wrong size, or whose first field differs from RecordSize, is refused with
    // `out` left unchanged.
    if (bytes.size() != RecordSize || GetField(bytes, 0) != RecordSize)
        return false;
    auto s = [&](std::size_t i) { return static_cast<std::int32_t>(GetField(bytes, i)); };
    out.length = GetField(bytes, 0);
    out.flags = GetField(bytes, 1);
    out.showCmd = GetField(bytes, 2);
    out.minPosition = {s(3), s(4)};
    out.maxPosition = {s(5), s(6)};
    out.normalPosition = {s(7), s(8), s(9), s(10)};
    return true;
}

bool TMyWindowPlacement::operator==(const TMyWindowPlacement& other) const
{
    // Compares every field, length and flags included.
    return Fields(*this) == Fields(other);
}
