#include <gtest/gtest.h>
#include <wx/filename.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "ImageTestSupport.h"
#include "image/TMyDecodeStore.h"
#include "image/TMyImageCache.h"
#include "image/TMyImageRead.h"
#include "support/TestSupport.h"

namespace {

// Smooth shading with some detail, as in a photograph; `seed` shifts it.
wxImage PhotoLikePicture(const wxSize& size, int seed)
{
    wxImage picture(size, false);
    unsigned char* pixel = picture.GetData();
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x) {
            *pixel++ = static_cast<unsigned char>(128 + 100 * std::sin((x + seed * 7) / 37.0));
            *pixel++ = static_cast<unsigned char>(128 + 100 * std::cos((y + seed * 5) / 23.0));
            *pixel++ = static_cast<unsigned char>(128 + 90 * std::sin((x + y) / 51.0 + seed));
        }
    return picture;
}

// The largest and the mean difference of any channel between two pictures
// of one size.
struct TMyDifference {
    int largest = 0;
    double mean = 0;
};

TMyDifference Compare(const wxImage& a, const wxImage& b)
{
    TMyDifference difference;
    if (a.GetSize() != b.GetSize()) {
        difference.largest = 256;
        return difference;
    }
    const std::size_t bytes = static_cast<std::size_t>(a.GetWidth()) * a.GetHeight() * 3;
    long long sum = 0;
    for (std::size_t i = 0; i < bytes; ++i) {
        const int channel = std::abs(a.GetData()[i] - b.GetData()[i]);
        difference.largest = std::max(difference.largest, channel);
        sum += channel;
    }
    difference.mean = static_cast<double>(sum) / bytes;
    return difference;
}

// The scaled picture as it was made before reduced decoding: the toolkit's
// full decode, box-scaled to the size.
wxImage FullDecodeScaled(const wxString& path, const wxSize& size)
{
    wxImage full;
    EXPECT_TRUE(full.LoadFile(path));
    return TMyImageCache::ScaleTo(full, size);
}

// Display and thumbnail pictures of a JPEG may differ from the full decode
// scaled by this much per channel, and by this much on average: the scaling's
// boxes fall on whole pixels of the reduced decode, up to 4 stored pixels off
// at 1/8. The shading here is steeper than in most photographs (up to 14 and
// 3.6 on average at 2 % zoom); another picture differs far more.
constexpr int LargestDifference = 16;
constexpr double MeanDifference = 4.0;

class DecodeStoreTest : public ::testing::Test {
protected:
    void SetUp() override { TMyDecodeStore::Shared().Clear(); }
    void TearDown() override { TMyDecodeStore::Shared().Clear(); }

    wxString WriteJpeg(const wxString& name, const wxSize& size, int seed = 0)
    {
        const wxString path = m_dir.File(name);
        EXPECT_TRUE(PhotoLikePicture(size, seed).SaveFile(path, wxBITMAP_TYPE_JPEG));
        return path;
    }

    TMyTempDir m_dir;
};

// A zoom and the decode it is scaled from: twice the display size where a
// reduction allows, never more than half the stored size.
struct SizedLoadCase {
    double zoom;
    wxSize display;
    wxSize decoded;
};

class SizedLoad : public DecodeStoreTest, public ::testing::WithParamInterface<SizedLoadCase> {};

TEST_P(SizedLoad, JpegIsScaledFromItsReducedDecodeAndStaysCloseToTheFullDecode)
{
    const SizedLoadCase& c = GetParam();
    const wxString path = WriteJpeg("photo.jpg", wxSize(800, 600));
    const wxImage shown = TMyImageRead(path, true, TestBackground()).GetScaledOriented(0, c.zoom);

    ASSERT_EQ(shown.GetSize(), c.display);
    const TMyDecodeStore::Picture kept = TMyDecodeStore::Shared().Obtain(path, c.display);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->GetSize(), c.decoded);
    EXPECT_EQ(TMyDecodeStore::Shared().HeldCount(), 1u);
    const TMyDifference difference = Compare(shown, FullDecodeScaled(path, c.display));
    EXPECT_LE(difference.largest, LargestDifference);
    EXPECT_LE(difference.mean, MeanDifference);
}

