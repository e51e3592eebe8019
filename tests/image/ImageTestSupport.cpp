/*
 * Test helpers for image input. They build block pictures, encode them in memory and read or write
 * files. They assemble Exif TIFF structures and JPEG segments by hand and splice them into encoded
 * JPEGs. They compute the upright picture each Exif orientation should give, compare pixels, and
 * run ImageMagick's convert as an outside reference. A global test environment installs an
 * assertion handler before any test runs, so a toolkit assertion fails the running test.
 * ExifSegment wraps ExifTiff's output in Segment, and InsertSegments walks the segment lengths of
 * an Encode result.
 */
#include "ImageTestSupport.h"

#include <gtest/gtest.h>
#include <wx/debug.h>
#include <wx/ffile.h>
#include <wx/mstream.h>

#include <cstdlib>
#include <sstream>

namespace {

// A toolkit assertion is a fault of the code under test, whichever thread
// it happens on: fail the running test instead of printing and going on.
void FailOnAssert(const wxString& file, int line, const wxString& function, const wxString& condition,
                  const wxString& message)
{
    ADD_FAILURE() << "toolkit assertion " << condition << " in " << function << " at " << file << ":"
                  << line << ": " << message;
}

class TMyAssertEnvironment : public ::testing::Environment {
public:
    void SetUp() override { wxSetAssertHandler(FailOnAssert); }
};

// Registering during static initialisation puts the environment in place before any test runs;
// Google Test takes ownership of the new object.
const auto* const assertEnvironment = ::testing::AddGlobalTestEnvironment(new TMyAssertEnvironment);

}  // namespace

wxImage BlockPicture(int columns, int rows, int block)
{
    wxImage image(columns * block, rows * block, false);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            // Red follows the parity of the index, green cycles with index % 4 and blue with index
            // / 2 % 4. For index 5 that gives red 230, green 100 and blue 120.
            const int index = row * columns + column;
            // Distinct, well separated colours that survive JPEG coding.
            const unsigned char red = static_cast<unsigned char>(index & 1 ? 230 : 20);
            const unsigned char green = static_cast<unsigned char>(40 + 60 * (index % 4));
            const unsigned char blue = static_cast<unsigned char>(220 - 50 * (index / 2 % 4));
            image.SetRGB(wxRect(column * block, row * block, block, block), red, green, blue);
        }
    return image;
}

TMyBytes Encode(const wxImage& image, wxBitmapType type)
{
    wxImage copy = image;
    // The option goes on a copy so the caller's image keeps its own options.
    copy.SetOption(wxIMAGE_OPTION_QUALITY, 100);
    wxMemoryOutputStream out;
    // An empty byte string marks failure, so callers can test with empty().
    if (!copy.SaveFile(out, type))
        return TMyBytes();
    TMyBytes bytes(out.GetSize(), '\0');
    out.CopyTo(&bytes[0], bytes.size());
    return bytes;
}

bool WriteBytes(const wxString& path, const TMyBytes& bytes)
{
    wxFFile file(path, "wb");
    // True only if the file opened, every byte was written and the close succeeded.
    return file.IsOpened() && file.Write(bytes.data(), bytes.size()) == bytes.size() && file.Close();
}

TMyBytes ReadBytes(const wxString& path)
{
    wxFFile file(path, "rb");
    // A file that fails to open, or has zero length, gives an empty result.
    TMyBytes bytes(file.IsOpened() ? static_cast<size_t>(file.Length()) : 0, '\0');
    if (!bytes.empty())
        file.Read(&bytes[0], bytes.size());
    return bytes;
}

namespace {

class TMyByteWriter {
public:
    explicit TMyByteWriter(bool bigEndian) : m_bigEndian(bigEndian) {}

    void Put16(std::uint32_t value) { Put(value, 2); }
    void Put32(std::uint32_t value) { Put(value, 4); }
    void PutText(const std::string& text) { m_bytes += text; }
    const TMyBytes& Bytes() const { return m_bytes; }

private:
    void Put(std::uint32_t value, int size)
    {
        for (int i = 0; i < size; ++i) {
            // Put16(0x1234) writes 0x12 then 0x34 when big-endian, and 0x34 then 0x12 otherwise.
            const int shift = m_bigEndian ? 8 * (size - 1 - i) : 8 * i;
            m_bytes += static_cast<char>(value >> shift & 0xFF);
        }
    }

    bool m_bigEndian;
    TMyBytes m_bytes;
};

}  // namespace

TMyBytes ExifTiff(const TMyExifLayout& layout)
{
    TMyByteWriter out(layout.bigEndian);
    // A non-empty byteOrder replaces the order mark, while values are still written in the order
    // chosen by bigEndian.
    out.PutText(!layout.byteOrder.empty() ? layout.byteOrder : layout.bigEndian ? "MM" : "II");
    out.Put16(layout.magic);
    out.Put32(layout.ifdOffset);
    // Zero bytes pad up to ifdOffset; an offset of 8 or less adds nothing.
    while (out.Bytes().size() < layout.ifdOffset)
        out.PutText(std::string(1, '\0'));
    out.Put16(layout.orientationEntry ? 2 : 1);
    // ImageDescription, ASCII, 4 bytes inline: an entry to be skipped.
    out.Put16(270);
    out.Put16(2);
    out.Put32(4);
    out.PutText(std::string("abc\0", 4));
    if (layout.orientationEntry) {
        out.Put16(274);
        out.Put16(layout.type);
        out.Put32(layout.count);
        // The orientation is written as two bytes, followed by two zero bytes of padding, whatever
        // type and count say.
        out.Put16(layout.orientation);
        out.Put16(0);
    }
    // A next-IFD offset of 0 ends the IFD chain.
    out.Put32(0);
    return out.Bytes();
}

