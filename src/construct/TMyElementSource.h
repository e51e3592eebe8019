#pragma once

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <cstddef>
#include <memory>

class TMyImageData;

// The full-resolution rows of one element's picture, upright and turned, as a
// save needs them: top to bottom, each row once. An unturned JPEG that needs
// no Exif turn is decoded a few rows at a time as they are asked for; any
// other file is decoded whole on first use and kept until the source is
// released. A file that cannot be read stands in as a rectangle of the
// invalid-image colour of the element's last known size. When the element's
// display picture is still waiting for a worker and every row of the file
// will be decoded here, the source makes that picture from the rows, so
// that a save right after a drop does not decode the file twice.
//
// Touches no option store: safe on a worker thread, one thread at a time.
class TMyElementSource {
public:
    // Transparent pixels show `background`. The colours are copied here, on
    // the calling thread, and only read afterwards.
    TMyElementSource(const TMyImageData& element, bool useExifOrientation, const wxColour& background,
                     const wxColour& invalidColour);
    ~TMyElementSource();
    TMyElementSource(const TMyElementSource&) = delete;
    TMyElementSource& operator=(const TMyElementSource&) = delete;

    // Reads the file's header (or all of it); the size is known afterwards.
    void Open();
    // The size of the upright, turned picture (of the stand-in for an
    // unreadable file). Only after Open.
    wxSize GetSize() const;
    // Makes rows [first, first + count) available at GetRows. `first` never
    // goes back. False when the file stops decoding half way.
    bool ReadRows(int first, int count);
    // Row `first` of the last ReadRows and the distance between rows.
    const unsigned char* GetRows() const;
    std::size_t GetStride() const;
    // Lets go of the decoder and any picture.
    void Release();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
