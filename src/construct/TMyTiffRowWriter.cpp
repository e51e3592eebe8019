/*
 * Encodes TIFF row by row through libtiff, whose client callbacks send every write and seek to the
 * stream given to Start. The Impl constructor settles samples, bits, photometric and compression;
 * Start opens the TIFF, sets its tags and sizes a scratch line; WriteRows packs grey and
 * black-and-white rows into that line; Finish flushes and frees the handle.
 */
#include "construct/TMyTiffRowWriter.h"

#include <tiffio.h>

#include <vector>

#include "construct/NMyImageOutput.h"

namespace {

// libtiff reads and writes through these, on the stream the file goes to.
tsize_t ReadNothing(thandle_t, tdata_t, tsize_t)
{
    // The file is only written, so any read libtiff tries fails.
    return -1;
}

tsize_t WriteToStream(thandle_t handle, tdata_t data, tsize_t size)
{
    auto* out = static_cast<wxOutputStream*>(handle);
    return static_cast<tsize_t>(out->Write(data, size).LastWrite());
}

toff_t SeekInStream(thandle_t handle, toff_t offset, int whence)
{
    auto* out = static_cast<wxOutputStream*>(handle);
    // libtiff moves about in the file it writes, so the stream must support SeekO; a failed seek
    // reports -1.
    const wxFileOffset position = out->SeekO(static_cast<wxFileOffset>(offset), static_cast<wxSeekMode>(whence));
    return position == wxInvalidOffset ? static_cast<toff_t>(-1) : static_cast<toff_t>(position);
}

int CloseNothing(thandle_t)
{
    // The stream belongs to the caller, so closing does nothing.
    return 0;
}

toff_t StreamSize(thandle_t handle)
{
    return static_cast<toff_t>(static_cast<wxOutputStream*>(handle)->GetLength());
}

int MapNothing(thandle_t, tdata_t*, toff_t*)
{
    return 0;
}

void UnmapNothing(thandle_t, tdata_t, toff_t) {}

// The TIFF handler takes an option of 0 as one not given.
int NonZeroOptionOr(const wxImage& options, const wxString& name, int fallback)
{
    // GetOptionInt gives 0 for an option never set, so a missing option and an explicit 0 both
    // take the fallback.
    const int value = options.GetOptionInt(name);
    return value ? value : fallback;
}

uint16_t ResolutionUnit(int unit)
{
    switch (unit) {
    case wxIMAGE_RESOLUTION_INCHES:
        return RESUNIT_INCH;
    case wxIMAGE_RESOLUTION_CM:
        return RESUNIT_CENTIMETER;
    default:
        // Any other unit makes SetResolution write no resolution tags.
        return RESUNIT_NONE;
    }
}

} // namespace

struct TMyTiffRowWriter::Impl {
    explicit Impl(const wxImage& options);
    ~Impl()
    {
        // Frees a TIFF whose Finish never ran.
        if (tiff)
            TIFFCleanup(tiff);
    }

    bool Coloured() const
    {
        return samples > 1 && photometric != PHOTOMETRIC_MINISWHITE && photometric != PHOTOMETRIC_MINISBLACK;
    }
    void SetResolution();
    bool Start(wxOutputStream& out, const wxSize& size);
    void PackGrey(const unsigned char* pixels);
    void PackBlackAndWhite(const unsigned char* pixels);
    bool WriteRows(unsigned char* rows, int count);
    bool Finish();

    const wxImage options;
    int samples = 3;
    int bits = 8;
    int photometric = PHOTOMETRIC_RGB;
    int compression = COMPRESSION_NONE;
    TIFF* tiff = nullptr;
    int width = 0;
    std::uint32_t nextRow = 0;
    std::vector<unsigned char> line;
};

// The handler's reading of its options: one bit means one sample, as do the
// two grey photometrics; without a compression nothing is compressed.
TMyTiffRowWriter::Impl::Impl(const wxImage& options) : options(options)
{
    // Example: no options give 3 samples of 8 bits, RGB, no compression; bits 1 alone gives 1
    // sample and, with no photometric, min-is-white.
    samples = NonZeroOptionOr(options, wxIMAGE_OPTION_TIFF_SAMPLESPERPIXEL, 3);
    bits = NonZeroOptionOr(options, wxIMAGE_OPTION_TIFF_BITSPERSAMPLE, 8);
    if (bits == 1)
        samples = 1;
    if (options.HasOption(wxIMAGE_OPTION_TIFF_PHOTOMETRIC)) {
        photometric = options.GetOptionInt(wxIMAGE_OPTION_TIFF_PHOTOMETRIC);
        if (photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK)
            samples = 1;
    } else if (samples <= 2) {
        photometric = PHOTOMETRIC_MINISWHITE;
    }
    compression = NonZeroOptionOr(options, wxIMAGE_OPTION_TIFF_COMPRESSION, COMPRESSION_NONE);
    // The rows carry no alpha, so RGB with 4 samples drops to 3 and a grey photometric with 2
    // samples drops to 1.
    if ((photometric == PHOTOMETRIC_RGB && samples == 4) || (photometric <= PHOTOMETRIC_MINISBLACK && samples == 2))
        --samples;
}

