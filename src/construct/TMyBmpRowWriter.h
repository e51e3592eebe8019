#pragma once

#include "construct/TMyRowWriter.h"

// BMP as the toolkit's BMP handler writes it: the same headers, resolution
// (72 dpi when none is given) and palettes, rows padded to four bytes. The
// file is bottom-up, so each band of rows goes to its place from the end of
// the file, which the stream must be able to seek to.
class TMyBmpRowWriter : public TMyRowWriter {
public:
    // 24 bits, 8-bit grey and grey by red, black and white by red; not the
    // formats whose palette is chosen from every pixel.
    static bool Streams(const wxImage& options);

    explicit TMyBmpRowWriter(const wxImage& options);
    ~TMyBmpRowWriter() override;

    bool Start(wxOutputStream& out, const wxSize& size) override;
    bool WriteRows(unsigned char* rows, int count) override;
    bool Finish() override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
