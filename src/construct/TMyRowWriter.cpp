/*
 * Picks the row writer for an output type, falling back to one that collects the whole picture for
 * the toolkit's handler.
 */
#include "construct/TMyRowWriter.h"

#include "construct/TMyAvifRowWriter.h"
#include "construct/TMyBmpRowWriter.h"
#include "construct/TMyJpegRowWriter.h"
#include "construct/TMyPictureRowWriter.h"
#include "construct/TMyPngRowWriter.h"
#include "construct/TMyTiffRowWriter.h"
#include "construct/TMyWebpRowWriter.h"
#include "image/NMyImageTypes.h"

std::unique_ptr<TMyRowWriter> TMyRowWriter::Create(wxBitmapType type, const wxImage& options, unsigned threads)
{
    // WebP and AVIF are compared before the switch, as NMyImageTypes values rather than case
    // labels.
    if (type == NMyImageTypes::Webp)
        return CreateWebpRowWriter(options);
    if (type == NMyImageTypes::Avif)
        return CreateAvifRowWriter(options);
    switch (type) {
    case wxBITMAP_TYPE_JPEG:
        return std::make_unique<TMyJpegRowWriter>(options);
    case wxBITMAP_TYPE_PNG:
        // PNG and BMP stream only when Streams accepts the options; otherwise the break reaches
        // the collecting writer.
        if (TMyPngRowWriter::Streams(options))
            return std::make_unique<TMyPngRowWriter>(options, threads);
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
