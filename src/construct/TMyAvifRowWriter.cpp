/*
 * Writes the composed picture as AVIF through libheif. Start allocates an interleaved 8-bit RGB
 * image of the full size and remembers the output stream. WriteRows copies successive bands of
 * rows into the image's plane. Once every row has arrived, Finish encodes the image with the AV1
 * encoder and streams the result through WriteToStream. The whole picture stays in memory until
 * Finish, the calls must come in the order Start, WriteRows, Finish, and each step returns false
 * on failure.
 */
#include "construct/TMyAvifRowWriter.h"

#include <algorithm>
#include <cstring>

#include "base/NMyWorkers.h"
#include "construct/NMyImageOutput.h"
#include "image/TMyHeifPointer.h"

namespace {

bool Succeeded(const heif_error& error)
{
    return error.code == heif_error_Ok;
}

heif_error WriteToStream(heif_context*, const void* data, size_t size, void* userdata)
{
    auto* out = static_cast<wxOutputStream*>(userdata);
    // A short write is reported to libheif as an encoding error, so heif_context_write fails and
    // Finish returns false.
    if (out->Write(data, size).LastWrite() == size)
        return heif_error{heif_error_Ok, heif_suberror_Unspecified, "Success"};
    return heif_error{heif_error_Encoding_error, heif_suberror_Cannot_write_output_data, "write failed"};
}

// aom with the quality and speed asked for; its threads (inside libaom) on
// every core, as many as it takes.
TMyHeifEncoder MakeEncoder(heif_context* context, int quality, int speed)
{
    heif_encoder* encoder = nullptr;
    if (!Succeeded(heif_context_get_encoder_for_format(context, heif_compression_AV1, &encoder)))
        return nullptr;
    // From here on the encoder is owned, so every early return frees it.
    TMyHeifEncoder owned(encoder);
    if (!Succeeded(heif_encoder_set_lossy_quality(encoder, std::clamp(quality, 0, 100))) ||
        !Succeeded(heif_encoder_set_parameter_integer(encoder, "speed", speed)))
        return nullptr;
    // The core count is clamped to 1..16. The result of setting the threads is ignored, unlike the
    // results for quality and speed.
    const int threads = static_cast<int>(std::clamp(NMyWorkers::Cores(), 1u, 16u));
    heif_encoder_set_parameter_integer(encoder, "threads", threads);
    return owned;
}

class TMyAvifRowWriter : public TMyRowWriter {
public:
    // Quality and speed are read once from the options that SetFormatOptions put on the image.
    // Quality is clamped to 0..100 in MakeEncoder; speed is passed on as it is.
    explicit TMyAvifRowWriter(const wxImage& options)
        : m_quality(options.GetOptionInt(NMyImageOutput::OptionAvifQuality)),
          m_speed(options.GetOptionInt(NMyImageOutput::OptionAvifSpeed))
    {
    }

    bool Start(wxOutputStream& out, const wxSize& size) override
    {
        // Runs before any other libheif call, even when the size is rejected.
        StartHeifOnce();
        if (size.x <= 0 || size.y <= 0)
            return false;
        heif_image* image = nullptr;
        if (!Succeeded(heif_image_create(size.x, size.y, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image)))
            return false;
        m_image.reset(image);
        // One interleaved plane with 8 bits per channel, that is 3 bytes per pixel.
        if (!Succeeded(heif_image_add_plane(image, heif_channel_interleaved, size.x, size.y, 8)))
            return false;
        // The stride can exceed 3 * width, so rows are copied one by one using it.
        m_rows = heif_image_get_plane(image, heif_channel_interleaved, &m_stride);
        m_size = size;
        m_out = &out;
        return m_rows != nullptr;
    }

    bool WriteRows(unsigned char* rows, int count) override
    {
        // Rejects a call before a successful Start, a negative count, and more rows than the
        // picture has left. For example, after 10 of 12 rows, at most 2 more are accepted.
        if (!m_rows || count < 0 || m_nextRow + count > m_size.y)
            return false;
        // The incoming rows are packed, 3 * width bytes each, with no padding between them.
        const std::size_t length = std::size_t(m_size.x) * 3;
        for (int y = 0; y < count; ++y)
            std::memcpy(m_rows + std::size_t(m_nextRow + y) * m_stride, rows + y * length, length);
        m_nextRow += count;
        return true;
    }

    bool Finish() override
    {
        // A picture with rows still missing is not encoded.
        if (!m_rows || m_nextRow != m_size.y)
            return false;
        const TMyHeifContext context(heif_context_alloc());
        if (!context)
            return false;
        const TMyHeifEncoder encoder = MakeEncoder(context.get(), m_quality, m_speed);
        heif_image_handle* handle = nullptr;
        // Null options make libheif use its default encoding options.
        if (!encoder ||
            !Succeeded(heif_context_encode_image(context.get(), m_image.get(), encoder.get(), nullptr, &handle)))
            return false;
        // Takes ownership of the handle so that it is released on return.
        const TMyHeifHandle owned(handle);
        // A version 1 writer struct; m_out reaches WriteToStream as its userdata.
        heif_writer writer{1, &WriteToStream};
        return Succeeded(heif_context_write(context.get(), &writer, m_out));
    }

private:
    const int m_quality;
    const int m_speed;
    TMyHeifImage m_image;
    // Points into m_image's plane. It stays null until Start succeeds, and WriteRows and Finish
    // check it.
    uint8_t* m_rows = nullptr;
    int m_stride = 0;
    wxSize m_size;
    wxOutputStream* m_out = nullptr;
    // The next row of the plane to fill; Finish requires it to equal the height.
    int m_nextRow = 0;
};

} // namespace

std::unique_ptr<TMyRowWriter> CreateAvifRowWriter(const wxImage& options)
{
    return std::make_unique<TMyAvifRowWriter>(options);
}
