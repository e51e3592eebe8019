#pragma once

#include "construct/TMyRowWriter.h"

// PNG through libpng, set up as the toolkit's PNG handler sets it up: the
// colour or grey format, the bit depth, the compression level, memory level,
// strategy, buffer size and filter options when given, the resolution as
// pixels per metre, significant bits. A grey picture is written as its
// luminance (the handler's own grey weights overflow), taken from the red
// channel after the conversion, as the toolkit's writer is used for it.
class TMyPngRowWriter : public TMyRowWriter {
public:
    // Every format but a palette, which needs every pixel to choose it.
    static bool Streams(const wxImage& options);

    explicit TMyPngRowWriter(const wxImage& options);
    ~TMyPngRowWriter() override;

    bool Start(wxOutputStream& out, const wxSize& size) override;
    bool WriteRows(unsigned char* rows, int count) override;
    bool Finish() override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
