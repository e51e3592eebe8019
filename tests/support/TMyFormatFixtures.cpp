/*
 * Writes HEIF/AVIF and WebP test files from a wxImage with libheif and libwebp, decodes reference
 * copies by running the vips command-line tool, and compares pictures by root-mean-square error.
 * Each library handle is held by a unique_ptr whose Deleter calls the library's release function,
 * so every early return frees it. WriteHeif converts pixels with ToHeif and encodes them with an
 * encoder from MakeEncoder. It then adds Exif, a second picture and a thumbnail as the
 * TMyHeifFixture asks. WriteWebp encodes a still or a two-frame animation, and when Exif is given
 * it adds the chunk through the mux.
 */
#include "support/TMyFormatFixtures.h"

#include <libheif/heif.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Turns a release function given as a template argument into a stateless deleter, so the aliases
// below store no function pointer.
template <auto Release>
struct Deleter {
    template <class T>
    void operator()(T* object) const
    {
        Release(object);
    }
};

using HeifContext = std::unique_ptr<heif_context, Deleter<heif_context_free>>;
using HeifEncoder = std::unique_ptr<heif_encoder, Deleter<heif_encoder_release>>;
using HeifImage = std::unique_ptr<heif_image, Deleter<heif_image_release>>;
using HeifHandle = std::unique_ptr<heif_image_handle, Deleter<heif_image_handle_release>>;
using HeifOptions = std::unique_ptr<heif_encoding_options, Deleter<heif_encoding_options_free>>;
using Mux = std::unique_ptr<WebPMux, Deleter<WebPMuxDelete>>;
using AnimEncoder = std::unique_ptr<WebPAnimEncoder, Deleter<WebPAnimEncoderDelete>>;

bool Ok(const heif_error& error)
{
    return error.code == heif_error_Ok;
}

// The picture in libheif's interleaved RGB(A), 8 bits, or 10 bits in
// 16-bit little-endian samples.
HeifImage ToHeif(const wxImage& picture, int bitDepth)
{
    const bool alpha = picture.HasAlpha();
    const bool deep = bitDepth > 8;
    // Eight bits pack 3 or 4 bytes per pixel; deeper samples take two little-endian bytes each.
    const heif_chroma chroma = deep ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
                                    : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
    const int width = picture.GetWidth();
    const int height = picture.GetHeight();
    heif_image* created = nullptr;
    if (!Ok(heif_image_create(width, height, heif_colorspace_RGB, chroma, &created)))
        return nullptr;
    HeifImage image(created);
    if (!Ok(heif_image_add_plane(created, heif_channel_interleaved, width, height, bitDepth)))
        return nullptr;
    int stride = 0;
    // Rows may be padded, so each row starts at y * stride, not at y * width * channels.
    uint8_t* rows = heif_image_get_plane(created, heif_channel_interleaved, &stride);
    const int channels = alpha ? 4 : 3;
    for (int y = 0; y < height; ++y) {
        uint8_t* out = rows + static_cast<size_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            const unsigned char samples[4] = {picture.GetRed(x, y), picture.GetGreen(x, y), picture.GetBlue(x, y),
                                              alpha ? picture.GetAlpha(x, y) : static_cast<unsigned char>(255)};
            for (int c = 0; c < channels; ++c) {
                // For example 200 becomes 800 | 3 = 803, stored as bytes 35 and 3; 0 stays 0 and
                // 255 becomes 1023.
                if (deep) {
                    // 8 to 10 bits as the formats widen: the top bits repeated.
                    const unsigned wide = samples[c] << 2 | samples[c] >> 6;
                    *out++ = static_cast<uint8_t>(wide & 0xFF);
                    *out++ = static_cast<uint8_t>(wide >> 8);
                } else {
                    *out++ = samples[c];
                }
            }
        }
    }
    return image;
}

HeifEncoder MakeEncoder(heif_context* context, const TMyHeifFixture& how)
{
    heif_encoder* encoder = nullptr;
    if (!Ok(heif_context_get_encoder_for_format(context, how.avif ? heif_compression_AV1 : heif_compression_HEVC,
                                                &encoder)))
        return nullptr;
    HeifEncoder owned(encoder);
    // The lossy quality is set even when lossless is chosen.
    heif_encoder_set_lossy_quality(encoder, how.quality);
    heif_encoder_set_lossless(encoder, how.lossless ? 1 : 0);
    // The quickest settings: fixtures are small and made in every run.
    if (how.avif)
        heif_encoder_set_parameter_integer(encoder, "speed", 9);
    else
        heif_encoder_set_parameter_string(encoder, "preset", "ultrafast");
    return owned;
}

