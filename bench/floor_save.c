/* The floor for saving a grid: one thread decodes every source once and
 * encodes the output scanline by scanline, holding only one decoder per
 * column of the current row of tiles and one output scanline. The encoder
 * settings are the program's defaults: JPEG quality 90 with 4:2:0 chroma,
 * PNG zlib level 9 with libpng's default (adaptive) row filters.
 *
 *   floor_save OUTPUT jpeg|png COLUMNS FILE...
 *       FILE... fill the grid row by row; every file has the size of the first
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <jpeglib.h>
#include <png.h>

/* One open JPEG decoder; jerr lives beside cinfo because cinfo.err points at it. */
struct source {
    FILE* file;
    struct jpeg_decompress_struct cinfo;
    struct jpeg_error_mgr jerr;
};

/* The output encoder: png picks which of the two halves is in use, and the other half stays unset. */
struct sink {
    int png;
    FILE* file;
    struct jpeg_compress_struct jpeg;
    struct jpeg_error_mgr jerr;
    png_structp png_write;
    png_infop png_info;
};

/* Opens path and starts decoding to RGB; a width of 0 skips the size check, which main uses to
   learn the first file's size. */
static int open_source(struct source* s, const char* path, JDIMENSION width, JDIMENSION height)
{
    s->file = fopen(path, "rb");
    if (!s->file) {
        perror(path);
        return 1;
    }
    s->cinfo.err = jpeg_std_error(&s->jerr);
    jpeg_create_decompress(&s->cinfo);
    jpeg_stdio_src(&s->cinfo, s->file);
    jpeg_read_header(&s->cinfo, TRUE);
    s->cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&s->cinfo);
    /* Every tile must match the first, since write_tile_row places each column's scanline at a
       fixed offset of width pixels. */
    if (width && (s->cinfo.output_width != width || s->cinfo.output_height != height)) {
        fprintf(stderr, "%s: every file must have the size of the first\n", path);
        return 1;
    }
    return 0;
}

static void close_source(struct source* s)
{
    jpeg_finish_decompress(&s->cinfo);
    jpeg_destroy_decompress(&s->cinfo);
    fclose(s->file);
}

/* Opens the output and writes its header for a width x height RGB picture; after that the encoder
   takes height rows, one per write_row call. */