INSTANTIATE_TEST_SUITE_P(Zooms, SizedLoad,
                         ::testing::Values(SizedLoadCase{0.02, {16, 12}, {100, 75}},
                                           SizedLoadCase{0.1, {80, 60}, {200, 150}},
                                           SizedLoadCase{0.15, {120, 90}, {400, 300}},
                                           SizedLoadCase{0.35, {280, 210}, {400, 300}},
                                           SizedLoadCase{0.5, {400, 300}, {400, 300}}));

// Above half the stored size nothing is kept and the picture is the full
// decode scaled, exactly as before; so is every other format at any zoom.
TEST_F(DecodeStoreTest, LargeZoomsAndOtherFormatsAreTheFullDecodeScaled)
{
    const wxString jpeg = WriteJpeg("photo.jpg", wxSize(800, 600));
    const wxString png = m_dir.File("photo.png");
    ASSERT_TRUE(PhotoLikePicture(wxSize(800, 600), 0).SaveFile(png, wxBITMAP_TYPE_PNG));
    for (const double zoom : {0.02, 0.35, 0.7}) {
        SCOPED_TRACE(zoom);
        const wxSize display = TMyImageCache::ScaledSize(wxSize(800, 600), zoom);
        EXPECT_EQ(PixelDifference(TMyImageRead(png, true, TestBackground()).GetScaledOriented(0, zoom),
                                  FullDecodeScaled(png, display)),
                  "");
    }
    EXPECT_EQ(PixelDifference(TMyImageRead(jpeg, true, TestBackground()).GetScaledOriented(0, 0.7),
                              FullDecodeScaled(jpeg, wxSize(560, 420))),
              "");
    EXPECT_EQ(TMyDecodeStore::Shared().HeldCount(), 0u);
}

// Decodes are found by file and size: a smaller target takes the kept
// decode, a larger one that it does not cover gets its own.
TEST_F(DecodeStoreTest, KeptDecodesAreFoundByFileAndSize)
{
    const wxString first = WriteJpeg("first.jpg", wxSize(800, 600));
    const wxString second = WriteJpeg("second.jpg", wxSize(800, 600), 1);
    TMyDecodeStore& store = TMyDecodeStore::Shared();

    const TMyDecodeStore::Picture atTenth = store.Obtain(first, wxSize(80, 60));
    ASSERT_TRUE(atTenth);
    EXPECT_EQ(store.Obtain(first, wxSize(80, 60)), atTenth);
    EXPECT_EQ(store.Obtain(first, wxSize(150, 100)), atTenth);
    const TMyDecodeStore::Picture other = store.Obtain(second, wxSize(80, 60));
    EXPECT_NE(other, atTenth);
    const TMyDecodeStore::Picture larger = store.Obtain(first, wxSize(300, 225));
    EXPECT_NE(larger, atTenth);
    EXPECT_EQ(larger->GetSize(), wxSize(400, 300));
    EXPECT_EQ(store.HeldCount(), 3u);
    // The smallest decode that covers a target is taken.
    EXPECT_EQ(store.Obtain(first, wxSize(80, 60)), atTenth);
    EXPECT_EQ(store.HeldBytes(), std::size_t{(200 * 150 * 2 + 400 * 300) * 3});
    // No JPEG, no decode.
    EXPECT_FALSE(store.Obtain(m_dir.File("missing.jpg"), wxSize(80, 60)));
}