std::vector<uint8_t> Bytes(const std::string& text, bool exifPrefix)
{
    std::vector<uint8_t> bytes;
    // With the prefix, the six bytes Exif, 0, 0 come ahead of the text.
    if (exifPrefix)
        bytes.insert(bytes.end(), {'E', 'x', 'i', 'f', 0, 0});
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

bool WriteFile(const wxString& path, const uint8_t* data, size_t size)
{
    wxFFile file(path, "wb");
    return file.IsOpened() && file.Write(data, size) == size && file.Close();
}

// The picture as RGBA for libwebp, opaque where it has no alpha; inverted on request.
std::vector<uint8_t> Rgba(const wxImage& picture, bool inverted = false)
{
    std::vector<uint8_t> rgba;
    // The first factor is converted to size_t so that the product is not formed in int.
    rgba.reserve(static_cast<size_t>(picture.GetWidth()) * picture.GetHeight() * 4);
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x) {
            const uint8_t channels[3] = {picture.GetRed(x, y), picture.GetGreen(x, y), picture.GetBlue(x, y)};
            for (const uint8_t channel : channels)
                rgba.push_back(inverted ? 255 - channel : channel);
            // Without alpha every pixel is written fully opaque.
            rgba.push_back(picture.HasAlpha() ? picture.GetAlpha(x, y) : 255);
        }
    return rgba;
}

bool ToWebpPicture(const wxImage& picture, bool inverted, WebPPicture& out)
{
    if (!WebPPictureInit(&out))
        return false;
    out.width = picture.GetWidth();
    out.height = picture.GetHeight();
    out.use_argb = 1;
    const std::vector<uint8_t> rgba = Rgba(picture, inverted);
    // The row stride is width * 4 bytes, the row length of the packed vector.
    return WebPPictureImportRGBA(&out, rgba.data(), picture.GetWidth() * 4) != 0;
}

WebPData EncodeStill(const wxImage& picture, const WebPConfig& config)
{
    WebPPicture source;
    WebPMemoryWriter memory;
    WebPMemoryWriterInit(&memory);
    WebPData data{nullptr, 0};
    if (ToWebpPicture(picture, false, source)) {
        // The memory writer collects the encoded bytes; on success its buffer becomes the returned
        // WebPData, which the caller frees with WebPDataClear.
        source.writer = WebPMemoryWrite;
        source.custom_ptr = &memory;
        if (WebPEncode(&config, &source))
            data = WebPData{memory.mem, memory.size};
        else
            WebPMemoryWriterClear(&memory);
    }
    // The picture's pixel buffers are freed whether encoding worked or not; the encoded bytes live
    // in memory, not in source.
    WebPPictureFree(&source);
    return data;
}

WebPData EncodeAnimation(const wxImage& picture, const WebPConfig& config)
{
    WebPAnimEncoderOptions options;
    WebPData data{nullptr, 0};
    if (!WebPAnimEncoderOptionsInit(&options))
        return data;
    AnimEncoder encoder(WebPAnimEncoderNew(picture.GetWidth(), picture.GetHeight(), &options));
    bool added = static_cast<bool>(encoder);
    // Frame 0 is the picture at 0 ms and frame 1 the inverted picture at 100 ms; the loop stops at
    // the first step that fails.
    for (int frame = 0; added && frame < 2; ++frame) {
        WebPPicture source;
        added = ToWebpPicture(picture, frame == 1, source) &&
                WebPAnimEncoderAdd(encoder.get(), &source, frame * 100, &config);
        WebPPictureFree(&source);
    }
    // The closing null frame at 200 ms sets the last frame's duration; without a successful flush,
    // data stays empty, which WriteWebp treats as failure.
    if (added && WebPAnimEncoderAdd(encoder.get(), nullptr, 200, nullptr))
        WebPAnimEncoderAssemble(encoder.get(), &data);
    return data;
}

wxString Quoted(const wxString& text)
{
    wxString quoted = text;
    // For example it's becomes 'it'\''s', which the shell reads back as the original text.
    quoted.Replace("'", "'\\''");
    return "'" + quoted + "'";
}

bool Run(const wxString& command)
{
    // Output is thrown away; success means an exit status of 0.
    return std::system((command + " >/dev/null 2>&1").utf8_str()) == 0;
}

} // namespace

wxImage FormatFixturePicture()
{
    // Red rises in four bands of 16 columns, green steps every 16 rows, and blue falls across the
    // width: at x = 20, y = 30 the pixel is 70 + 4 = 74, 100, 200 - 40 = 160.
    wxImage image(64, 48, false);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            image.SetRGB(x, y, static_cast<unsigned char>(x / 16 * 70 + x % 16), static_cast<unsigned char>(y / 16 * 100),
                         static_cast<unsigned char>(200 - x * 2));
    return image;
}

