#include "construct/TMyPngRowWriter.h"

#include <png.h>

#include <vector>

#include "construct/NMyImageOutput.h"

namespace {

constexpr double InchesPerMetre = 10000.0 / 254;

int OptionOr(const wxImage& options, const wxString& name, int fallback)
{
    return options.HasOption(name) ? options.GetOptionInt(name) : fallback;
}

void WriteToStream(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<wxOutputStream*>(png_get_io_ptr(png));
    if (out->Write(data, length).LastWrite() != length)
        png_error(png, "write error");
}

void FlushStream(png_structp) {}

// libpng's errors jump back into the call that started the failing work;
// its warnings are not written anywhere.
void ErrorExit(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

} // namespace

struct TMyPngRowWriter::Impl {
    explicit Impl(const wxImage& options)
        : format(OptionOr(options, wxIMAGE_OPTION_PNG_FORMAT, wxPNG_TYPE_COLOUR)),
          bitDepth(OptionOr(options, wxIMAGE_OPTION_PNG_BITDEPTH, 8)),
          options(options)
    {
    }
    ~Impl() { png_destroy_write_struct(&png, &info); }

    bool Grey() const { return format != wxPNG_TYPE_COLOUR; }
    void SetCompression();
    void SetResolution();
    bool Start(wxOutputStream& out, const wxSize& size);
    void PackRow(const unsigned char* pixels);
    bool WriteRows(unsigned char* rows, int count);
    bool Finish();

    const int format;
    const int bitDepth;
    const wxImage options;
    png_structp png = nullptr;
    png_infop info = nullptr;
    int width = 0;
    std::vector<png_byte> row;
};

void TMyPngRowWriter::Impl::SetCompression()
{
    if (options.HasOption(wxIMAGE_OPTION_PNG_FILTER))
        png_set_filter(png, PNG_FILTER_TYPE_BASE, options.GetOptionInt(wxIMAGE_OPTION_PNG_FILTER));
    if (options.HasOption(wxIMAGE_OPTION_PNG_COMPRESSION_LEVEL))
        png_set_compression_level(png, options.GetOptionInt(wxIMAGE_OPTION_PNG_COMPRESSION_LEVEL));
    if (options.HasOption(wxIMAGE_OPTION_PNG_COMPRESSION_MEM_LEVEL))
        png_set_compression_mem_level(png, options.GetOptionInt(wxIMAGE_OPTION_PNG_COMPRESSION_MEM_LEVEL));
    if (options.HasOption(wxIMAGE_OPTION_PNG_COMPRESSION_STRATEGY))
        png_set_compression_strategy(png, options.GetOptionInt(wxIMAGE_OPTION_PNG_COMPRESSION_STRATEGY));
    if (options.HasOption(wxIMAGE_OPTION_PNG_COMPRESSION_BUFFER_SIZE))
        png_set_compression_buffer_size(png, options.GetOptionInt(wxIMAGE_OPTION_PNG_COMPRESSION_BUFFER_SIZE));
}

// As the toolkit converts: inches by a truncated factor, centimetres by 100.
void TMyPngRowWriter::Impl::SetResolution()
{
    int x = 0;
    int y = 0;
    switch (NMyImageOutput::ResolutionFromOptions(options, x, y)) {
    case wxIMAGE_RESOLUTION_INCHES:
        x = int(x * InchesPerMetre);
        y = int(y * InchesPerMetre);
        break;
    case wxIMAGE_RESOLUTION_CM:
        x *= 100;
        y *= 100;
        break;
    default:
        break;
    }
    if (x && y)
        png_set_pHYs(png, info, x, y, PNG_RESOLUTION_METER);
}

bool TMyPngRowWriter::Impl::Start(wxOutputStream& out, const wxSize& size)
{
    png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorExit, IgnoreWarning);
    if (!png)
        return false;
    info = png_create_info_struct(png);
    if (!info)
        return false;
    if (setjmp(png_jmpbuf(png)))
        return false;
    width = size.x;
    png_set_write_fn(png, &out, WriteToStream, FlushStream);
    SetCompression();
    png_set_IHDR(png, info, size.x, size.y, bitDepth, Grey() ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    SetResolution();
    png_color_8 significant{};
    significant.red = significant.green = significant.blue = significant.gray = png_byte(bitDepth);
    if (Grey())
        significant.red = significant.green = significant.blue = 0;
    else
        significant.gray = 0;
    png_set_sBIT(png, info, &significant);
    png_write_info(png, info);
    png_set_shift(png, &significant);
    png_set_packing(png);
    row.assign(std::size_t(width) * (Grey() ? 1 : 3) * (bitDepth == 16 ? 2 : 1), 0);
    return true;
}

// One row in the file's sample layout; 16-bit samples get a zero low byte,
// as the toolkit writes them.
void TMyPngRowWriter::Impl::PackRow(const unsigned char* pixels)
{
    const int channels = Grey() ? 1 : 3;
    const int bytes = bitDepth == 16 ? 2 : 1;
    png_byte* out = row.data();
    for (int x = 0; x < width; ++x, pixels += 3)
        for (int channel = 0; channel < channels; ++channel, out += bytes)
            *out = pixels[channel];
}

bool TMyPngRowWriter::Impl::WriteRows(unsigned char* rows, int count)
{
    if (format == wxPNG_TYPE_GREY)
        ToLuminance(rows, std::size_t(width) * count);
    if (setjmp(png_jmpbuf(png)))
        return false;
    for (int y = 0; y < count; ++y) {
        PackRow(rows + std::size_t(y) * width * 3);
        png_write_row(png, row.data());
    }
    return true;
}

bool TMyPngRowWriter::Impl::Finish()
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_write_end(png, info);
    return true;
}

bool TMyPngRowWriter::Streams(const wxImage& options)
{
    return options.GetOptionInt(wxIMAGE_OPTION_PNG_FORMAT) != wxPNG_TYPE_PALETTE;
}

TMyPngRowWriter::TMyPngRowWriter(const wxImage& options) : m_impl(std::make_unique<Impl>(options)) {}

TMyPngRowWriter::~TMyPngRowWriter() = default;

bool TMyPngRowWriter::Start(wxOutputStream& out, const wxSize& size)
{
    return m_impl->Start(out, size);
}

bool TMyPngRowWriter::WriteRows(unsigned char* rows, int count)
{
    return m_impl->WriteRows(rows, count);
}

bool TMyPngRowWriter::Finish()
{
    return m_impl->Finish();
}
