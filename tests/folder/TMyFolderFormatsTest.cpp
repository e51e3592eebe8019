/*
 * Tests that the folder watch lists HEIC, HEIF, AVIF and WebP files in any case of extension, and
 * gives them thumbnails that keep their original sizes and colours. Also tests that transparent
 * thumbnail pixels take the options' background colour, and that a changed background remakes the
 * thumbnails. Each test fills the temporary folder, starts a watch, then pumps events until the
 * pane model shows every name with a thumbnail.
 */
#include "FolderWatchTestSupport.h"
#include "support/TMyFormatFixtures.h"

#include <cstdlib>

namespace {

// A flat picture with a transparent left half.
wxImage HalfTransparent(int w, int h, Rgb colour)
{
    wxImage picture = FlatPicture(w, h, colour);
    picture.SetAlpha();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.SetAlpha(x, y, x < w / 2 ? 0 : 255);
    return picture;
}

bool Near(const Rgb& a, const Rgb& b, int tolerance)
{
    // Decoded colours can drift slightly from the written ones, so each channel is compared within
    // a tolerance instead of exactly.
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// HEIC, HEIF, AVIF and WebP files are listed, in any case of their
// extensions, and get thumbnails of their pictures with their sizes.
TEST_F(FolderWatchTest, PhoneAndWebPicturesAreListedWithThumbnails)
{
    const Rgb colour{40, 160, 220};
    TMyHeifFixture heic;
    heic.thumbnailSide = 64;
    TMyHeifFixture avif;
    avif.avif = true;
    TMyHeifFixture turned;
    turned.transformation = 6;
    ASSERT_TRUE(WriteHeif(dir.File("a.heic"), FlatPicture(200, 100, colour), heic));
    ASSERT_TRUE(WriteHeif(dir.File("b.AVIF"), FlatPicture(100, 100, colour), avif));
    ASSERT_TRUE(WriteHeif(dir.File("c.HEIF"), FlatPicture(120, 80, colour), turned));
    ASSERT_TRUE(WriteWebp(dir.File("d.webp"), FlatPicture(90, 60, colour)));
    Start({true, 10, 10});
    WaitUntilSettled({"a.heic", "b.AVIF", "c.HEIF", "d.webp"});
    const struct {
        const char* name;
        wxSize size;
    } cases[] = {{"a.heic", {200, 100}}, {"b.AVIF", {100, 100}}, {"c.HEIF", {80, 120}}, {"d.webp", {90, 60}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const wxImage& thumbnail = pane.Thumbnail(c.name);
        EXPECT_EQ(thumbnail.GetOptionInt(TMyFolderThread::OptionOriginalWidth), c.size.x);
        EXPECT_EQ(thumbnail.GetOptionInt(TMyFolderThread::OptionOriginalHeight), c.size.y);
        // The centre pixel must lie within 6 of the flat colour on every channel.
        EXPECT_TRUE(Near(PixelAt(thumbnail, Side / 2, Side / 2), colour, 6));
    }
    EXPECT_TRUE(pane.errors.empty());
}

// Transparent pixels of a thumbnail show the background colour of the
// options, and a new background makes the thumbnails anew.
TEST_F(FolderWatchTest, TransparentThumbnailsShowTheBackgroundColour)
{
    const Rgb colour{200, 30, 30};
    ASSERT_TRUE(HalfTransparent(128, 128, colour).SaveFile(dir.File("logo.png"), wxBITMAP_TYPE_PNG));
    Options options{true, 20, 1};
    options.background = wxColour(30, 200, 90);
    Start(options);
    WaitUntilSettled({"logo.png"});
    // The picture is Side pixels wide, so x = 32 falls in the transparent half and shows the
    // background, while x = 96 falls in the opaque half.
    EXPECT_EQ(PixelAt(pane.Thumbnail("logo.png"), Side / 4, Side / 2), (Rgb{30, 200, 90}));
    EXPECT_EQ(PixelAt(pane.Thumbnail("logo.png"), Side * 3 / 4, Side / 2), colour);

    options.background = wxColour(10, 20, 30);
    watch->ApplyOptions(options);
    // The wait covers a second state report, which empties the pane model, and then every
    // thumbnail being made again with the new background.
    ASSERT_TRUE(PumpUntil([&] { return pane.states.size() == 2 && pane.AllThumbnailsDone(); }));
    EXPECT_EQ(PixelAt(pane.Thumbnail("logo.png"), Side / 4, Side / 2), (Rgb{10, 20, 30}));
}

} // namespace
