#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The 44-byte window placement record kept in the settings under the same
// layout as the Windows structure, so that stored values stay interchangeable.
struct TMyWindowPlacement {
    struct Point { std::int32_t x = 0; std::int32_t y = 0; };
    struct Rect { std::int32_t left = 0; std::int32_t top = 0; std::int32_t right = 0; std::int32_t bottom = 0; };

    static constexpr std::uint32_t RecordSize = 44;
    static constexpr std::uint32_t ShowNormal = 1;
    static constexpr std::uint32_t ShowMinimized = 2;
    static constexpr std::uint32_t ShowMaximized = 3;

    std::uint32_t length = RecordSize;
    std::uint32_t flags = 0;
    std::uint32_t showCmd = ShowNormal;
    Point minPosition;
    Point maxPosition;
    Rect normalPosition;

    // Little-endian bytes in field order.
    std::vector<unsigned char> Encode() const;
    // False (and `out` untouched) unless `bytes` is exactly 44 bytes whose length field is 44.
    static bool Decode(const std::vector<unsigned char>& bytes, TMyWindowPlacement& out);

    bool operator==(const TMyWindowPlacement& other) const;
};
