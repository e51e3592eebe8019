/*
 * Checks that saving a construct through the layout writes the picture the construct shows, and
 * that a failed save changes nothing on disk. Each test fills m_construct with Put and either
 * calls SaveAndLoad or refreshes m_layout with Update and then calls Save. It then reads the file
 * back and compares it with PatternImage or PatternColour, or reads PNG, BMP and TIFF header bytes
 * directly. Directory listings taken before and after a save show that no file is left behind.
 * Checks with ImageMagick's identify or montage run only when RunCommand reports that the command
 * ran.
 */
#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <functional>
#include <random>

#include "ConstructTestSupport.h"
#include "base/TMyAppStrings.h"

namespace {

using Key = TMyElementKey;

// Compares RGB bytes only, three per pixel, so alpha is ignored. For example, two 20 x 10 images
// compare 600 bytes. If either image failed to load the result is false, so two broken images
// never count as equal.
bool SamePixels(const wxImage& a, const wxImage& b)
{
    return a.IsOk() && b.IsOk() && a.GetSize() == b.GetSize()
           && std::memcmp(a.GetData(), b.GetData(), size_t(a.GetWidth()) * a.GetHeight() * 3) == 0;
}

// Weighted sum of the channels, rounded to the nearest integer. For example, red (255, 0, 0) gives
// 76, the grid's green (0, 160, 0) gives 94 and white gives 255.
int Luma(const wxColour& c)
{
    return int(std::lround(0.299 * c.Red() + 0.587 * c.Green() + 0.114 * c.Blue()));
}

// Each channel may differ by at most `tolerance`, so a tolerance of 0 means an exact match.
bool Near(const wxColour& a, const wxColour& b, int tolerance)
{
    return std::abs(a.Red() - b.Red()) <= tolerance && std::abs(a.Green() - b.Green()) <= tolerance
           && std::abs(a.Blue() - b.Blue()) <= tolerance;
}

// Names in a directory, to see that a failed save leaves nothing behind.
std::set<wxString> Listing(const wxString& directory)
{
    std::set<wxString> names;
    wxDir dir(directory);
    wxString name;
    // Lists only the direct entries of `directory`, but includes hidden files and subdirectories,
    // so any leftover file or folder changes the set.
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN | wxDIR_DIRS); more;
         more = dir.GetNext(&name))
        names.insert(name);
    return names;
}

// The members used here without a declaration, such as m_dir, m_construct and m_layout, and the
// helpers Put, WritePattern and SaveAndLoad, come from TMyConstructFixtureBase.
class SaveTest : public ::testing::Test, protected TMyConstructFixtureBase {
protected:
    const TMyAppStrings& S() const { return GetAppStrings(); }

    // Expects every pixel of `rect` in `out` to be `colour`.
    void ExpectFilled(const wxImage& out, const wxRect& rect, const wxColour& colour, const char* what)
    {
        // Every wrong pixel is counted, but only the first three are reported one by one. The
        // post-increment lets through the counts 0, 1 and 2. GetBottom and GetRight are inclusive,
        // hence the + 1: rect (0, 3, 32, 24) covers rows 3..26.
        int wrong = 0;
        for (int y = rect.y; y < rect.GetBottom() + 1; ++y)
            for (int x = rect.x; x < rect.GetRight() + 1; ++x)
                if (PixelAt(out, x, y) != colour && wrong++ < 3)
                    ADD_FAILURE() << what << ": pixel " << x << "," << y;
        EXPECT_EQ(0, wrong) << what;
    }

    // A construct of solid colours on the background, 35 x 30:
    //   red 20x20 | blue 10x10 (centred) | green 5x5 (centred)
    //   white 20x10 | black 10x10 | (empty)
    void MakeColourGrid()
    {
        // Keys are (column, row). Columns are as wide as their widest element (20, 10 and 5, so 35
        // in all). Rows are as tall as their tallest (20 and 10, so 30). Smaller elements are
        // centred: blue covers rows 5..14, and green covers x 30..34 and y 7..12.
        Put(WriteImage(m_dir, "red.png", FilledImage(20, 20, *wxRED)), {0, 0});
        Put(WriteImage(m_dir, "blue.png", FilledImage(10, 10, *wxBLUE)), {1, 0});
        Put(WriteImage(m_dir, "green.png", FilledImage(5, 5, wxColour(0, 160, 0))), {2, 0});
        Put(WriteImage(m_dir, "white.png", FilledImage(20, 10, *wxWHITE)), {0, 1});
        Put(WriteImage(m_dir, "black.png", FilledImage(10, 10, *wxBLACK)), {1, 1});
    }

    struct Sample {
        wxPoint at;
        wxColour colour;
    };

    // Samples are chosen away from edges. (25, 2) lies above the centred blue square, (32, 2) lies
    // above the green one and (32, 25) is the empty cell, so all three must show the background.
    std::vector<Sample> ColourGridSamples() const
    {
        const wxColour background = S().DefaultBackgroundColor;
        return {{{5, 5}, *wxRED},        {{25, 2}, background},         {{25, 10}, *wxBLUE},
                {{32, 10}, {0, 160, 0}}, {{32, 2}, background},         {{5, 25}, *wxWHITE},
                {{25, 25}, *wxBLACK},    {{32, 25}, background}};
    }
};

