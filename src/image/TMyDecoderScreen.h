#pragma once

#include <wx/gdicmn.h>
#include <wx/stream.h>

#include <vector>

// Some of the toolkit's decoders trust the structure of the file they read
// and crash or claim gigabytes on a malformed one. Before a decoder is given
// a file, the bytes it would read are screened for what that decoder cannot
// survive; a file that fails counts as unreadable for that decoder.
//
// GIF: a header or global colour table cut short, a file that stops inside
// an extension or an image's descriptor or data, an LZW code size of 0 or
// beyond what the decoder's tables hold (8), a code for a dictionary entry
// not made yet, an end code before the last data sub-block, or a frame
// larger than its data could ever describe. Only the format's strict block
// grammar is accepted (no stray bytes between blocks, graphic control
// extensions in their fixed layout), because the decoder reads loose files
// differently from any walk of the blocks.
// TGA: colour-mapped pixels in a file without a colour map, and a colour map
// that does not start at index 0, holds 0x8000 entries or more, or is cut
// short in the header.
// PNM (the kinds with a maximum value: P2, P3, P5, P6): a magic number line
// that never ends, or a width, height or maximum value the decoder would read
// as 0.
class TMyDecoderScreen {
public:
    // True when the decoder of `type` would be unsafe on the file read from
    // `stream`; reads from the stream's position (the whole rest for GIF, the
    // header for TGA and PNM) and sets it back there.
    // Decoders without known weaknesses are passed.
    static bool IsUnsafe(wxBitmapType type, wxInputStream& stream);

    // The same check on a file's bytes.
    static bool IsUnsafe(wxBitmapType type, const std::vector<unsigned char>& bytes);
};
