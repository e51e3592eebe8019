#pragma once

#include <wx/gdicmn.h>
#include <wx/image.h>

#include <vector>

// Box-average scaling that also takes the long sides the toolkit's own
// cannot: wxIMAGE_QUALITY_BOX_AVERAGE works out each side's boxes from
// scaled index x source length in int, which passes 2^31 for a side of
// 300000 pixels scaled to 30000, and then reads outside the picture.
namespace NMyBoxAverage {

// The first and last source pixel that one scaled pixel averages.
struct TMyBox {
    int first;
    int last;
};

// The boxes of a side of `from` pixels scaled to `to`: scaled pixel i
// averages source pixels floor(i x from / to) up to ceil((i + 1) x from / to) - 1.
std::vector<TMyBox> Boxes(int from, int to);

// Whether the toolkit's box averaging of a picture of `from` to `to` stays
// within its int arithmetic.
bool FitsToolkit(const wxSize& from, const wxSize& to);

// `image` box-averaged to `size` (both sides positive) with the toolkit's
// boxes and rounding, so that the result equals the toolkit's wherever that
// one works: scaled pixel i of a side averages source pixels
// floor(i x from / to) up to ceil((i + 1) x from / to) - 1, colours weighted
// by alpha when the image has an alpha channel.
wxImage Scale(const wxImage& image, const wxSize& size);

} // namespace NMyBoxAverage