// Trims are given as north, east, south and west. For 800 x 600, the width is 800 - 20 - 40 = 740
// and the height is 600 - 10 - 30 = 560. Output (0, 0) is therefore source (40, 10), and output
// (739, 559) is source (779, 569).
TEST_F(SaveTest, TrimsCropTheFullResolutionPicture)
{
    Put(WritePattern(m_dir, "p.png", 800, 600, 9), {0, 0}, TMyAlignFlags(), TMyTrims(10, 20, 30, 40));
    const wxImage out = SaveAndLoad("out.png");
    ASSERT_EQ(wxSize(740, 560), out.GetSize());
    EXPECT_EQ(PatternColour(40, 10, 9), PixelAt(out, 0, 0));
    EXPECT_EQ(PatternColour(779, 569, 9), PixelAt(out, 739, 559));
    EXPECT_TRUE(SamePixels(PatternImage(800, 600, 9).GetSubImage(wxRect(40, 10, 740, 560)), out));
}

// A negative trim grows that side by its size. For example, {-5, -7, -3, 0} gives a width of 50 +
// 7 = 57 and a height of 40 + 5 + 3 = 48. The picture then starts 5 rows down, because only the
// north side grew.
TEST_F(SaveTest, NegativeTrimsAddBackgroundMargins)
{
    struct Case {
        TMyTrims trims;
        wxSize size;
        wxPoint picture;
    };
    const Case cases[] = {
        {{-10, 0, 0, -10}, {60, 50}, {10, 10}},
        {{0, 0, 0, -15}, {65, 40}, {15, 0}},
        {{-5, -7, -3, 0}, {57, 48}, {0, 5}},
    };
    // A distinct background colour, so margin pixels can be told apart from the default.
    const wxColour background(1, 2, 3);
    SetColourOption(S().ValBackgroundColor, background);
    Put(WritePattern(m_dir, "p.png", 50, 40, 9), {0, 0});
    for (const Case& c : cases) {
        // Each case replaces the previous trims on the same element, so the cases do not add up.
        m_construct.SetAlignTrim({0, 0}, TMyAlignFlags(), c.trims);
        const wxImage out = SaveAndLoad("out.png");
        ASSERT_EQ(c.size, out.GetSize());
        const wxRect picture(c.picture, wxSize(50, 40));
        int wrong = 0;
        for (int y = 0; y < c.size.y; ++y)
            for (int x = 0; x < c.size.x; ++x) {
                const wxColour expected =
                    picture.Contains(x, y) ? PatternColour(x - picture.x, y - picture.y, 9) : background;
                wrong += PixelAt(out, x, y) != expected;
            }
        EXPECT_EQ(0, wrong) << c.picture.x << "," << c.picture.y;
    }
}

TEST_F(SaveTest, RotatedElementsAreWrittenTurnedAndTrimmedAsShown)
{
    // Turned right, the 30 x 20 picture is 20 x 30; trims apply to the turned picture.
    Put(WritePattern(m_dir, "p.png", 30, 20, 4), {0, 0});
    m_construct.RotateElement({0, 0}, true);
    m_construct.SetAlignTrim({0, 0}, TMyAlignFlags(), TMyTrims(3, 0, 0, 2));
    const wxImage out = SaveAndLoad("out.png");
    // The turned picture is 20 x 30. Trimming 3 from the north and 2 from the west gives 18 x 27.
    ASSERT_EQ(wxSize(18, 27), out.GetSize());
    for (const wxPoint p : {wxPoint(0, 0), wxPoint(17, 26), wxPoint(5, 11)}) {
        // Turned pixel (x, y) is source pixel (y, 19 - x).
        const int x = p.x + 2, y = p.y + 3;
        EXPECT_EQ(PatternColour(y, 19 - x, 4), PixelAt(out, p.x, p.y)) << p.x << "," << p.y;
    }
}

