#include <wx/image.h>

#include "FuzzSupport.h"
#include "image/TMyImageRead.h"

#include <cstdlib>

// Loading a picture: decode, orientation, size, full and thumbnail pictures.
// Decoded sizes are capped so a tiny header claiming a huge picture does not
// turn into an out-of-memory report instead of a finding.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitialiseFuzzEnvironment();
    return 0;
}

namespace {

constexpr int MaxSide = 2048;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const wxString path = WriteFuzzInput(data, size);
    const TMyImageRead read(path, true, wxColour(230, 230, 230));
    if (!read.IsOk())
        return 0;
    const wxSize imageSize = read.GetSize();
    Check(imageSize.x > 0 && imageSize.y > 0);
    const auto resolution = read.GetResolution();
    (void)resolution;
    (void)read.GetResolutionUnit();
    if (imageSize.x > MaxSide || imageSize.y > MaxSide)
        return 0;
    for (int rotation = 0; rotation < 4; ++rotation) {
        const wxImage oriented = read.GetOriented(rotation);
        Check(oriented.IsOk());
        const wxSize expected = rotation % 2 ? wxSize(imageSize.y, imageSize.x) : imageSize;
        Check(oriented.GetSize() == expected);
    }
    const wxImage thumbnail = read.GetThumbnail(1, wxSize(7, 5));
    Check(thumbnail.IsOk() && thumbnail.GetSize() == wxSize(5, 7));
    return 0;
}
