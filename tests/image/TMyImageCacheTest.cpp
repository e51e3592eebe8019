#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "ImageTestSupport.h"
#include "image/TMyImageCache.h"
#include "image/TMyImageRead.h"
#include "support/TestSupport.h"

namespace {

const wxImageResizeQuality Box = wxIMAGE_QUALITY_BOX_AVERAGE;

// The plain implementation, counting the work it is asked to do.
class TMyCountingImpl : public TMyImageCache::Impl {
public:
    struct Counts {
        int loads = 0;
        int scales = 0;
        int orients = 0;
        int rotates = 0;
        int flattens = 0;
    };

    explicit TMyCountingImpl(Counts& counts) : m_counts(counts) {}

    wxImage Load(const wxString& path) override
    {
        ++m_counts.loads;
        return Impl::Load(path);
    }
    wxImage Scale(const wxImage& image, double factor, wxImageResizeQuality quality) override
    {
        ++m_counts.scales;
        return Impl::Scale(image, factor, quality);
    }
    wxImage Orient(const wxImage& image, int orientation, int rotation) override
    {
        ++m_counts.orients;
        return Impl::Orient(image, orientation, rotation);
    }
    wxImage Rotate(const wxImage& image, bool clockwise) override
    {
        ++m_counts.rotates;
        return Impl::Rotate(image, clockwise);
    }
    wxImage Flatten(const wxImage& image, const wxColour& background) override
    {
        ++m_counts.flattens;
        return Impl::Flatten(image, background);
    }

private:
    Counts& m_counts;
};

// The same pixels, not merely equal ones.
bool SharesPixels(const wxImage& a, const wxImage& b)
{
    return a.IsOk() && b.IsOk() && a.GetData() == b.GetData();
}

class ImageCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_picture = BlockPicture(4, 3, 8);
        m_path = m_dir.File("picture.png");
        ASSERT_TRUE(m_picture.SaveFile(m_path, wxBITMAP_TYPE_PNG));
    }

    TMyTempDir m_dir;
    wxImage m_picture;
    wxString m_path;
    TMyCountingImpl::Counts m_counts;
    TMyImageCache::ImplCache m_cache{std::make_unique<TMyCountingImpl>(m_counts)};
};

TEST_F(ImageCacheTest, LoadDecodesEachPathOnceAndRetriesFailures)
{
    const wxImage first = m_cache.Load(m_path);
    const wxImage second = m_cache.Load(m_path);
    EXPECT_EQ(m_counts.loads, 1);
    EXPECT_TRUE(SharesPixels(first, second));

    const wxString missing = m_dir.File("missing.png");
    EXPECT_FALSE(m_cache.Load(missing).IsOk());
    ASSERT_TRUE(m_picture.SaveFile(missing, wxBITMAP_TYPE_PNG));
    EXPECT_TRUE(m_cache.Load(missing).IsOk());
    EXPECT_TRUE(m_cache.Load(missing).IsOk());
    EXPECT_EQ(m_counts.loads, 3);
}

// One factor is remembered at a time; each source is scaled once for it.
TEST_F(ImageCacheTest, ScaleRemembersOneFactor)
{
    const wxImage a = m_cache.Load(m_path);
    const wxImage b = m_picture;
    const wxImage halfA = m_cache.Scale(a, 0.5, Box);
    EXPECT_TRUE(SharesPixels(m_cache.Scale(a, 0.5, Box), halfA));
    EXPECT_TRUE(SharesPixels(m_cache.Scale(a, 0.5 + 1e-12, Box), halfA));
    m_cache.Scale(b, 0.5, Box);
    EXPECT_EQ(m_counts.scales, 2);
    EXPECT_EQ(m_cache.Scale(a, 0.25, Box).GetSize(), wxSize(8, 6));
    EXPECT_EQ(m_counts.scales, 3);
    EXPECT_FALSE(SharesPixels(m_cache.Scale(a, 0.5, Box), halfA));
    EXPECT_EQ(m_counts.scales, 4);
}

// One rotation is remembered at a time; the orientation is not part of the key.
TEST_F(ImageCacheTest, OrientRemembersOneRotation)
{
    const wxImage a = m_cache.Load(m_path);
    const wxImage turned = m_cache.Orient(a, 6, 1);
    EXPECT_EQ(turned.GetSize(), wxSize(32, 24));
    EXPECT_TRUE(SharesPixels(m_cache.Orient(a, 6, 1), turned));
    EXPECT_EQ(m_counts.orients, 1);
    m_cache.Orient(a, 6, 2);
    EXPECT_FALSE(SharesPixels(m_cache.Orient(a, 6, 1), turned));
    EXPECT_EQ(m_counts.orients, 3);
}

