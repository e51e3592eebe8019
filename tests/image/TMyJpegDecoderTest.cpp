/*
 * Tests TMyJpegDecoder by writing JPEGs into a fixture temp directory, decoding them with it, and
 * comparing the pixels with what wxWidgets' own JPEG handler decodes from the same file. Most
 * sources are the toolkit's encode of a synthetic picture; ConvertedJpeg also runs ImageMagick
 * over one to make progressive, grey, CMYK, restart-marker and other sampling variants. The cases
 * cover whole-image and banded row reads, the choice of scaled output size, JFIF density, stop
 * requests, a failing Start, and inputs that are not readable JPEGs at all.
 */
#include <gtest/gtest.h>
#include <wx/log.h>

#include "ImageTestSupport.h"
#include "image/TMyJpegDecoder.h"
#include "support/OutsideFileSupport.h"
#include "support/TestSupport.h"

#include <atomic>
#include <vector>

namespace {

// Smooth gradients with hard block edges: enough detail that a wrong
// upsampling or colour conversion shows in the pixels.
wxImage DetailedPicture(int width, int height)
{
    // The false leaves the buffer uncleared; the loop below writes all width*height*3 bytes, so
    // nothing uninitialised reaches the encoder.
    wxImage picture(width, height, false);
    unsigned char* pixel = picture.GetData();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, pixel += 3) {
            // Blocks alternate every 7 columns and 5 rows: x=7, y=0 gives (1+0)%2=1, so green
            // drops from 230 to 20 there.
            const bool block = ((x / 7) + (y / 5)) % 2 == 0;
            // Red ramps across the width; for width 61, x=60 gives 255*60/61 = 250.
            pixel[0] = static_cast<unsigned char>(255 * x / width);
            pixel[1] = static_cast<unsigned char>(block ? 230 : 20);
            // Blue wraps, e.g. x=20, y=13 gives 260%256 = 4, adding fine detail.
            pixel[2] = static_cast<unsigned char>((x * y) % 256);
        }
    return picture;
}

wxImage ToolkitDecoded(const wxString& path)
{
    // Silences the toolkit's log messages for the scope of the load, so a truncated file only
    // shows in the returned image.
    wxLogNull quiet;
    return wxImage(path, wxBITMAP_TYPE_JPEG);
}

class JpegDecoderTest : public ::testing::Test {
protected:
    // The detailed picture as the toolkit writes a JPEG of it.
    wxString ToolkitJpeg(const wxString& name, int width, int height)
    {
        const wxString path = m_dir.File(name);
        // EXPECT rather than ASSERT because gtest's ASSERT macros need a void function; on failure
        // the path is still returned and the test fails later.
        EXPECT_TRUE(WriteBytes(path, Encode(DetailedPicture(width, height), wxBITMAP_TYPE_JPEG)));
        return path;
    }

    // The toolkit's JPEG turned by ImageMagick's `options` into another kind of JPEG.
    wxString ConvertedJpeg(const wxString& name, const wxString& options)
    {
        // Every converted case starts from a 61 x 43 source, a size that is not a multiple of 8 or
        // 16, under its own name so the output does not overwrite it.
        const wxString source = ToolkitJpeg("source-" + name, 61, 43);
        const wxString path = m_dir.File(name);
        // The jpg: prefix makes ImageMagick write JPEG whatever the output name; the options are
        // echoed on failure to identify the case.
        EXPECT_TRUE(RunConvert("'" + source + "' " + options + " 'jpg:" + path + "'")) << options;
        return path;
    }

    TMyTempDir m_dir;
};

struct TMyFullDecodeCase {
    const char* name;
    const char* convertOptions; // empty: the toolkit's own JPEG
};

class JpegDecoderFullScale : public JpegDecoderTest,
                             public ::testing::WithParamInterface<TMyFullDecodeCase> {};

// Written pictures are composed from these rows, so they must be the
// toolkit's pixels exactly, whatever kind of JPEG the source is.
TEST_P(JpegDecoderFullScale, EqualsTheToolkitsDecode)
{
    const TMyFullDecodeCase& kind = GetParam();
    // An empty options string has '\0' as its first character, which selects the toolkit's own
    // JPEG.
    const wxString path = *kind.convertOptions ? ConvertedJpeg("kind.jpg", kind.convertOptions)
                                               : ToolkitJpeg("kind.jpg", 61, 43);
    TMyJpegDecoder decoder(path);
    ASSERT_TRUE(decoder.IsOk());
    const wxImage decoded = decoder.ReadImage();
    ASSERT_TRUE(decoded.IsOk());
    EXPECT_EQ(decoded.GetSize(), decoder.GetSize());
    // An empty difference string means identical pixels; no tolerance is allowed here.
    EXPECT_EQ(PixelDifference(decoded, ToolkitDecoded(path)), "");
}

