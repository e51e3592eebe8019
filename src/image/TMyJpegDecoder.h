#pragma once

#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/string.h>

#include <atomic>
#include <cstddef>
#include <memory>

// A JPEG file decoded with libjpeg itself rather than through the toolkit's
// handler, for three things the handler cannot do: decode at a reduced scale
// (libjpeg's DCT scaling, far cheaper than a full decode and a box scale),
// hand out rows one band at a time, and decode into a buffer it does not
// clear first. At full scale the pixels equal the handler's: the same colour
// conversion, upsampling and DCT method, and a file cut short ends in the
// same grey rows.
//
// Only regular files are read (TMyRegularFile). CMYK and YCCK files come out
// as RGB converted the way the handler converts them.
class TMyJpegDecoder {
public:
    explicit TMyJpegDecoder(const wxString& path);
    ~TMyJpegDecoder();
    TMyJpegDecoder(const TMyJpegDecoder&) = delete;
    TMyJpegDecoder& operator=(const TMyJpegDecoder&) = delete;

    // The header was read and no read has failed.
    bool IsOk() const;
    // The stored size.
    wxSize GetSize() const;
    // The file holds its picture in several scans: decoding starts with
    // reading all of them.
    bool IsProgressive() const;
    // The file has a JFIF header, whose density fields the next two give.
    bool HasDensity() const;
    // The density fields of the JFIF header: unit (0 none, 1 inch, 2 cm), X, Y.
    int GetDensityUnit() const;
    wxSize GetDensity() const;

    // Chooses the smallest scale n/8 at which the picture is still at least
    // `target` on both sides, the full size when no smaller one is. Only
    // before the first row is read.
    void ScaleToAtLeast(const wxSize& target);
    // The size rows come out at.
    wxSize GetOutputSize() const;

    // Sets up decoding, which the first read does too; false (and no longer
    // IsOk) when the data cannot be decoded, a missing table say. Fixes the
    // scale.
    bool Start();
    // Decodes up to `count` further rows, 3 bytes a pixel, row k at
    // `rows + k * stride`. Returns the rows decoded: fewer than asked only at
    // the end of the picture or when the data is unusable (then not IsOk).
    int ReadRows(unsigned char* rows, std::size_t stride, int count);
    // The remaining rows as one picture (all of them before any ReadRows).
    // Not IsOk when decoding fails or `stop` turns true, which is looked at
    // between bands of rows.
    wxImage ReadImage(const std::atomic<bool>* stop = nullptr);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