// A file rewritten with other pixels, even at its old length, is decoded anew.
TEST_F(DecodeStoreTest, AChangedFileIsDecodedAnew)
{
    const wxString path = WriteJpeg("photo.jpg", wxSize(800, 600));
    const TMyDecodeStore::Picture before = TMyDecodeStore::Shared().Obtain(path, wxSize(80, 60));
    ASSERT_TRUE(before);
    const wxImage shownBefore = TMyImageRead(path, true, TestBackground()).GetScaledOriented(0, 0.1);

    WriteJpeg("photo.jpg", wxSize(800, 600), 3);
    // A new modification time even where the clock is coarse.
    const wxDateTime later = wxDateTime::Now() + wxTimeSpan::Minutes(1);
    ASSERT_TRUE(wxFileName(path).SetTimes(nullptr, &later, nullptr));

    const TMyDecodeStore::Picture after = TMyDecodeStore::Shared().Obtain(path, wxSize(80, 60));
    ASSERT_TRUE(after);
    EXPECT_NE(after, before);
    EXPECT_EQ(TMyDecodeStore::Shared().HeldCount(), 1u);
    const wxImage shownAfter = TMyImageRead(path, true, TestBackground()).GetScaledOriented(0, 0.1);
    EXPECT_LE(Compare(shownAfter, FullDecodeScaled(path, wxSize(80, 60))).largest, LargestDifference);
    EXPECT_GT(Compare(shownAfter, shownBefore).largest, LargestDifference);
}

// Past the budget the least recently used decodes go.
TEST_F(DecodeStoreTest, TheBudgetEvictsTheLeastRecentlyUsed)
{
    const std::size_t decodeBytes = 200 * 150 * 3;
    TMyDecodeStore store(2 * decodeBytes);
    const wxString a = WriteJpeg("a.jpg", wxSize(800, 600), 0);
    const wxString b = WriteJpeg("b.jpg", wxSize(800, 600), 1);
    const wxString c = WriteJpeg("c.jpg", wxSize(800, 600), 2);
    const TMyDecodeStore::Picture keptA = store.Obtain(a, wxSize(80, 60));
    const TMyDecodeStore::Picture keptB = store.Obtain(b, wxSize(80, 60));
    EXPECT_EQ(store.Obtain(a, wxSize(80, 60)), keptA);

    store.Obtain(c, wxSize(80, 60));

    EXPECT_EQ(store.HeldCount(), 2u);
    EXPECT_LE(store.HeldBytes(), 2 * decodeBytes);
    EXPECT_EQ(store.Obtain(a, wxSize(80, 60)), keptA);
    EXPECT_NE(store.Obtain(b, wxSize(80, 60)), keptB);
}

// A zoom prepared on several workers shows exactly what one thread shows.
TEST_F(DecodeStoreTest, PreparedOnWorkersEqualsOneThread)
{
    std::vector<wxString> paths;
    for (int file = 0; file < 6; ++file)
        paths.push_back(WriteJpeg(wxString::Format("photo%d.jpg", file), wxSize(640 + 16 * file, 480), file));
    const wxString png = m_dir.File("flat.png");
    ASSERT_TRUE(PhotoLikePicture(wxSize(300, 200), 9).SaveFile(png, wxBITMAP_TYPE_PNG));
    paths.push_back(png);

    for (const double zoom : {0.05, 0.15, 0.35}) {
        SCOPED_TRACE(zoom);
        TMyDecodeStore::Shared().Clear();
        std::vector<wxImage> alone;
        for (const wxString& path : paths)
            alone.push_back(TMyImageRead(path, true, TestBackground()).GetScaledOriented(1, zoom));

        TMyDecodeStore::Shared().Clear();
        TMyImageRead::PrepareScaled(paths, zoom, 4);
        EXPECT_EQ(TMyDecodeStore::Shared().HeldCount(), paths.size() - 1);
        for (std::size_t index = 0; index < paths.size(); ++index)
            EXPECT_EQ(PixelDifference(TMyImageRead(paths[index], true, TestBackground()).GetScaledOriented(1, zoom), alone[index]), "")
                << paths[index];
        // Everything was decoded by the workers: the reads only scaled.
        EXPECT_EQ(TMyDecodeStore::Shared().HeldCount(), paths.size() - 1);
    }
}

