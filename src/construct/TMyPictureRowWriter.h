#pragma once

#include "construct/TMyRowWriter.h"

// Collects every row into one picture and writes it with the toolkit's
// handler for the type: for the formats whose
// palette is chosen from all pixels and for any other format the toolkit
// writes.
class TMyPictureRowWriter : public TMyRowWriter {
public:
    TMyPictureRowWriter(wxBitmapType type, const wxImage& options);
    ~TMyPictureRowWriter() override;

    bool Start(wxOutputStream& out, const wxSize& size) override;
    bool WriteRows(unsigned char* rows, int count) override;
    bool Finish() override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
