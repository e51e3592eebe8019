/*
 * Decodes a JPEG by calling libjpeg directly. The constructor opens the regular file and reads
 * only the header, through a source manager fed from the file's stream. A caller may then choose a
 * reduced DCT scale with ScaleToAtLeast; Start, or the first ReadRows, fixes that scale. ReadRows
 * and ReadImage then pull rows in order, and ReadImage reads in bands so it can check the stop
 * flag between them. Each libjpeg call sits behind a setjmp in an Impl helper, because the error
 * manager longjmps on failure, and any failure clears `ok` for good.
 */
#include "image/TMyJpegDecoder.h"

#include "image/TMyJpegErrorManager.h"
#include "platform/TMyRegularFile.h"

#include <algorithm>
#include <vector>

namespace {

constexpr std::size_t InputBufferSize = 64 * 1024;
// Rows decoded between two looks at the stop flag.
constexpr int RowsPerBand = 64;

// Feeds libjpeg from the file's stream. The end of the stream becomes an EOI
// marker, so a truncated file ends as it does in the toolkit's handler.
struct StreamSource {
    // Must stay the first member: libjpeg hands back `info->src`, and the callbacks cast it back
    // to the whole StreamSource.
    jpeg_source_mgr pub;
    wxInputStream* stream;
    JOCTET buffer[InputBufferSize];
};

void InitSource(j_decompress_ptr) {}

// When the stream has nothing left, the bytes FF and JPEG_EOI are handed over as an end marker, so
// libjpeg finishes the picture instead of waiting for more; TRUE tells libjpeg that data is
// present.
boolean FillInputBuffer(j_decompress_ptr info)
{
    auto* source = reinterpret_cast<StreamSource*>(info->src);
    source->pub.next_input_byte = source->buffer;
    source->pub.bytes_in_buffer = source->stream->Read(source->buffer, InputBufferSize).LastRead();
    if (source->pub.bytes_in_buffer == 0) {
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        source->pub.bytes_in_buffer = 2;
    }
    return TRUE;
}

// A skip longer than the buffered bytes uses up whole buffers. For example, with 100 bytes left
// and count 70000, the loop takes 100, refills 65536 and takes those, then advances 4364 into the
// third buffer.
void SkipInputData(j_decompress_ptr info, long count)
{
    auto* source = reinterpret_cast<StreamSource*>(info->src);
    while (count > static_cast<long>(source->pub.bytes_in_buffer)) {
        count -= static_cast<long>(source->pub.bytes_in_buffer);
        FillInputBuffer(info);
    }
    source->pub.next_input_byte += count;
    source->pub.bytes_in_buffer -= static_cast<std::size_t>(count);
}

void TermSource(j_decompress_ptr) {}

bool IsCmyk(J_COLOR_SPACE space)
{
    return space == JCS_CMYK || space == JCS_YCCK;
}

// The toolkit's handler has libjpeg decode a CMYK or YCCK file to CMYK, as
// Adobe stores it (inverted), and turns each pixel into RGB this way.
void CmykToRgb(const JSAMPLE* cmyk, unsigned char* rgb, JDIMENSION width)
{
    for (JDIMENSION x = 0; x < width; ++x, cmyk += 4, rgb += 3) {
        // With cmyk[3] = 200 and cmyk[0] = 100: white 55, black 200, covered = 55 + 200*155/255 =
        // 176, so red becomes 79. All four channels at 255 give white, and all at 0 give black.
        const int white = 255 - cmyk[3];
        const int black = cmyk[3];
        for (int channel = 0; channel < 3; ++channel) {
            const int covered = white + black * (255 - cmyk[channel]) / 255;
            rgb[channel] = static_cast<unsigned char>(covered > 255 ? 0 : 255 - covered);
        }
    }
}

} // namespace

struct TMyJpegDecoder::Impl {
    explicit Impl(const wxString& path) : file(path) {}
    ~Impl()
    {
        // jpeg_destroy_decompress runs only if jpeg_create_decompress was reached; a file that
        // failed to open never created the object.
        if (created)
            jpeg_destroy_decompress(&info);
    }

    bool ReadHeader();
    bool Start();
    int ReadRows(unsigned char* rows, std::size_t stride, int count);

    TMyRegularFile file;
    TMyJpegErrorManager error{};
    StreamSource source{};
    jpeg_decompress_struct info{};
    bool created = false;
    bool ok = false;
    // Once true, the output scale is fixed, and ScaleToAtLeast does nothing.
    bool started = false;
    // A CMYK file's rows come from libjpeg through this row.
    bool cmyk = false;
    std::vector<JSAMPLE> cmykRow;
};

// No object with a destructor may live in a frame that error_exit jumps
// across, so the calls into libjpeg sit in these small functions.
bool TMyJpegDecoder::Impl::ReadHeader()
{
    info.err = error.Install();
    // setjmp returns nonzero when error_exit jumps back here from any libjpeg call below.
    if (setjmp(error.jump))
        return false;
    // `info.err` must be set before creation, and `created` is set only after it, so the
    // destructor never destroys an uncreated object.
    jpeg_create_decompress(&info);
    created = true;
    source.stream = &file.GetStream();
    source.pub.init_source = InitSource;
    source.pub.fill_input_buffer = FillInputBuffer;
    source.pub.skip_input_data = SkipInputData;
    source.pub.resync_to_restart = jpeg_resync_to_restart;
    source.pub.term_source = TermSource;
    info.src = &source.pub;
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
        return false;
    cmyk = IsCmyk(info.jpeg_color_space);
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    // Computes output_width and output_height now, so GetOutputSize is valid before any scale is
    // chosen or decoding starts.
    jpeg_calc_output_dimensions(&info);
    return true;
}

