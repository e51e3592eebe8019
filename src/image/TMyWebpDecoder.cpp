#include "image/TMyWebpDecoder.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "image/NMyImageTypes.h"
#include "platform/TMyRegularFile.h"

namespace {

// The file is handed to libwebp in blocks of this size, and the stop flag is
// looked at between two of them.
constexpr std::size_t BlockSize = 64 * 1024;
// What the header of a still picture takes at most before its bitstream:
// RIFF, VP8X and a colour profile (ICCP) of the usual sizes.
constexpr std::size_t MaxHeaderSize = 4 * 1024 * 1024;

bool IsStopped(const std::atomic<bool>* stop)
{
    return stop && stop->load();
}

// The next block of the file appended to `bytes`; false at the end.
bool ReadBlock(wxInputStream& stream, std::vector<uint8_t>& bytes)
{
    const std::size_t before = bytes.size();
    bytes.resize(before + BlockSize);
    const std::size_t read = stream.Read(bytes.data() + before, BlockSize).LastRead();
    bytes.resize(before + read);
    return read > 0;
}

struct TMyIncrementalDeleter {
    void operator()(WebPIDecoder* decoder) const { WebPIDelete(decoder); }
};

struct TMyAnimationDeleter {
    void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

// RGBA rows packed one after the other as a picture with alpha.
wxImage FromRgba(const uint8_t* rgba, const wxSize& size)
{
    wxImage picture(size, false);
    if (!picture.IsOk())
        return wxImage();
    picture.SetAlpha();
    unsigned char* rgb = picture.GetData();
    unsigned char* alpha = picture.GetAlpha();
    const std::size_t count = static_cast<std::size_t>(size.x) * size.y;
    for (std::size_t i = 0; i < count; ++i, rgba += 4, rgb += 3) {
        rgb[0] = rgba[0];
        rgb[1] = rgba[1];
        rgb[2] = rgba[2];
        alpha[i] = rgba[3];
    }
    return picture;
}

class TMyWebpDecoder : public TMyPictureDecoder {
public:
    explicit TMyWebpDecoder(std::unique_ptr<TMyRegularFile> file) : m_file(std::move(file))
    {
        std::vector<uint8_t> head;
        VP8StatusCode status = VP8_STATUS_NOT_ENOUGH_DATA;
        while (status == VP8_STATUS_NOT_ENOUGH_DATA && head.size() < MaxHeaderSize && ReadBlock(Stream(), head))
            status = WebPGetFeatures(head.data(), head.size(), &m_features);
        if (head.size() >= 8)
            m_fileSize = 8 + (std::size_t{head[4]} | std::size_t{head[5]} << 8 | std::size_t{head[6]} << 16 |
                              std::size_t{head[7]} << 24);
        m_ok = status == VP8_STATUS_OK && IsAcceptedSize(StoredSize());
    }

    bool IsOk() const override { return m_ok; }
    wxBitmapType GetType() const override { return NMyImageTypes::Webp; }
    wxSize GetSize() const override { return m_ok ? StoredSize() : wxSize(); }

    wxSize GetReadSize(const wxSize& target) const override
    {
        return m_features.has_animation ? StoredSize() : OutputSize(target);
    }

    wxImage ReadImage(const wxSize& target, const std::atomic<bool>* stop) override
    {
        if (!m_ok || Stream().SeekI(0) != 0)
            return wxImage();
        wxImage picture = m_features.has_animation ? ReadFirstFrame(stop) : ReadStill(OutputSize(target), stop);
        return IsStopped(stop) ? wxImage() : picture;
    }

private:
    wxInputStream& Stream() { return m_file->GetStream(); }

    wxSize StoredSize() const { return wxSize(m_features.width, m_features.height); }

    // The target where it is smaller than the stored picture, else the
    // stored size.
    wxSize OutputSize(const wxSize& target) const
    {
        const wxSize stored = StoredSize();
        if (target.x <= 0 || target.y <= 0 || target.x > stored.x || target.y > stored.y)
            return stored;
        return target;
    }