const TMyFullDecodeCase FullDecodeCases[] = {
    {"Toolkit420", ""},
    {"Sampling444", "-sampling-factor 1x1 -quality 92"},
    {"Sampling422", "-sampling-factor 2x1 -quality 80"},
    {"Progressive", "-interlace JPEG"},
    {"Grey", "-colorspace Gray -type Grayscale"},
    {"RestartMarkers", "-define jpeg:restart-interval=1"},
    {"Cmyk", "-colorspace CMYK"},
    {"CmykProgressive", "-colorspace CMYK -interlace JPEG"},
};

// Each case's name becomes the test-name suffix, so names must stay unique and valid identifiers.
INSTANTIATE_TEST_SUITE_P(Kinds, JpegDecoderFullScale, ::testing::ValuesIn(FullDecodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(JpegDecoderTest, TruncatedFileEndsInTheToolkitsRows)
{
    const wxString whole = ToolkitJpeg("whole.jpg", 64, 64);
    const TMyBytes bytes = ReadBytes(whole);
    const wxString cut = m_dir.File("cut.jpg");
    // Keeping the first half of the bytes leaves a readable header but missing scan data; both
    // decoders must agree on the rows they make up.
    ASSERT_TRUE(WriteBytes(cut, bytes.substr(0, bytes.size() / 2)));

    TMyJpegDecoder decoder(cut);
    ASSERT_TRUE(decoder.IsOk());
    const wxImage decoded = decoder.ReadImage();
    ASSERT_TRUE(decoded.IsOk());
    EXPECT_EQ(PixelDifference(decoded, ToolkitDecoded(cut)), "");
}

TEST_F(JpegDecoderTest, RowsReadInBandsEqualTheWholePicture)
{
    const wxString path = ToolkitJpeg("bands.jpg", 50, 37);
    const wxImage whole = TMyJpegDecoder(path).ReadImage();

    TMyJpegDecoder decoder(path);
    wxImage banded(50, 37, false);
    // Rows are packed 3 bytes per pixel with no padding: 50 * 3 = 150.
    const std::size_t stride = 50 * 3;
    int row = 0;
    // Requests of 1, 5 and 16 take 22 rows; the request for 100 then gets only the 15 left, ending
    // at 37.
    for (const int count : {1, 5, 16, 100}) {
        const int read = decoder.ReadRows(banded.GetData() + row * stride, stride, count);
        EXPECT_EQ(read, std::min(count, 37 - row));
        row += read;
    }
    EXPECT_EQ(row, 37);
    // Once every row has been read, a further read returns 0 rather than repeating or failing.
    EXPECT_EQ(decoder.ReadRows(banded.GetData(), stride, 1), 0) << "rows past the end";
    EXPECT_EQ(PixelDifference(banded, whole), "");
}

struct TMyScaleCase {
    wxSize target;
    wxSize expected; // from an 800 x 600 file
};

class JpegDecoderScale : public JpegDecoderTest, public ::testing::WithParamInterface<TMyScaleCase> {};

TEST_P(JpegDecoderScale, ChoosesTheSmallestReductionStillAtLeastTheTarget)
{
    TMyJpegDecoder decoder(ToolkitJpeg("scale.jpg", 800, 600));
    decoder.ScaleToAtLeast(GetParam().target);
    EXPECT_EQ(decoder.GetOutputSize(), GetParam().expected);
    const wxImage decoded = decoder.ReadImage();
    ASSERT_TRUE(decoded.IsOk());
    EXPECT_EQ(decoded.GetSize(), GetParam().expected);
    EXPECT_EQ(decoder.GetSize(), wxSize(800, 600));
}

// From 800 x 600 the sizes tried are 1/8, 1/4, 1/2 and 1: 101 x 75 is too wide for 100 x 75, so
// 200 x 150; 1 x 76 fails on height alone; a target larger than the file, like 2000 x 10, gives
// the full size.
const TMyScaleCase ScaleCases[] = {
    {{100, 75}, {100, 75}},   {{101, 75}, {200, 150}},  {{1, 76}, {200, 150}},   {{128, 96}, {200, 150}},
    {{400, 300}, {400, 300}}, {{401, 300}, {800, 600}}, {{800, 600}, {800, 600}}, {{2000, 10}, {800, 600}},
};

INSTANTIATE_TEST_SUITE_P(Targets, JpegDecoderScale, ::testing::ValuesIn(ScaleCases));

// An eighth-size decode averages each 8 x 8 block itself; it stays close
// to the full decode box-scaled, the way display pictures were made.
TEST_F(JpegDecoderTest, ReducedDecodeStaysCloseToTheScaledFullDecode)
{
    const wxString path = ToolkitJpeg("close.jpg", 800, 600);
    TMyJpegDecoder decoder(path);
    // 100 x 75 is exactly an eighth of 800 x 600, so the smallest reduction is chosen.
    decoder.ScaleToAtLeast(wxSize(100, 75));
    const wxImage reduced = decoder.ReadImage();
    const wxImage scaled = ToolkitDecoded(path).Scale(100, 75, wxIMAGE_QUALITY_BOX_AVERAGE);
    // The third argument allows per-pixel differences up to 24 between the two ways of shrinking.
    EXPECT_EQ(PixelDifference(reduced, scaled, 24), "");
}

TEST_F(JpegDecoderTest, ReadsTheJfifDensity)
{
    wxImage picture = DetailedPicture(16, 16);
    picture.SetOption(wxIMAGE_OPTION_RESOLUTIONX, 300);
    picture.SetOption(wxIMAGE_OPTION_RESOLUTIONY, 150);
    picture.SetOption(wxIMAGE_OPTION_RESOLUTIONUNIT, wxIMAGE_RESOLUTION_CM);
    const wxString path = m_dir.File("density.jpg");
    ASSERT_TRUE(WriteBytes(path, Encode(picture, wxBITMAP_TYPE_JPEG)));

    const TMyJpegDecoder decoder(path);
    // JFIF density unit 2 means dots per centimetre, matching the resolution unit set above.
    EXPECT_EQ(decoder.GetDensityUnit(), 2);
    EXPECT_EQ(decoder.GetDensity(), wxSize(300, 150));
}

TEST_F(JpegDecoderTest, StopRequestAbandonsTheDecode)
{
    // The flag is set before decoding begins, so ReadImage must give up and return an invalid
    // image.
    std::atomic<bool> stop{true};
    TMyJpegDecoder decoder(ToolkitJpeg("stop.jpg", 200, 200));
    EXPECT_FALSE(decoder.ReadImage(&stop).IsOk());
}

// A save streams rows only from a file that started decoding; one whose
// data fails must say so before the first row.
TEST_F(JpegDecoderTest, DataThatCannotBeDecodedFailsTheStart)
{
    const wxString path = m_dir.File("undecodable.jpg");
    ASSERT_TRUE(WriteUndecodableJpeg(path, DetailedPicture(40, 30)));
    TMyJpegDecoder decoder(path);
    EXPECT_TRUE(decoder.IsOk()) << "the header reads";
    EXPECT_EQ(decoder.GetSize(), wxSize(40, 30));
    // A failed Start also turns IsOk false, and ReadRows afterwards yields no rows.
    EXPECT_FALSE(decoder.Start());
    EXPECT_FALSE(decoder.IsOk());
    unsigned char row[40 * 3];
    EXPECT_EQ(decoder.ReadRows(row, sizeof row, 1), 0);

    // The same buffer and stride on a good file show the failure comes from the data, not the
    // call.
    TMyJpegDecoder good(ToolkitJpeg("good.jpg", 40, 30));
    EXPECT_TRUE(good.Start());
    EXPECT_EQ(good.ReadRows(row, sizeof row, 1), 1);
}

TEST_F(JpegDecoderTest, NothingButAReadableJpegIsOk)
{
    std::vector<wxString> paths;
    paths.push_back(m_dir.File("missing.jpg"));
    paths.push_back(m_dir.File("picture-really.png"));
    ASSERT_TRUE(WriteBytes(paths.back(), Encode(DetailedPicture(8, 8), wxBITMAP_TYPE_PNG)));
    paths.push_back(m_dir.File("empty.jpg"));
    ASSERT_TRUE(WriteBytes(paths.back(), ""));
    paths.push_back(m_dir.File("pipe.jpg"));
    // Opening a FIFO for reading with no writer blocks, so the decoder must reject it without
    // waiting.
    ASSERT_TRUE(MakeFifo(paths.back()));

    for (const wxString& path : paths) {
        TMyJpegDecoder decoder(path);
        EXPECT_FALSE(decoder.IsOk()) << path;
        EXPECT_FALSE(decoder.ReadImage().IsOk()) << path;
        // A failed decoder reports the default, empty wxSize.
        EXPECT_EQ(decoder.GetSize(), wxSize()) << path;
    }
}

} // namespace
