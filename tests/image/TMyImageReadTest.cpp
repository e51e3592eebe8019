#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "ImageTestSupport.h"
#include "base/TMyAppStrings.h"
#include "image/TMyImageData.h"
#include "image/TMyImageRead.h"
#include "image/TMyJpegDecoder.h"
#include "settings/TMyOptionStore.h"
#include "support/OutsideFileSupport.h"
#include "support/TMyFormatFixtures.h"
#include "support/TestSupport.h"

#include <unistd.h>

#include <cmath>
#include <vector>

namespace {

// 3 x 2 blocks of 8 pixels: small, asymmetric, and aligned to JPEG blocks.
wxImage StoredPicture()
{
    return BlockPicture(3, 2, 8);
}

// A JPEG of StoredPicture with resolution 300 x 150 dpi, as the toolkit writes it.
TMyBytes PlainJpeg()
{
    wxImage picture = StoredPicture();
    picture.SetOption(wxIMAGE_OPTION_RESOLUTIONX, 300);
    picture.SetOption(wxIMAGE_OPTION_RESOLUTIONY, 150);
    picture.SetOption(wxIMAGE_OPTION_RESOLUTIONUNIT, wxIMAGE_RESOLUTION_INCHES);
    return Encode(picture, wxBITMAP_TYPE_JPEG);
}

TMyBytes JpegWithOrientation(int orientation, bool bigEndian = true)
{
    TMyExifLayout layout;
    layout.orientation = static_cast<std::uint16_t>(orientation);
    layout.bigEndian = bigEndian;
    return InsertSegments(PlainJpeg(), 1, {ExifSegment(layout)});
}

// The pixels as the decoder delivers them, without any orientation.
wxImage Decoded(const wxString& path)
{
    wxImage image;
    wxLogNull quiet;
    image.LoadFile(path);
    return image;
}

// The JPEG decoded by libjpeg at its smallest reduction of at least `target`.
wxImage ReducedDecode(const wxString& path, const wxSize& target)
{
    TMyJpegDecoder decoder(path);
    decoder.ScaleToAtLeast(target);
    return decoder.ReadImage();
}

// Where the Orientation entry's value ends, in either byte order.
size_t OrientationValueEnd(const TMyBytes& bytes)
{
    size_t entry = bytes.find(std::string("\x01\x12\x00\x03", 4));
    if (entry == std::string::npos)
        entry = bytes.find(std::string("\x12\x01\x03\x00", 4));
    return entry == std::string::npos ? entry : entry + 10;
}

wxSize Transposed(const wxSize& size, bool transpose)
{
    return transpose ? wxSize(size.y, size.x) : size;
}

class ImageReadTest : public ::testing::Test {
protected:
    wxString Write(const wxString& name, const TMyBytes& bytes)
    {
        const wxString path = m_dir.File(name);
        EXPECT_TRUE(WriteBytes(path, bytes));
        return path;
    }

    // The orientation the reader found, seen through the size it reports.
    bool ReadsTransposed(const TMyBytes& jpeg)
    {
        const TMyImageRead read(Write("probe.jpg", jpeg), true, TestBackground());
        EXPECT_TRUE(read.IsOk());
        return read.GetSize() == wxSize(16, 24);
    }

    TMyTempDir m_dir;
};

// Every Exif orientation in both byte orders, with the Exif segment right
// after the start marker or after the JFIF segment, and every rotation: the
// picture ends upright and turned, pixel for pixel.
TEST_F(ImageReadTest, JpegExifOrientationsEndUprightAndTurned)
{
    for (int orientation = 1; orientation <= 8; ++orientation)
        for (const bool bigEndian : {true, false})
            for (const int after : {0, 1}) {
                TMyExifLayout layout;
                layout.orientation = static_cast<std::uint16_t>(orientation);
                layout.bigEndian = bigEndian;
                const wxString path =
                    Write("o.jpg", InsertSegments(PlainJpeg(), after, {ExifSegment(layout)}));
                const wxImage stored = Decoded(path);
                const TMyImageRead read(path, true, TestBackground());
                SCOPED_TRACE(testing::Message() << "orientation " << orientation << " big endian "
                                                << bigEndian << " after " << after);
                ASSERT_TRUE(read.IsOk());
                EXPECT_EQ(read.GetType(), wxBITMAP_TYPE_JPEG);
                EXPECT_EQ(read.GetSize(), Transposed(wxSize(24, 16), orientation >= 5));
                const auto resolution = read.GetResolution();
                EXPECT_EQ(wxSize(resolution.first, resolution.second),
                          Transposed(wxSize(300, 150), orientation >= 5));
                EXPECT_EQ(read.GetResolutionUnit(), 1);
                for (int rotation = 0; rotation < 4; ++rotation)
                    EXPECT_EQ(PixelDifference(read.GetOriented(rotation),
                                              ExpectedUpright(stored, orientation, rotation)),
                              "")
                        << "rotation " << rotation;
            }
}

// ImageMagick agrees on what upright means for every orientation.
TEST_F(ImageReadTest, JpegUprightAgreesWithImageMagick)
{
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const wxString path = Write("im.jpg", JpegWithOrientation(orientation));
        const wxImage oracle = ImageMagickUpright(path, m_dir.File("im.ppm"));
        ASSERT_TRUE(oracle.IsOk()) << "ImageMagick's convert is needed as the oracle";
        EXPECT_EQ(PixelDifference(TMyImageRead(path, true, TestBackground()).GetOriented(0), oracle, 6), "")
            << "orientation " << orientation;
    }
}

