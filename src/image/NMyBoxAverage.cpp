/*
 * Box-average scaling whose box arithmetic runs in long long, so very long sides still get valid
 * spans. Boxes maps each scaled row or column to a span of source pixels. Scale walks the scaled
 * pixels row by row, has SumBox total each row span times column span, and divides by the alpha
 * weight. FitsToolkit tells callers when the toolkit's own scaler stays within int.
 */
#include "image/NMyBoxAverage.h"

#include <climits>
#include <cstddef>
#include <vector>

using NMyBoxAverage::TMyBox;

namespace {

// Sums of one box in the toolkit's terms: colours weighted by alpha (by 1
// without an alpha channel), the weights themselves and the pixel count.
struct TMyBoxSums {
    double red = 0;
    double green = 0;
    double blue = 0;
    double weight = 0;
    int pixels = 0;
};

TMyBoxSums SumBox(const wxImage& image, const TMyBox& rows, const TMyBox& columns)
{
    const unsigned char* data = image.GetData();
    const unsigned char* alpha = image.GetAlpha();
    const size_t width = static_cast<size_t>(image.GetWidth());
    TMyBoxSums sums;
    for (int y = rows.first; y <= rows.last; ++y)
        for (int x = columns.first; x <= columns.last; ++x) {
            const size_t index = static_cast<size_t>(y) * width + static_cast<size_t>(x);
            // Without an alpha channel each pixel weighs 1, so the weight total equals the pixel
            // count.
            const int weight = alpha ? alpha[index] : 1;
            sums.red += data[3 * index] * weight;
            sums.green += data[3 * index + 1] * weight;
            sums.blue += data[3 * index + 2] * weight;
            sums.weight += weight;
            ++sums.pixels;
        }
    return sums;
}

// A box without any weight (fully transparent) averages to black, as in the toolkit.
unsigned char Average(double sum, double weight)
{
    // Integer conversion truncates, matching the toolkit's averages.
    return weight != 0 ? static_cast<unsigned char>(sum / weight) : 0;
}

} // namespace

std::vector<TMyBox> NMyBoxAverage::Boxes(int from, int to)
{
    std::vector<TMyBox> boxes(static_cast<size_t>(to));
    for (int i = 0; i < to; ++i) {
        const long long start = static_cast<long long>(i) * from;
        const long long end = start + from;
        // Example, 5 pixels scaled to 2: i=0 has start 0 and end 5, giving box 0 to (5+1)/2-1=2;
        // i=1 has start 5 and end 10, giving box 5/2=2 to (10+1)/2-1=4, so neighbouring boxes
        // share source pixel 2.
        boxes[i] = {static_cast<int>(start / to), static_cast<int>((end + to - 1) / to - 1)};
    }
    return boxes;
}

bool NMyBoxAverage::FitsToolkit(const wxSize& from, const wxSize& to)
{
    // Besides the boxes, the toolkit indexes the source's colour bytes in int.
    const long long limit = INT_MAX;
    // Each product is formed in long long, so the check itself cannot overflow.
    return static_cast<long long>(from.x) * to.x <= limit && static_cast<long long>(from.y) * to.y <= limit &&
           3LL * from.x * from.y <= limit;
}

wxImage NMyBoxAverage::Scale(const wxImage& image, const wxSize& size)
{
    wxImage result(size, false);
    // Alpha is allocated before filling, so the alpha pointer taken below is non-null exactly when
    // the source has alpha.
    if (image.HasAlpha())
        result.SetAlpha();
    if (image.HasMask())
        result.SetMaskColour(image.GetMaskRed(), image.GetMaskGreen(), image.GetMaskBlue());
    const std::vector<TMyBox> rows = Boxes(image.GetHeight(), size.y);
    const std::vector<TMyBox> columns = Boxes(image.GetWidth(), size.x);
    unsigned char* data = result.GetData();
    unsigned char* alpha = result.GetAlpha();
    for (const TMyBox& row : rows)
        for (const TMyBox& column : columns) {
            const TMyBoxSums sums = SumBox(image, row, column);
            *data++ = Average(sums.red, sums.weight);
            *data++ = Average(sums.green, sums.weight);
            *data++ = Average(sums.blue, sums.weight);
            if (alpha)
                *alpha++ = static_cast<unsigned char>(sums.weight / sums.pixels);
        }
    return result;
}
