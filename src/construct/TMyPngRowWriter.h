#pragma once

#include "construct/TMyRowWriter.h"

// PNG with the toolkit's PNG handler's settings: the colour or grey format,
// the bit depth, the compression level, memory level, strategy, buffer size
// and filter options when given (libpng's defaults otherwise: every filter,
// chosen per row as libpng chooses, and Z_FILTERED), the resolution as
// pixels per metre, significant bits. libpng writes the header chunks; the
// image data is filtered and deflated here on up to `threads` threads
// (TMyParallelDeflate) and written as IDAT chunks of the buffer size, so it
// may differ from libpng's bytes but never in pixels. A grey picture is
// written as its luminance (the handler's own grey weights overflow), taken
// from the red channel after the conversion, as with the toolkit's writer.
class TMyPngRowWriter : public TMyRowWriter {
public:
    // Every format but a palette, which needs every pixel to choose it.
    static bool Streams(const wxImage& options);

    TMyPngRowWriter(const wxImage& options, unsigned threads);
    ~TMyPngRowWriter() override;

    bool Start(wxOutputStream& out, const wxSize& size) override;
    bool WriteRows(unsigned char* rows, int count) override;
    bool Finish() override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
