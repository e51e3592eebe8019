/*
 * Writes very large JPEG and greyscale PNG files one scanline at a time through libjpeg and
 * libpng. A single row buffer is reused, so memory stays at one row whatever the height. Each
 * public writer opens its own file and holds it in a unique_ptr that closes it on every return. It
 * reports failure when the open fails or when the stream's error flag is set after writing.
 */
#include "HugePictureFiles.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace {

struct FileCloser {
    // Used as the deleter of TMyFile; unique_ptr calls it only for a non-null pointer.
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using TMyFile = std::unique_ptr<std::FILE, FileCloser>;

// libjpeg's and libpng's default error handlers end the process on a fatal
// error; writing a fresh file in a temporary directory has none to expect.
// RGB rows of `colour`, or CMYK rows of its inverse (no black) when `cmyk`.
void WriteJpegRows(std::FILE* file, const wxSize& size, const wxColour& colour, bool cmyk)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(size.x);
    info.image_height = static_cast<JDIMENSION>(size.y);
    info.input_components = cmyk ? 4 : 3;
    info.in_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so the colour space must be set before this call.
    jpeg_set_defaults(&info);
    // Quality 50 with the fast integer DCT keeps compressing many identical rows cheap.
    jpeg_set_quality(&info, 50, TRUE);
    info.dct_method = JDCT_IFAST;
    jpeg_start_compress(&info, TRUE);
    const std::size_t components = static_cast<std::size_t>(info.input_components);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(size.x) * components);
    for (std::size_t x = 0; x < row.size(); x += components) {
        // Example: red (255, 0, 0) written as CMYK becomes C 0, M 255, Y 255, K 0.
        row[x] = cmyk ? 255 - colour.Red() : colour.Red();
        row[x + 1] = cmyk ? 255 - colour.Green() : colour.Green();
        row[x + 2] = cmyk ? 255 - colour.Blue() : colour.Blue();
        if (cmyk)
            row[x + 3] = 0;
    }
    // Every row is identical, so the same buffer is passed again until next_scanline reaches the
    // height.
    JSAMPROW rows[1] = {row.data()};
    while (info.next_scanline < info.image_height)
        jpeg_write_scanlines(&info, rows, 1);
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
}

void WritePngRows(std::FILE* file, const wxSize& size)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    // The lowest nonzero compression level and no row filter keep each row cheap to write.
    png_set_compression_level(png, 1);
    png_set_filter(png, 0, PNG_FILTER_NONE);
    png_set_IHDR(png, info, static_cast<png_uint_32>(size.x), static_cast<png_uint_32>(size.y), 8,
                 PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<std::size_t>(size.x));
    for (int y = 0; y < size.y; ++y) {
        // Each row's grey level is its y truncated to a byte, so the shades repeat every 256 rows.
        // Row 300, for example, is level 44.
        std::fill(row.begin(), row.end(), static_cast<png_byte>(y));
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
}

} // namespace

bool WriteHugeJpeg(const wxString& path, const wxSize& size, const wxColour& colour, bool cmyk)
{
    TMyFile file(std::fopen(path.fn_str(), "wb"));
    if (!file)
        return false;
    WriteJpegRows(file.get(), size, colour, cmyk);
    // ferror is read while the file is still open; the file closes when TMyFile leaves scope after
    // this return.
    return std::ferror(file.get()) == 0;
}

bool WriteHugeGreyPng(const wxString& path, const wxSize& size)
{
    TMyFile file(std::fopen(path.fn_str(), "wb"));
    if (!file)
        return false;
    WritePngRows(file.get(), size);
    return std::ferror(file.get()) == 0;
}