TEST_F(SaveTest, AlignFlagsPlaceASmallerElementInItsCell)
{
    // Cell (1, 1) spans x 100..160, y 100..150; the element is 30 x 20.
    struct Case {
        TMyAlignFlags align;
        wxPoint placed;
    };
    // With no flags the element is centred: x = 100 + (60 - 30) / 2 = 115 and y = 100 + (50 - 20)
    // / 2 = 115. A single flag pins that side. When both opposite flags are set, north wins over
    // south and west wins over east.
    const Case cases[] = {
        {{}, {115, 115}},
        {{true, false, false, false}, {115, 100}},
        {{false, false, true, false}, {115, 130}},
        {{true, false, true, false}, {115, 100}},
        {{false, false, false, true}, {100, 115}},
        {{false, true, false, false}, {130, 115}},
        {{false, true, false, true}, {100, 115}},
        {{true, true, true, true}, {100, 100}},
    };
    const wxColour background(40, 50, 60);
    SetColourOption(S().ValBackgroundColor, background);
    // The other three elements only set the sizes of the rows and columns: column 0 is 100 wide,
    // column 1 is 60 wide, row 0 is 100 tall and row 1 is 50 tall.
    Put(WritePattern(m_dir, "a.png", 100, 100, 1), {0, 0});
    Put(WritePattern(m_dir, "b.png", 60, 10, 2), {1, 0});
    Put(WritePattern(m_dir, "c.png", 10, 50, 3), {0, 1});
    Put(WritePattern(m_dir, "s.png", 30, 20, 4), {1, 1});
    // Only cell (1, 1) is checked pixel by pixel. Every pixel that is not covered by the 30 x 20
    // element must be background.
    for (const Case& c : cases) {
        m_construct.SetAlignTrim({1, 1}, c.align, TMyTrims());
        const wxImage out = SaveAndLoad("out.png");
        ASSERT_EQ(wxSize(160, 150), out.GetSize());
        const wxRect element(c.placed, wxSize(30, 20));
        int wrong = 0;
        for (int y = 100; y < 150; ++y)
            for (int x = 100; x < 160; ++x) {
                const wxColour expected = element.Contains(x, y) ? PatternColour(x - c.placed.x, y - c.placed.y, 4)
                                                                 : background;
                wrong += PixelAt(out, x, y) != expected;
            }
        EXPECT_EQ(0, wrong) << c.placed.x << "," << c.placed.y;
    }
}

TEST_F(SaveTest, AnUnreadableFileIsWrittenAsAnInvalidColourRectangle)
{
    const wxColour invalid(250, 0, 250);
    SetColourOption(S().ValInvalidImageColor, invalid);
    const wxString gone = WritePattern(m_dir, "gone.png", 40, 30, 1);
    // With trims, the 40 x 30 picture is 40 - 3 - 5 = 32 wide and 30 - 2 - 4 = 24 tall. The
    // invalid-colour rectangle keeps that trimmed size.
    Put(gone, {0, 0}, TMyAlignFlags(), TMyTrims(2, 3, 4, 5));
    Put(WritePattern(m_dir, "kept.png", 40, 30, 2), {1, 0});
    // The file is deleted after Put, so it is gone only by the time the layout is saved.
    ASSERT_TRUE(wxRemoveFile(gone));
    const wxImage out = SaveAndLoad("out.png");
    // Cell 0 is 32 wide and kept.png is 40 wide. The row takes kept.png's height of 30.
    ASSERT_EQ(wxSize(32 + 40, 30), out.GetSize());
    // The cell is 32 x 30 and the stand-in 32 x 24, centred: rows 3..26.
    ExpectFilled(out, wxRect(0, 3, 32, 24), invalid, "stand-in");
    ExpectFilled(out, wxRect(0, 0, 32, 3), S().DefaultBackgroundColor, "above");
    // The readable neighbour must still be written exactly, right after the 32 columns of cell 0.
    EXPECT_TRUE(SamePixels(PatternImage(40, 30, 2), out.GetSubImage(wxRect(32, 0, 40, 30))));
}

TEST_F(SaveTest, ResolutionComesFromTheFirstElementInKeyOrder)
{
    // Writes a JPEG of the given width with its resolution stored in pixels per centimetre.
    auto withResolution = [this](const wxString& name, int width, int x, int y) {
        wxImage picture = PatternImage(width, 20, 0);
        picture.SetOption(wxIMAGE_OPTION_RESOLUTIONX, x);
        picture.SetOption(wxIMAGE_OPTION_RESOLUTIONY, y);
        picture.SetOption(wxIMAGE_OPTION_RESOLUTIONUNIT, wxIMAGE_RESOLUTION_CM);
        return WriteImage(m_dir, name, picture);
    };
    // (0, 1) comes first: column 0 before column 1, whatever the sizes.
    Put(withResolution("big.jpg", 200, 96, 96), {1, 0});
    Put(withResolution("small.jpg", 10, 300, 150), {0, 1});
    m_layout.Update(m_construct);
    // The same resolution has to survive each output format that wx reads back, not only the
    // format of the sources.
    for (const char* name : {"out.png", "out.jpg", "out.tif", "out.bmp"}) {
        const wxString path = m_dir.File(name);
        ASSERT_TRUE(m_layout.Save(m_construct, path)) << name;
        const wxImage out = LoadImage(path);
        EXPECT_EQ(300, out.GetOptionInt(wxIMAGE_OPTION_RESOLUTIONX)) << name;
        EXPECT_EQ(150, out.GetOptionInt(wxIMAGE_OPTION_RESOLUTIONY)) << name;
        wxString identified;
        if (RunCommand("identify -format '%x %y %U' " + path, &identified)) {
            EXPECT_EQ("300 150 PixelsPerCentimeter", identified) << name;
        }
    }
}

