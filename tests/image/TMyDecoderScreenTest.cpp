#include <gtest/gtest.h>
#include <wx/colour.h>
#include <wx/palette.h>

#include "ImageTestSupport.h"
#include "image/TMyDecoderScreen.h"
#include "image/TMyImageRead.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using TMyFileBytes = std::vector<unsigned char>;

struct TMyGifParts {
    unsigned char signature3 = '8';
    int width = 2;
    int height = 1;
    unsigned char imageFlags = 0;  // no local colour table
    unsigned char codeSize = 2;
    TMyFileBytes data = {2, 0x44, 0x0A, 0};  // one sub-block: black, white
    TMyFileBytes extension;  // bytes between the colour table and the image
    bool trailer = true;
};

void AppendLittle16(TMyFileBytes& bytes, int value)
{
    bytes.push_back(static_cast<unsigned char>(value & 0xFF));
    bytes.push_back(static_cast<unsigned char>(value >> 8));
}

// A GIF with a two-colour global table and one image, built from its parts.
TMyFileBytes BuildGif(const TMyGifParts& parts)
{
    TMyFileBytes bytes = {'G', 'I', 'F', parts.signature3, '9', 'a'};
    AppendLittle16(bytes, parts.width);
    AppendLittle16(bytes, parts.height);
    bytes.insert(bytes.end(), {0x80, 0, 0, 0, 0, 0, 255, 255, 255});
    bytes.insert(bytes.end(), parts.extension.begin(), parts.extension.end());
    bytes.insert(bytes.end(), {0x2C, 0, 0, 0, 0});
    AppendLittle16(bytes, parts.width);
    AppendLittle16(bytes, parts.height);
    bytes.push_back(parts.imageFlags);
    bytes.push_back(parts.codeSize);
    bytes.insert(bytes.end(), parts.data.begin(), parts.data.end());
    if (parts.trailer)
        bytes.push_back(0x3B);
    return bytes;
}

// One data sub-block holding LZW `codes` of three bits (code size 2),
// packed least significant bit first.
TMyFileBytes PackedCodes(const std::vector<int>& codes)
{
    TMyFileBytes packed;
    int bit = 0;
    for (int code : codes)
        for (int i = 0; i < 3; ++i, ++bit) {
            if (bit % 8 == 0)
                packed.push_back(0);
            packed.back() |= ((code >> i) & 1) << (bit % 8);
        }
    packed.insert(packed.begin(), static_cast<unsigned char>(packed.size()));
    packed.push_back(0);
    return packed;
}

// The sound GIF with one change to its parts.
template <class Change>
TMyFileBytes GifWith(Change change)
{
    TMyGifParts parts;
    change(parts);
    return BuildGif(parts);
}

TMyFileBytes Cut(TMyFileBytes bytes, size_t length)
{
    bytes.resize(length);
    return bytes;
}

