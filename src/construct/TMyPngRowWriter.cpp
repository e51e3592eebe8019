#include "construct/TMyPngRowWriter.h"

#include <png.h>
#include <zlib.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "base/NMyWorkers.h"
#include "construct/NMyImageOutput.h"
#include "construct/TMyParallelDeflate.h"

namespace {

constexpr double InchesPerMetre = 10000.0 / 254;
// libpng's defaults where the options say nothing.
constexpr int DefaultMemLevel = 8;
constexpr std::size_t DefaultChunkSize = 8192;

// The row filters in the order libpng tries them.
constexpr std::array<int, 5> FilterBits{PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG,
                                        PNG_FILTER_PAETH};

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

// The filters libpng chooses among, as png_set_filter reads its argument: a
// single filter number or a mask; all of them for 8 and 16 bits when unset.
int FilterMask(const wxImage& options)
{
    if (!options.HasOption(wxIMAGE_OPTION_PNG_FILTER))
        return PNG_ALL_FILTERS;
    const int filters = options.GetOptionInt(wxIMAGE_OPTION_PNG_FILTER);
    const int chosen = filters & (PNG_ALL_FILTERS | 0x07);
    if (chosen <= PNG_FILTER_VALUE_PAETH)
        return FilterBits[chosen];
    return chosen & PNG_ALL_FILTERS ? chosen & PNG_ALL_FILTERS : PNG_FILTER_NONE;
}

int Paeth(int left, int up, int upLeft)
{
    const int estimate = left + up - upLeft;
    const int toLeft = std::abs(estimate - left);
    const int toUp = std::abs(estimate - up);
    const int toUpLeft = std::abs(estimate - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft)
        return left;
    return toUp <= toUpLeft ? up : upLeft;
}

// Filters `row` by `predict` into `out`, after the type byte; the sum of
// the filtered bytes taken as signed, libpng's measure.
template <typename Predict>
std::size_t Filter(png_byte type, const png_byte* row, std::size_t size, png_byte* out, Predict predict)
{
    out[0] = type;
    std::size_t sum = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const png_byte value = static_cast<png_byte>(row[i] - predict(i));
        out[i + 1] = value;
        sum += value < 128 ? value : 256 - value;
    }
    return sum;
}

std::size_t FilterRow(int type, const png_byte* row, const png_byte* previous, std::size_t size,
                      std::size_t step, png_byte* out)
{
    const png_byte code = static_cast<png_byte>(type);
    switch (type) {
    case PNG_FILTER_VALUE_SUB:
        return Filter(code, row, size, out, [=](std::size_t i) { return i >= step ? row[i - step] : 0; });
    case PNG_FILTER_VALUE_UP:
        return Filter(code, row, size, out, [=](std::size_t i) { return previous[i]; });
    case PNG_FILTER_VALUE_AVG:
        return Filter(code, row, size, out,
                      [=](std::size_t i) { return ((i >= step ? row[i - step] : 0) + previous[i]) / 2; });
    case PNG_FILTER_VALUE_PAETH:
        return Filter(code, row, size, out, [=](std::size_t i) {
            return i >= step ? Paeth(row[i - step], previous[i], previous[i - step]) : int(previous[i]);
        });
    default:
        return Filter(code, row, size, out, [](std::size_t) { return 0; });
    }
}

// Filters one row with the filter libpng would choose: the only one
// allowed, else the one with the smallest sum, the earlier on a tie.
void FilterBest(int filters, const png_byte* row, const png_byte* previous, std::size_t size, std::size_t step,
                png_byte* out, std::vector<png_byte>& candidate)
{
    std::size_t best = SIZE_MAX;
    for (int type = PNG_FILTER_VALUE_NONE; type <= PNG_FILTER_VALUE_PAETH; ++type) {
        if (!(filters & FilterBits[type]))
            continue;
        png_byte* target = best == SIZE_MAX ? out : candidate.data();
        const std::size_t sum = FilterRow(type, row, previous, size, step, target);
        if (sum < best) {
            best = sum;
            if (target != out)
                std::copy(candidate.begin(), candidate.end(), out);
        }
    }
}

} // namespace

struct TMyPngRowWriter::Impl {
    Impl(const wxImage& options, unsigned threads);
    ~Impl() { png_destroy_write_struct(&png, &info); }

    bool Grey() const { return format != wxPNG_TYPE_COLOUR; }
    void SetResolution();
    bool Start(wxOutputStream& out, const wxSize& size);
    void PackRow(const unsigned char* pixels, png_byte* out) const;
    bool WriteChunks(bool all);
    bool WriteRows(unsigned char* rows, int count);
    bool Finish();

    const int format;
    const int bitDepth;
    const int filters;
    const wxImage options;
    const std::size_t chunkSize;
    const unsigned threads;
    TMyParallelDeflate deflate;
    png_structp png = nullptr;
    png_infop info = nullptr;
    int width = 0;
    std::size_t bytesPerPixel = 0;
    // The last row written, in the file's sample layout (zeros above the
    // first); compressed data not yet written as chunks.
    std::vector<png_byte> previous;
    std::vector<unsigned char> compressed;
};

