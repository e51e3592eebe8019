#pragma once

#include "construct/TMyRowWriter.h"

// TIFF through libtiff, set up as the toolkit's TIFF handler sets it up:
// photometric, bits and samples per pixel, compression (none when not
// given), resolution, top-left orientation, the default strip size, one
// scanline at a time. A grey or black-and-white picture is the luminance of
// each pixel (the handler itself would take the green channel alone);
// black and white is a luminance of at most 127 on the dark side.
class TMyTiffRowWriter : public TMyRowWriter {
public:
    explicit TMyTiffRowWriter(const wxImage& options);
    ~TMyTiffRowWriter() override;

    bool Start(wxOutputStream& out, const wxSize& size) override;
    bool WriteRows(unsigned char* rows, int count) override;
    bool Finish() override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
