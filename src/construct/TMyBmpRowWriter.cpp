/*
 * Writes a BMP file one band of rows at a time. Start computes the row size and data offset and
 * writes the file and info headers plus any grey palette. WriteRows packs each band of 3-byte RGB
 * rows into the chosen format and writes them at their bottom-up place in the file. Finish checks
 * that every row arrived. Calls must run Start, then WriteRows for bands in top-to-bottom order,
 * then Finish, on a stream that can seek.
 */
#include "construct/TMyBmpRowWriter.h"

#include <wx/imagbmp.h>

#include <vector>

#include "construct/NMyImageOutput.h"

namespace {

constexpr std::uint32_t FileHeaderSize = 14;
constexpr std::uint32_t InfoHeaderSize = 40;
// The toolkit's factor from inches to centimetres, truncations included.
constexpr double CentimetresPerInch = 10 * 0.0393700787;
constexpr int DefaultDpi = 72;

// The format the handler writes for the option: anything it does not know is 24 bits.
int FormatOf(const wxImage& options)
{
    const int format = options.GetOptionInt(wxIMAGE_OPTION_BMP_FORMAT);
    switch (format) {
    case wxBMP_1BPP:
    case wxBMP_1BPP_BW:
    case wxBMP_4BPP:
    case wxBMP_8BPP:
    case wxBMP_8BPP_GREY:
    case wxBMP_8BPP_RED:
    case wxBMP_8BPP_PALETTE:
        return format;
    default:
        return wxBMP_24BPP;
    }
}

// The 8-bit grey, red and palette formats all fall to the default of 8 bits.
int BitsPerPixel(int format)
{
    switch (format) {
    case wxBMP_1BPP:
    case wxBMP_1BPP_BW:
        return 1;
    case wxBMP_4BPP:
        return 4;
    case wxBMP_24BPP:
        return 24;
    default:
        return 8;
    }
}

// Little-endian, low byte first, as BMP headers store every field.
void Put16(std::vector<unsigned char>& bytes, unsigned value)
{
    bytes.push_back(static_cast<unsigned char>(value));
    bytes.push_back(static_cast<unsigned char>(value >> 8));
}

void Put32(std::vector<unsigned char>& bytes, std::uint32_t value)
{
    Put16(bytes, value & 0xFFFF);
    Put16(bytes, value >> 16);
}

// Pixels per metre as the handler computes them.
std::pair<std::uint32_t, std::uint32_t> PixelsPerMetre(const wxImage& options)
{
    int x = 0;
    int y = 0;
    switch (NMyImageOutput::ResolutionFromOptions(options, x, y)) {
    case wxIMAGE_RESOLUTION_CM:
        break;
    case wxIMAGE_RESOLUTION_INCHES:
        x = int(CentimetresPerInch * x);
        y = int(CentimetresPerInch * y);
        break;
    default:
        x = int(CentimetresPerInch * DefaultDpi);
        y = int(CentimetresPerInch * DefaultDpi);
        break;
    }
    // Scales pixels per centimetre up to pixels per metre, the unit the info header holds.
    return {std::uint32_t(x * 100), std::uint32_t(y * 100)};
}

} // namespace

struct TMyBmpRowWriter::Impl {
    explicit Impl(const wxImage& options) : options(options), format(FormatOf(options)) {}

    std::vector<unsigned char> Header() const;
    void PackRow(const unsigned char* pixels, unsigned char* out) const;

    const wxImage options;
    const int format;
    wxOutputStream* out = nullptr;
    wxSize size;
    std::uint32_t rowBytes = 0;
    std::uint32_t dataOffset = 0;
    int nextRow = 0;
};

std::vector<unsigned char> TMyBmpRowWriter::Impl::Header() const
{
    const int bits = BitsPerPixel(format);
    // 1 bit gives 2 entries, 4 bits gives 16, 8 bits gives 256; 24 bits has no palette.
    const std::uint32_t paletteSize = bits == 24 ? 0 : 1u << bits;
    const std::uint32_t dataSize = rowBytes * std::uint32_t(size.y);
    const auto [xResolution, yResolution] = PixelsPerMetre(options);
    std::vector<unsigned char> bytes;
    // Written little-endian, this puts the bytes 'B' 'M' at the start of the file.
    Put16(bytes, 0x4D42);
    Put32(bytes, dataOffset + dataSize);
    Put32(bytes, 0);
    Put32(bytes, dataOffset);
    Put32(bytes, InfoHeaderSize);
    Put32(bytes, std::uint32_t(size.x));
    // A positive height marks the rows as stored bottom-up.
    Put32(bytes, std::uint32_t(size.y));
    Put16(bytes, 1);
    Put16(bytes, unsigned(bits));
    // Compression 0: the pixel data is stored uncompressed.
    Put32(bytes, 0);
    Put32(bytes, dataSize);
    Put32(bytes, xResolution);
    Put32(bytes, yResolution);
    Put32(bytes, paletteSize);
    Put32(bytes, 0);
    // Grey levels for the 8-bit formats, black and white for one bit.
    for (std::uint32_t i = 0; i < paletteSize; ++i) {
        // With two entries they are 0 and 255; otherwise entry i is grey level i.
        const unsigned char level = paletteSize == 2 ? (i ? 255 : 0) : static_cast<unsigned char>(i);
        bytes.insert(bytes.end(), {level, level, level, 0});
    }
    return bytes;
}