TEST_F(ImageCacheTest, RotateRemembersOneDirection)
{
    const wxImage a = m_cache.Load(m_path);
    const wxImage b = a.Copy();
    const wxImage right = m_cache.Rotate(a, true);
    EXPECT_TRUE(SharesPixels(m_cache.Rotate(a, true), right));
    EXPECT_FALSE(SharesPixels(m_cache.Rotate(b, true), right));
    EXPECT_EQ(m_counts.rotates, 2);
    EXPECT_EQ(m_cache.Rotate(a, false).GetSize(), wxSize(24, 32));
    EXPECT_FALSE(SharesPixels(m_cache.Rotate(a, true), right));
    EXPECT_EQ(m_counts.rotates, 4);
}

// A picture with alpha is laid over one background at a time; a picture
// without transparency is handed back as it is, without counting as work.
TEST_F(ImageCacheTest, FlattenRemembersOneBackground)
{
    wxImage translucent = m_cache.Load(m_path).Copy();
    translucent.SetAlpha();
    const wxImage grey = m_cache.Flatten(translucent, wxColour(230, 230, 230));
    EXPECT_FALSE(grey.HasAlpha());
    EXPECT_TRUE(SharesPixels(m_cache.Flatten(translucent, wxColour(230, 230, 230)), grey));
    EXPECT_EQ(m_counts.flattens, 1);
    m_cache.Flatten(translucent, wxColour(0, 0, 0));
    EXPECT_FALSE(SharesPixels(m_cache.Flatten(translucent, wxColour(230, 230, 230)), grey));
    EXPECT_EQ(m_counts.flattens, 3);
    const wxImage opaque = m_cache.Load(m_path);
    EXPECT_TRUE(SharesPixels(m_cache.Flatten(opaque, wxColour(0, 0, 0)), opaque));
    EXPECT_EQ(m_counts.flattens, 3);
}

// The blend of each channel by alpha, at the ends and between.
TEST(ImageLayOver, ChannelsMixByAlpha)
{
    struct Case {
        unsigned char colour, alpha, background, expected;
    };
    const Case cases[] = {
        {200, 0, 30, 30}, {200, 255, 30, 200}, {200, 128, 30, 115}, {0, 1, 255, 254}, {255, 254, 0, 254},
    };
    for (const Case& c : cases) {
        wxImage pixel(1, 1, false);
        pixel.SetRGB(0, 0, c.colour, c.colour, c.colour);
        pixel.SetAlpha();
        pixel.SetAlpha(0, 0, c.alpha);
        const wxImage flat = TMyImageCache::LayOver(pixel, wxColour(c.background, c.background, c.background));
        EXPECT_FALSE(flat.HasAlpha());
        EXPECT_EQ(flat.GetRed(0, 0), c.expected) << int(c.colour) << " at alpha " << int(c.alpha);
    }
}

TEST_F(ImageCacheTest, UnusableImagesPassThrough)
{
    EXPECT_FALSE(m_cache.Scale(wxImage(), 0.5, Box).IsOk());
    EXPECT_FALSE(m_cache.Orient(wxImage(), 3, 1).IsOk());
    EXPECT_FALSE(m_cache.Rotate(wxImage(), true).IsOk());
    EXPECT_FALSE(m_cache.Flatten(wxImage(), *wxBLACK).IsOk());
}

struct TMySliverCase {
    wxSize size;
    double factor;
    wxSize scaled;
};

// A side whose product truncates to 0 keeps one pixel; a long side is
// averaged from its own pixels even where source length x scaled length
// leaves the int range (1 x 300000 at 10 % crashed in the toolkit's box
// averaging). Each case scales a whole number of stripes into one pixel.
TEST(ImageScale, EverySideKeepsAPixelAndLongSidesAverageTheirOwnPixels)
{
    const std::vector<TMySliverCase> cases{
        {{1, 300000}, 0.1, {1, 30000}},   {{300000, 1}, 0.1, {30000, 1}},
        {{3, 200000}, 0.1, {1, 20000}},   {{200000, 3}, 0.1, {20000, 1}},
        {{2, 70000}, 0.5, {1, 35000}},    {{1, 60000}, 0.02, {1, 1200}},
        {{9, 9}, 0.1, {1, 1}},            {{49, 1}, 0.02, {1, 1}},
        {{1, 1}, 0.02, {1, 1}},
    };
    TMyImageCache::Impl plain;
    for (const TMySliverCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.x << " x " << c.size.y << " at " << c.factor);
        EXPECT_EQ(TMyImageCache::ScaledSize(c.size, c.factor), c.scaled);
        const int stripe = std::max(c.size.x, c.size.y) / std::max(c.scaled.x, c.scaled.y);
        const wxImage scaled = plain.Scale(StripedPicture(c.size, stripe), c.factor, Box);
        EXPECT_EQ(PixelDifference(scaled, StripedPicture(c.scaled, 1)), "");
    }
}