static int open_sink(struct sink* k, const char* path, int png, JDIMENSION width, JDIMENSION height)
{
    k->png = png;
    k->file = fopen(path, "wb");
    if (!k->file) {
        perror(path);
        return 1;
    }
    if (png) {
        k->png_write = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
        k->png_info = png_create_info_struct(k->png_write);
        /* libpng reports errors by longjmp to here, so a failed header write returns 1. */
        if (setjmp(png_jmpbuf(k->png_write)))
            return 1;
        png_init_io(k->png_write, k->file);
        png_set_compression_level(k->png_write, 9);
        /* 8 bits per channel and no interlacing, so rows can be handed over one at a time, top to
           bottom. */
        png_set_IHDR(k->png_write, k->png_info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(k->png_write, k->png_info);
        return 0;
    }
    k->jpeg.err = jpeg_std_error(&k->jerr);
    jpeg_create_compress(&k->jpeg);
    jpeg_stdio_dest(&k->jpeg, k->file);
    k->jpeg.image_width = width;
    k->jpeg.image_height = height;
    k->jpeg.input_components = 3;
    k->jpeg.in_color_space = JCS_RGB;
    jpeg_set_defaults(&k->jpeg);
    /* jpeg_set_defaults already chose 4:2:0 for YCbCr; TRUE forces baseline quantization tables. */
    jpeg_set_quality(&k->jpeg, 90, TRUE);
    jpeg_start_compress(&k->jpeg, TRUE);
    return 0;
}

static int write_row(struct sink* k, unsigned char* row)
{
    if (k->png) {
        /* Re-armed on each call because the jump target set in open_sink is no longer on the
           stack. */
        if (setjmp(png_jmpbuf(k->png_write)))
            return 1;
        png_write_row(k->png_write, row);
        return 0;
    }
    JSAMPROW rows[1] = {row};
    jpeg_write_scanlines(&k->jpeg, rows, 1);
    return 0;
}

/* Writes the format's trailer and frees the encoder; returns 1 if libpng fails or fclose reports
   an error. */
static int close_sink(struct sink* k)
{
    if (k->png) {
        if (setjmp(png_jmpbuf(k->png_write)))
            return 1;
        png_write_end(k->png_write, NULL);
        png_destroy_write_struct(&k->png_write, &k->png_info);
    } else {
        jpeg_finish_compress(&k->jpeg);
        jpeg_destroy_compress(&k->jpeg);
    }
    return fclose(k->file) == 0 ? 0 : 1;
}

/* One row of tiles: a decoder per column, each giving one scanline into its
 * place in the output scanline. */
static int write_tile_row(struct sink* k, char** files, int columns, JDIMENSION width, JDIMENSION height,
                          unsigned char* row)
{
    /* One decoder per column is open at once, so memory grows with COLUMNS but not with the number
       of rows. */
    struct source* sources = calloc((size_t)columns, sizeof *sources);
    for (int c = 0; c < columns; ++c)
        if (open_source(&sources[c], files[c], width, height) != 0)
            return 1;
    /* One output scanline is the same y from every tile in the row, so all decoders advance
       together. */
    for (JDIMENSION y = 0; y < height; ++y) {
        for (int c = 0; c < columns; ++c) {
            /* Column c's scanline starts at byte c*width*3; with width 4000, column 2 starts at
               byte 24000. */
            JSAMPROW place[1] = {row + (size_t)c * width * 3};
            jpeg_read_scanlines(&sources[c].cinfo, place, 1);
        }
        if (write_row(k, row) != 0)
            return 1;
    }
    for (int c = 0; c < columns; ++c)
        close_source(&sources[c]);
    free(sources);
    return 0;
}

int main(int argc, char** argv)
{
    /* COLUMNS is read only when at least one FILE follows; the files must fill whole rows, so 6
       files in 3 columns make 2 rows and 7 are refused. */
    const int columns = argc > 4 ? atoi(argv[3]) : 0;
    const int files = argc - 4;
    if (argc < 5 || columns <= 0 || files % columns != 0 ||
        (strcmp(argv[2], "jpeg") != 0 && strcmp(argv[2], "png") != 0)) {
        fprintf(stderr, "usage: floor_save OUTPUT jpeg|png COLUMNS FILE... (a whole number of rows)\n");
        return 2;
    }
    /* Only the first file's header is needed to size the grid; width 0 turns the size check off. */
    struct source first;
    if (open_source(&first, argv[4], 0, 0) != 0)
        return 1;
    const JDIMENSION width = first.cinfo.output_width, height = first.cinfo.output_height;
    /* Aborted rather than finished, since no scanlines were read. */
    jpeg_abort_decompress(&first.cinfo);
    jpeg_destroy_decompress(&first.cinfo);
    fclose(first.file);

    const int rows = files / columns;
    struct sink sink;
    /* The output is columns tiles wide and rows tiles high: 3 columns of 4000x3000 in 2 rows make
       12000x6000. */
    if (open_sink(&sink, argv[1], strcmp(argv[2], "png") == 0, width * (JDIMENSION)columns,
                  height * (JDIMENSION)rows) != 0)
        return 1;
    /* The single output scanline, reused for every row of tiles. */
    unsigned char* row = malloc((size_t)width * (size_t)columns * 3);
    for (int r = 0; r < rows; ++r)
        if (write_tile_row(&sink, argv + 4 + r * columns, columns, width, height, row) != 0)
            return 1;
    free(row);
    /* The encoder's closing status becomes the exit status. */
    return close_sink(&sink);
}