bool TMyJpegDecoder::Impl::Start()
{
    if (setjmp(error.jump))
        return false;
    // Set before the call, so a start that jumps out still counts as started.
    started = true;
    return jpeg_start_decompress(&info) != FALSE;
}

int TMyJpegDecoder::Impl::ReadRows(unsigned char* rows, std::size_t stride, int count)
{
    // Read after a jump, so kept in memory rather than in a register.
    volatile int done = 0;
    if (setjmp(error.jump)) {
        ok = false;
        return done;
    }
    // CMYK rows need 4 bytes a pixel before conversion; for RGB files libjpeg writes into the
    // caller's rows directly.
    cmykRow.resize(cmyk ? std::size_t{info.output_width} * 4 : 0);
    // Stops at the picture's last scanline even when `count` asks for more, so the return value
    // can be short.
    while (done < count && info.output_scanline < info.output_height) {
        unsigned char* rgb = rows + static_cast<std::size_t>(done) * stride;
        JSAMPROW row = cmyk ? cmykRow.data() : rgb;
        const int read = static_cast<int>(jpeg_read_scanlines(&info, &row, 1));
        if (cmyk && read > 0)
            CmykToRgb(row, rgb, info.output_width);
        done = done + read;
    }
    return done;
}

TMyJpegDecoder::TMyJpegDecoder(const wxString& path) : m_impl(std::make_unique<Impl>(path))
{
    m_impl->ok = m_impl->file.IsOpened() && m_impl->ReadHeader();
}

TMyJpegDecoder::~TMyJpegDecoder() = default;

bool TMyJpegDecoder::IsOk() const
{
    return m_impl->ok;
}

wxSize TMyJpegDecoder::GetSize() const
{
    return m_impl->ok ? wxSize(m_impl->info.image_width, m_impl->info.image_height) : wxSize();
}

bool TMyJpegDecoder::IsProgressive() const
{
    return m_impl->ok && jpeg_has_multiple_scans(&m_impl->info);
}

bool TMyJpegDecoder::HasDensity() const
{
    return m_impl->ok && m_impl->info.saw_JFIF_marker;
}

int TMyJpegDecoder::GetDensityUnit() const
{
    return m_impl->ok ? m_impl->info.density_unit : 0;
}

wxSize TMyJpegDecoder::GetDensity() const
{
    return m_impl->ok ? wxSize(m_impl->info.X_density, m_impl->info.Y_density) : wxSize();
}

void TMyJpegDecoder::ScaleToAtLeast(const wxSize& target)
{
    if (!m_impl->ok || m_impl->started)
        return;
    jpeg_decompress_struct& info = m_impl->info;
    // The reductions libjpeg-turbo has fast paths for, smallest first.
    for (const unsigned denominator : {8u, 4u, 2u, 1u}) {
        info.scale_num = 1;
        info.scale_denom = denominator;
        jpeg_calc_output_dimensions(&info);
        if (static_cast<int>(info.output_width) >= target.x && static_cast<int>(info.output_height) >= target.y)
            return;
    }
}

wxSize TMyJpegDecoder::GetOutputSize() const
{
    return m_impl->ok ? wxSize(m_impl->info.output_width, m_impl->info.output_height) : wxSize();
}

bool TMyJpegDecoder::Start()
{
    if (m_impl->ok && !m_impl->started && !m_impl->Start())
        m_impl->ok = false;
    return m_impl->ok;
}

int TMyJpegDecoder::ReadRows(unsigned char* rows, std::size_t stride, int count)
{
    if (count <= 0 || !Start())
        return 0;
    return m_impl->ReadRows(rows, stride, count);
}

wxImage TMyJpegDecoder::ReadImage(const std::atomic<bool>* stop)
{
    if (!m_impl->ok)
        return wxImage();
    const wxSize size = GetOutputSize();
    // Rows already taken through ReadRows are not decoded again; the picture holds only the
    // remaining rows.
    const int first = m_impl->started ? static_cast<int>(m_impl->info.output_scanline) : 0;
    // Every byte is written by the decoder: no clearing.
    wxImage picture(size.x, size.y - first, false);
    if (!picture.IsOk())
        return wxImage();
    const std::size_t stride = static_cast<std::size_t>(size.x) * 3;
    for (int row = 0; row < picture.GetHeight(); row += RowsPerBand) {
        if (stop && stop->load())
            return wxImage();
        const int count = std::min(RowsPerBand, picture.GetHeight() - row);
        // A short band means failure or an early end, and either one gives an empty picture.
        if (ReadRows(picture.GetData() + row * stride, stride, count) != count)
            return wxImage();
    }
    return picture;
}