TEST(TMyDecoderScreenGif, RefusesStructuresTheDecoderCannotSurvive)
{
    const TMyFileBytes sound = BuildGif(TMyGifParts{});
    const size_t commentStart = 6 + 7 + 6;
    const TMyFileBytes commented =
        GifWith([](TMyGifParts& p) { p.extension = {0x21, 0xFE, 3, 'a', 'b', 'c', 0}; });
    const struct {
        const char* name;
        TMyFileBytes bytes;
        bool unsafe;
    } cases[] = {
        {"complete", sound, false},
        {"no trailer", GifWith([](TMyGifParts& p) { p.trailer = false; }), false},
        {"comment extension", commented, false},
        {"graphic control extension",
         GifWith([](TMyGifParts& p) { p.extension = {0x21, 0xF9, 4, 0, 0, 0, 0, 0}; }), false},
        {"graphic control extension of another size",
         GifWith([](TMyGifParts& p) { p.extension = {0x21, 0xF9, 5, 0, 0, 0, 0, 0, 0}; }), true},
        {"graphic control extension without terminator",
         GifWith([](TMyGifParts& p) { p.extension = {0x21, 0xF9, 4, 0, 0, 0, 0, 4}; }), true},
        {"stray byte before the image", GifWith([](TMyGifParts& p) { p.extension = {0x93}; }),
         true},
        {"any third signature byte",
         GifWith([](TMyGifParts& p) {
             p.signature3 = 'A';
             p.codeSize = 71;
         }),
         true},
        {"code size 0", GifWith([](TMyGifParts& p) { p.codeSize = 0; }), true},
        {"code size 9", GifWith([](TMyGifParts& p) { p.codeSize = 9; }), true},
        {"code size 71", GifWith([](TMyGifParts& p) { p.codeSize = 71; }), true},
        {"code size 8", GifWith([](TMyGifParts& p) { p.codeSize = 8; }), false},
        {"code for the entry being made",
         GifWith([](TMyGifParts& p) { p.data = PackedCodes({4, 0, 6, 5}); }), false},
        {"code past the dictionary",
         GifWith([](TMyGifParts& p) { p.data = PackedCodes({4, 0, 7, 5}); }), true},
        {"end code before the last sub-block",
         GifWith([](TMyGifParts& p) {
             p.data = PackedCodes({4, 0, 1, 5});
             p.data.back() = 1;  // a second sub-block of one byte follows
             p.data.insert(p.data.end(), {0, 0});
         }),
         true},
        {"entry before any literal",
         GifWith([](TMyGifParts& p) { p.data = PackedCodes({4, 6, 5}); }), true},
        {"huge frame, two data bytes",
         GifWith([](TMyGifParts& p) {
             p.width = 0xFFFF;
             p.height = 0xFFFF;
         }),
         true},
        {"local table past the end",
         GifWith([](TMyGifParts& p) {
             p.imageFlags = 0x87;
             p.data = {};
             p.trailer = false;
         }),
         true},
        {"cut inside the header", Cut(sound, 8), true},
        {"cut inside the colour table", Cut(sound, 16), true},
        {"cut inside the comment", Cut(commented, commentStart + 4), true},
        {"cut inside the descriptor", Cut(sound, 19 + 5), true},
        {"cut after the code size", Cut(sound, 19 + 11), true},
        {"cut inside the data", Cut(sound, 19 + 12), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TMyDecoderScreen::IsUnsafe(wxBITMAP_TYPE_GIF, c.bytes), c.unsafe) << c.name;
}

// A grey picture on a 256-entry grey palette: flat, or random noise that
// fills the LZW dictionary again and again.
wxImage GreyPicture(const wxSize& size, bool noise)
{
    std::vector<unsigned char> greys(256);
    for (size_t i = 0; i < greys.size(); ++i)
        greys[i] = static_cast<unsigned char>(i);
    wxImage picture(size);
    std::mt19937 random(7);
    unsigned char* pixel = picture.GetData();
    for (int i = 0; i < size.x * size.y; ++i, pixel += 3)
        pixel[0] = pixel[1] = pixel[2] = noise ? static_cast<unsigned char>(random()) : 250;
    picture.SetPalette(wxPalette(256, greys.data(), greys.data(), greys.data()));
    return picture;
}

// The encoder's output passes the screen, from the most compressed (flat)
// to the least (noise), and decodes to the same pixels.
TEST(TMyDecoderScreenGif, PassesWhatTheToolkitWrites)
{
    TMyTempDir dir;
    const struct {
        const char* name;
        wxImage picture;
    } cases[] = {{"flat", GreyPicture(wxSize(1500, 1200), false)},
                 {"noise", GreyPicture(wxSize(300, 200), true)}};
    for (const auto& c : cases) {
        const TMyBytes encoded = Encode(c.picture, wxBITMAP_TYPE_GIF);
        ASSERT_FALSE(encoded.empty()) << c.name;
        const TMyFileBytes bytes(encoded.begin(), encoded.end());
        EXPECT_FALSE(TMyDecoderScreen::IsUnsafe(wxBITMAP_TYPE_GIF, bytes)) << c.name;
        const wxString path = dir.File(wxString(c.name) + ".gif");
        ASSERT_TRUE(WriteBytes(path, encoded));
        const wxImage decoded = TMyImageRead(path, false, TestBackground()).GetOriented(0);
        ASSERT_TRUE(decoded.IsOk()) << c.name;
        ASSERT_EQ(decoded.GetSize(), c.picture.GetSize()) << c.name;
        EXPECT_TRUE(std::equal(decoded.GetData(), decoded.GetData() + 3 * decoded.GetWidth() *
                                                                      decoded.GetHeight(),
                               c.picture.GetData()))
            << c.name;
    }
}

// Inputs the picture fuzzer found: one made the decoder read far past its
// tables (SEGV), one asked for 4 GB, one (a graphic control extension whose
// terminator is a sub-block length) made it decode with code size 254 and
// write before a stack buffer. All are unreadable pictures now.
TEST(TMyDecoderScreenGif, FuzzerFindingsReadAsUnreadable)
{
    const TMyFileBytes outOfBounds = {
        0x47, 0x49, 0x46, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff,
        0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff,
        0xff, 0xff, 0x2c, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x02, 0x47, 0x11, 0x01,
        0x03, 0x11, 0x11, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x02, 0x47, 0x11, 0x01,
        0x03, 0x11, 0x11, 0x03, 0x01, 0x00, 0x0a, 0x11, 0x00, 0x00, 0x00, 0x01};
    const TMyFileBytes hugeAllocation = {
        0x47, 0x49, 0x46, 0x11, 0x38, 0xff, 0xd8, 0xff, 0xe0, 0x00, 0x00, 0x01,
        0x4a, 0xd1, 0xd1, 0xd1, 0xd1, 0xd1, 0xd1, 0xd1, 0x46, 0x10, 0x46, 0xb3,
        0x01, 0x00, 0x2c, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
        0xff, 0x47, 0x49, 0x46, 0xff, 0x38, 0x4c, 0x01, 0x00, 0x00, 0xff};
    const TMyFileBytes looseExtension = {
        0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x09, 0x00, 0x06, 0x00, 0xf2, 0x00, 0x00, 0xff,
        0x00, 0x00, 0xcc, 0x00, 0x33, 0x99, 0x00, 0x66, 0x66, 0x00, 0x99, 0x33, 0x00, 0xcc,
        0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x93, 0x21, 0xf9, 0x04, 0x00,
        0x00, 0x00, 0x00, 0x04, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x09, 0x00, 0x06, 0xf8, 0x00,
        0x03, 0x10, 0x08, 0xba, 0x1b, 0xfe, 0x57, 0xc8, 0x39, 0x87, 0xbd, 0x97, 0xe8, 0xbd,
        0xba, 0x8b, 0xff, 0x5f, 0x02, 0x00, 0x3b};
    TMyTempDir dir;
    for (const TMyFileBytes* bytes : {&outOfBounds, &hugeAllocation, &looseExtension}) {
        const wxString path = dir.File("finding.gif");
        ASSERT_TRUE(WriteBytes(path, TMyBytes(bytes->begin(), bytes->end())));
        EXPECT_FALSE(TMyImageRead(path, false, TestBackground()).IsOk());
    }
}


// An uncompressed 2 x 1 TGA of 8-bit pixels; `mapType` 1 adds a two-entry
// colour map (red, blue) that the pixels index.
TMyFileBytes Tga(unsigned char mapType, unsigned char imageType)
{
    TMyFileBytes bytes = {0, mapType, imageType, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 8, 0x20};
    if (mapType == 1) {
        bytes[5] = 2;   // map length
        bytes[7] = 24;  // bits per map entry
        bytes.insert(bytes.end(), {0, 0, 255, 255, 0, 0});  // BGR
    }
    bytes.insert(bytes.end(), {1, 0});
    return bytes;
}

// The mapped TGA with the 16-bit map field at `offset` set to `value`.
TMyFileBytes WithMapField(size_t offset, int value)
{
    TMyFileBytes bytes = Tga(1, 1);
    bytes[offset] = static_cast<unsigned char>(value & 0xFF);
    bytes[offset + 1] = static_cast<unsigned char>(value >> 8);
    return bytes;
}

// The fuzzer's TGA findings in their smallest form: colour-mapped pixels and
// no colour map made the decoder read through a null table; a colour map
// not starting at index 0, or whose length reads negative as a 16-bit signed
// number, made it write outside the map.
TEST(TMyDecoderScreenTga, ColourMapMustBeThereAndCountable)
{
    TMyTempDir dir;
    const struct {
        const char* name;
        TMyFileBytes bytes;
        bool readable;
    } cases[] = {
        {"colour-mapped with a map", Tga(1, 1), true},
        {"colour-mapped without a map", Tga(0, 1), false},
        {"run-length colour-mapped without a map", Tga(0, 9), false},
        {"grey without a map", Tga(0, 3), true},
        {"map starting at index 1", WithMapField(3, 1), false},
        {"map starting at index 0x8000", WithMapField(3, 0x8000), false},
        {"map of 0x8000 entries", WithMapField(5, 0x8000), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TMyDecoderScreen::IsUnsafe(wxBITMAP_TYPE_TGA, c.bytes), !c.readable) << c.name;
        const wxString path = dir.File("picture.tga");
        ASSERT_TRUE(WriteBytes(path, TMyBytes(c.bytes.begin(), c.bytes.end())));
        EXPECT_EQ(TMyImageRead(path, false, TestBackground()).IsOk(), c.readable) << c.name;
    }
    const TMyFileBytes mapped = Tga(1, 1);
    const wxString path = dir.File("mapped.tga");
    ASSERT_TRUE(WriteBytes(path, TMyBytes(mapped.begin(), mapped.end())));
    const wxImage decoded = TMyImageRead(path, false, TestBackground()).GetOriented(0);
    ASSERT_TRUE(decoded.IsOk());
    const auto colourAt = [&decoded](int x) {
        return wxColour(decoded.GetRed(x, 0), decoded.GetGreen(x, 0), decoded.GetBlue(x, 0));
    };
    EXPECT_EQ(colourAt(0), *wxBLUE);
    EXPECT_EQ(colourAt(1), *wxRED);
}

// The PNM decoder divides by the header's maximum value; the fuzzer found
// files whose maximum was the text "GIF8", or a comment the decoder did not
// take for one, both of which read as 0.
TEST(TMyDecoderScreenPnm, MaximumValueMustBePositive)
{
    const std::string pixels = "\x0a\x14\x1e\x28\x32\x3c";
    TMyTempDir dir;
    const struct {
        const char* name;
        std::string bytes;
        bool readable;
    } cases[] = {
        {"plain header", "P5\n3 2\n255\n" + pixels, true},
        {"comment in the header", "P5\n# made by hand\n3 2 255\n" + pixels, true},
        {"maximum 0", "P5\n3 2\n0\n" + pixels, false},
        {"maximum not a number", "P5\n9 6\nGIF8", false},
        {"comment before the maximum", "P5\n3 2\n# note\n255\n" + pixels, false},
        {"comment right after the height", "P5\n9 \n6#\nP5\n9\n", false},
        {"header cut before the maximum", "P5\n3 2", false},
        {"magic line without an end", "P5", false},
    };
    for (const auto& c : cases) {
        const TMyFileBytes bytes(c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(TMyDecoderScreen::IsUnsafe(wxBITMAP_TYPE_PNM, bytes), !c.readable) << c.name;
        const wxString path = dir.File("picture.pgm");
        ASSERT_TRUE(WriteBytes(path, c.bytes));
        const wxImage decoded = TMyImageRead(path, false, TestBackground()).GetOriented(0);
        ASSERT_EQ(decoded.IsOk(), c.readable) << c.name;
        if (c.readable) {
            EXPECT_EQ(decoded.GetRed(2, 1), 0x3c) << c.name;
        }
    }
}

}  // namespace