// The zlib settings libpng uses: the options' level, memory level and
// strategy, else its defaults, which filter with Z_FILTERED.
TMyPngRowWriter::Impl::Impl(const wxImage& options, unsigned threads)
    : format(OptionOr(options, wxIMAGE_OPTION_PNG_FORMAT, wxPNG_TYPE_COLOUR)),
      bitDepth(OptionOr(options, wxIMAGE_OPTION_PNG_BITDEPTH, 8)),
      filters(FilterMask(options)),
      options(options),
      chunkSize(std::size_t(OptionOr(options, wxIMAGE_OPTION_PNG_COMPRESSION_BUFFER_SIZE, DefaultChunkSize))),
      threads(threads),
      deflate({OptionOr(options, wxIMAGE_OPTION_PNG_COMPRESSION_LEVEL, Z_DEFAULT_COMPRESSION),
               OptionOr(options, wxIMAGE_OPTION_PNG_COMPRESSION_MEM_LEVEL, DefaultMemLevel),
               OptionOr(options, wxIMAGE_OPTION_PNG_COMPRESSION_STRATEGY,
                        filters == PNG_FILTER_NONE ? Z_DEFAULT_STRATEGY : Z_FILTERED),
               threads})
{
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
    png_set_IHDR(png, info, size.x, size.y, bitDepth, Grey() ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    SetResolution();
    png_color_8 significant{};
    if (Grey())
        significant.gray = png_byte(bitDepth);
    else
        significant.red = significant.green = significant.blue = png_byte(bitDepth);
    png_set_sBIT(png, info, &significant);
    png_write_info(png, info);
    bytesPerPixel = std::size_t(Grey() ? 1 : 3) * (bitDepth == 16 ? 2 : 1);
    previous.assign(std::size_t(width) * bytesPerPixel, 0);
    return true;
}

// One row in the file's sample layout; 16-bit samples get a zero low byte,
// as the toolkit writes them.
void TMyPngRowWriter::Impl::PackRow(const unsigned char* pixels, png_byte* out) const
{
    const int channels = Grey() ? 1 : 3;
    const int bytes = bitDepth == 16 ? 2 : 1;
    for (int x = 0; x < width; ++x, pixels += 3)
        for (int channel = 0; channel < channels; ++channel, out += bytes)
            *out = pixels[channel];
}

// Writes the compressed data as IDAT chunks of the buffer size; the last,
// shorter one only at the end.
bool TMyPngRowWriter::Impl::WriteChunks(bool all)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    std::size_t at = 0;
    for (; compressed.size() - at >= chunkSize || (all && at < compressed.size());) {
        const std::size_t size = std::min(chunkSize, compressed.size() - at);
        png_write_chunk(png, reinterpret_cast<png_const_bytep>("IDAT"), compressed.data() + at, size);
        at += size;
    }
    compressed.erase(compressed.begin(), compressed.begin() + at);
    return true;
}

// Each row's filter depends only on it and the row above, so the rows of a
// band are filtered on several threads.
bool TMyPngRowWriter::Impl::WriteRows(unsigned char* rows, int count)
{
    if (format == wxPNG_TYPE_GREY)
        NMyImageOutput::ToLuminance(rows, std::size_t(width) * count);
    const std::size_t size = previous.size();
    std::vector<png_byte> packed(size * (count + 1));
    std::copy(previous.begin(), previous.end(), packed.begin());
    for (int y = 0; y < count; ++y)
        PackRow(rows + std::size_t(y) * width * 3, packed.data() + size * (y + 1));
    std::copy(packed.end() - size, packed.end(), previous.begin());
    std::vector<png_byte> filtered((size + 1) * count);
    const int parts = int(std::min<unsigned>(std::max(threads, 1u), unsigned(count)));
    NMyWorkers::ForEachIndex(std::size_t(parts), unsigned(parts), [&](std::size_t part) {
        std::vector<png_byte> candidate(size + 1);
        for (int y = count * int(part) / parts; y < count * int(part + 1) / parts; ++y)
            FilterBest(filters, packed.data() + size * (y + 1), packed.data() + size * y, size, bytesPerPixel,
                       filtered.data() + (size + 1) * y, candidate);
        return true;
    });
    return deflate.Add(filtered.data(), filtered.size(), compressed) && WriteChunks(false);
}

bool TMyPngRowWriter::Impl::Finish()
{
    if (!deflate.Finish(compressed) || !WriteChunks(true))
        return false;
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
    return true;
}

bool TMyPngRowWriter::Streams(const wxImage& options)
{
    return options.GetOptionInt(wxIMAGE_OPTION_PNG_FORMAT) != wxPNG_TYPE_PALETTE;
}

TMyPngRowWriter::TMyPngRowWriter(const wxImage& options, unsigned threads)
    : m_impl(std::make_unique<Impl>(options, threads))
{
}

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