TEST_F(SaveTest, JpegQualityReachesTheFile)
{
    Put(WritePattern(m_dir, "p.png", 120, 80, 5), {0, 0});
    m_layout.Update(m_construct);
    std::vector<size_t> sizes;
    // Quality is stored before each save. The centre pixel only has to stay within 60 per channel,
    // which allows for quality 20.
    for (const long quality : {20, 95}) {
        SetOption(S().ValJpegQuality, quality);
        const wxString path = m_dir.File(wxString::Format("q%ld.jpg", quality));
        ASSERT_TRUE(m_layout.Save(m_construct, path));
        sizes.push_back(ReadBytes(path).size());
        const wxImage out = LoadImage(path);
        ASSERT_EQ(wxSize(120, 80), out.GetSize());
        EXPECT_TRUE(Near(PatternColour(60, 40, 5), PixelAt(out, 60, 40), 60));
        wxString estimated;
        if (RunCommand("identify -format %Q " + path, &estimated)) {
            EXPECT_EQ(wxString::Format("%ld", quality), estimated);
        }
    }
    // A lower quality must give a smaller file, which shows that the option reached the encoder.
    EXPECT_LT(sizes[0], sizes[1]);
}

// Reads a PNG's IHDR: bit depth and colour type.
std::pair<int, int> PngDepthAndColourType(const wxString& path)
{
    const std::vector<unsigned char> bytes = ReadBytes(path);
    EXPECT_GE(bytes.size(), 26u);
    EXPECT_EQ(0, std::memcmp(bytes.data() + 12, "IHDR", 4));
    // The signature takes 8 bytes, the chunk length 4 and the type "IHDR" 4. After width and
    // height, bytes 24 and 25 hold the bit depth and colour type. A short file gives (-1, -1)
    // after its failure has been recorded.
    return bytes.size() < 26 ? std::make_pair(-1, -1) : std::make_pair(int(bytes[24]), int(bytes[25]));
}

using Transform = std::function<wxColour(const wxColour&)>;

const Transform Same = [](const wxColour& c) { return c; };
// Grey by weighted luminance. For example, red becomes (76, 76, 76) and white stays white.
const Transform Grey = [](const wxColour& c) {
    const int g = Luma(c);
    return wxColour(g, g, g);
};
// Grey taken from the red channel alone, so blue and green become black.
const Transform RedGrey = [](const wxColour& c) { return wxColour(c.Red(), c.Red(), c.Red()); };
// Threshold on red, so red comes out white and blue and green come out black.
const Transform RedBlackWhite = [](const wxColour& c) { return c.Red() >= 128 ? *wxWHITE : *wxBLACK; };
// Threshold on luminance. Red (76) and green (94) come out black, and only white comes out white.
const Transform GreyBlackWhite = [](const wxColour& c) { return Luma(c) >= 128 ? *wxWHITE : *wxBLACK; };

struct FormatCase {
    const char* what;
    const char* extension;
    long option; // the stored choice of the format option under test
    Transform transform;
    // The largest difference allowed per channel after the transform. Lossy and palette formats
    // get more room.
    int tolerance;
};

class FormatTest : public SaveTest {
protected:
    // Each grid sample is passed through the case's transform, so one table of colours serves
    // every format.
    void ExpectSamples(const FormatCase& c, const wxString& path)
    {
        const wxImage out = LoadImage(path);
        ASSERT_EQ(wxSize(35, 30), out.GetSize()) << c.what;
        for (const Sample& sample : ColourGridSamples()) {
            const wxColour expected = c.transform(sample.colour);
            const wxColour actual = PixelAt(out, sample.at.x, sample.at.y);
            EXPECT_TRUE(Near(expected, actual, c.tolerance))
                << c.what << " at " << sample.at.x << "," << sample.at.y << ": "
                << ::testing::PrintToString(actual) << " for " << ::testing::PrintToString(expected);
        }
    }

    // The option is stored before Update and Save, so the layout sees the new choice. EXPECT
    // rather than ASSERT lets the caller go on and check the file that was written. Each case
    // writes to the same out.<extension> path.
    wxString SaveWith(const char* option, const FormatCase& c)
    {
        SetOption(option, c.option);
        m_layout.Update(m_construct);
        const wxString path = m_dir.File(wxString("out.") + c.extension);
        EXPECT_TRUE(m_layout.Save(m_construct, path)) << c.what;
        return path;
    }
};

TEST_F(FormatTest, BmpFormats)
{
    struct BmpCase {
        FormatCase format;
        int bitsPerPixel;
    };
    // Bytes 28..29 of a BMP are the little-endian bits per pixel in the info header. Choice 17 is
    // outside the table and must fall back to 24-bit colour.
    const BmpCase cases[] = {
        {{"24 bit", "bmp", 0, Same, 0}, 24},
        {{"8 bit palette", "bmp", 1, Same, 8}, 8},
        {{"8 bit grey", "bmp", 2, Grey, 1}, 8},
        {{"8 bit grey by red", "bmp", 3, RedGrey, 0}, 8},
        {{"4 bit palette", "bmp", 4, Same, 8}, 4},
        {{"black and white by red", "bmp", 5, RedBlackWhite, 0}, 1},
        {{"unknown choice", "bmp", 17, Same, 0}, 24},
    };
    MakeColourGrid();
    for (const BmpCase& c : cases) {
        const wxString path = SaveWith(S().ValBmpFormat, c.format);
        const std::vector<unsigned char> bytes = ReadBytes(path);
        ASSERT_GE(bytes.size(), 30u);
        EXPECT_EQ(c.bitsPerPixel, bytes[28] | bytes[29] << 8) << c.format.what;
        ExpectSamples(c.format, path);
    }
}