    // A still picture, decoded while the file streams in, straight into the
    // picture's rows when it has no alpha.
    wxImage ReadStill(const wxSize& size, const std::atomic<bool>* stop)
    {
        const bool alpha = m_features.has_alpha != 0;
        WebPDecoderConfig config;
        if (!WebPInitDecoderConfig(&config))
            return wxImage();
        if (size != StoredSize()) {
            config.options.use_scaling = 1;
            config.options.scaled_width = size.x;
            config.options.scaled_height = size.y;
        }
        wxImage picture(size, false);
        std::vector<uint8_t> rgba(alpha ? static_cast<std::size_t>(size.x) * size.y * 4 : 0);
        if (!picture.IsOk() || (alpha && rgba.empty()))
            return wxImage();
        config.output.colorspace = alpha ? MODE_RGBA : MODE_RGB;
        config.output.is_external_memory = 1;
        config.output.u.RGBA.rgba = alpha ? rgba.data() : picture.GetData();
        config.output.u.RGBA.stride = size.x * (alpha ? 4 : 3);
        config.output.u.RGBA.size = static_cast<std::size_t>(config.output.u.RGBA.stride) * size.y;
        const std::unique_ptr<WebPIDecoder, TMyIncrementalDeleter> decoder(WebPIDecode(nullptr, 0, &config));
        if (!decoder)
            return wxImage();
        VP8StatusCode status = VP8_STATUS_SUSPENDED;
        std::vector<uint8_t> block;
        while (status == VP8_STATUS_SUSPENDED && !IsStopped(stop)) {
            block.clear();
            if (!ReadBlock(Stream(), block))
                break;
            status = WebPIAppend(decoder.get(), block.data(), block.size());
        }
        if (status != VP8_STATUS_OK)
            return wxImage();
        return alpha ? FromRgba(rgba.data(), size) : picture;
    }

    // The first frame of an animation, on the animation's canvas.
    wxImage ReadFirstFrame(const std::atomic<bool>* stop)
    {
        // The RIFF header bounds what is read, so that a file that goes on
        // and on is not read into memory.
        std::vector<uint8_t> bytes;
        while (!IsStopped(stop) && bytes.size() < m_fileSize && ReadBlock(Stream(), bytes)) {
        }
        if (IsStopped(stop))
            return wxImage();
        WebPAnimDecoderOptions options;
        if (!WebPAnimDecoderOptionsInit(&options))
            return wxImage();
        options.color_mode = MODE_RGBA;
        const WebPData data{bytes.data(), bytes.size()};
        const std::unique_ptr<WebPAnimDecoder, TMyAnimationDeleter> decoder(WebPAnimDecoderNew(&data, &options));
        WebPAnimInfo info;
        if (!decoder || !WebPAnimDecoderGetInfo(decoder.get(), &info) ||
            wxSize(info.canvas_width, info.canvas_height) != StoredSize())
            return wxImage();
        uint8_t* frame = nullptr;
        int timestamp = 0;
        if (!WebPAnimDecoderGetNext(decoder.get(), &frame, &timestamp) || !frame)
            return wxImage();
        wxImage picture = FromRgba(frame, StoredSize());
        if (!m_features.has_alpha && picture.IsOk())
            picture.ClearAlpha();
        return picture;
    }

    std::unique_ptr<TMyRegularFile> m_file;
    WebPBitstreamFeatures m_features{};
    // The length the RIFF header gives the file.
    std::size_t m_fileSize = 0;
    bool m_ok = false;
};

} // namespace

bool IsWebpStart(const unsigned char* head, std::size_t size)
{
    return size >= 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WEBP", 4) == 0;
}

std::unique_ptr<TMyPictureDecoder> OpenWebpDecoder(std::unique_ptr<TMyRegularFile> file)
{
    return std::make_unique<TMyWebpDecoder>(std::move(file));
}
