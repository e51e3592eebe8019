#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/log.h>

#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>

#include "ImageTestSupport.h"
#include "image/NMyImageTypes.h"
#include "image/TMyImageRead.h"
#include "image/TMyPictureDecoder.h"
#include "support/OutsideFileSupport.h"
#include "support/TMyFormatFixtures.h"
#include "support/TestSupport.h"

namespace {

// 4 x 3 blocks of 16 pixels: asymmetric, so that any turn or mirror shows,
// and flat enough that lossy coding keeps each block's colour.
wxImage StoredPicture()
{
    return BlockPicture(4, 3, 16);
}

wxImage Inverted(const wxImage& picture)
{
    wxImage inverted = picture.Copy();
    unsigned char* data = inverted.GetData();
    for (size_t i = 0; i < size_t(picture.GetWidth()) * picture.GetHeight() * 3; ++i)
        data[i] = 255 - data[i];
    return inverted;
}

// An Exif TIFF structure with the orientation.
std::string Exif(int orientation)
{
    TMyExifLayout layout;
    layout.orientation = static_cast<std::uint16_t>(orientation);
    return ExifTiff(layout);
}

// Lossy coding of the blocks stays far below this; a wrong turn, mirror or
// source (a block of another colour in most places) lies far above it.
constexpr double SamePicture = 0.06;

class PictureDecoderTest : public ::testing::Test {
protected:
    wxString Heif(const wxString& name, const TMyHeifFixture& how = {}, const wxImage& picture = StoredPicture())
    {
        const wxString path = m_dir.File(name);
        EXPECT_TRUE(WriteHeif(path, picture, how)) << name;
        return path;
    }

    wxString Webp(const wxString& name, const TMyWebpFixture& how = {}, const wxImage& picture = StoredPicture())
    {
        const wxString path = m_dir.File(name);
        EXPECT_TRUE(WriteWebp(path, picture, how)) << name;
        return path;
    }