TMyBytes Segment(std::uint8_t code, const TMyBytes& payload)
{
    TMyByteWriter out(true);
    out.Put16(0xFF00 | code);
    // The length counts its own two bytes but not the marker: a 10-byte payload gets length 12.
    out.Put16(static_cast<std::uint32_t>(payload.size() + 2));
    out.PutText(payload);
    return out.Bytes();
}

TMyBytes ExifSegment(const TMyExifLayout& layout)
{
    return Segment(0xE1, std::string("Exif\0\0", 6) + ExifTiff(layout));
}

TMyBytes InsertSegments(const TMyBytes& jpeg, int after, const std::vector<TMyBytes>& segments)
{
    // Position 2 skips the start marker. Each loop step reads the big-endian length after a marker
    // and moves past both. at() throws if the walk runs off the end.
    size_t position = 2;
    for (int i = 0; i < after; ++i) {
        const auto high = static_cast<unsigned char>(jpeg.at(position + 2));
        const auto low = static_cast<unsigned char>(jpeg.at(position + 3));
        position += 2 + (high << 8 | low);
    }
    TMyBytes inserted;
    for (const TMyBytes& segment : segments)
        inserted += segment;
    return jpeg.substr(0, position) + inserted + jpeg.substr(position);
}

namespace {

// Target of stored pixel (x, y) of a w x h picture in the upright picture.
wxPoint UprightPosition(int orientation, int x, int y, int w, int h)
{
    switch (orientation) {
    case 2: return wxPoint(w - 1 - x, y);
    case 3: return wxPoint(w - 1 - x, h - 1 - y);
    case 4: return wxPoint(x, h - 1 - y);
    case 5: return wxPoint(y, x);
    case 6: return wxPoint(h - 1 - y, x);
    case 7: return wxPoint(h - 1 - y, w - 1 - x);
    case 8: return wxPoint(y, w - 1 - x);
    default: return wxPoint(x, y);
    }
}

}  // namespace

wxImage ExpectedUpright(const wxImage& stored, int orientation, int rotation)
{
    const int w = stored.GetWidth();
    const int h = stored.GetHeight();
    // Orientations 5 to 8 swap width and height.
    wxImage result = orientation >= 5 ? wxImage(h, w, false) : wxImage(w, h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const wxPoint to = UprightPosition(orientation, x, y, w, h);
            result.SetRGB(to.x, to.y, stored.GetRed(x, y), stored.GetGreen(x, y), stored.GetBlue(x, y));
        }
    for (int turn = 0; turn < rotation; ++turn)
        result = ExpectedUpright(result, 6, 0);
    return result;
}

std::string PixelDifference(const wxImage& actual, const wxImage& expected, int tolerance)
{
    std::ostringstream text;
    if (!actual.IsOk() || !expected.IsOk())
        return "an image is not usable";
    if (actual.GetSize() != expected.GetSize()) {
        text << "size " << actual.GetWidth() << "x" << actual.GetHeight() << " instead of "
             << expected.GetWidth() << "x" << expected.GetHeight();
        return text.str();
    }
    for (int y = 0; y < actual.GetHeight(); ++y)
        for (int x = 0; x < actual.GetWidth(); ++x) {
            // Pixels are scanned row by row, and the report gives all three signed channel
            // differences of the first pixel that is out of tolerance.
            const int d[3] = {actual.GetRed(x, y) - expected.GetRed(x, y),
                              actual.GetGreen(x, y) - expected.GetGreen(x, y),
                              actual.GetBlue(x, y) - expected.GetBlue(x, y)};
            for (int channel : d)
                if (std::abs(channel) > tolerance) {
                    text << "pixel (" << x << "," << y << ") differs by " << d[0] << "," << d[1]
                         << "," << d[2];
                    return text.str();
                }
        }
    return std::string();
}

bool RunConvert(const wxString& arguments)
{
    // Error output is discarded; success means convert exited with status 0.
    const wxString command = "convert " + arguments + " 2>/dev/null";
    return std::system(command.utf8_str()) == 0;
}

wxImage ImageMagickUpright(const wxString& path, const wxString& scratchPath)
{
    wxImage result;
    // The ppm: prefix fixes the output format whatever the scratch file's extension. If convert
    // fails, the returned image stays unusable.
    if (RunConvert("'" + path + "' -auto-orient 'ppm:" + scratchPath + "'"))
        result.LoadFile(scratchPath, wxBITMAP_TYPE_PNM);
    return result;
}
