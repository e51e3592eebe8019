#pragma once

#include <wx/gdicmn.h>
#include <wx/stream.h>

#include <vector>

// Some of the toolkit's decoders trust the structure of the file they read
// and crash or claim gigabytes on a malformed one. Before a decoder is given
// a file, the file is screened for what that decoder cannot survive; a file
// that fails counts as unreadable for that decoder.
//
// GIF: a file that stops inside an image's data, an LZW code size beyond
// what the decoder's tables hold, a code for a dictionary entry not made yet,
// or a frame larger than its data could ever describe. Only the format's
// strict block grammar is accepted (no stray bytes between blocks, graphic
// control extensions in their fixed layout), because the decoder reads loose
// files differently from any walk of the blocks.
// TGA: colour-mapped pixels in a file without a colour map.
class TMyDecoderScreen {
public:
    // True when the decoder of `type` would be unsafe on the file read from
    // `stream`; reads from the stream's position and sets it back there.
    // Decoders without known weaknesses are passed.
    static bool IsUnsafe(wxBitmapType type, wxInputStream& stream);

    // The same check on a file's bytes.
    static bool IsUnsafe(wxBitmapType type, const std::vector<unsigned char>& bytes);
};
