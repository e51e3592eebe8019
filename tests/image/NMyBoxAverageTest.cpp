#include <gtest/gtest.h>
#include <wx/colour.h>

#include <cstring>
#include <random>
#include <vector>

#include "image/NMyBoxAverage.h"

namespace {

// Random colours, and random alpha when asked, from a fixed seed.
wxImage NoisePicture(const wxSize& size, bool alpha, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    wxImage image(size, false);
    unsigned char* data = image.GetData();
    for (int i = 0; i < 3 * size.x * size.y; ++i)
        data[i] = static_cast<unsigned char>(byte(random));
    if (alpha) {
        image.SetAlpha();
        for (int i = 0; i < size.x * size.y; ++i)
            // Some fully transparent pixels, so that whole boxes may have no weight.
            image.GetAlpha()[i] = static_cast<unsigned char>(byte(random) < 64 ? 0 : byte(random));
    }
    return image;
}

bool SameBytes(const unsigned char* a, const unsigned char* b, size_t count)
{
    return (a == nullptr) == (b == nullptr) && (a == nullptr || std::memcmp(a, b, count) == 0);
}

struct TMyScaleCase {
    wxSize from;
    wxSize to;
    bool alpha;
};

// Wherever the toolkit's own box averaging works, the result is the same to
// the byte: boxes, weighting by alpha and truncation.
TEST(BoxAverage, EqualsTheToolkitWhereThatWorks)
{
    const std::vector<TMyScaleCase> cases{
        {{40, 30}, {10, 10}, false}, {{40, 30}, {7, 11}, false},  {{37, 23}, {5, 3}, true},
        {{13, 9}, {13, 9}, false},   {{9, 5}, {20, 12}, false},   {{9, 5}, {20, 12}, true},
        {{1, 500}, {1, 37}, false},  {{500, 1}, {37, 1}, true},   {{3, 200}, {1, 1}, true},
        {{64, 64}, {3, 61}, true},   {{2, 2}, {1, 1}, false},     {{1, 1}, {4, 3}, true},
    };
    unsigned seed = 1;
    for (const TMyScaleCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.x << "x" << c.from.y << " to " << c.to.x << "x" << c.to.y
                                        << (c.alpha ? " with alpha" : ""));
        wxImage picture = NoisePicture(c.from, c.alpha, seed++);
        picture.SetMaskColour(1, 2, 3);
        ASSERT_TRUE(NMyBoxAverage::FitsToolkit(c.from, c.to));
        const wxImage ours = NMyBoxAverage::Scale(picture, c.to);
        const wxImage toolkit = picture.Scale(c.to.x, c.to.y, wxIMAGE_QUALITY_BOX_AVERAGE);
        ASSERT_EQ(ours.GetSize(), c.to);
        const size_t pixels = static_cast<size_t>(c.to.x) * c.to.y;
        EXPECT_TRUE(SameBytes(ours.GetData(), toolkit.GetData(), 3 * pixels));
        EXPECT_TRUE(SameBytes(ours.GetAlpha(), toolkit.GetAlpha(), pixels));
        EXPECT_TRUE(ours.HasMask());
        EXPECT_EQ(wxColour(ours.GetMaskRed(), ours.GetMaskGreen(), ours.GetMaskBlue()), wxColour(1, 2, 3));
    }
}

struct TMyFitCase {
    wxSize from;
    wxSize to;
    bool fits;
};

// The toolkit multiplies within int: a side's source x scaled length, and
// three bytes per source pixel.
TEST(BoxAverage, TheToolkitFitsOnlyWhileItsProductsStayInInt)
{
    const std::vector<TMyFitCase> cases{
        {{1, 300000}, {1, 30000}, false}, {{300000, 1}, {30000, 1}, false}, {{1, 100000}, {1, 10000}, true},
        {{1, 65535}, {1, 32768}, true},   {{1, 65536}, {1, 32768}, false},  {{65536, 1}, {32768, 1}, false},
        {{26754, 26754}, {1, 1}, true},   {{26755, 26755}, {1, 1}, false},
    };
    for (const TMyFitCase& c : cases)
        EXPECT_EQ(NMyBoxAverage::FitsToolkit(c.from, c.to), c.fits)
            << c.from.x << "x" << c.from.y << " to " << c.to.x << "x" << c.to.y;
}

} // namespace