// Thumbnails come from the smallest reduction that covers them and stay
// within the display tolerance of the full decode scaled.
TEST_F(DecodeStoreTest, ThumbnailsStayCloseToTheFullDecodeScaled)
{
    const wxString path = WriteJpeg("photo.jpg", wxSize(1600, 1200));
    for (const wxSize& target : {wxSize(128, 96), wxSize(96, 128), wxSize(40, 30)}) {
        SCOPED_TRACE(testing::Message() << target.x << " x " << target.y);
        const wxImage thumbnail = TMyImageRead(path, true, TestBackground()).GetThumbnail(0, target);
        const TMyDifference difference = Compare(thumbnail, FullDecodeScaled(path, target));
        EXPECT_LE(difference.largest, LargestDifference);
        EXPECT_LE(difference.mean, MeanDifference);
    }
    EXPECT_EQ(TMyDecodeStore::Shared().HeldCount(), 0u);
}

// The full-size picture is the toolkit's own decode, pixels and resolution.
TEST_F(DecodeStoreTest, FullSizeIsTheToolkitsDecode)
{
    for (const int unit : {wxIMAGE_RESOLUTION_NONE, wxIMAGE_RESOLUTION_INCHES, wxIMAGE_RESOLUTION_CM}) {
        SCOPED_TRACE(unit);
        wxImage picture = PhotoLikePicture(wxSize(333, 217), unit);
        picture.SetOption(wxIMAGE_OPTION_RESOLUTIONX, 240);
        picture.SetOption(wxIMAGE_OPTION_RESOLUTIONY, 120);
        picture.SetOption(wxIMAGE_OPTION_RESOLUTIONUNIT, unit);
        const wxString path = m_dir.File("full.jpg");
        ASSERT_TRUE(picture.SaveFile(path, wxBITMAP_TYPE_JPEG));
        wxImage toolkit;
        ASSERT_TRUE(toolkit.LoadFile(path));
        const TMyImageRead read(path, true, TestBackground());
        EXPECT_EQ(PixelDifference(read.GetOriented(0), toolkit), "");
        EXPECT_EQ(read.GetResolution(), std::make_pair(toolkit.GetOptionInt(wxIMAGE_OPTION_RESOLUTIONX),
                                                       toolkit.GetOptionInt(wxIMAGE_OPTION_RESOLUTIONY)));
        EXPECT_EQ(read.GetResolutionUnit(), toolkit.GetOptionInt(wxIMAGE_OPTION_RESOLUTIONUNIT));
        EXPECT_EQ(read.GetType(), wxBITMAP_TYPE_JPEG);
    }
}

// A stop already given ends decoding at once: the reader of any other
// format and a JPEG's thumbnail come out unusable.
TEST_F(DecodeStoreTest, AStopAbandonsDecoding)
{
    const wxString jpeg = WriteJpeg("photo.jpg", wxSize(800, 600));
    const wxString png = m_dir.File("photo.png");
    ASSERT_TRUE(PhotoLikePicture(wxSize(800, 600), 0).SaveFile(png, wxBITMAP_TYPE_PNG));
    const std::atomic<bool> stopped{true};
    const std::atomic<bool> running{false};

    EXPECT_FALSE(TMyImageRead(png, true, TestBackground(), &stopped).IsOk());
    EXPECT_TRUE(TMyImageRead(png, true, TestBackground(), &running).IsOk());
    const TMyImageRead jpegRead(jpeg, true, TestBackground(), &stopped);
    EXPECT_FALSE(jpegRead.GetThumbnail(0, wxSize(128, 96)).IsOk());
    EXPECT_TRUE(TMyImageRead(jpeg, true, TestBackground(), &running).GetThumbnail(0, wxSize(128, 96)).IsOk());
}

} // namespace