// The TIFF decoder applies part of the orientation tag itself; whatever it
// leaves, the picture ends upright exactly once, in both byte orders.
TEST_F(ImageReadTest, TiffOrientationsEndUprightExactlyOnce)
{
    static const char* const Names[] = {"", "TopLeft", "TopRight", "BottomRight", "BottomLeft",
                                        "LeftTop", "RightTop", "RightBottom", "LeftBottom"};
    const wxString stored = m_dir.File("stored.ppm");
    ASSERT_TRUE(StoredPicture().SaveFile(stored, wxBITMAP_TYPE_PNM));
    for (int orientation = 1; orientation <= 8; ++orientation)
        for (const char* endian : {"msb", "lsb"}) {
            SCOPED_TRACE(testing::Message() << "orientation " << orientation << " " << endian);
            const wxString path = m_dir.File("o.tif");
            ASSERT_TRUE(RunConvert(wxString::Format(
                "'%s' -density 300x150 -units PixelsPerInch -compress none -define tiff:endian=%s "
                "-orient %s '%s'",
                stored, endian, Names[orientation], path)))
                << "ImageMagick's convert is needed to write the fixtures";
            const TMyImageRead read(path, true, TestBackground());
            ASSERT_TRUE(read.IsOk());
            EXPECT_EQ(read.GetType(), wxBITMAP_TYPE_TIFF);
            EXPECT_EQ(read.GetSize(), Transposed(wxSize(24, 16), orientation >= 5));
            const auto resolution = read.GetResolution();
            EXPECT_EQ(wxSize(resolution.first, resolution.second),
                      Transposed(wxSize(300, 150), orientation >= 5));
            const wxImage oracle = ImageMagickUpright(path, m_dir.File("o.ppm"));
            EXPECT_EQ(PixelDifference(read.GetOriented(0), oracle), "");
            for (int rotation = 0; rotation < 4; ++rotation)
                EXPECT_EQ(PixelDifference(read.GetOriented(rotation),
                                          ExpectedUpright(StoredPicture(), orientation, rotation)),
                          "")
                    << "rotation " << rotation;
        }
}

