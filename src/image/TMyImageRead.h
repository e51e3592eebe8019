#pragma once

#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/string.h>

#include <memory>
#include <utility>

// One decoded image file with its Exif orientation. Every picture handed out
// is turned upright first and then by the caller's clockwise quarter turns
// (rotation 0..3). Copies share the decoded picture.
//
// Safe to use on any thread; the cache scope affects only the thread that
// opens it (see TMyImageCache).
class TMyImageRead {
public:
    // Reads the file; `UseExifOrientation` of the options store decides
    // whether the Exif orientation is honoured. GUI thread only, as the store is.
    explicit TMyImageRead(const wxString& path);
    // The same with the option given by the caller; the form for worker
    // threads, which take a copy of the option when they start.
    TMyImageRead(const wxString& path, bool useExifOrientation);

    // The file was decoded.
    bool IsOk() const;
    // The format the decoder recognised (wxBITMAP_TYPE_INVALID if none).
    wxBitmapType GetType() const;
    // Decoded size in the upright picture's terms (exchanged for orientations 5..8).
    wxSize GetSize() const;
    // Resolution X and Y of the file, 72 each when it has none; exchanged
    // like the size.
    std::pair<int, int> GetResolution() const;
    // The file's resolution unit, 1 (inches) when it has none.
    int GetResolutionUnit() const;

    // The full-size picture, upright and turned.
    wxImage GetOriented(int rotation) const;
    // The picture scaled by `factor` on both axes, upright and turned.
    wxImage GetScaledOriented(int rotation, double factor) const;
    // The picture scaled to exactly `target` (in upright terms), upright and
    // turned; never cached.
    wxImage GetThumbnail(int rotation, const wxSize& target) const;

    // The Exif orientation recorded in a JPEG's APP1 or a TIFF's IFD0, 1..8;
    // 1 when the option is off, the image is not usable, not JPEG or TIFF, the
    // path is no regular file (any more), or the metadata is missing or
    // malformed. The first form reads the option from the store (GUI thread
    // only).
    static int ReadExifOrientation(const wxString& path, const wxImage& decoded);
    static int ReadExifOrientation(const wxString& path, const wxImage& decoded,
                                   bool useExifOrientation);

    // For its lifetime the calling thread decodes each file, scales each
    // decoded picture per factor and orients each scaled picture once. Scopes
    // do not nest: the end of any scope ends caching.
    class CacheScope {
    public:
        CacheScope();
        ~CacheScope();
        CacheScope(const CacheScope&) = delete;
        CacheScope& operator=(const CacheScope&) = delete;
    };

private:
    class Impl;
    std::shared_ptr<const Impl> m_impl;
};
