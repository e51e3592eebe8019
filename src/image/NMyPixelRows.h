#pragma once

#include <wx/colour.h>

#include <cstddef>

// Rows of packed pixels of 3 bytes (red, green, blue), one row after the other.
namespace NMyPixelRows {

// Paints `count` rows of `width` pixels from `rows` on in `colour`: the first
// row pixel by pixel, the others copied from it, which is fast enough for a
// band of a large output or a placeholder of a 12 MP picture.
void Fill(unsigned char* rows, std::size_t width, std::size_t count, const wxColour& colour);

} // namespace NMyPixelRows