TEST_F(FormatTest, PngFormats)
{
    struct PngCase {
        FormatCase format;
        int colourType;
    };
    // PNG colour types: 2 is truecolour, 3 is palette and 0 is grey. The depth must be 8 in every
    // case. Choice 9 falls back to truecolour.
    const PngCase cases[] = {
        {{"colour", "png", 0, Same, 0}, 2},
        {{"palette", "png", 1, Same, 0}, 3},
        // The lightest greys must not wrap round to black.
        {{"grey", "png", 2, Grey, 1}, 0},
        {{"grey by red", "png", 3, RedGrey, 0}, 0},
        {{"unknown choice", "png", 9, Same, 0}, 2},
    };
    MakeColourGrid();
    for (const PngCase& c : cases) {
        const wxString path = SaveWith(S().ValPngFormat, c.format);
        EXPECT_EQ(std::make_pair(8, c.colourType), PngDepthAndColourType(path)) << c.format.what;
        ExpectSamples(c.format, path);
    }
}

// Even with the palette option set, this picture must come out as truecolour (type 2) with every
// pixel unchanged.
TEST_F(FormatTest, PngPaletteOnlyWithFewColours)
{
    SetOption(S().ValPngFormat, 1);
    Put(WritePattern(m_dir, "many.png", 64, 64, 1), {0, 0});
    const wxImage out = SaveAndLoad("out.png");
    EXPECT_EQ(std::make_pair(8, 2), PngDepthAndColourType(m_dir.File("out.png")));
    EXPECT_TRUE(SamePixels(PatternImage(64, 64, 1), out));
}

TEST_F(FormatTest, PngCompressionLevel)
{
    Put(WritePattern(m_dir, "p.png", 64, 64, 1), {0, 0});
    m_layout.Update(m_construct);
    std::vector<size_t> sizes;
    // The pixels must be identical at both levels. Only the size of the file may change.
    for (const long level : {0, 9}) {
        SetOption(S().ValPngCompressionLevel, level);
        const wxString path = m_dir.File(wxString::Format("z%ld.png", level));
        ASSERT_TRUE(m_layout.Save(m_construct, path));
        sizes.push_back(ReadBytes(path).size());
        EXPECT_TRUE(SamePixels(PatternImage(64, 64, 1), LoadImage(path)));
    }
    // Stored deflate blocks hold every byte of the 64 rows of 1 + 192 bytes.
    EXPECT_GT(sizes[0], 64u * 193u);
    // Level 9 must compress the pattern below the stored size.
    EXPECT_LT(sizes[1], sizes[0]);
}

// The first value of each tag of a little-endian TIFF's first directory.
std::map<int, unsigned> TiffTags(const wxString& path)
{
    enum { Short = 3, Long = 4 };
    const std::vector<unsigned char> b = ReadBytes(path);
    std::map<int, unsigned> tags;
    auto u16 = [&b](size_t at) { return unsigned(b.at(at) | b.at(at + 1) << 8); };
    // LONG values are built from two little-endian halves.
    auto u32 = [&b, &u16](size_t at) { return u16(at) | u16(at + 2) << 16; };
    if (b.size() < 8 || b[0] != 'I' || b[1] != 'I' || u16(2) != 42) {
        ADD_FAILURE() << "not a little-endian TIFF: " << path;
        return tags;
    }
    const size_t directory = u32(4);
    for (unsigned i = 0; i < u16(directory); ++i) {
        const size_t entry = directory + 2 + i * 12;
        const unsigned type = u16(entry + 2);
        const unsigned size = type == Short ? 2 : 4;
        // Values of more than four bytes lie elsewhere; the entry holds their offset.
        const size_t at = u32(entry + 4) * size > 4 ? u32(entry + 8) : entry + 8;
        if (type == Short || type == Long)
            tags[u16(entry)] = type == Short ? u16(at) : u32(at);
    }
    return tags;
}

