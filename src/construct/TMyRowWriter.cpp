#include "construct/TMyRowWriter.h"

#include "construct/TMyBmpRowWriter.h"
#include "construct/TMyJpegRowWriter.h"
#include "construct/TMyPictureRowWriter.h"
#include "construct/TMyPngRowWriter.h"
#include "construct/TMyTiffRowWriter.h"
#include "construct/TMyAvifRowWriter.h"
#include "construct/TMyWebpRowWriter.h"
#include "image/NMyImageTypes.h"

std::unique_ptr<TMyRowWriter> TMyRowWriter::Create(wxBitmapType type, const wxImage& options)
{
    if (type == NMyImageTypes::Webp)
        return CreateWebpRowWriter(options);
    if (type == NMyImageTypes::Avif)
        return CreateAvifRowWriter(options);
    switch (type) {
    case wxBITMAP_TYPE_JPEG:
        return std::make_unique<TMyJpegRowWriter>(options);
    case wxBITMAP_TYPE_PNG:
        if (TMyPngRowWriter::Streams(options))
            return std::make_unique<TMyPngRowWriter>(options);
        break;
    case wxBITMAP_TYPE_TIFF:
        return std::make_unique<TMyTiffRowWriter>(options);
    case wxBITMAP_TYPE_BMP:
        if (TMyBmpRowWriter::Streams(options))
            return std::make_unique<TMyBmpRowWriter>(options);
        break;
    default:
        break;
    }
    return std::make_unique<TMyPictureRowWriter>(type, options);
}

void TMyRowWriter::ToLuminance(unsigned char* pixels, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i, pixels += 3) {
        const unsigned grey = (299u * pixels[0] + 587u * pixels[1] + 114u * pixels[2] + 500u) / 1000u;
        pixels[0] = pixels[1] = pixels[2] = static_cast<unsigned char>(grey);
    }
}
