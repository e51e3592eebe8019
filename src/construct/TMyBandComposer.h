#pragma once

#include <wx/colour.h>
#include <wx/gdicmn.h>

#include <functional>
#include <memory>

class TMyConstruct;
class TMyConstructLayout;

// Composes a construct at full resolution one band of rows at a time, so
// that neither the output picture nor every decoded source has to be in
// memory at once. Each source is decoded once and let go as soon as the
// last band it shows in is composed; worker threads read and draw the
// elements of the next bands while the caller encodes the current one. The
// picture does not depend on the number of threads: every element lies in a
// cell of its own, so no two workers draw on the same pixel.
class TMyBandComposer {
public:
    struct Settings {
        wxColour background;
        wxColour invalidImage;
        bool useExifOrientation;
        // Worker threads that read sources (at least one).
        unsigned threads;
        // Rows in a band at most; 0 for bands of a few megabytes.
        int bandRows;
    };
    // Takes one band of rows, 3 bytes a pixel, packed, top to bottom; may
    // change them. False stops the composition.
    using BandSink = std::function<bool(unsigned char* rows, int count)>;

    // Composes the picture of the construct's output layout (`layout` must
    // be current), its gutters and margin in the background.
    TMyBandComposer(const TMyConstruct& construct, const TMyConstructLayout& layout, const Settings& settings);
    ~TMyBandComposer();
    TMyBandComposer(const TMyBandComposer&) = delete;
    TMyBandComposer& operator=(const TMyBandComposer&) = delete;

    wxSize GetSize() const;
    // Hands every band to `sink` in order. False when the sink refuses a
    // band or a streamed source stops decoding half way.
    bool Compose(const BandSink& sink);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