TEST_F(FormatTest, TiffFormatsAndCompressions)
{
    // TIFF tag numbers. In the cases, Compression values 1, 5 and 7 are none, LZW and JPEG, and a
    // Photometric value of 2 is RGB.
    enum { BitsPerSample = 258, Compression = 259, Photometric = 262 };
    struct TiffCase {
        FormatCase format;
        long compression;
        unsigned compressionTag;
        unsigned photometric;
        unsigned bitsPerSample;
        const char* identified;
    };
    // "colour JPEG" uses the "tiff" extension to cover both spellings. The unknown format 5 and
    // compression 8 must give uncompressed 8-bit colour.
    const TiffCase cases[] = {
        {{"colour", "tif", 0, Same, 0}, 0, 1, 2, 8, "None"},
        {{"colour LZW", "tif", 0, Same, 0}, 1, 5, 2, 8, "LZW"},
        {{"colour JPEG", "tiff", 0, Same, 16}, 2, 7, 2, 8, "JPEG"},
        {{"grey", "tif", 1, Grey, 1}, 0, 1, 0, 8, "None"},
        {{"grey LZW", "tif", 1, Grey, 1}, 1, 5, 0, 8, "LZW"},
        {{"grey JPEG", "tif", 1, Grey, 6}, 2, 7, 0, 8, "JPEG"},
        {{"black and white", "tif", 2, GreyBlackWhite, 0}, 0, 1, 0, 1, "None"},
        {{"black and white LZW", "tif", 2, GreyBlackWhite, 0}, 1, 5, 0, 1, "LZW"},
        {{"unknown choices", "tif", 5, Same, 0}, 8, 1, 2, 8, "None"},
    };
    MakeColourGrid();
    for (const TiffCase& c : cases) {
        SetOption(S().ValTiffCompression, c.compression);
        const wxString path = SaveWith(S().ValTiffFormat, c.format);
        const std::map<int, unsigned> tags = TiffTags(path);
        EXPECT_EQ(c.compressionTag, tags.at(Compression)) << c.format.what;
        EXPECT_EQ(c.photometric, tags.at(Photometric)) << c.format.what;
        EXPECT_EQ(c.bitsPerSample, tags.at(BitsPerSample)) << c.format.what;
        wxString identified;
        if (RunCommand("identify -format %[compression] " + path, &identified)) {
            EXPECT_EQ(c.identified, identified) << c.format.what;
        }
        ExpectSamples(c.format, path);
    }
}

// Black-and-white TIFF with JPEG compression must fail rather than write a file. The listing shows
// that nothing is left behind.
TEST_F(FormatTest, BlackAndWhiteTiffCannotBeJpegCompressed)
{
    MakeColourGrid();
    SetOption(S().ValTiffFormat, 2);
    SetOption(S().ValTiffCompression, 2);
    m_layout.Update(m_construct);
    const std::set<wxString> before = Listing(m_dir.Path());
    EXPECT_FALSE(m_layout.Save(m_construct, m_dir.File("out.tif")));
    EXPECT_EQ(before, Listing(m_dir.Path()));
}

TEST_F(SaveTest, FailuresReportFalseAndLeaveExistingFilesAlone)
{
    Put(WritePattern(m_dir, "p.png", 20, 10, 1), {0, 0});
    m_layout.Update(m_construct);
    const wxString existing = m_dir.File("existing.xyz");
    wxFile(existing, wxFile::write).Write("keep me");
    wxFile(m_dir.File("plain"), wxFile::write).Write("a file, not a directory");
    const std::set<wxString> before = Listing(m_dir.Path());

    // An unknown extension, no extension, a regular file used as a directory, a directory that
    // does not exist, and the directory itself. Each must fail without touching the directory.
    for (const wxString& path : {existing, m_dir.File("noextension"), m_dir.Path() + "/plain/out.png",
                                 m_dir.Path() + "/missing/out.png", m_dir.Path()}) {
        EXPECT_FALSE(m_layout.Save(m_construct, path)) << path;
        EXPECT_EQ(before, Listing(m_dir.Path())) << path;
    }
    EXPECT_TRUE(wxDirExists(m_dir.Path()));
    // The existing file with an unknown extension keeps its bytes.
    EXPECT_EQ(std::vector<unsigned char>({'k', 'e', 'e', 'p', ' ', 'm', 'e'}), ReadBytes(existing));
}

TEST_F(SaveTest, AnEmptyConstructWritesNothing)
{
    m_layout.Update(m_construct);
    // Save reports false, and no empty or partial file may appear.
    EXPECT_FALSE(m_layout.Save(m_construct, m_dir.File("out.png")));
    EXPECT_FALSE(wxFileExists(m_dir.File("out.png")));
}

// Writes a few bytes and then fails, like a handler that runs out of room.
class FailingHandler : public wxImageHandler {
public:
    // The extension "fail" is what makes a save to out.fail pick this handler.
    FailingHandler()
    {
        SetName("failing");
        SetExtension("fail");
        SetType(wxBITMAP_TYPE_MACCURSOR);
    }
    bool LoadFile(wxImage*, wxInputStream&, bool, int) override { return false; }
    bool SaveFile(wxImage*, wxOutputStream& stream, bool) override
    {
        // Writes some bytes before failing, so a save that wrote straight to the target would
        // leave "partial" in it.
        stream.Write("partial", 7);
        return false;
    }

protected:
    bool DoCanRead(wxInputStream&) override { return false; }
};

TEST_F(SaveTest, AFailingHandlerLeavesTheOldFile)
{
    Put(WritePattern(m_dir, "p.png", 20, 10, 1), {0, 0});
    m_layout.Update(m_construct);
    const wxString target = m_dir.File("out.fail");
    wxFile(target, wxFile::write).Write("old");
    const std::set<wxString> before = Listing(m_dir.Path());
    // wx owns handlers that have been added, and RemoveHandler deletes this one. It is removed
    // before the checks, so no later test sees it.
    wxImage::AddHandler(new FailingHandler);
    const bool saved = m_layout.Save(m_construct, target);
    wxImage::RemoveHandler("failing");
    EXPECT_FALSE(saved);
    EXPECT_EQ(std::vector<unsigned char>({'o', 'l', 'd'}), ReadBytes(target));
    EXPECT_EQ(before, Listing(m_dir.Path()));
}