// Each malformed variant reads as upright; the unchanged layout beside it
// proves that the same fixture would otherwise be found.
TEST_F(ImageReadTest, MalformedExifReadsUpright)
{
    const auto with = [](auto change) {
        TMyExifLayout layout;
        layout.orientation = 6;
        change(layout);
        return ExifSegment(layout);
    };
    const TMyBytes exif6 = with([](TMyExifLayout&) {});
    const TMyBytes app2 = Segment(0xE2, "ICC_PROFILE");
    const TMyBytes xmp = Segment(0xE1, "http://ns.adobe.com/xap/1.0/");
    const struct {
        const char* name;
        int after;
        std::vector<TMyBytes> segments;
        bool found;
    } cases[] = {
        {"after JFIF", 1, {exif6}, true},
        {"after APP2", 1, {app2, exif6}, true},
        {"after another APP1", 1, {xmp, exif6}, true},
        {"padded IFD0", 1, {with([](TMyExifLayout& l) { l.ifdOffset = 12; })}, true},
        {"little endian", 1, {with([](TMyExifLayout& l) { l.bigEndian = false; })}, true},
        {"after APP13", 1, {Segment(0xED, "Photoshop 3.0"), exif6}, false},
        {"after DQT", 2, {exif6}, false},
        {"type LONG", 1, {with([](TMyExifLayout& l) { l.type = 4; })}, false},
        {"count 2", 1, {with([](TMyExifLayout& l) { l.count = 2; })}, false},
        {"value 0", 1, {with([](TMyExifLayout& l) { l.orientation = 0; })}, false},
        {"value 9", 1, {with([](TMyExifLayout& l) { l.orientation = 9; })}, false},
        {"IFD0 offset 4", 1, {with([](TMyExifLayout& l) { l.ifdOffset = 4; })}, false},
        {"byte order XX", 1, {with([](TMyExifLayout& l) { l.byteOrder = "XX"; })}, false},
        {"magic 43", 1, {with([](TMyExifLayout& l) { l.magic = 43; })}, false},
        {"no orientation entry", 1, {with([](TMyExifLayout& l) { l.orientationEntry = false; })},
         false},
        {"not Exif", 1, {Segment(0xE1, std::string("Exif\0x", 6) + ExifTiff(TMyExifLayout{}))},
         false},
        {"APP0 length 0", 0, {std::string("\xFF\xE0\x00\x00", 4), exif6}, false},
        {"APP0 length 1", 0, {std::string("\xFF\xE0\x00\x01", 4), exif6}, false},
        {"APP1 length 3", 0, {std::string("\xFF\xE1\x00\x03XMPxxx", 10), exif6}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadsTransposed(InsertSegments(PlainJpeg(), c.after, c.segments)), c.found)
            << c.name;
}

// The walk stops cleanly wherever the file ends: before the orientation value
// is complete it reads upright, from then on it finds it.
TEST_F(ImageReadTest, TruncatedExifAtEveryBytePositionReadsUpright)
{
    const struct {
        const char* name;
        TMyBytes bytes;
        wxBitmapType type;
    } files[] = {
        {"jpeg", JpegWithOrientation(6), wxBITMAP_TYPE_JPEG},
        {"tiff", ExifTiff([] {
             TMyExifLayout l;
             l.orientation = 6;
             l.bigEndian = false;
             return l;
         }()),
         wxBITMAP_TYPE_TIFF},
    };
    for (const auto& file : files) {
        // The decoded picture says which format the file is; the walk itself
        // reads only the bytes on disk.
        wxImage decoded = StoredPicture();
        decoded.SetType(file.type);
        const size_t valueEnd = OrientationValueEnd(file.bytes);
        ASSERT_LT(valueEnd, file.bytes.size()) << file.name;
        const wxString path = m_dir.File("cut");
        for (size_t length = 0; length <= valueEnd; ++length) {
            ASSERT_TRUE(WriteBytes(path, file.bytes.substr(0, length)));
            EXPECT_EQ(TMyImageRead::ReadExifOrientation(path, decoded, true),
                      length == valueEnd ? 6 : 1)
                << file.name << " cut at " << length;
        }
    }
}

// Only JPEG and TIFF are examined: the same bytes decoded as PNG or BMP, or
// the file gone, give 1.
TEST_F(ImageReadTest, OnlyDecodedJpegAndTiffAreExamined)
{
    const wxString path = Write("exif.jpg", JpegWithOrientation(6));
    const struct {
        wxBitmapType type;
        int expected;
    } cases[] = {{wxBITMAP_TYPE_JPEG, 6}, {wxBITMAP_TYPE_PNG, 1}, {wxBITMAP_TYPE_BMP, 1}};
    for (const auto& c : cases) {
        wxImage decoded = StoredPicture();
        decoded.SetType(c.type);
        EXPECT_EQ(TMyImageRead::ReadExifOrientation(path, decoded, true), c.expected) << c.type;
    }
    wxImage decoded = StoredPicture();
    decoded.SetType(wxBITMAP_TYPE_JPEG);
    EXPECT_EQ(TMyImageRead::ReadExifOrientation(m_dir.File("missing.jpg"), decoded, true), 1);
    EXPECT_EQ(TMyImageRead::ReadExifOrientation(path, wxImage(), true), 1);
}

// With the option off every file is upright and keeps its decoded size; the
// one-argument forms follow the options store.
TEST_F(ImageReadTest, ExifOptionOffReadsEveryFileUpright)
{
    const wxString path = Write("exif6.jpg", JpegWithOrientation(6));
    const wxImage stored = Decoded(path);
    TMyOptionStore& options = GetOptionStore();
    const char* name = GetAppStrings().ValUseExifOrientation;
    ASSERT_TRUE(options.SetOption(name, 0L));
    const TMyImageRead off(path);
    const int offOrientation = TMyImageRead::ReadExifOrientation(path, stored);
    ASSERT_TRUE(options.SetOption(name, 1L));
    const TMyImageRead on(path);

    EXPECT_EQ(off.GetSize(), wxSize(24, 16));
    EXPECT_EQ(offOrientation, 1);
    EXPECT_EQ(PixelDifference(off.GetOriented(0), stored), "");
    EXPECT_EQ(PixelDifference(TMyImageRead(path, false, TestBackground()).GetOriented(1),
                              ExpectedUpright(stored, 1, 1)),
              "");
    EXPECT_EQ(on.GetSize(), wxSize(16, 24));
    EXPECT_EQ(TMyImageRead::ReadExifOrientation(path, stored), 6);
}

TEST_F(ImageReadTest, FileWithoutResolutionReports72DpiInches)
{
    const wxString path = Write("plain.png", Encode(StoredPicture(), wxBITMAP_TYPE_PNG));
    const TMyImageRead read(path, true, TestBackground());
    ASSERT_TRUE(read.IsOk());
    EXPECT_EQ(read.GetResolution(), std::make_pair(72, 72));
    EXPECT_EQ(read.GetResolutionUnit(), 1);
}

// Scaling works in upright terms: factor and thumbnail target describe the
// picture after orientation.
TEST_F(ImageReadTest, ScaledAndThumbnailPicturesAreUprightAndSized)
{
    const wxString path = Write("exif6.jpg", JpegWithOrientation(6));
    const TMyImageRead read(path, true, TestBackground());
    // Below full size a JPEG is decoded at libjpeg's reduction: the stored
    // 24 x 16 picture at 1/2 for the half size, at 1/4 for a thumbnail of 4 x 6.
    const wxImage halfDecode = ReducedDecode(path, wxSize(12, 8));
    const wxImage quarterDecode = ReducedDecode(path, wxSize(6, 4));
    ASSERT_EQ(quarterDecode.GetSize(), wxSize(6, 4));

    const wxImage half = read.GetScaledOriented(0, 0.5);
    EXPECT_EQ(half.GetSize(), wxSize(8, 12));
    EXPECT_EQ(PixelDifference(half, ExpectedUpright(halfDecode, 6, 0)), "");
    EXPECT_EQ(read.GetScaledOriented(1, 0.5).GetSize(), wxSize(12, 8));

    const wxImage thumbnail = read.GetThumbnail(0, wxSize(4, 6));
    EXPECT_EQ(PixelDifference(thumbnail, ExpectedUpright(quarterDecode, 6, 0)), "");
    // The target is in upright terms; the caller's turn comes after.
    EXPECT_EQ(PixelDifference(read.GetThumbnail(1, wxSize(4, 6)), ExpectedUpright(quarterDecode, 6, 1)), "");
    // A sliver still gets a picture.
    EXPECT_EQ(read.GetThumbnail(0, wxSize(0, 6)).GetSize(), wxSize(1, 6));
    EXPECT_EQ(read.GetScaledOriented(0, 0.01).GetSize(), wxSize(1, 1));
}

// A display picture may be made on a worker only when nothing but its
// pixels is left to learn: a JPEG that starts decoding, not progressive
// (starting one reads it all), below half size (from a reduced decode).
TEST_F(ImageReadTest, OnlyAReducedPictureOfABaselineJpegThatStartsDecodingCanBeScaledLater)
{
    const wxString baseline = Write("exif6.jpg", JpegWithOrientation(6));
    const wxString progressive = m_dir.File("progressive.jpg");
    ASSERT_TRUE(RunConvert(wxString::Format("'%s' -interlace Plane '%s'", baseline, progressive)))
        << "ImageMagick's convert is needed to write the fixtures";
    ASSERT_TRUE(TMyJpegDecoder(progressive).IsProgressive());
    const wxString undecodable = m_dir.File("undecodable.jpg");
    ASSERT_TRUE(WriteUndecodableJpeg(undecodable, StoredPicture()));
    const struct {
        const char* name;
        wxString path;
        double factor;
        bool later;
    } cases[] = {
        {"baseline JPEG at a tenth", baseline, 0.1, true},
        {"baseline JPEG at half size", baseline, 0.5, true},
        {"baseline JPEG above half size", baseline, 0.6, false},
        {"progressive JPEG", progressive, 0.1, false},
        {"JPEG whose data fails", undecodable, 0.1, false},
        {"PNG", Write("plain.png", Encode(StoredPicture(), wxBITMAP_TYPE_PNG)), 0.1, false},
        {"missing file", m_dir.File("missing.jpg"), 0.1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TMyImageRead(c.path, true, TestBackground()).CanScaleLater(c.factor), c.later) << c.name;
}

// A picture one pixel thin and 300000 long gets a thumbnail of one pixel by
// the target's length, each pixel averaged from its own stripe.
TEST_F(ImageReadTest, ASliverGetsAThumbnailOfItsOwnPixels)
{
    for (const wxSize& size : {wxSize(1, 300000), wxSize(300000, 1)}) {
        SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
        const TMyImageRead read(Write("sliver.png", Encode(StripedPicture(size, 2500), wxBITMAP_TYPE_PNG)), true,
                                TestBackground());
        ASSERT_TRUE(read.IsOk());
        const wxSize target = size.x == 1 ? wxSize(0, 120) : wxSize(120, 0);
        const wxSize thumbnail = size.x == 1 ? wxSize(1, 120) : wxSize(120, 1);
        EXPECT_EQ(PixelDifference(read.GetThumbnail(0, target), StripedPicture(thumbnail, 1)), "");
    }
}

// A picture whose columns run through three opacities: transparent,
// half and opaque, over the block colours.
wxImage TranslucentPicture()
{
    wxImage picture = StoredPicture();
    picture.SetAlpha();
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x)
            picture.SetAlpha(x, y, static_cast<unsigned char>(x % 3 == 0 ? 0 : x % 3 == 1 ? 128 : 255));
    return picture;
}

// `picture` over `background` by its alpha, computed in floating point.
wxImage Composited(const wxImage& picture, const wxColour& background)
{
    wxImage result(picture.GetSize(), false);
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x) {
            const double a = picture.GetAlpha(x, y) / 255.0;
            const auto mix = [a](unsigned char c, unsigned char b) {
                return static_cast<unsigned char>(std::lround(c * a + b * (1 - a)));
            };
            result.SetRGB(x, y, mix(picture.GetRed(x, y), background.Red()),
                          mix(picture.GetGreen(x, y), background.Green()), mix(picture.GetBlue(x, y), background.Blue()));
        }
    return result;
}

