#include <gtest/gtest.h>
#include <wx/colour.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "image/NMyBoxAverage.h"
#include "image/TMyBoxAverageRows.h"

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

struct TMyRowsCase {
    wxSize from;
    wxSize to;
    int rowsAtATime;
};

// Rows handed over a few at a time, as a decoder gives them, average to the
// bytes of scaling the whole picture: shrinking by whole and broken factors
// (boxes sharing a row or column), enlarging, and a single pixel.
TEST(BoxAverageRows, EqualsScalingTheWholePicture)
{
    const std::vector<TMyRowsCase> cases{
        {{400, 300}, {40, 30}, 16},  {{401, 299}, {37, 23}, 7}, {{40, 30}, {7, 11}, 1}, {{9, 5}, {20, 12}, 2},
        {{3, 200}, {1, 1}, 200},     {{500, 1}, {37, 1}, 1},    {{64, 64}, {64, 64}, 5}, {{1, 1}, {4, 3}, 1},
    };
    unsigned seed = 100;
    for (const TMyRowsCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.x << "x" << c.from.y << " to " << c.to.x << "x" << c.to.y
                                        << " by " << c.rowsAtATime);
        const wxImage picture = NoisePicture(c.from, false, seed++);
        const size_t stride = 3 * static_cast<size_t>(c.from.x);
        TMyBoxAverageRows rows(c.from, c.to);
        for (int y = 0; y < c.from.y; y += c.rowsAtATime) {
            EXPECT_FALSE(rows.IsComplete());
            rows.AddRows(picture.GetData() + y * stride, stride, std::min(c.rowsAtATime, c.from.y - y));
        }
        ASSERT_TRUE(rows.IsComplete());
        const wxImage ours = rows.Take();
        const wxImage whole = NMyBoxAverage::Scale(picture, c.to);
        ASSERT_EQ(ours.GetSize(), c.to);
        EXPECT_TRUE(SameBytes(ours.GetData(), whole.GetData(), 3 * static_cast<size_t>(c.to.x) * c.to.y));
        EXPECT_FALSE(ours.HasAlpha());
    }
}

// Until the last row has come there is no picture; rows after it change nothing.
TEST(BoxAverageRows, GivesThePictureOnlyOnceEveryRowHasCome)
{
    const wxSize from(30, 20);
    const wxSize to(7, 6);
    const wxImage picture = NoisePicture(from, false, 7);
    const wxImage noise = NoisePicture(from, false, 8);
    const size_t stride = 3 * static_cast<size_t>(from.x);
    TMyBoxAverageRows rows(from, to);
    rows.AddRows(picture.GetData(), stride, from.y - 1);
    EXPECT_FALSE(rows.Take().IsOk());
    rows.AddRows(picture.GetData() + (from.y - 1) * stride, stride, 1);
    rows.AddRows(noise.GetData(), stride, from.y);
    const wxImage ours = rows.Take();
    ASSERT_TRUE(ours.IsOk());
    EXPECT_TRUE(SameBytes(ours.GetData(), NMyBoxAverage::Scale(picture, to).GetData(), 3 * 7 * 6));
}

} // namespace
