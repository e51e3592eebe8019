/*
 * Encodes WebP by filling one full-size libwebp picture as bands arrive and encoding it in Finish.
 * Start allocates its planes, ARGB for lossless or YUV 4:2:0 for lossy. WriteRows packs ARGB
 * directly or converts row pairs to YUV through a temporary band picture, holding back an unpaired
 * row. Finish checks every row landed, builds the config and encodes into the stream through
 * WriteToStream.
 */
#include "construct/TMyWebpRowWriter.h"

#include <webp/encode.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "construct/NMyImageOutput.h"

namespace {

int WriteToStream(const uint8_t* data, size_t size, const WebPPicture* picture)
{
    auto* out = static_cast<wxOutputStream*>(picture->custom_ptr);
    // Returning 0 for a short write makes libwebp stop and report failure.
    return out->Write(data, size).LastWrite() == size ? 1 : 0;
}

// A picture of libwebp's that frees its planes when it goes.
class TMyWebpPicture {
public:
    // When init fails, IsOk is false and Start refuses.
    TMyWebpPicture() { m_ok = WebPPictureInit(&m_picture) != 0; }
    ~TMyWebpPicture() { WebPPictureFree(&m_picture); }
    TMyWebpPicture(const TMyWebpPicture&) = delete;
    TMyWebpPicture& operator=(const TMyWebpPicture&) = delete;

    bool IsOk() const { return m_ok; }
    WebPPicture& operator*() { return m_picture; }
    WebPPicture* operator->() { return &m_picture; }
    const WebPPicture* operator->() const { return &m_picture; }

private:
    WebPPicture m_picture;
    bool m_ok;
};

class TMyWebpRowWriter : public TMyRowWriter {
public:
    explicit TMyWebpRowWriter(const wxImage& options)
        : m_quality(options.GetOptionInt(NMyImageOutput::OptionWebpQuality)),
          m_lossless(options.GetOptionInt(NMyImageOutput::OptionWebpLossless) != 0)
    {
    }

    bool Start(wxOutputStream& out, const wxSize& size) override
    {
        using NMyImageOutput::MaxWebpSide;
        // m_out stays null on every refusal, so WriteRows and Finish fail after a failed Start.
        if (!m_picture.IsOk() || size.x <= 0 || size.y <= 0 || size.x > MaxWebpSide || size.y > MaxWebpSide)
            return false;
        m_picture->width = size.x;
        m_picture->height = size.y;
        // Lossless encoding works on ARGB, lossy on YUV 4:2:0.
        m_picture->use_argb = m_lossless ? 1 : 0;
        if (!WebPPictureAlloc(&*m_picture))
            return false;
        m_out = &out;
        return true;
    }

    bool WriteRows(unsigned char* rows, int count) override
    {
        // Rejects a band reaching past the picture: height 4 with 3 rows received refuses 2 more.
        if (!m_out || count < 0 || m_nextRow + count > m_picture->height)
            return false;
        const bool written = m_lossless ? PackArgb(rows, count) : ConvertRows(rows, count);
        m_nextRow += count;
        return written;
    }

    bool Finish() override
    {
        // Both counts must reach the height: every row received and none left in the carry.
        if (!m_out || m_nextRow != m_picture->height || m_converted != m_picture->height)
            return false;
        WebPConfig config;
        if (!WebPConfigInit(&config))
            return false;
        // Example: a quality option of 120 encodes at 100, and -5 at 0.
        config.quality = static_cast<float>(std::clamp(m_quality, 0, 100));
        config.lossless = m_lossless ? 1 : 0;
        // A second thread for the encoder's analysis: the same file, sooner.
        config.thread_level = 1;
        if (!WebPValidateConfig(&config))
            return false;
        m_picture->writer = WriteToStream;
        m_picture->custom_ptr = m_out;
        return WebPEncode(&config, &*m_picture) != 0;
    }

private:
    std::size_t Stride() const { return std::size_t(m_picture->width) * 3; }

    bool PackArgb(const unsigned char* rows, int count)
    {
        for (int y = 0; y < count; ++y) {
            const unsigned char* in = rows + y * Stride();
            uint32_t* out = m_picture->argb + std::size_t(m_nextRow + y) * m_picture->argb_stride;
            for (int x = 0; x < m_picture->width; ++x, in += 3)
                out[x] = 0xFF000000u | uint32_t{in[0]} << 16 | uint32_t{in[1]} << 8 | in[2];
        }
        m_converted += count;
        return true;
    }

    // libwebp turns each pair of rows into YUV on its own (without its
    // "sharp" conversion, which the default settings leave off), so pairs
    // converted band by band give the planes a whole picture would. A band
    // that ends halfway through a pair leaves its last row for the next.
    bool ConvertRows(const unsigned char* rows, int count)
    {
        const bool last = m_nextRow + count == m_picture->height;
        if (!m_carry.empty() && count > 0) {
            m_carry.insert(m_carry.end(), rows, rows + Stride());
            if (!ConvertBand(m_carry.data(), 2))
                return false;
            m_carry.clear();
            rows += Stride();
            --count;
        }
        // Trace for height 5 in bands of 3 and 2: the first converts rows 0-1 and carries row 2;
        // the second pairs rows 2 and 3, then, being last, converts row 4 alone, so m_converted
        // reaches 5.
        const int now = last ? count : count / 2 * 2;
        if (now > 0 && !ConvertBand(rows, now))
            return false;
        if (now < count)
            m_carry.assign(rows + now * Stride(), rows + count * Stride());
        return true;
    }

    bool ConvertBand(const unsigned char* rows, int count)
    {
        TMyWebpPicture band;
        if (!band.IsOk())
            return false;
        band->width = m_picture->width;
        band->height = count;
        // A fresh picture has use_argb off, so the import fills YUV planes for this band alone.
        if (!WebPPictureImportRGB(&*band, rows, static_cast<int>(Stride())))
            return false;
        const int width = m_picture->width;
        // Chroma is half size rounded up: width 5 gives 3 samples a row, and a 1-row band still
        // gets one chroma row.
        const int chromaWidth = (width + 1) / 2;
        for (int y = 0; y < count; ++y)
            std::memcpy(m_picture->y + std::size_t(m_converted + y) * m_picture->y_stride,
                        band->y + std::size_t(y) * band->y_stride, width);
        for (int y = 0; y < (count + 1) / 2; ++y) {
            // Each band starts on an even row, since only the final one can hold an odd count, so
            // m_converted / 2 is its first chroma row.
            const std::size_t row = std::size_t(m_converted / 2 + y) * m_picture->uv_stride;
            std::memcpy(m_picture->u + row, band->u + std::size_t(y) * band->uv_stride, chromaWidth);
            std::memcpy(m_picture->v + row, band->v + std::size_t(y) * band->uv_stride, chromaWidth);
        }
        m_converted += count;
        return true;
    }

    const int m_quality;
    const bool m_lossless;
    TMyWebpPicture m_picture;
    wxOutputStream* m_out = nullptr;
    // Rows received, and rows in the picture's planes.
    int m_nextRow = 0;
    int m_converted = 0;
    // The first row of a pair whose second row has not come yet.
    std::vector<unsigned char> m_carry;
};

} // namespace

std::unique_ptr<TMyRowWriter> CreateWebpRowWriter(const wxImage& options)
{
    // Built here so the class stays inside the anonymous namespace.
    return std::make_unique<TMyWebpRowWriter>(options);
}
