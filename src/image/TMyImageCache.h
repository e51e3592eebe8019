#pragma once

#include <wx/colour.h>
#include <wx/image.h>
#include <wx/string.h>

#include <atomic>
#include <memory>

#include "image/TMyDecodeStore.h"

// The replaceable implementation behind image reading and element rotation.
// Each role has its own current implementation: `Reading()` decodes, scales
// and orients for TMyImageRead, `Rotation()` turns display images for
// TMyImageData. Both start as the plain `Impl`; the cache scopes of
// TMyImageRead and TMyImageData install an `ImplCache` for the length of a
// bulk operation.
//
// The current implementations belong to the calling thread: a scope opened on
// the GUI thread caches for the GUI thread only, and another thread (the
// folder watch) keeps reading through its own plain implementation. Nothing
// is shared between threads, so swapping needs no lock. What outlives the
// scopes and is shared, the reduced JPEG decodes kept from one zoom step to
// the next, lives in TMyDecodeStore, which locks for itself.
class TMyImageCache {
public:
    virtual ~TMyImageCache();

    // The decoded file (image index -1, every known format); not IsOk on
    // failure and for anything but a regular file (see TMyRegularFile).
    virtual wxImage Load(const wxString& path) = 0;
    // Scaling to ScaledSize(size, factor) with ScaleTo; an image that is not
    // IsOk is returned as it is.
    virtual wxImage Scale(const wxImage& image, double factor, wxImageResizeQuality quality) = 0;
    // A kept decode scaled to exactly `size` with ScaleTo (a copy when it is
    // that size already).
    virtual wxImage Fit(const TMyDecodeStore::Picture& picture, const wxSize& size,
                        wxImageResizeQuality quality) = 0;
    // The picture laid over `background` by its alpha channel (or its mask:
    // a masked pixel shows the background), without alpha or mask; a
    // picture without either is returned as it is.
    virtual wxImage Flatten(const wxImage& image, const wxColour& background) = 0;
    // Undoes the Exif orientation (1..8), then turns `rotation` quarter turns
    // clockwise. The picture is turned as it is, alpha and all: transparency
    // is Flatten's, before any scaling.
    virtual wxImage Orient(const wxImage& image, int orientation, int rotation) = 0;
    // A quarter turn, clockwise or counter-clockwise.
    virtual wxImage Rotate(const wxImage& image, bool clockwise) = 0;

    class Impl;
    class ImplCache;

    // The calling thread's current implementations, created plain on first use.
    static TMyImageCache& Reading();
    static TMyImageCache& Rotation();
    // Replace the calling thread's implementation, destroying the previous one
    // and everything it cached.
    static void SetReading(std::unique_ptr<TMyImageCache> implementation);
    static void SetRotation(std::unique_ptr<TMyImageCache> implementation);

    // int(width * factor) x int(height * factor), each product truncated, but
    // never below one pixel for a non-empty side, so that a small picture at
    // a small zoom stays visible.
    static wxSize ScaledSize(const wxSize& size, double factor);
    // `image` scaled to `size` (both sides positive) with `quality`, also
    // where a side is too long for the toolkit's box averaging. The form
    // without it takes the program's scale quality from the string table.
    static wxImage ScaleTo(const wxImage& image, const wxSize& size, wxImageResizeQuality quality);
    static wxImage ScaleTo(const wxImage& image, const wxSize& size);

    // The decoding behind Load, with a stop signal: JPEG files that libjpeg
    // decodes to RGB go to TMyJpegDecoder (the toolkit's pixels and
    // resolution options, without clearing the picture first), HEIF and
    // WebP files to TMyPictureDecoder, everything else to the toolkit's
    // handlers. Once `stop` (if given) turns true the decode is abandoned and
    // the result is not IsOk: the JPEG decoder looks at it between bands of
    // rows, the HEIF and WebP decoders as they read, the handlers find their
    // stream ending.
    static wxImage Decode(const wxString& path, const std::atomic<bool>* stop);
    // The rule behind Flatten: each channel c of a pixel with alpha a becomes
    // (c * a + b * (255 - a)) / 255, rounded, b the background's channel.
    static wxImage LayOver(const wxImage& image, const wxColour& background);
};

// Computes every result anew and holds nothing.
class TMyImageCache::Impl : public TMyImageCache {
public:
    wxImage Load(const wxString& path) override;
    wxImage Scale(const wxImage& image, double factor, wxImageResizeQuality quality) override;
    wxImage Fit(const TMyDecodeStore::Picture& picture, const wxSize& size, wxImageResizeQuality quality) override;
    wxImage Flatten(const wxImage& image, const wxColour& background) override;
    wxImage Orient(const wxImage& image, int orientation, int rotation) override;
    wxImage Rotate(const wxImage& image, bool clockwise) override;
};

// Remembers results for the length of one operation: decoded images by path,
// and flattened, scaled, oriented and rotated images by the identity of their
// source's pixel buffer, fitted images by kept decode and size. Only one
// background, one scale factor and quality, one rotation and one turning
// direction are remembered at a time; a change empties that map. Misses are
// computed by `computer` (the plain
// implementation unless given).
class TMyImageCache::ImplCache : public TMyImageCache {
public:
    ImplCache();
    explicit ImplCache(std::unique_ptr<TMyImageCache> computer);
    ~ImplCache() override;

    wxImage Load(const wxString& path) override;
    wxImage Scale(const wxImage& image, double factor, wxImageResizeQuality quality) override;
    wxImage Fit(const TMyDecodeStore::Picture& picture, const wxSize& size, wxImageResizeQuality quality) override;
    wxImage Flatten(const wxImage& image, const wxColour& background) override;
    wxImage Orient(const wxImage& image, int orientation, int rotation) override;
    wxImage Rotate(const wxImage& image, bool clockwise) override;

private:
    struct Maps;
    std::unique_ptr<Maps> m_maps;
};
