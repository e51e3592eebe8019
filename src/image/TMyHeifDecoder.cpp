#include "image/TMyHeifDecoder.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "image/NMyImageTypes.h"
#include "image/TMyHeifPointer.h"
#include "platform/TMyRegularFile.h"

namespace {

// libheif reads through this from the opened file: whatever the path leads
// to now, the file read is the one that was checked.
//
// libheif stops the process (an assertion) when a read it asked for fails,
// so no read ever fails here: what cannot be read (a file cut short while it
// is decoded, a stream error) comes as zero bytes, which libheif and the
// codecs take for damaged data. The stop signal uses the same way out: once
// it is set, every read gives zeros, so that a grid image's remaining tiles
// fail at once instead of decoding; the picture is thrown away.
class TMyHeifSource {
public:
    explicit TMyHeifSource(std::unique_ptr<TMyRegularFile> file) : m_file(std::move(file)), m_length(MeasureLength()) {}

    void SetStop(const std::atomic<bool>* stop) { m_stop = stop; }

    heif_reader* Reader()
    {
        static heif_reader reader{1, &Position, &Read, &Seek, &WaitForSize};
        return &reader;
    }

private:
    wxInputStream& Stream() { return m_file->GetStream(); }

    wxFileOffset MeasureLength()
    {
        const wxFileOffset length = Stream().SeekI(0, wxFromEnd);
        Stream().SeekI(0);
        return length;
    }

    bool IsStopped() const { return m_stop && m_stop->load(); }

    static TMyHeifSource& Of(void* userdata) { return *static_cast<TMyHeifSource*>(userdata); }

    static int64_t Position(void* userdata) { return Of(userdata).m_position; }

    static int Read(void* data, size_t size, void* userdata)
    {
        TMyHeifSource& source = Of(userdata);
        auto* bytes = static_cast<unsigned char*>(data);
        size_t read = 0;
        if (size > 0 && !source.m_broken && !source.IsStopped())
            read = source.Stream().Read(bytes, size).LastRead();
        if (read < size) {
            std::fill(bytes + read, bytes + size, 0);
            source.m_broken = true;
        }
        source.m_position += static_cast<int64_t>(size);
        return 0;
    }

    static int Seek(int64_t position, void* userdata)
    {
        TMyHeifSource& source = Of(userdata);
        source.m_position = position;
        source.m_broken = source.m_broken || source.Stream().SeekI(position) != position;
        return 0;
    }

    static heif_reader_grow_status WaitForSize(int64_t size, void* userdata)
    {
        return size <= Of(userdata).m_length ? heif_reader_grow_status_size_reached
                                             : heif_reader_grow_status_size_beyond_eof;
    }

    std::unique_ptr<TMyRegularFile> m_file;
    const wxFileOffset m_length;
    const std::atomic<bool>* m_stop = nullptr;
    // Where libheif believes it reads, and whether the file no longer reads
    // there.
    int64_t m_position = 0;
    bool m_broken = false;
};

wxSize SizeOf(const heif_image_handle* handle)
{
    return wxSize(heif_image_handle_get_width(handle), heif_image_handle_get_height(handle));
}

bool Covers(const wxSize& size, const wxSize& target)
{
    return size.x >= target.x && size.y >= target.y;
}

// Alpha stored premultiplied goes back to straight alpha, as the pictures of
// every other format come.
void Unpremultiply(unsigned char* rgb, const unsigned char* alpha, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i, rgb += 3) {
        const unsigned a = alpha[i];
        for (int channel = 0; channel < 3; ++channel)
            rgb[channel] = static_cast<unsigned char>(a == 0 ? 0 : std::min(255u, (rgb[channel] * 255u + a / 2) / a));
    }
}

// The decoded interleaved rows as a picture: RGB, and alpha apart.
wxImage ToPicture(const heif_image* decoded, bool alpha, bool premultiplied)
{
    const int width = heif_image_get_width(decoded, heif_channel_interleaved);
    const int height = heif_image_get_height(decoded, heif_channel_interleaved);
    int stride = 0;
    const uint8_t* rows = heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
    if (!rows || width <= 0 || height <= 0)
        return wxImage();
    wxImage picture(width, height, false);
    if (!picture.IsOk())
        return wxImage();
    if (alpha)
        picture.SetAlpha();
    unsigned char* rgb = picture.GetData();
    unsigned char* opacity = alpha ? picture.GetAlpha() : nullptr;
    const int channels = alpha ? 4 : 3;
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = rows + static_cast<std::size_t>(y) * stride;
        if (!alpha) {
            std::memcpy(rgb + static_cast<std::size_t>(y) * width * 3, in, static_cast<std::size_t>(width) * 3);
            continue;
        }
        for (int x = 0; x < width; ++x, in += channels) {
            unsigned char* out = rgb + (static_cast<std::size_t>(y) * width + x) * 3;
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            opacity[static_cast<std::size_t>(y) * width + x] = in[3];
        }
    }
    if (alpha && premultiplied)
        Unpremultiply(rgb, opacity, static_cast<std::size_t>(width) * height);
    return picture;
}