    TMyTempDir m_dir;
};

// Every format reads to the picture libvips decodes from the same file,
// typed, at the stored size; extensions play no part.
TEST_F(PictureDecoderTest, EveryFormatDecodesAsLibvipsDecodesIt)
{
    TMyHeifFixture avif;
    avif.avif = true;
    TMyWebpFixture lossless;
    lossless.lossless = true;
    const struct {
        const char* name;
        wxString path;
        wxBitmapType type;
    } cases[] = {
        {"HEIC", Heif("photo.heic"), NMyImageTypes::Heif},
        {"AVIF", Heif("photo.avif", avif), NMyImageTypes::Heif},
        {"AVIF named .heif", Heif("other.heif", avif), NMyImageTypes::Heif},
        {"lossy WebP", Webp("photo.webp"), NMyImageTypes::Webp},
        {"lossless WebP named .png", Webp("misnamed.png", lossless), NMyImageTypes::Webp},
    };
    for (const auto& c : cases) {
        const TMyImageRead read(c.path, true, TestBackground());
        ASSERT_TRUE(read.IsOk()) << c.name;
        EXPECT_EQ(read.GetType(), c.type) << c.name;
        EXPECT_EQ(read.GetSize(), StoredPicture().GetSize()) << c.name;
        const wxImage picture = read.GetOriented(0);
        const wxImage oracle = VipsDecode(c.path, m_dir.Path());
        ASSERT_TRUE(oracle.IsOk()) << c.name;
        EXPECT_LE(Rmse(picture, oracle), 0.01) << c.name;
        EXPECT_LE(Rmse(picture, StoredPicture()), SamePicture) << c.name;
    }
}

// HEIF pictures with alpha (an auxiliary image in the file) lie over the
// background colour as libvips' flatten lays them.
TEST_F(PictureDecoderTest, HeifAlphaLiesOverTheBackground)
{
    wxImage translucent = StoredPicture();
    translucent.SetAlpha();
    for (int y = 0; y < translucent.GetHeight(); ++y)
        for (int x = 0; x < translucent.GetWidth(); ++x)
            translucent.SetAlpha(x, y, static_cast<unsigned char>(x < 32 ? 0 : 255));
    TMyHeifFixture avif;
    avif.avif = true;
    for (const wxString& path : {Heif("alpha.heic", {}, translucent), Heif("alpha.avif", avif, translucent)}) {
        const wxImage picture = TMyImageRead(path, true, TestBackground()).GetOriented(0);
        const wxImage oracle = VipsDecode(path, m_dir.Path(), TestBackground());
        ASSERT_TRUE(picture.IsOk() && oracle.IsOk()) << path;
        EXPECT_FALSE(picture.HasAlpha());
        EXPECT_LE(Rmse(picture, oracle), 0.01) << path;
        EXPECT_EQ(picture.GetRed(4, 4), TestBackground().Red()) << path;
    }
}

TEST_F(PictureDecoderTest, TenBitPicturesComeOutWithEightBits)
{
    TMyHeifFixture deep;
    deep.bitDepth = 10;
    deep.quality = 100;
    const wxString path = Heif("deep.heic", deep);
    const TMyImageRead read(path, true, TestBackground());
    ASSERT_TRUE(read.IsOk());
    const wxImage picture = read.GetOriented(0);
    EXPECT_LE(Rmse(picture, StoredPicture()), SamePicture);
    EXPECT_LE(Rmse(picture, VipsDecode(path, m_dir.Path())), 0.01);
}

// A HEIF picture is shown as libheif applies its transformations; an Exif
// orientation inside a HEIF file never turns it again, whatever the option
// says. A WebP file's Exif orientation counts as a JPEG's does.
TEST_F(PictureDecoderTest, OrientationFollowsTheFormatsRules)
{
    TMyHeifFixture turned;
    turned.transformation = 6;
    TMyHeifFixture exifOnly;
    exifOnly.exif = Exif(6);
    TMyHeifFixture both = turned;
    both.exif = Exif(6);
    TMyHeifFixture mirrored;
    mirrored.transformation = 2;
    TMyWebpFixture webpExif;
    webpExif.exif = Exif(8);
    TMyWebpFixture prefixed = webpExif;
    prefixed.exifPrefix = true;
    TMyWebpFixture malformed;
    malformed.exif = "II*\0garbage";
    const struct {
        const char* name;
        wxString path;
        bool useExif;
        int upright; // the Exif orientation the picture comes turned by
    } cases[] = {
        {"irot, option on", Heif("irot.heic", turned), true, 6},
        {"irot, option off", Heif("irot-off.heic", turned), false, 6},
        {"Exif 6 without irot, option on", Heif("exif.heic", exifOnly), true, 1},
        {"Exif 6 without irot, option off", Heif("exif-off.heic", exifOnly), false, 1},
        {"irot and Exif 6 as phones store them", Heif("phone.heic", both), true, 6},
        {"imir", Heif("imir.heic", mirrored), true, 2},
        {"WebP Exif 8, option on", Webp("exif.webp", webpExif), true, 8},
        {"WebP Exif 8, option off", Webp("exif-off.webp", webpExif), false, 1},
        {"WebP Exif 8 after Exif\\0\\0", Webp("prefixed.webp", prefixed), true, 8},
        {"WebP malformed Exif", Webp("malformed.webp", malformed), true, 1},
    };
    for (const auto& c : cases) {
        for (int rotation = 0; rotation < 4; rotation += 3) {
            const TMyImageRead read(c.path, c.useExif, TestBackground());
            ASSERT_TRUE(read.IsOk()) << c.name;
            const wxImage expected = ExpectedUpright(StoredPicture(), c.upright, rotation);
            const wxImage oriented = read.GetOriented(rotation);
            EXPECT_EQ(oriented.GetSize(), expected.GetSize()) << c.name << " rotation " << rotation;
            EXPECT_LE(Rmse(oriented, expected), SamePicture) << c.name << " rotation " << rotation;
            const wxSize upright = ExpectedUpright(StoredPicture(), c.upright, 0).GetSize();
            EXPECT_EQ(read.GetSize(), upright) << c.name;
        }
    }
    const wxImage webpDecoded = TMyImageRead(m_dir.File("exif.webp"), true, TestBackground()).GetOriented(0);
    ASSERT_TRUE(webpDecoded.IsOk());
    wxImage typedWebp(1, 1, false);
    typedWebp.SetType(NMyImageTypes::Webp);
    wxImage typedHeif(1, 1, false);
    typedHeif.SetType(NMyImageTypes::Heif);
    EXPECT_EQ(TMyImageRead::ReadExifOrientation(m_dir.File("exif.webp"), typedWebp, true), 8);
    EXPECT_EQ(TMyImageRead::ReadExifOrientation(m_dir.File("exif.heic"), typedHeif, true), 1);
}

// Of a file of several pictures (a burst, a live picture), the primary one.
TEST_F(PictureDecoderTest, AFileOfSeveralPicturesShowsItsPrimaryPicture)
{
    const wxImage other = BlockPicture(2, 5, 16);
    for (const bool secondIsPrimary : {false, true}) {
        TMyHeifFixture burst;
        burst.secondPicture = other;
        burst.secondIsPrimary = secondIsPrimary;
        const TMyImageRead read(Heif(secondIsPrimary ? "second.heic" : "first.heic", burst), true, TestBackground());
        const wxImage expected = secondIsPrimary ? other : StoredPicture();
        ASSERT_TRUE(read.IsOk());
        EXPECT_EQ(read.GetSize(), expected.GetSize()) << secondIsPrimary;
        EXPECT_LE(Rmse(read.GetOriented(0), expected), SamePicture) << secondIsPrimary;
    }
}

// A thumbnail comes from the file's own thumbnail image when that is at
// least the size asked for, otherwise from the primary image. The fixture's
// thumbnail image shows the picture's colours inverted, so each pixel tells
// which image it came from.
TEST_F(PictureDecoderTest, HeifThumbnailsComeFromTheSmallestImageThatIsLargeEnough)
{
    const wxImage big = BlockPicture(8, 6, 16);
    TMyHeifFixture withThumbnail;
    withThumbnail.thumbnailSide = 64;
    withThumbnail.thumbnailPicture = Inverted(big);
    TMyHeifFixture turned = withThumbnail;
    turned.transformation = 6;
    const wxString plain = Heif("thumb.heic", withThumbnail, big);
    const wxString rotated = Heif("thumb-irot.heic", turned, big);
    const struct {
        const char* name;
        wxString path;
        int orientation;
        wxSize target; // in upright terms
        bool fromThumbnail;
    } cases[] = {
        {"smaller than the thumbnail", plain, 1, wxSize(32, 24), true},
        {"the thumbnail's size", plain, 1, wxSize(64, 48), true},
        {"larger than the thumbnail", plain, 1, wxSize(80, 60), false},
        {"turned, smaller", rotated, 6, wxSize(24, 32), true},
        {"turned, larger", rotated, 6, wxSize(60, 80), false},
    };
    for (const auto& c : cases) {
        const TMyImageRead read(c.path, true, TestBackground());
        ASSERT_TRUE(read.IsOk()) << c.name;
        const wxImage thumbnail = read.GetThumbnail(0, c.target);
        const wxImage source = ExpectedUpright(c.fromThumbnail ? Inverted(big) : big, c.orientation, 0);
        const wxImage expected = source.Scale(c.target.x, c.target.y, wxIMAGE_QUALITY_BOX_AVERAGE);
        EXPECT_EQ(thumbnail.GetSize(), c.target) << c.name;
        EXPECT_LE(Rmse(thumbnail, expected), 0.06) << c.name;
    }
    // The display picture follows the same rule.
    const TMyImageRead read(plain, true, TestBackground());
    const wxImage quarter = read.GetScaledOriented(0, 0.25);
    EXPECT_LE(Rmse(quarter, Inverted(big).Scale(32, 24, wxIMAGE_QUALITY_BOX_AVERAGE)), 0.06);
}

// WebP decodes a smaller picture with libwebp's own scaling, to exactly the
// size asked for; the result is the whole picture scaled.
TEST_F(PictureDecoderTest, WebpDecodesScaled)
{
    TMyWebpFixture lossless;
    lossless.lossless = true;
    const wxImage big = BlockPicture(8, 6, 16);
    const wxString path = Webp("big.webp", lossless, big);
    const std::unique_ptr<TMyPictureDecoder> decoder = TMyPictureDecoder::Open(path);
    ASSERT_TRUE(decoder && decoder->IsOk());
    EXPECT_EQ(decoder->GetReadSize(wxSize(32, 24)), wxSize(32, 24));
    const wxImage scaled = decoder->ReadImage(wxSize(32, 24), nullptr);
    ASSERT_EQ(scaled.GetSize(), wxSize(32, 24));
    EXPECT_LE(Rmse(scaled, big.Scale(32, 24, wxIMAGE_QUALITY_BOX_AVERAGE)), 0.02);
    const TMyImageRead read(path, true, TestBackground());
    EXPECT_LE(Rmse(read.GetScaledOriented(1, 0.25), ExpectedUpright(big.Scale(32, 24, wxIMAGE_QUALITY_BOX_AVERAGE), 1, 1)),
              0.02);
    EXPECT_LE(Rmse(read.GetThumbnail(0, wxSize(16, 12)), big.Scale(16, 12, wxIMAGE_QUALITY_BOX_AVERAGE)), 0.02);
    // A size not smaller than the picture is the whole picture.
    EXPECT_EQ(decoder->GetReadSize(wxSize(200, 10)), big.GetSize());
}

TEST_F(PictureDecoderTest, AnAnimatedWebpShowsItsFirstFrame)
{
    TMyWebpFixture animated;
    animated.animated = true;
    animated.lossless = true;
    const TMyImageRead read(Webp("animated.webp", animated), true, TestBackground());
    ASSERT_TRUE(read.IsOk());
    EXPECT_LE(Rmse(read.GetOriented(0), StoredPicture()), 0.01);
    EXPECT_LE(Rmse(read.GetThumbnail(0, wxSize(32, 24)), StoredPicture().Scale(32, 24, wxIMAGE_QUALITY_BOX_AVERAGE)),
              0.02);
}

// The bytes of `path` with `change` applied, written to `name`.
wxString Changed(const TMyTempDir& dir, const wxString& path, const wxString& name,
                 const std::function<void(TMyBytes&)>& change)
{
    TMyBytes bytes = ReadBytes(path);
    change(bytes);
    const wxString changed = dir.File(name);
    EXPECT_TRUE(WriteBytes(changed, bytes));
    return changed;
}

// Puts a big-endian 32-bit number at `at`.
void Put32(TMyBytes& bytes, size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
}

// Damaged, truncated and absurd files: no picture, no crash, nothing logged,
// whatever is asked of the reader.
TEST_F(PictureDecoderTest, BadFilesAreUnreadable)
{
    TMyWebpFixture animated;
    animated.animated = true;
    const wxString heic = Heif("good.heic");
    const wxString avif = Heif("good.avif", [] {
        TMyHeifFixture how;
        how.avif = true;
        return how;
    }());
    const wxString webp = Webp("good.webp");
    const wxString animation = Webp("good-animated.webp", animated);
    const struct {
        const char* name;
        wxString path;
    } cases[] = {
        {"HEIC cut in half", Changed(m_dir, heic, "half.heic", [](TMyBytes& b) { b.resize(b.size() / 2); })},
        {"HEIC without its last bytes", Changed(m_dir, heic, "short.heic", [](TMyBytes& b) { b.resize(b.size() - 20); })},
        {"AVIF with its coded data overwritten", Changed(m_dir, avif, "noise.avif",
                                                         [](TMyBytes& b) {
                                                             for (size_t i = b.size() * 2 / 3; i < b.size(); ++i)
                                                                 b[i] = static_cast<char>(i * 7919);
                                                         })},
        {"HEIF declaring 100000 x 100000", Changed(m_dir, heic, "absurd.heic",
                                                   [](TMyBytes& b) {
                                                       const size_t ispe = b.find("ispe");
                                                       ASSERT_NE(ispe, std::string::npos);
                                                       Put32(b, ispe + 8, 100000);
                                                       Put32(b, ispe + 12, 100000);
                                                   })},
        {"WebP cut in half", Changed(m_dir, webp, "half.webp", [](TMyBytes& b) { b.resize(b.size() / 2); })},
        {"WebP with its coded data overwritten", Changed(m_dir, webp, "noise.webp",
                                                         [](TMyBytes& b) {
                                                             for (size_t i = 40; i < b.size(); ++i)
                                                                 b[i] = static_cast<char>(i * 7919);
                                                         })},
        {"animated WebP declaring a 100000 x 100000 canvas", Changed(m_dir, animation, "absurd.webp",
                                                                     [](TMyBytes& b) {
                                                                         const size_t vp8x = b.find("VP8X");
                                                                         ASSERT_NE(vp8x, std::string::npos);
                                                                         // 24-bit little-endian sides less one.
                                                                         for (size_t at : {vp8x + 12, vp8x + 15}) {
                                                                             b[at] = static_cast<char>(99999 & 0xFF);
                                                                             b[at + 1] = static_cast<char>(99999 >> 8 & 0xFF);
                                                                             b[at + 2] = static_cast<char>(99999 >> 16);
                                                                         }
                                                                     })},
        {"RIFF WEBP header only", Changed(m_dir, webp, "header.webp", [](TMyBytes& b) { b.resize(12); })},
    };
    wxLogNull quiet;
    for (const auto& c : cases) {
        const TMyImageRead read(c.path, true, TestBackground());
        if (!read.IsOk())
            continue;
        EXPECT_FALSE(read.GetOriented(0).IsOk()) << c.name;
        EXPECT_FALSE(read.GetScaledOriented(0, 0.5).IsOk()) << c.name;
        EXPECT_FALSE(read.GetThumbnail(0, wxSize(8, 6)).IsOk()) << c.name;
    }
    for (const wxString& good : {heic, avif, webp, animation})
        EXPECT_TRUE(TMyImageRead(good, true, TestBackground()).GetOriented(0).IsOk()) << good;
}

// A file cut short after its header was read, as another program may do
// while the picture decodes: libheif takes the missing bytes for damaged
// data (it would stop the process on a failed read), libwebp for a file
// that ends early; no picture comes out.
TEST_F(PictureDecoderTest, AFileCutShortAfterItsHeaderIsUnreadable)
{
    TMyHeifFixture avif;
    avif.avif = true;
    for (const wxString& path : {Heif("cut.heic"), Heif("cut.avif", avif), Webp("cut.webp")}) {
        const std::unique_ptr<TMyPictureDecoder> decoder = TMyPictureDecoder::Open(path);
        ASSERT_TRUE(decoder && decoder->IsOk()) << path;
        const TMyBytes bytes = ReadBytes(path);
        ASSERT_EQ(truncate(path.fn_str(), static_cast<off_t>(bytes.size() / 2)), 0);
        wxLogNull quiet;
        EXPECT_FALSE(decoder->ReadImage(wxSize(), nullptr).IsOk()) << path;
    }
}

// A named pipe under a picture's name is never opened for reading: with no
// writer, opening it would wait for ever.
TEST_F(PictureDecoderTest, NamedPipesAreNeverRead)
{
    for (const char* name : {"pipe.heic", "pipe.avif", "pipe.webp"}) {
        const wxString path = m_dir.File(name);
        ASSERT_TRUE(MakeFifo(path));
        EXPECT_EQ(TMyPictureDecoder::Open(path), nullptr) << name;
        EXPECT_FALSE(TMyImageRead(path, true, TestBackground()).IsOk()) << name;
    }
}

// Once the stop signal is set no picture comes out, and the file is not
// decoded any further.
TEST_F(PictureDecoderTest, AStopSignalEndsDecoding)
{
    TMyHeifFixture withThumbnail;
    withThumbnail.thumbnailSide = 32;
    const std::atomic<bool> stopped{true};
    for (const wxString& path : {Heif("stop.heic", withThumbnail), Webp("stop.webp")}) {
        const TMyImageRead read(path, true, TestBackground(), &stopped);
        EXPECT_FALSE(read.GetOriented(0).IsOk()) << path;
        EXPECT_FALSE(read.GetThumbnail(0, wxSize(16, 12)).IsOk()) << path;
        EXPECT_FALSE(read.GetScaledOriented(0, 0.5).IsOk()) << path;
        std::unique_ptr<TMyPictureDecoder> decoder = TMyPictureDecoder::Open(path);
        ASSERT_TRUE(decoder && decoder->IsOk());
        EXPECT_FALSE(decoder->ReadImage(wxSize(), &stopped).IsOk()) << path;
    }
}

} // namespace