TEST_F(SaveTest, AWriteErrorLeavesTheOldFile)
{
    // Noise does not compress, so the PNG is far larger than the file size
    // limit that stands in for a full disk.
    std::mt19937 random(3);
    // 200 x 200 x 3 is 120000 random bytes, far above the 16 KiB limit below.
    wxImage noise(200, 200, false);
    for (size_t i = 0; i < 200u * 200u * 3u; ++i)
        noise.GetData()[i] = static_cast<unsigned char>(random());
    Put(WriteImage(m_dir, "noise.png", noise), {0, 0});
    m_layout.Update(m_construct);
    const wxString target = m_dir.File("out.png");
    wxFile(target, wxFile::write).Write("old");
    const std::set<wxString> before = Listing(m_dir.Path());

    rlimit saved{};
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &saved));
    // Ignoring SIGXFSZ makes writes past the limit fail with an error instead of ending the test
    // process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = 16 * 1024;
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &limited));
    const bool written = m_layout.Save(m_construct, target);
    // Limit and signal handler are put back right after the save, before any check that could
    // return early.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(std::vector<unsigned char>({'o', 'l', 'd'}), ReadBytes(target));
    // The old content and the listing must both be unchanged, so any temporary output was removed.
    EXPECT_EQ(before, Listing(m_dir.Path()));
}

mode_t Permissions(const wxString& path)
{
    struct stat status{};
    EXPECT_EQ(0, stat(path.fn_str(), &status));
    // Keeps the permission, setuid, setgid and sticky bits and drops the file type.
    return status.st_mode & 07777;
}

TEST_F(SaveTest, ReplacedFilesKeepTheirPermissionsAndNewFilesGetTheDefault)
{
    Put(WritePattern(m_dir, "p.png", 20, 10, 1), {0, 0});
    m_layout.Update(m_construct);
    const wxString existing = m_dir.File("existing.png");
    wxFile(existing, wxFile::write).Write("old");
    ASSERT_EQ(0, chmod(existing.fn_str(), 0604));
    // The replaced file must keep its 0604 mode rather than take the default for new files.
    ASSERT_TRUE(m_layout.Save(m_construct, existing));
    EXPECT_EQ(0604u, Permissions(existing));
    EXPECT_TRUE(SamePixels(PatternImage(20, 10, 1), LoadImage(existing)));

    // umask can only be read by setting it, so it is set to 0 and at once restored.
    const mode_t mask = umask(0);
    umask(mask);
    const wxString fresh = m_dir.File("fresh.png");
    ASSERT_TRUE(m_layout.Save(m_construct, fresh));
    // For example, a umask of 022 gives 0644.
    EXPECT_EQ(0666u & ~mask, Permissions(fresh));
}

// A picture saved over a symbolic link changes the file the link points to
// and keeps the link; one saved over a file with several names changes what
// every name shows.
TEST_F(SaveTest, SavingOverALinkChangesTheLinkedFile)
{
    struct Case {
        const char* what;
        std::function<int(const char* real, const char* saved)> makeLink;
        bool savedIsLink;
    };
    const Case cases[] = {
        {"symbolic link", [](const char*, const char* saved) { return symlink("album/picture.png", saved); }, true},
        {"hard link", [](const char* real, const char* saved) { return link(real, saved); }, false},
    };
    Put(WritePattern(m_dir, "p.png", 20, 10, 1), {0, 0});
    m_layout.Update(m_construct);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh directory per case keeps the two cases' files apart.
        const TMyTempDir place;
        ASSERT_TRUE(wxFileName::Mkdir(place.File("album")));
        const wxString real = wxFileName(place.File("album"), "picture.png").GetFullPath();
        const wxString saved = place.File("saved.png");
        wxFile(real, wxFile::write).Write("old");
        ASSERT_EQ(0, c.makeLink(real.fn_str(), saved.fn_str()));

        ASSERT_TRUE(m_layout.Save(m_construct, saved));

        struct stat status{};
        ASSERT_EQ(0, lstat(saved.fn_str(), &status));
        // A symbolic link must still be a link after the save. A hard link's name is a plain file
        // either way.
        EXPECT_EQ(c.savedIsLink, S_ISLNK(status.st_mode));
        EXPECT_TRUE(SamePixels(PatternImage(20, 10, 1), LoadImage(real)));
        EXPECT_TRUE(SamePixels(PatternImage(20, 10, 1), LoadImage(saved)));
        // No temporary or backup file may be left beside either name.
        EXPECT_EQ(std::set<wxString>({"album", "saved.png"}), Listing(place.Path()));
        EXPECT_EQ(std::set<wxString>({"picture.png"}), Listing(place.File("album")));
    }
}

