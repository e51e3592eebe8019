#pragma once

#include <wx/colour.h>
#include <wx/image.h>
#include <wx/string.h>

#include <string>

// Pictures in the formats the toolkit cannot write, made with the formats'
// own encoders (libheif with x265 and aom, libwebp), and libvips as the
// independent decoder to compare with.

// How a HEIF fixture is written. A picture with alpha keeps it.
struct TMyHeifFixture {
    // AV1 (aom), an AVIF file; HEVC (x265) otherwise.
    bool avif = false;
    int quality = 90;
    bool lossless = false;
    // The turn libheif records in irot/imir boxes, as an Exif orientation
    // 1..8 (1: none).
    int transformation = 1;
    // An Exif TIFF structure stored beside the picture (empty: none).
    std::string exif;
    // A thumbnail image of this longest side (0: none), made from
    // `thumbnailPicture`, or from the picture itself when that is not IsOk.
    int thumbnailSide = 0;
    wxImage thumbnailPicture;
    // A second image in the file (a burst's next shot) when IsOk; with
    // `secondIsPrimary` it is the file's primary image.
    wxImage secondPicture;
    bool secondIsPrimary = false;
    // 10 for a picture of 10 bits a channel, else 8. HEVC only: this
    // libheif's aom encoder stops the process on a 10-bit picture.
    int bitDepth = 8;
};

// A 64 x 48 picture of 4 x 3 blocks of 16 pixels with smooth insides, so
// that the lossy codecs keep it close and a wrong turn shows.
wxImage FormatFixturePicture();

// Writes `picture` as a HEIF file; false when the encoder fails.
bool WriteHeif(const wxString& path, const wxImage& picture, const TMyHeifFixture& how = {});

struct TMyWebpFixture {
    int quality = 90;
    bool lossless = false;
    // An EXIF chunk with this TIFF structure (empty: none); with
    // `exifPrefix`, after "Exif\0\0" as some writers store it.
    std::string exif;
    bool exifPrefix = false;
    // An animation of two frames: the picture, then its colours inverted.
    bool animated = false;
};

// Writes `picture` as a WebP file; false when the encoder fails.
bool WriteWebp(const wxString& path, const wxImage& picture, const TMyWebpFixture& how = {});

// libvips' decoding of `path` (vips copy, 8 bits a channel), laid over
// `background` (vips flatten) when the picture has alpha and one is given.
// Not IsOk when vips fails.
wxImage VipsDecode(const wxString& path, const wxString& scratchDir, const wxColour& background = wxColour());

// The root mean square difference of two pictures of one size, channels on
// 0..1; 1 for pictures of different sizes or not IsOk.
double Rmse(const wxImage& a, const wxImage& b);
