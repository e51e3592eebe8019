#pragma once

#include <wx/image.h>
#include <wx/string.h>

#include <memory>

#include "image/TMyAlignTrimValue.h"
#include "image/TMyDisplayJobs.h"

// The record of one element of the construct. A handle: copies share the
// record; the default-constructed handle is empty and means "no element".
// Display images share pixel buffers between records and are never changed in
// place, only replaced. Used on the GUI thread only.
class TMyImageData {
public:
    // The empty handle.
    TMyImageData();

    // A new record for the file at `zoom` with `rotation` quarter turns
    // (0..3); always succeeds, check IsValid. The display image of a JPEG
    // that starts decoding well is made on a worker (TMyDisplayJobs): the
    // record's sizes are known at once, its pixels follow.
    static TMyImageData Create(const wxString& path, double zoom, int rotation);
    // The same, for a record whose file was read before and may be gone now:
    // an unreadable file shows a placeholder of `knownSize` (full resolution,
    // already turned by `rotation`), as a record does whose file vanished.
    static TMyImageData Create(const wxString& path, double zoom, int rotation, const wxSize& knownSize);

    // Present (not the empty handle).
    explicit operator bool() const;

    // Reads the file again and rebuilds the display image at `zoom`. An
    // unreadable file keeps its last known size and shows a placeholder in
    // the InvalidImageColor option.
    void Reload(double zoom);
    // A new record with equal fields, sharing the display image's pixels.
    TMyImageData DeepCopy() const;
    // Repaints an invalid record's placeholder in the current InvalidImageColor.
    void RefillPlaceholder();

    // Exact, case-sensitive path comparison.
    bool HasSamePath(const wxString& path) const;

    // The last read of the file succeeded; turns false when a display image
    // made on a worker fails after all.
    bool IsValid() const;
    const wxString& GetPath() const;
    // Scaled to the zoom, upright and turned (a 0 x 0 image, not IsOk, for a
    // record that was never readable). Waits for a display image still being
    // made on a worker.
    const wxImage& GetDisplayImage() const;
    // The display image is still being made on a worker; painting leaves the
    // element out until it is there.
    bool IsDisplayPending() const;
    // For a reader about to decode the file whole, upright and as stored
    // (a save, with the given Exif choice): the job making this record's
    // display picture, taken off the workers while none has started it. Its
    // picture is the box average of those rows to the display size. An
    // empty claim when there is no such job, or when its picture would be
    // turned or scaled otherwise.
    TMyDisplayJobs::Claim ClaimDisplayJob(bool useExifOrientation) const;
    // Display image size, known before a pending display image is there;
    // 0 x 0 when there is no picture.
    int GetDisplayWidth() const;
    int GetDisplayHeight() const;
    // Full-resolution size after orientation and rotation.
    int GetWidth() const;
    int GetHeight() const;
    // Clockwise quarter turns 0..3 and the letter "N", "E", "S" or "W".
    int GetRotation() const;
    wchar_t GetRotationLetter() const;
    const TMyAlignFlags& GetAlign() const;
    // One letter per set flag in the order "N", "S", "E", "W".
    wxString GetAlignLetters() const;
    const TMyTrims& GetTrim() const;
    // Width minus west and east trims; height minus north and south trims.
    int GetTrimmedWidth() const;
    int GetTrimmedHeight() const;
    // The same at display zoom, each trim scaled by display size / size.
    int GetDisplayTrimmedWidth() const;
    int GetDisplayTrimmedHeight() const;
    int GetResolutionX() const;
    int GetResolutionY() const;
    int GetResolutionUnit() const;

    // A quarter turn (true = right/clockwise): display image through the
    // rotation cache, size and resolutions exchanged, trims follow the image.
    void Rotate(bool clockwise);
    void SetAlignTrim(const TMyAlignFlags& align, const TMyTrims& trim);

    // For its lifetime records sharing one display image get one rotation
    // computed for all of them, so they keep sharing the rotated pixels.
    class CacheScope {
    public:
        CacheScope();
        ~CacheScope();
        CacheScope(const CacheScope&) = delete;
        CacheScope& operator=(const CacheScope&) = delete;
    };

private:
    class Impl;
    explicit TMyImageData(std::shared_ptr<Impl> impl);
    std::shared_ptr<Impl> m_impl;
};