class TMyHeifDecoder : public TMyPictureDecoder {
public:
    explicit TMyHeifDecoder(std::unique_ptr<TMyRegularFile> file)
        : m_source(std::move(file)), m_context(heif_context_alloc())
    {
        if (!m_context)
            return;
        // The folder pane and the zoom decode several files side by side:
        // tiles are decoded on the calling thread.
        heif_context_set_max_decoding_threads(m_context.get(), 0);
        if (heif_context_read_from_reader(m_context.get(), m_source.Reader(), &m_source, nullptr).code != heif_error_Ok)
            return;
        heif_image_handle* primary = nullptr;
        if (heif_context_get_primary_image_handle(m_context.get(), &primary).code != heif_error_Ok)
            return;
        m_primary.reset(primary);
        const wxSize stored(heif_image_handle_get_ispe_width(primary), heif_image_handle_get_ispe_height(primary));
        m_ok = IsAcceptedSize(SizeOf(primary)) && (stored == wxSize(0, 0) || IsAcceptedSize(stored));
    }

    bool IsOk() const override { return m_ok; }
    wxBitmapType GetType() const override { return NMyImageTypes::Heif; }
    wxSize GetSize() const override { return m_ok ? SizeOf(m_primary.get()) : wxSize(); }

    wxSize GetReadSize(const wxSize& target) const override
    {
        const TMyHeifHandle thumbnail = SmallestThumbnailCovering(target);
        return thumbnail ? SizeOf(thumbnail.get()) : GetSize();
    }

    wxImage ReadImage(const wxSize& target, const std::atomic<bool>* stop) override
    {
        if (!m_ok || (stop && stop->load()))
            return wxImage();
        m_source.SetStop(stop);
        TMyHeifHandle thumbnail = SmallestThumbnailCovering(target);
        const heif_image_handle* chosen = thumbnail ? thumbnail.get() : m_primary.get();
        wxImage picture = Decode(chosen);
        m_source.SetStop(nullptr);
        if (stop && stop->load())
            return wxImage();
        return picture;
    }

private:
    // The smallest thumbnail image at least `target` on both sides; null
    // when there is none or no target.
    TMyHeifHandle SmallestThumbnailCovering(const wxSize& target) const
    {
        if (target.x <= 0 || target.y <= 0)
            return nullptr;
        const int count = heif_image_handle_get_number_of_thumbnails(m_primary.get());
        if (count <= 0)
            return nullptr;
        std::vector<heif_item_id> ids(count);
        heif_image_handle_get_list_of_thumbnail_IDs(m_primary.get(), ids.data(), count);
        TMyHeifHandle best;
        for (const heif_item_id id : ids) {
            heif_image_handle* candidate = nullptr;
            if (heif_image_handle_get_thumbnail(m_primary.get(), id, &candidate).code != heif_error_Ok)
                continue;
            TMyHeifHandle owned(candidate);
            const wxSize size = SizeOf(candidate);
            if (IsAcceptedSize(size) && Covers(size, target) &&
                (!best || std::int64_t{size.x} * size.y < std::int64_t{SizeOf(best.get()).x} * SizeOf(best.get()).y))
                best = std::move(owned);
        }
        return best;
    }

    wxImage Decode(const heif_image_handle* handle) const
    {
        const bool alpha = heif_image_handle_has_alpha_channel(handle) != 0;
        TMyHeifDecodingOptions options(heif_decoding_options_alloc());
        if (!options)
            return wxImage();
        options->convert_hdr_to_8bit = 1;
        heif_image* decoded = nullptr;
        const heif_error error = heif_decode_image(handle, &decoded, heif_colorspace_RGB,
                                                   alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                                                   options.get());
        TMyHeifImage owned(decoded);
        if (error.code != heif_error_Ok || !decoded)
            return wxImage();
        return ToPicture(decoded, alpha, heif_image_handle_is_premultiplied_alpha(handle) != 0);
    }

    // Declared before the context, which reads through it until it goes.
    TMyHeifSource m_source;
    TMyHeifContext m_context;
    TMyHeifHandle m_primary;
    bool m_ok = false;
};

} // namespace

bool IsHeifStart(const unsigned char* head, std::size_t size)
{
    StartHeifOnce();
    return heif_check_filetype(head, static_cast<int>(std::min<std::size_t>(size, INT_MAX))) ==
           heif_filetype_yes_supported;
}

std::unique_ptr<TMyPictureDecoder> OpenHeifDecoder(std::unique_ptr<TMyRegularFile> file)
{
    StartHeifOnce();
    return std::make_unique<TMyHeifDecoder>(std::move(file));
}