// Within a scope a file read by several readers is decoded once and scaled
// once per factor; after the scope every read decodes afresh.
TEST_F(ImageCacheTest, CacheScopeSharesDecodingAndScalingUntilItEnds)
{
    wxImage outsideFirst = TMyImageRead(m_path, true, TestBackground()).GetOriented(0);
    wxImage outsideSecond = TMyImageRead(m_path, true, TestBackground()).GetOriented(0);
    EXPECT_FALSE(SharesPixels(outsideFirst, outsideSecond));
    {
        TMyImageRead::CacheScope scope;
        const TMyImageRead first(m_path, true, TestBackground());
        const TMyImageRead second(m_path, true, TestBackground());
        const wxImage decodedFirst = first.GetOriented(0);
        EXPECT_TRUE(SharesPixels(decodedFirst, second.GetOriented(0)));
        const wxImage scaled = first.GetScaledOriented(1, 0.5);
        EXPECT_TRUE(SharesPixels(scaled, second.GetScaledOriented(1, 0.5)));
        // Thumbnails are never cached.
        const wxImage thumbnail = first.GetThumbnail(0, wxSize(16, 12));
        EXPECT_FALSE(SharesPixels(thumbnail, second.GetThumbnail(0, wxSize(16, 12))));
        outsideFirst = decodedFirst;
    }
    EXPECT_FALSE(SharesPixels(outsideFirst, TMyImageRead(m_path, true, TestBackground()).GetOriented(0)));
}

// Scopes nest: an inner scope reads from the outer one's cache, and its end
// leaves the outer caching on; the outermost end stops it.
TEST_F(ImageCacheTest, AnInnerScopeSharesTheOuterCacheAndItsEndKeepsIt)
{
    wxImage kept;
    {
        TMyImageRead::CacheScope outer;
        const wxImage beforeInner = TMyImageRead(m_path, true, TestBackground()).GetOriented(0);
        {
            TMyImageRead::CacheScope inner;
            EXPECT_TRUE(SharesPixels(beforeInner, TMyImageRead(m_path, true, TestBackground()).GetOriented(0)));
        }
        kept = TMyImageRead(m_path, true, TestBackground()).GetOriented(0);
        EXPECT_TRUE(SharesPixels(beforeInner, kept));
    }
    EXPECT_FALSE(SharesPixels(kept, TMyImageRead(m_path, true, TestBackground()).GetOriented(0)));
}

// A scope caches for the thread that opened it only: another thread reads
// plainly, with pixels of its own.
TEST_F(ImageCacheTest, ScopeCachesForItsOwnThreadOnly)
{
    TMyImageRead::CacheScope scope;
    const wxImage cached = TMyImageRead(m_path, true, TestBackground()).GetOriented(0);
    wxImage elsewhereFirst;
    wxImage elsewhereSecond;
    std::thread worker([&] {
        elsewhereFirst = TMyImageRead(m_path, true, TestBackground()).GetOriented(0);
        elsewhereSecond = TMyImageRead(m_path, true, TestBackground()).GetOriented(0);
    });
    worker.join();
    EXPECT_TRUE(SharesPixels(cached, TMyImageRead(m_path, true, TestBackground()).GetOriented(0)));
    EXPECT_FALSE(SharesPixels(elsewhereFirst, elsewhereSecond));
    EXPECT_FALSE(SharesPixels(elsewhereFirst, cached));
}

// A reader thread decodes and makes thumbnails while this thread keeps
// opening and closing cache scopes and reading through them, as the folder
// watch and the image pane do. Every result on both sides stays right.
TEST_F(ImageCacheTest, ReaderThreadRunsSafelyAgainstScopeSwitches)
{
    const wxString jpeg = m_dir.File("picture.jpg");
    ASSERT_TRUE(m_picture.SaveFile(jpeg, wxBITMAP_TYPE_JPEG));
    std::atomic<bool> stop{false};
    std::atomic<int> workerReads{0};
    std::atomic<int> workerErrors{0};
    std::thread worker([&] {
        while (!stop) {
            for (const wxString& path : {m_path, jpeg}) {
                const TMyImageRead read(path, true, TestBackground());
                const bool right = read.IsOk() && read.GetSize() == wxSize(32, 24) &&
                                   read.GetThumbnail(0, wxSize(16, 12)).GetSize() == wxSize(16, 12) &&
                                   read.GetScaledOriented(1, 0.25).GetSize() == wxSize(6, 8);
                if (!right)
                    ++workerErrors;
                ++workerReads;
            }
        }
    });
    int switches = 0;
    int errors = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < until || workerReads < 20) {
        TMyImageRead::CacheScope scope;
        for (int rotation = 0; rotation < 3; ++rotation)
            for (const wxString& path : {m_path, jpeg}) {
                const wxSize expected = rotation % 2 ? wxSize(12, 16) : wxSize(16, 12);
                if (TMyImageRead(path, true, TestBackground()).GetScaledOriented(rotation, 0.5).GetSize() != expected)
                    ++errors;
            }
        ++switches;
    }
    stop = true;
    worker.join();
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(workerErrors, 0);
    EXPECT_GE(workerReads, 20);
    EXPECT_GT(switches, 20);
}

}  // namespace