// `masked` as a GIF whose transparent colour is the mask's (ImageMagick
// turns the PNG's transparent pixels into the GIF's transparent index).
wxString MaskedGif(const TMyTempDir& dir, const wxImage& masked)
{
    const wxString png = dir.File("for-gif.png");
    const wxString gif = dir.File("masked.gif");
    EXPECT_TRUE(masked.SaveFile(png, wxBITMAP_TYPE_PNG));
    EXPECT_TRUE(RunConvert("'" + png + "' '" + gif + "'"));
    return gif;
}

// Every picture handed out is laid over the background colour by its alpha
// channel (or mask): transparent pixels show the background, not the colour
// stored under them, in the full, scaled and thumbnail pictures alike.
TEST_F(ImageReadTest, TransparentPixelsShowTheBackground)
{
    const wxColour background(30, 200, 90);
    const wxImage translucent = TranslucentPicture();
    wxImage masked = StoredPicture();
    masked.SetMaskColour(20, 40, 220);
    wxImage maskedExpected = masked.Copy();
    maskedExpected.Replace(20, 40, 220, background.Red(), background.Green(), background.Blue());
    maskedExpected.SetMask(false);
    TMyWebpFixture lossless;
    lossless.lossless = true;
    const wxString webp = m_dir.File("alpha.webp");
    ASSERT_TRUE(WriteWebp(webp, translucent, lossless));
    const struct {
        const char* name;
        wxString path;
        wxImage expected;
    } cases[] = {
        {"PNG with alpha", Write("alpha.png", Encode(translucent, wxBITMAP_TYPE_PNG)), Composited(translucent, background)},
        {"TIFF with alpha", Write("alpha.tif", Encode(translucent, wxBITMAP_TYPE_TIFF)),
         Composited(translucent, background)},
        {"lossless WebP with alpha", webp, Composited(translucent, background)},
        {"PNG with a transparent colour", Write("masked.png", Encode(masked, wxBITMAP_TYPE_PNG)), maskedExpected},
        {"GIF with a transparent colour", MaskedGif(m_dir, masked), maskedExpected},
    };
    for (const auto& c : cases) {
        const TMyImageRead read(c.path, false, background);
        ASSERT_TRUE(read.IsOk()) << c.name;
        const wxImage full = read.GetOriented(1);
        EXPECT_FALSE(full.HasAlpha() || full.HasMask()) << c.name;
        EXPECT_EQ(PixelDifference(full, ExpectedUpright(c.expected, 1, 1), 1), "") << c.name;
        // Laid over before scaling: no colour of a transparent pixel bleeds
        // into its neighbours.
        const wxImage half = c.expected.Scale(12, 8, wxIMAGE_QUALITY_BOX_AVERAGE);
        EXPECT_EQ(PixelDifference(read.GetScaledOriented(0, 0.5), half, 1), "") << c.name;
        EXPECT_EQ(PixelDifference(read.GetThumbnail(0, wxSize(12, 8)), half, 1), "") << c.name;
    }
}

