#include <wx/image.h>

#include "FuzzSupport.h"
#include "image/NMyImageTypes.h"
#include "image/TMyImageRead.h"

#include <cstdlib>

// The Exif reader walks JPEG segments, WebP chunks and TIFF IFDs straight
// from the file;
// it must return 1..8 for any bytes, whether or not a decoder accepts them.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitialiseFuzzEnvironment();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the format the decoder is said to have recognised;
    // the stand-in picture gets the reader past its "image usable" check so it
    // parses the metadata of every input.
    static wxImage decoded(4, 3);
    static const wxBitmapType types[] = {wxBITMAP_TYPE_JPEG, wxBITMAP_TYPE_TIFF, NMyImageTypes::Webp};
    decoded.SetType(types[data[0] % 3]);
    const wxString path = WriteFuzzInput(data + 1, size - 1);
    const int orientation = TMyImageRead::ReadExifOrientation(path, decoded, true);
    if (orientation < 1 || orientation > 8)
        std::abort();
    return 0;
}
