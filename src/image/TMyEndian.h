#pragma once

#include <cstdint>
#include <istream>

// Reads TIFF's 16- and 32-bit unsigned integers in one byte order. A read
// that runs out of bytes yields 0 and leaves the stream failed.
class TMyEndian {
public:
    virtual ~TMyEndian() = default;
    virtual std::uint16_t Read16(std::istream& in) const = 0;
    virtual std::uint32_t Read32(std::istream& in) const = 0;

    class Big;
    class Little;
};

// Most significant byte first ("MM").
class TMyEndian::Big : public TMyEndian {
public:
    std::uint16_t Read16(std::istream& in) const override;
    std::uint32_t Read32(std::istream& in) const override;
};

// Least significant byte first ("II").
class TMyEndian::Little : public TMyEndian {
public:
    std::uint16_t Read16(std::istream& in) const override;
    std::uint32_t Read32(std::istream& in) const override;
};
