#pragma once

#include <wx/string.h>

#include <vector>

// The toolkit's GIF decoder trusts the structure of the file it reads: a file
// that stops inside an image's data, an LZW code size beyond what its tables
// hold, or a frame larger than its data could ever describe makes it read
// past its buffers or claim gigabytes for a few bytes of input. Such files
// are screened out before decoding and count as unreadable. The screen
// accepts only the format's strict block grammar (no stray bytes between
// blocks, graphic control extensions in their fixed layout), because the
// decoder reads loose files differently from any walk of the blocks.
class TMyGifScreen {
public:
    // True when `path` starts like a GIF (the toolkit takes any file whose
    // first bytes are "GIF") and would be unsafe to decode. Files of other
    // formats and unreadable files are left to the decoders.
    static bool IsUnsafe(const wxString& path);

    // The same check on a file's bytes.
    static bool IsUnsafe(const std::vector<unsigned char>& bytes);
};