// Collects whatever reaches the log, which in the program would open a
// message box.
class TMyLogCollector : public wxLog {
public:
    int count = 0;

protected:
    void DoLogRecord(wxLogLevel, const wxString&, const wxLogRecordInfo&) override { ++count; }
};

// Unreadable files of every kind: not usable, no size, no crash, nothing logged.
TEST_F(ImageReadTest, UnreadableFilesAreNotUsableAndSilent)
{
    const TMyBytes jpeg = JpegWithOrientation(6);
    const TMyBytes png = Encode(StoredPicture(), wxBITMAP_TYPE_PNG);
    const TMyBytes tiff = Encode(StoredPicture(), wxBITMAP_TYPE_TIFF);
    TMyBytes noise;
    for (int i = 0; i < 4000; ++i)
        noise += static_cast<char>((i * 7919 + 13) % 251);
    ASSERT_TRUE(wxFileName::Mkdir(m_dir.File("folder.jpg")));
    const struct {
        const char* name;
        wxString path;
    } cases[] = {
        {"empty", Write("empty.jpg", "")},
        {"jpeg cut in the Exif", Write("cut1.jpg", jpeg.substr(0, 40))},
        {"jpeg cut in the tables", Write("cut2.jpg", jpeg.substr(0, jpeg.size() / 3))},
        {"png cut", Write("cut.png", png.substr(0, png.size() / 2))},
        {"tiff cut", Write("cut.tif", tiff.substr(0, tiff.size() / 2))},
        {"noise", Write("noise.jpg", noise)},
        {"directory", m_dir.File("folder.jpg")},
        {"missing", m_dir.File("missing.png")},
    };
    auto* collector = new TMyLogCollector;
    wxLog* previous = wxLog::SetActiveTarget(collector);
    for (const auto& c : cases) {
        const TMyImageRead read(c.path, true, TestBackground());
        EXPECT_FALSE(read.IsOk()) << c.name;
        EXPECT_EQ(read.GetType(), wxBITMAP_TYPE_INVALID) << c.name;
        EXPECT_EQ(read.GetSize(), wxSize(0, 0)) << c.name;
        EXPECT_EQ(read.GetResolution(), std::make_pair(72, 72)) << c.name;
        EXPECT_FALSE(read.GetOriented(1).IsOk()) << c.name;
        EXPECT_FALSE(read.GetScaledOriented(0, 0.5).IsOk()) << c.name;
        EXPECT_FALSE(read.GetThumbnail(0, wxSize(8, 8)).IsOk()) << c.name;
    }
    wxLog::FlushActive();
    wxLog::SetActiveTarget(previous);
    EXPECT_EQ(collector->count, 0);
    delete collector;
}

