#pragma once

#include "construct/TMyRowWriter.h"

// JPEG through libjpeg, set up as the toolkit's JPEG handler sets it up:
// libjpeg's defaults, the quality option when given (forced baseline), the
// resolution options as JFIF density. The file has the handler's bytes.
class TMyJpegRowWriter : public TMyRowWriter {
public:
    explicit TMyJpegRowWriter(const wxImage& options);
    ~TMyJpegRowWriter() override;

    bool Start(wxOutputStream& out, const wxSize& size) override;
    bool WriteRows(unsigned char* rows, int count) override;
    bool Finish() override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