// A random construct: sizes, align flags and trims (including margins) per element.
void MakeRandomConstruct(TMyConstruct& construct, const TMyTempDir& dir, std::mt19937& random)
{
    // Clear first, because each round reuses the same construct.
    construct.Clear();
    const int columns = 1 + random() % 3;
    const int rows = 1 + random() % 3;
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r) {
            // About a quarter of the cells stay empty, so empty cells are part of the tests.
            if (random() % 4 == 0)
                continue;
            // Sizes are 12..41 pixels, each side is aligned with probability 1/3, and trims are
            // -5..5, where a negative value adds a margin.
            const int width = 12 + random() % 30;
            const int height = 12 + random() % 30;
            const wxString path = WritePattern(dir, wxString::Format("r%d_%d.png", c, r), width, height,
                                               static_cast<unsigned char>(random()));
            ASSERT_TRUE(construct.PutFile({false, false}, path, Key(c, r)));
            TMyAlignFlags align;
            TMyTrims trims;
            for (size_t side = 0; side < SideCount; ++side) {
                align[side] = random() % 3 == 0;
                trims[side] = int(random() % 11) - 5;
            }
            construct.SetAlignTrim(Key(c, r), align, trims);
        }
}

// A split position the split dialog allows for `line`: strictly inside the
// line and inside every element centred across it. None for too narrow a line.
std::optional<int> AllowedOffset(const TMyConstruct& construct, const TMyConstructLayout& layout, bool rows,
                                 std::uint64_t line, std::mt19937& random)
{
    const std::vector<int>& edges = rows ? layout.GetOutputRowEdges() : layout.GetOutputColumnEdges();
    // Starts from the size of the line and shrinks it to the trimmed extent of each element on
    // that line that is centred across the split direction.
    int range = edges[line + 1] - edges[line];
    for (const auto& [key, element] : construct.GetElements()) {
        const TMyAlignFlags& a = element.GetAlign();
        const bool centred = rows ? !a.North() && !a.South() : !a.West() && !a.East();
        if ((rows ? key.second : key.first) == line && centred)
            range = std::min(range, rows ? element.GetTrimmedHeight() : element.GetTrimmedWidth());
    }
    // For example, a range of 10 gives offsets -4..4, and a range of 2 gives only 0. A range of 1
    // gives low 1 and high -1, so there is no offset.
    const int low = 1 - range / 2;
    const int high = range - range / 2 - 1;
    if (range <= 0 || low > high)
        return std::nullopt;
    return low + int(random() % (high - low + 1));
}

TEST_F(SaveTest, SplittingNeverChangesTheWrittenPicture)
{
    std::mt19937 random(11);
    int splits = 0;
    for (int round = 0; round < 25; ++round) {
        MakeRandomConstruct(m_construct, m_dir, random);
        if (m_construct.IsEmpty())
            continue;
        const wxImage before = SaveAndLoad("before.png");
        for (int step = 0; step < 3; ++step) {
            const bool rows = random() % 2;
            // Edges are read from m_layout as the last save left it. They have one entry more than
            // there are lines.
            const std::vector<int>& edges =
                rows ? m_layout.GetOutputRowEdges() : m_layout.GetOutputColumnEdges();
            const std::uint64_t line = random() % (edges.size() - 1);
            const std::optional<int> offset = AllowedOffset(m_construct, m_layout, rows, line, random);
            if (!offset)
                continue;
            // The split receives the line's current size together with the chosen offset.
            const int size = edges[line + 1] - edges[line];
            if (rows)
                m_construct.SplitRow(line, size, *offset);
            else
                m_construct.SplitColumn(line, size, *offset);
            ++splits;
            const wxImage after = SaveAndLoad("after.png");
            // Every split must leave the written picture byte for byte the same as before any
            // split in this round.
            ASSERT_TRUE(SamePixels(before, after))
                << "round " << round << " step " << step << (rows ? " row " : " column ") << line << " at "
                << *offset;
        }
    }
    // More than 30 splits must really happen, so the check is not passed by skipping.
    EXPECT_GT(splits, 30);
}

TEST_F(SaveTest, AUniformGridMatchesImageMagickMontage)
{
    if (!RunCommand("montage -version > /dev/null 2>&1"))
        GTEST_SKIP() << "ImageMagick montage is not installed";
    wxString inputs;
    for (int i = 0; i < 6; ++i) {
        const wxString path = WritePattern(m_dir, wxString::Format("m%d.png", i), 40, 30, 30 * i);
        // i % 3 is the column and i / 3 is the row, the same row-major order in which montage
        // tiles its inputs.
        Put(path, Key(i % 3, i / 3));
        inputs += " " + path;
    }
    const wxImage ours = SaveAndLoad("ours.png");
    const wxString theirs = m_dir.File("theirs.png");
    ASSERT_TRUE(RunCommand("montage -mode concatenate -tile 3x2" + inputs + " " + theirs));
    const wxImage montage = LoadImage(theirs);
    // Three columns of 40 and two rows of 30 give 120 x 60, since the tiles are all the same size
    // and no margins are added.
    ASSERT_EQ(wxSize(120, 60), ours.GetSize());
    EXPECT_TRUE(SamePixels(montage, ours));
}

} // namespace
