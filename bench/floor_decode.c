/* The floor for a zoom step: one thread decodes each file once at full size,
 * scanline by scanline, and keeps nothing.
 *
 *   floor_decode FILE...
 */
#include <stdio.h>
#include <stdlib.h>

#include <jpeglib.h>

static int decode(const char* path)
{
    FILE* file = fopen(path, "rb");
    if (!file) {
        perror(path);
        return 1;
    }
    struct jpeg_decompress_struct cinfo;
    struct jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    unsigned char* row = malloc((size_t)cinfo.output_width * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[1] = {row};
        jpeg_read_scanlines(&cinfo, rows, 1);
    }
    free(row);
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    fclose(file);
    return 0;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: floor_decode FILE...\n");
        return 2;
    }
    for (int i = 1; i < argc; ++i)
        if (decode(argv[i]) != 0)
            return 1;
    return 0;
}
