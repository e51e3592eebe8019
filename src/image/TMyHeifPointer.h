#pragma once

#include <libheif/heif.h>

#include <memory>

// libheif's objects owned the standard way: each pointer releases its object
// with libheif's own release function.

// Starts libheif (its codec plugins) once for the process, whichever thread
// comes first; it stays up until the process ends. Call before any other
// libheif function.
inline void StartHeifOnce()
{
    static const heif_error started = heif_init(nullptr);
    static_cast<void>(started);
}
template <auto Release>
struct TMyHeifDeleter {
    template <class T>
    void operator()(T* object) const
    {
        Release(object);
    }
};

using TMyHeifContext = std::unique_ptr<heif_context, TMyHeifDeleter<heif_context_free>>;
using TMyHeifHandle = std::unique_ptr<heif_image_handle, TMyHeifDeleter<heif_image_handle_release>>;
using TMyHeifImage = std::unique_ptr<heif_image, TMyHeifDeleter<heif_image_release>>;
using TMyHeifEncoder = std::unique_ptr<heif_encoder, TMyHeifDeleter<heif_encoder_release>>;
using TMyHeifDecodingOptions = std::unique_ptr<heif_decoding_options, TMyHeifDeleter<heif_decoding_options_free>>;