void TMyTiffRowWriter::Impl::SetResolution()
{
    int x = 0;
    int y = 0;
    const uint16_t unit = ResolutionUnit(NMyImageOutput::ResolutionFromOptions(options, x, y));
    if (unit == RESUNIT_NONE)
        return;
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, unit);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<float>(x));
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<float>(y));
}

bool TMyTiffRowWriter::Impl::Start(wxOutputStream& out, const wxSize& size)
{
    tiff = TIFFClientOpen("image", "w", &out, ReadNothing, WriteToStream, SeekInStream, CloseNothing, StreamSize,
                          MapNothing, UnmapNothing);
    if (!tiff)
        return false;
    width = size.x;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(size.x));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(size.y));
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    SetResolution();
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
    // Row bytes rounded up: 10 pixels of one 1-bit sample take (10 + 7) / 8 = 2 bytes.
    const tsize_t lineBytes = (tsize_t(width) * samples * bits + 7) / 8;
    // Sized after the width, samples and bits tags, which TIFFScanlineSize reads; zero-filled so
    // padding past copied bytes stays zero.
    line.assign(std::max<std::size_t>(std::size_t(TIFFScanlineSize(tiff)), std::size_t(lineBytes)), 0);
    // Asking with all bits set lets libtiff pick its default rows per strip.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, static_cast<std::uint32_t>(-1)));
    return true;
}

// One sample a pixel, the handler's green (here the luminance), inverted
// where the minimum means white.
void TMyTiffRowWriter::Impl::PackGrey(const unsigned char* pixels)
{
    const bool minIsWhite = photometric == PHOTOMETRIC_MINISWHITE;
    for (int x = 0; x < width; ++x) {
        const unsigned char green = pixels[x * 3 + 1];
        // Example under min-is-white: a luminance of 200 is stored as 55.
        line[x] = minIsWhite ? 255 - green : green;
    }
}

// Eight pixels a byte, the first in the high bit; a bit is set where the
// green is dark for min-is-white and light otherwise.
void TMyTiffRowWriter::Impl::PackBlackAndWhite(const unsigned char* pixels)
{
    const bool minIsWhite = photometric == PHOTOMETRIC_MINISWHITE;
    const std::size_t lineBytes = (std::size_t(width) + 7) / 8;
    for (std::size_t column = 0; column < lineBytes; ++column) {
        unsigned char byte = 0;
        for (int bit = 0; bit < 8 && column * 8 + bit < std::size_t(width); ++bit)
            if ((pixels[(column * 8 + bit) * 3 + 1] <= 127) == minIsWhite)
                byte |= static_cast<unsigned char>(128 >> bit);
        line[column] = byte;
    }
}

bool TMyTiffRowWriter::Impl::WriteRows(unsigned char* rows, int count)
{
    const std::size_t stride = std::size_t(width) * 3;
    for (int y = 0; y < count; ++y, ++nextRow) {
        unsigned char* pixels = rows + y * stride;
        unsigned char* scanline = pixels;
        // ToLuminance rewrites the caller's row in place first, which the row writer contract
        // allows.
        if (!Coloured()) {
            NMyImageOutput::ToLuminance(pixels, width);
            if (samples * bits == 8)
                PackGrey(pixels);
            else
                PackBlackAndWhite(pixels);
            scanline = line.data();
        } else if (std::size_t(TIFFScanlineSize(tiff)) > stride) {
            std::copy(pixels, pixels + stride, line.begin());
            scanline = line.data();
        }
        // nextRow keeps counting across bands, so each call continues where the last stopped.
        if (TIFFWriteScanline(tiff, scanline, nextRow, 0) < 0)
            return false;
    }
    return true;
}

bool TMyTiffRowWriter::Impl::Finish()
{
    // TIFFFlush writes what is pending; TIFFCleanup frees the handle without closing the stream,
    // and the null keeps the destructor from freeing it twice.
    const bool written = TIFFFlush(tiff) != 0;
    TIFFCleanup(tiff);
    tiff = nullptr;
    return written;
}

TMyTiffRowWriter::TMyTiffRowWriter(const wxImage& options) : m_impl(std::make_unique<Impl>(options)) {}

TMyTiffRowWriter::~TMyTiffRowWriter() = default;

bool TMyTiffRowWriter::Start(wxOutputStream& out, const wxSize& size)
{
    return m_impl->Start(out, size);
}

bool TMyTiffRowWriter::WriteRows(unsigned char* rows, int count)
{
    return m_impl->WriteRows(rows, count);
}

bool TMyTiffRowWriter::Finish()
{
    return m_impl->Finish();
}
