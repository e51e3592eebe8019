#pragma once

#include <array>
#include <cstddef>

// Index of each side in a TMyAlignTrimValue, in its storage order.
enum TMySide : std::size_t { SideNorth, SideEast, SideSouth, SideWest, SideCount };

// One value per side of an element, in the order north, east, south, west,
// each starting at `Default`.
template <class T, T Default>
class TMyAlignTrimValue {
public:
    TMyAlignTrimValue() { m_values.fill(Default); }
    TMyAlignTrimValue(T north, T east, T south, T west) : m_values{north, east, south, west} {}

    T& operator[](std::size_t side) { return m_values[side]; }
    const T& operator[](std::size_t side) const { return m_values[side]; }

    T& North() { return m_values[SideNorth]; }
    T& East() { return m_values[SideEast]; }
    T& South() { return m_values[SideSouth]; }
    T& West() { return m_values[SideWest]; }
    const T& North() const { return m_values[SideNorth]; }
    const T& East() const { return m_values[SideEast]; }
    const T& South() const { return m_values[SideSouth]; }
    const T& West() const { return m_values[SideWest]; }

    bool operator==(const TMyAlignTrimValue& other) const { return m_values == other.m_values; }
    bool operator!=(const TMyAlignTrimValue& other) const { return m_values != other.m_values; }

private:
    std::array<T, SideCount> m_values;
};

// Per side: hug that side of the cell.
using TMyAlignFlags = TMyAlignTrimValue<bool, false>;
// Per side, in full-resolution pixels: positive crops, negative adds a
// background-coloured margin.
using TMyTrims = TMyAlignTrimValue<int, 0>;
