/*
 * Fills packed RGB rows with one colour by writing the first row pixel by pixel and copying it
 * into each later row; a count of zero writes nothing.
 */
#include "image/NMyPixelRows.h"

#include <cstring>

void NMyPixelRows::Fill(unsigned char* rows, std::size_t width, std::size_t count, const wxColour& colour)
{
    if (count == 0)
        return;
    const std::size_t stride = width * 3;
    for (std::size_t x = 0; x < stride; x += 3) {
        rows[x] = colour.Red();
        rows[x + 1] = colour.Green();
        rows[x + 2] = colour.Blue();
    }
    for (std::size_t y = 1; y < count; ++y)
        std::memcpy(rows + y * stride, rows, stride);
}
