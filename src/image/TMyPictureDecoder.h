#pragma once

#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/string.h>

#include <atomic>
#include <cstdint>
#include <memory>

class TMyRegularFile;

// A picture file of a format the toolkit cannot read (HEIF and its kin
// HEIC and AVIF, WebP), decoded by its own library. Opening reads only the
// file's header; pixels are decoded when asked for, and a smaller picture
// costs less than the whole one (a HEIF file's own thumbnail image, WebP's
// scaled decoding), so that a thumbnail or a zoomed-out display picture is
// not made from a full-size decode.
//
// Pictures come out as the format's library shows them, 8 bits a channel,
// with an alpha channel when the file has one (straight, not premultiplied);
// laying them over a background is the reader's business. Nothing here
// converts colours: a colour transform would go on the picture's rows right
// after decoding.
//
// Only regular files are read (TMyRegularFile); a picture declared larger
// than MaxPixels is not opened. One thread at a time.
class TMyPictureDecoder {
public:
    // The most pixels a picture of these formats may have: they are decoded
    // whole, with four bytes a pixel and the library's own planes besides,
    // so a gigabyte for the largest one. A larger declared size is taken for
    // a damaged or hostile file.
    static constexpr std::int64_t MaxPixels = std::int64_t{1} << 28;

    virtual ~TMyPictureDecoder();

    // The decoder for the file at `path` when it is a regular file in one of
    // these formats (by its first bytes, not its name); null otherwise. The
    // decoder may still not be IsOk when the header is damaged.
    static std::unique_ptr<TMyPictureDecoder> Open(const wxString& path);

    // The header was read, and the picture has a size within MaxPixels.
    virtual bool IsOk() const = 0;
    // NMyImageTypes::Heif or NMyImageTypes::Webp.
    virtual wxBitmapType GetType() const = 0;
    // The size of the picture as shown (after a HEIF file's transformations).
    virtual wxSize GetSize() const = 0;

    // The size of the picture ReadImage(target) delivers, known without
    // decoding.
    virtual wxSize GetReadSize(const wxSize& target) const = 0;
    // A picture at least `target` on both sides, or the whole one where no
    // smaller one comes cheaper (or `target` is empty or not smaller): the
    // size differs from `target` where the format cannot scale exactly. Not
    // IsOk when decoding fails or `stop` turns true, which is looked at
    // while the file is read (between a HEIF file's tiles, between blocks of
    // a WebP file).
    virtual wxImage ReadImage(const wxSize& target, const std::atomic<bool>* stop) = 0;

    // `size` is a picture these decoders take: both sides positive and no
    // more than MaxPixels.
    static bool IsAcceptedSize(const wxSize& size);

protected:
    TMyPictureDecoder() = default;
};
