#pragma once

#include <wx/image.h>

// Test pictures for the benchmarks.
namespace NMyBenchPicture {

// Smooth gradients with fine grain, so that decoding and compressing the
// picture cost what a photograph costs; `seed` makes pictures distinct.
inline wxImage Photograph(const wxSize& size, int seed = 0)
{
    const int width = size.x;
    const int height = size.y;
    wxImage image(width, height, false);
    unsigned char* pixel = image.GetData();
    unsigned int noise = 12345u + static_cast<unsigned int>(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            noise = noise * 1103515245u + 12345u;
            const int grain = static_cast<int>(noise >> 27);
            *pixel++ = static_cast<unsigned char>((x * 255 / width + seed * 11) / 2 + grain * 3);
            *pixel++ = static_cast<unsigned char>(y * 255 / height / 2 + grain * 2);
            *pixel++ = static_cast<unsigned char>((x + y + seed * 37) % 256 / 2 + grain * 4);
        }
    image.SetOption(wxIMAGE_OPTION_QUALITY, 90);
    return image;
}

}  // namespace NMyBenchPicture
