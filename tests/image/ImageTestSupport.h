#pragma once

#include <wx/image.h>
#include <wx/string.h>

#include <cstdint>
#include <string>
#include <vector>

// Fixtures for the image input tests: pictures, files and hand-made Exif.

using TMyBytes = std::string;

// A picture of `columns` x `rows` flat blocks of `block` pixels, every block
// a different colour, so that any mirror or turn is visible.
wxImage BlockPicture(int columns, int rows, int block);

// The picture encoded by the toolkit's handler of `type`.
TMyBytes Encode(const wxImage& image, wxBitmapType type);

bool WriteBytes(const wxString& path, const TMyBytes& bytes);
TMyBytes ReadBytes(const wxString& path);

// What goes into an Exif TIFF structure; the defaults make a valid IFD0
// with another entry in front of a SHORT Orientation entry.
struct TMyExifLayout {
    bool bigEndian = true;
    std::uint16_t orientation = 1;
    std::uint16_t type = 3;
    std::uint32_t count = 1;
    std::uint32_t ifdOffset = 8;
    std::uint16_t magic = 42;
    std::string byteOrder;  // empty: "MM" or "II" by bigEndian
    bool orientationEntry = true;
};
TMyBytes ExifTiff(const TMyExifLayout& layout);

// A JPEG segment: marker FF `code`, big-endian length, payload.
TMyBytes Segment(std::uint8_t code, const TMyBytes& payload);
// An APP1 segment holding "Exif\0\0" and the TIFF structure.
TMyBytes ExifSegment(const TMyExifLayout& layout);

// The JPEG with `segments` inserted after the start marker and the first
// `after` segments of the file.
TMyBytes InsertSegments(const TMyBytes& jpeg, int after, const std::vector<TMyBytes>& segments);

// Where a stored picture's pixels end up, computed pixel by pixel from the
// definitions of the eight Exif orientations, followed by `rotation`
// clockwise quarter turns.
wxImage ExpectedUpright(const wxImage& stored, int orientation, int rotation);

// The first differing pixel as text, or empty when the pictures are equal
// within `tolerance` per channel.
std::string PixelDifference(const wxImage& actual, const wxImage& expected, int tolerance = 0);

// Runs ImageMagick's convert with `arguments`; true on success.
bool RunConvert(const wxString& arguments);
// ImageMagick's own upright version of a file (its -auto-orient).
wxImage ImageMagickUpright(const wxString& path, const wxString& scratchPath);
