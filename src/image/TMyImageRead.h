#pragma once

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/string.h>

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

// One decoded image file with its Exif orientation. Every picture handed out
// is laid over the background colour by its transparency (alpha channel or
// mask), turned upright and then by the caller's clockwise quarter turns
// (rotation 0..3). Copies share the decoded picture.
//
// A JPEG that libjpeg decodes to RGB, and a HEIF or WebP file
// (TMyPictureDecoder), is only opened for its header here: each picture is
// decoded at the size it is asked for, the scaled ones from a reduced decode
// (a JPEG's DCT scaling, a HEIF file's thumbnail image, WebP's scaling) that
// is then box-scaled to the exact size, so they may differ from a scaled
// full decode by a few levels. The full-size picture always has the
// decoder's exact pixels. Other formats are decoded whole when the reader is
// made.
//
// Orientation: a JPEG's and a TIFF's Exif orientation and the one in a WebP
// file's EXIF chunk are honoured when the option says so; a HEIF file comes
// turned as its own transformations say, and an Exif orientation inside it
// is never applied on top.
//
// One reader and its copies belong to one thread: copies share the decoded
// picture, whose reference count is not atomic. Readers on different threads
// share nothing but the decode store, which locks. The cache scope affects
// only the thread that opens it (see TMyImageCache).
class TMyImageRead {
public:
    // Reads the file; `UseExifOrientation` of the options store decides
    // whether the Exif orientation is honoured, and transparent pixels show
    // its `BackgroundColor`. GUI thread only, as the store is.
    explicit TMyImageRead(const wxString& path);
    // The same with the options given by the caller; the form for worker
    // threads, which take a copy of the options when they start. Given a
    // `stop`, the reader is one for a worker that may be told to stop: once
    // `stop` turns true a decode under way is abandoned, and the reader or
    // the picture asked for is not IsOk. `stop` must outlive the reader;
    // `background` is only read, never copied, so that workers may share
    // one colour.
    TMyImageRead(const wxString& path, bool useExifOrientation, const wxColour& background,
                 const std::atomic<bool>* stop = nullptr);

    // The file was recognised: its size, type and resolution are known. A
    // JPEG that libjpeg takes has only its header read here and its pixels
    // decoded when a picture is asked for, so a picture of a file whose data
    // is broken can still come back not IsOk.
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

    // The full-size picture, upright and turned; not IsOk when the file can
    // no longer be decoded as it was read.
    wxImage GetOriented(int rotation) const;
    // The picture scaled by `factor` on both axes, upright and turned. A JPEG
    // is scaled from its reduced decode kept in TMyDecodeStore. The first form
    // scales with the string table's quality, the second (for workers, which
    // must not depend on the table) with `quality`.
    wxImage GetScaledOriented(int rotation, double factor) const;
    wxImage GetScaledOriented(int rotation, double factor, wxImageResizeQuality quality) const;
    // Whether GetScaledOriented at `factor` can be left to a worker without
    // losing the answer to "is this a picture": the file is a JPEG whose
    // decoding starts well, the picture comes from a reduced decode, and the
    // file is not progressive (starting to decode one reads all of it).
    bool CanScaleLater(double factor) const;
    // The picture scaled to exactly `target` (in upright terms), upright and
    // turned; never cached.
    wxImage GetThumbnail(int rotation, const wxSize& target) const;

    // Makes, on `threads` workers side by side, the reduced decodes that
    // GetScaledOriented at `factor` will take of each of `paths`, so that
    // those calls only scale. Other formats are left to those calls.
    static void PrepareScaled(const std::vector<wxString>& paths, double factor, unsigned threads);
    // The same on as many workers as the machine has cores.
    static void PrepareScaled(const std::vector<wxString>& paths, double factor);

    // The Exif orientation recorded in a JPEG's APP1, a TIFF's IFD0 or a
    // WebP file's EXIF chunk, 1..8; 1 when the option is off, the image is
    // not usable, not JPEG, TIFF or WebP, the path is no regular file (any
    // more), or the metadata is missing or malformed. The first form reads
    // the option from the store (GUI thread only). The last one is for a file
    // known to be of `type` without having decoded it.
    static int ReadExifOrientation(const wxString& path, const wxImage& decoded);
    static int ReadExifOrientation(const wxString& path, const wxImage& decoded,
                                   bool useExifOrientation);
    static int ReadExifOrientation(const wxString& path, wxBitmapType type, bool useExifOrientation);

    // For its lifetime the calling thread decodes each file, scales each
    // decoded picture per factor and orients each scaled picture once. Scopes
    // nest: an inner scope shares the outer one's cache, and caching ends
    // with the outermost scope.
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
