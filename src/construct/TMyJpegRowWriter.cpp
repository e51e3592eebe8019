/*
 * Encodes packed RGB rows as a JPEG onto a wx output stream through libjpeg, using a destination
 * manager that gathers compressed bytes in a fixed 64 KiB array and writes each full array to the
 * stream. Calls go Start, then WriteRows until every row is written, then Finish. Each Impl step
 * arms its own setjmp, so a libjpeg error, including a short stream write, makes that step return
 * false rather than unwind through C++ frames. The Impl destructor destroys the compress struct
 * only if it was created.
 */
#include "construct/TMyJpegRowWriter.h"

#include "construct/NMyImageOutput.h"
#include "image/TMyJpegErrorManager.h"

#include <jerror.h>

namespace {

constexpr std::size_t OutputBufferSize = 64 * 1024;

// `pub` must stay the first member: libjpeg gets `&pub`, and the callbacks cast `info->dest` back
// to the whole struct.
struct StreamDestination {
    jpeg_destination_mgr pub;
    wxOutputStream* stream;
    JOCTET buffer[OutputBufferSize];
};

// Writes the first `count` buffered bytes, then marks the buffer empty again. A short write raises
// JERR_FILE_WRITE, whose error exit jumps to the setjmp of the running Start, WriteRows or Finish,
// so that call returns false.
void Flush(j_compress_ptr info, std::size_t count)
{
    auto* destination = reinterpret_cast<StreamDestination*>(info->dest);
    if (destination->stream->Write(destination->buffer, count).LastWrite() != count)
        ERREXIT(info, JERR_FILE_WRITE);
    destination->pub.next_output_byte = destination->buffer;
    destination->pub.free_in_buffer = OutputBufferSize;
}

void InitDestination(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<StreamDestination*>(info->dest);
    destination->pub.next_output_byte = destination->buffer;
    destination->pub.free_in_buffer = OutputBufferSize;
}

// libjpeg calls this only when the buffer is full, so all of it is written; TRUE means the
// destination never suspends.
boolean EmptyOutputBuffer(j_compress_ptr info)
{
    Flush(info, OutputBufferSize);
    return TRUE;
}

// Runs from jpeg_finish_compress and writes only the filled part: with 1000 bytes still free,
// 65536 - 1000 = 64536 bytes go out.
void TermDestination(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<StreamDestination*>(info->dest);
    Flush(info, OutputBufferSize - destination->pub.free_in_buffer);
}

} // namespace

struct TMyJpegRowWriter::Impl {
    explicit Impl(const wxImage& options) : options(options) {}
    ~Impl()
    {
        if (created)
            jpeg_destroy_compress(&info);
    }

    bool Start(wxOutputStream& out, const wxSize& size);
    bool WriteRows(unsigned char* rows, int count);
    bool Finish();

    const wxImage options;
    TMyJpegErrorManager error{};
    StreamDestination destination{};
    jpeg_compress_struct info{};
    // Set only after jpeg_create_compress returns, so the destructor never destroys a struct that
    // was never set up.
    bool created = false;
};

// No object with a destructor may live in a frame that error_exit jumps
// across, so the calls into libjpeg sit in these small functions.
bool TMyJpegRowWriter::Impl::Start(wxOutputStream& out, const wxSize& size)
{
    info.err = error.Install();
    // A nonzero return means the error manager jumped back here after a libjpeg failure.
    if (setjmp(error.jump))
        return false;
    jpeg_create_compress(&info);
    created = true;
    destination.stream = &out;
    destination.pub.init_destination = InitDestination;
    destination.pub.empty_output_buffer = EmptyOutputBuffer;
    destination.pub.term_destination = TermDestination;
    info.dest = &destination.pub;
    info.image_width = size.x;
    info.image_height = size.y;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    if (options.HasOption(wxIMAGE_OPTION_QUALITY))
        jpeg_set_quality(&info, options.GetOptionInt(wxIMAGE_OPTION_QUALITY), TRUE);
    int x = 0;
    int y = 0;
    // `x` and `y` are read only when a resolution unit comes back.
    const int unit = NMyImageOutput::ResolutionFromOptions(options, x, y);
    if (unit != wxIMAGE_RESOLUTION_NONE) {
        // The toolkit's units are JFIF's density units.
        info.X_density = static_cast<UINT16>(x);
        info.Y_density = static_cast<UINT16>(y);
        info.density_unit = static_cast<UINT8>(unit);
    }
    // TRUE writes a complete set of tables, as a standalone file needs.
    jpeg_start_compress(&info, TRUE);
    return true;
}

bool TMyJpegRowWriter::Impl::WriteRows(unsigned char* rows, int count)
{
    if (setjmp(error.jump))
        return false;
    // Rows are packed with no padding, three bytes per pixel to match input_components. The caller
    // supplies `count` consecutive rows and the image's rows in total across calls.
    const std::size_t stride = std::size_t(info.image_width) * 3;
    for (int row = 0; row < count; ++row) {
        JSAMPROW pointer = rows + row * stride;
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    return true;
}

bool TMyJpegRowWriter::Impl::Finish()
{
    if (setjmp(error.jump))
        return false;
    jpeg_finish_compress(&info);
    return true;
}

TMyJpegRowWriter::TMyJpegRowWriter(const wxImage& options) : m_impl(std::make_unique<Impl>(options)) {}

TMyJpegRowWriter::~TMyJpegRowWriter() = default;

bool TMyJpegRowWriter::Start(wxOutputStream& out, const wxSize& size)
{
    return m_impl->Start(out, size);
}

bool TMyJpegRowWriter::WriteRows(unsigned char* rows, int count)
{
    return m_impl->WriteRows(rows, count);
}

bool TMyJpegRowWriter::Finish()
{
    return m_impl->Finish();
}