// Long enough for any read of a small file on a busy machine; a reader
// waiting for a pipe is set free after it so that the test can report it.
constexpr int ReadBoundMs = 10000;

// A source folder or a drop may hold anything named like a picture. Only a
// regular file is read; a pipe nobody writes to, a device or a directory is
// an unreadable file, and no read waits for it: the Exif walk (given a
// decoded JPEG, as after a picture was swapped) no more than the decoding.
TEST_F(ImageReadTest, OnlyRegularFilesAreReadAndNothingWaits)
{
    const wxString pipe = m_dir.File("pipe.jpg");
    ASSERT_TRUE(MakeFifo(pipe));
    ASSERT_EQ(::symlink("/dev/zero", m_dir.File("zero.jpg").fn_str()), 0);
    ASSERT_EQ(::symlink("/dev/null", m_dir.File("null.png").fn_str()), 0);
    ASSERT_TRUE(wxFileName::Mkdir(m_dir.File("folder.png")));
    const struct {
        const char* name;
        wxString path;
        bool readable;
    } cases[] = {
        {"named pipe", pipe, false},
        {"link to /dev/zero", m_dir.File("zero.jpg"), false},
        {"link to /dev/null", m_dir.File("null.png"), false},
        {"directory", m_dir.File("folder.png") + "/", false},
        {"picture", Write("good.jpg", JpegWithOrientation(6)), true},
    };
    wxImage decodedJpeg = StoredPicture();
    decodedJpeg.SetType(wxBITMAP_TYPE_JPEG);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMyHangGuard guard(ReadBoundMs, [&] { ReleaseFifoReaders(pipe); });
        const TMyImageRead read(c.path, true, TestBackground());
        const int orientation = TMyImageRead::ReadExifOrientation(c.path, decodedJpeg, true);
        const TMyImageData element = TMyImageData::Create(c.path, 0.5, 0);
        EXPECT_FALSE(guard.Disarm()) << "a read waited";
        EXPECT_EQ(read.IsOk(), c.readable);
        EXPECT_EQ(read.GetSize(), c.readable ? wxSize(16, 24) : wxSize(0, 0));
        EXPECT_EQ(orientation, c.readable ? 6 : 1);
        EXPECT_EQ(element.IsValid(), c.readable);
        EXPECT_EQ(wxSize(element.GetDisplayWidth(), element.GetDisplayHeight()),
                  c.readable ? wxSize(8, 12) : wxSize(0, 0));
    }
}