void TMyBmpRowWriter::Impl::PackRow(const unsigned char* pixels, unsigned char* out) const
{
    const int width = size.x;
    switch (format) {
    case wxBMP_8BPP_GREY:
        for (int x = 0; x < width; ++x, pixels += 3)
            out[x] = static_cast<unsigned char>(.299 * pixels[0] + .587 * pixels[1] + .114 * pixels[2]);
        break;
    case wxBMP_8BPP_RED:
        for (int x = 0; x < width; ++x)
            out[x] = pixels[x * 3];
        break;
    case wxBMP_1BPP_BW:
        for (int x = 0; x < width; ++x)
            if (pixels[x * 3] > 127)
                out[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
        break;
    default:
        // The 24-bit layout stores each pixel as blue, green, red.
        for (int x = 0; x < width; ++x, pixels += 3, out += 3) {
            out[0] = pixels[2];
            out[1] = pixels[1];
            out[2] = pixels[0];
        }
        break;
    }
}

bool TMyBmpRowWriter::Streams(const wxImage& options)
{
    const int format = FormatOf(options);
    return format == wxBMP_24BPP || format == wxBMP_8BPP_GREY || format == wxBMP_8BPP_RED
           || format == wxBMP_1BPP_BW;
}

TMyBmpRowWriter::TMyBmpRowWriter(const wxImage& options) : m_impl(std::make_unique<Impl>(options)) {}

TMyBmpRowWriter::~TMyBmpRowWriter() = default;

bool TMyBmpRowWriter::Start(wxOutputStream& out, const wxSize& size)
{
    const int bits = BitsPerPixel(m_impl->format);
    const std::uint32_t paletteSize = bits == 24 ? 0 : 1u << bits;
    m_impl->out = &out;
    m_impl->size = size;
    // Rows are padded to a multiple of four bytes. For example, width 10 at 24 bits gives (240 +
    // 31) / 32 * 4 = 32 bytes, and at 1 bit it gives 4 bytes.
    m_impl->rowBytes = ((std::uint32_t(size.x) * bits + 31) / 32) * 4;
    m_impl->dataOffset = FileHeaderSize + InfoHeaderSize + paletteSize * 4;
    const std::vector<unsigned char> header = m_impl->Header();
    return out.Write(header.data(), header.size()).LastWrite() == header.size();
}

// The band's rows lie in the file bottom-up, one block ending where the
// rows above it start.
bool TMyBmpRowWriter::WriteRows(unsigned char* rows, int count)
{
    Impl& impl = *m_impl;
    const std::size_t stride = std::size_t(impl.size.x) * 3;
    // Zero-filled, so row padding and unset 1-bit pixels come out as zero.
    std::vector<unsigned char> block(std::size_t(impl.rowBytes) * count, 0);
    for (int y = 0; y < count; ++y)
        impl.PackRow(rows + y * stride, block.data() + std::size_t(count - 1 - y) * impl.rowBytes);
    const int bottom = impl.nextRow + count;
    // For height 100, the band of rows 0 to 15 has bottom 16 and lands 84 rows past the data
    // offset. The next band, rows 16 to 31, lands 68 rows past it.
    const wxFileOffset at = impl.dataOffset + wxFileOffset(impl.size.y - bottom) * impl.rowBytes;
    impl.nextRow = bottom;
    return impl.out->SeekO(at) == at && impl.out->Write(block.data(), block.size()).LastWrite() == block.size();
}

bool TMyBmpRowWriter::Finish()
{
    const wxFileOffset end = m_impl->dataOffset + wxFileOffset(m_impl->size.y) * m_impl->rowBytes;
    // Fails if fewer rows than the height were written. The seek leaves the stream at the end of
    // the file, after the bands written backwards.
    return m_impl->nextRow == m_impl->size.y && m_impl->out->SeekO(end) == end;
}
