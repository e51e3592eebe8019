#pragma once

#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/stream.h>

#include <memory>

// Encodes a picture that arrives in bands of rows, top to bottom, so that
// the whole picture never has to be in memory. Each format's writer maps the
// output options exactly as the toolkit's image handler for that format maps
// them, so the file decodes to the pixels the handler would have written
// (a JPEG to the very same bytes).
class TMyRowWriter {
public:
    virtual ~TMyRowWriter() = default;

    // The writer for a file type with the output options set on `options`
    // (NMyImageOutput::SetFormatOptions); WebP and AVIF by their
    // NMyImageTypes. Formats that need the whole picture before the first
    // byte (a palette chosen from every pixel) and the toolkit's other
    // formats get a writer that collects the rows and hands the picture to
    // the toolkit's handler. A writer that encodes on several threads uses up
    // to `threads` of them.
    static std::unique_ptr<TMyRowWriter> Create(wxBitmapType type, const wxImage& options, unsigned threads);

    // Writes the header of a picture of `size` to `out`, which lives until Finish.
    virtual bool Start(wxOutputStream& out, const wxSize& size) = 0;
    // Encodes the next `count` rows, 3 bytes a pixel, packed one after the
    // other. The writer may change them (a grey picture converts in place).
    virtual bool WriteRows(unsigned char* rows, int count) = 0;
    // Writes what is left after the last row. Only once every row was written.
    virtual bool Finish() = 0;
};