// A picture swapped for a pipe once the reader has opened it: the reader
// keeps to the file it opened and returns the picture, also when its pixels
// are decoded after the swap; nothing opens the pipe and waits.
TEST_F(ImageReadTest, APictureSwappedForAPipeWhileReadReturnsThePicture)
{
    const wxString path = m_dir.File("large.jpg");
    const wxSize size(3000, 2000);
    ASSERT_TRUE(WriteLargeJpeg(path, size));
    TMyFifoOnOpen swap(path);
    TMyHangGuard guard(ReadBoundMs, [&] { ReleaseFifoReaders(path); });

    const TMyImageRead read(path, true, TestBackground());
    // A reader that needs only the header may be done before the swap.
    ASSERT_TRUE(swap.WaitUntilReplaced(ReadBoundMs));
    const wxImage picture = read.GetOriented(0);

    EXPECT_FALSE(guard.Disarm()) << "the reader waited for the pipe";
    EXPECT_TRUE(read.IsOk());
    EXPECT_EQ(read.GetSize(), size);
    EXPECT_EQ(picture.GetSize(), size);
}

}  // namespace

// A GIF that stops right after its image's code size or after a whole data
// sub-block (a download cut short) is refused as unreadable instead of
// crashing the decoder; the complete file still reads.
TEST(TMyImageReadTruncatedGif, CutAtBlockBoundaryIsUnreadable)
{
    TMyTempDir dir;
    const std::vector<unsigned char> head = {
        'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x80, 0, 0,  // 2x1, 2-entry table
        0, 0, 0, 255, 255, 255,                                // black, white
        0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0,                       // image 2x1
        2};                                                    // LZW code size
    const std::vector<unsigned char> data = {2, 0x44, 0x0A, 0, 0x3B};
    const struct {
        const char* name;
        size_t dataBytes;
        bool readable;
    } cases[] = {{"after-code-size.gif", 0, false}, {"after-sub-block.gif", 3, false},
                 {"complete.gif", data.size(), true}};
    for (const auto& c : cases) {
        std::vector<unsigned char> bytes = head;
        bytes.insert(bytes.end(), data.begin(), data.begin() + c.dataBytes);
        const wxString path = dir.File(c.name);
        wxFFile file(path, "wb");
        ASSERT_EQ(file.Write(bytes.data(), bytes.size()), bytes.size());
        file.Close();
        EXPECT_EQ(TMyImageRead(path, false, TestBackground()).IsOk(), c.readable) << c.name;
    }
}