bool WriteHeif(const wxString& path, const wxImage& picture, const TMyHeifFixture& how)
{
    HeifContext context(heif_context_alloc());
    HeifImage image = ToHeif(picture, how.bitDepth);
    // A failed context or image leaves the encoder null, so any failed allocation makes the
    // function return false here.
    HeifEncoder encoder = context && image ? MakeEncoder(context.get(), how) : nullptr;
    HeifOptions options(heif_encoding_options_alloc());
    if (!encoder || !options)
        return false;
    // The fixture's transformation number is cast straight to libheif's orientation enum, so the
    // two must use the same numbering.
    options->image_orientation = static_cast<heif_orientation>(how.transformation);
    heif_image_handle* encoded = nullptr;
    if (!Ok(heif_context_encode_image(context.get(), image.get(), encoder.get(), options.get(), &encoded)))
        return false;
    HeifHandle handle(encoded);
    // The Exif block is attached to the first encoded picture.
    if (!how.exif.empty() &&
        !Ok(heif_context_add_exif_metadata(context.get(), encoded, how.exif.data(), static_cast<int>(how.exif.size()))))
        return false;
    if (how.secondPicture.IsOk()) {
        const HeifImage second = ToHeif(how.secondPicture, how.bitDepth);
        heif_image_handle* secondEncoded = nullptr;
        if (!second ||
            !Ok(heif_context_encode_image(context.get(), second.get(), encoder.get(), nullptr, &secondEncoded)))
            return false;
        // Releasing the handle at the end of the block frees only the handle; the picture stays in
        // the context. The second picture becomes primary only when secondIsPrimary is set.
        HeifHandle owned(secondEncoded);
        if (how.secondIsPrimary)
            heif_context_set_primary_image(context.get(), secondEncoded);
    }
    if (how.thumbnailSide > 0) {
        // The thumbnail is encoded from its own picture when one is given, else from the main one,
        // bounded by thumbnailSide; a side of 0 or less adds none.
        const HeifImage own = how.thumbnailPicture.IsOk() ? ToHeif(how.thumbnailPicture, how.bitDepth) : nullptr;
        heif_image_handle* thumbnail = nullptr;
        if (!Ok(heif_context_encode_thumbnail(context.get(), own ? own.get() : image.get(), encoded, encoder.get(),
                                              options.get(), how.thumbnailSide, &thumbnail)))
            return false;
        HeifHandle owned(thumbnail);
    }
    // fn_str gives the path in the file-name encoding.
    return Ok(heif_context_write_to_file(context.get(), path.fn_str()));
}

bool WriteWebp(const wxString& path, const wxImage& picture, const TMyWebpFixture& how)
{
    WebPConfig config;
    // The defaults come first; only quality and lossless are changed after.
    if (!WebPConfigInit(&config))
        return false;
    config.quality = static_cast<float>(how.quality);
    config.lossless = how.lossless ? 1 : 0;
    WebPData image = how.animated ? EncodeAnimation(picture, config) : EncodeStill(picture, config);
    if (!image.bytes)
        return false;
    bool written = false;
    if (how.exif.empty()) {
        written = WriteFile(path, image.bytes, image.size);
    } else {
        const std::vector<uint8_t> exif = Bytes(how.exif, how.exifPrefix);
        const WebPData exifData{exif.data(), exif.size()};
        // With copy_data set to 1, the mux and the Exif chunk copy their bytes, so image and exif
        // can be freed on their own.
        Mux mux(WebPMuxCreate(&image, 1));
        WebPData assembled{nullptr, 0};
        if (mux && WebPMuxSetChunk(mux.get(), "EXIF", &exifData, 1) == WEBP_MUX_OK &&
            WebPMuxAssemble(mux.get(), &assembled) == WEBP_MUX_OK)
            written = WriteFile(path, assembled.bytes, assembled.size);
        // Clearing an assembled buffer that stayed empty does no harm, so this runs on every path.
        WebPDataClear(&assembled);
    }
    WebPDataClear(&image);
    return written;
}

wxImage VipsDecode(const wxString& path, const wxString& scratchDir, const wxColour& background)
{
    // Every call uses the same name in scratchDir; removing it first means that an earlier call's
    // output is never read as this call's result.
    const wxString decoded = wxFileName(scratchDir, "vips-decoded.png").GetFullPath();
    wxString command = "vips copy " + Quoted(path) + " " + Quoted(decoded + "[compression=0]");
    // With a valid background, vips flattens alpha onto that colour instead of copying the
    // picture.
    if (background.IsOk()) {
        const wxString colour = wxString::Format("%d %d %d", background.Red(), background.Green(), background.Blue());
        command = "vips flatten " + Quoted(path) + " " + Quoted(decoded + "[compression=0]") + " --background " +
                  Quoted(colour);
    }
    if (wxFileExists(decoded))
        wxRemoveFile(decoded);
    if (!Run(command))
        return wxImage();
    // wxLogNull silences the toolkit's load messages; a failed load gives an image that is not ok.
    wxLogNull quiet;
    wxImage image(decoded, wxBITMAP_TYPE_PNG);
    // Alpha is dropped so that the result compares like a plain RGB picture.
    if (image.IsOk() && image.HasAlpha())
        image.ClearAlpha();
    return image;
}

double Rmse(const wxImage& a, const wxImage& b)
{
    // Returns 1, the largest error on this 0 to 1 scale, for a missing picture or mismatched
    // sizes.
    if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize())
        return 1;
    const size_t count = static_cast<size_t>(a.GetWidth()) * a.GetHeight() * 3;
    const unsigned char* p = a.GetData();
    const unsigned char* q = b.GetData();
    double sum = 0;
    for (size_t i = 0; i < count; ++i) {
        // For example, if every sample differs by 51, each term is 0.2 squared, 0.04, and the
        // result is 0.2.
        const double difference = (p[i] - q[i]) / 255.0;
        sum += difference * difference;
    }
    return std::sqrt(sum / count);
}
