/* Writes photo-like test JPEGs (quality 90, 4:2:0) for the benchmarks:
 * smooth gradients, a few shapes with hard edges and fine grain, so that
 * decoding and compressing them costs what a photograph costs (about
 * 2.4 MB for 4000x3000). Files that already exist are kept.
 *
 *   make_photos DIR PREFIX COUNT WIDTH HEIGHT
 *       writes DIR/PREFIX-000.jpg ... with seeds 0 .. COUNT-1
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <jpeglib.h>

struct shape {
    int x0, y0, x1, y1; /* rectangle, or the circle's box when round */
    int round;
    unsigned char colour[3];
};

enum { Shapes = 7 };

static unsigned int next_random(unsigned int* state)
{
    *state = *state * 1103515245u + 12345u;
    return *state >> 8;
}

static void make_shapes(struct shape* shapes, int width, int height, unsigned int* state)
{
    for (int i = 0; i < Shapes; ++i) {
        struct shape* s = &shapes[i];
        s->x0 = (int)(next_random(state) % (unsigned)width);
        s->y0 = (int)(next_random(state) % (unsigned)height);
        s->x1 = s->x0 + width / 10 + (int)(next_random(state) % (unsigned)(width / 3));
        s->y1 = s->y0 + height / 10 + (int)(next_random(state) % (unsigned)(height / 3));
        s->round = (int)(next_random(state) % 2);
        for (int c = 0; c < 3; ++c)
            s->colour[c] = (unsigned char)(next_random(state) % 256);
    }
}

static int inside(const struct shape* s, int x, int y)
{
    if (x < s->x0 || x >= s->x1 || y < s->y0 || y >= s->y1)
        return 0;
    if (!s->round)
        return 1;
    const double rx = (s->x1 - s->x0) / 2.0, ry = (s->y1 - s->y0) / 2.0;
    const double dx = (x - s->x0 - rx) / rx, dy = (y - s->y0 - ry) / ry;
    return dx * dx + dy * dy <= 1.0;
}

static unsigned char clamp(int value)
{
    return (unsigned char)(value < 0 ? 0 : value > 255 ? 255 : value);
}

/* One scanline: a diagonal gradient per channel, the topmost shape covering
 * the pixel, a slow wave for texture and grain of a few levels. */
static void fill_row(unsigned char* row, int y, int width, int height, int seed, const struct shape* shapes,
                     unsigned int* state)
{
    for (int x = 0; x < width; ++x) {
        int base[3] = {(x * 200 / width + seed * 23) % 256, y * 180 / height + 30,
                       ((x + y) * 150 / (width + height) + seed * 41) % 256};
        for (int i = Shapes - 1; i >= 0; --i)
            if (inside(&shapes[i], x, y)) {
                for (int c = 0; c < 3; ++c)
                    base[c] = shapes[i].colour[c];
                break;
            }
        const int wave = ((x / 7 + y / 5) % 16) - 8;
        const int grain = (int)(next_random(state) % 11) - 5;
        for (int c = 0; c < 3; ++c)
            row[3 * x + c] = clamp(base[c] + wave / (c + 1) + grain + (c == 1 ? grain / 2 : 0));
    }
}

static int write_photo(const char* path, int width, int height, int seed)
{
    FILE* out = fopen(path, "wb");
    if (!out) {
        perror(path);
        return 1;
    }
    struct jpeg_compress_struct cinfo;
    struct jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = (JDIMENSION)width;
    cinfo.image_height = (JDIMENSION)height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);

    unsigned int state = 977u * (unsigned)seed + 1u;
    struct shape shapes[Shapes];
    make_shapes(shapes, width, height, &state);
    unsigned char* row = malloc((size_t)width * 3);
    for (int y = 0; y < height; ++y) {
        fill_row(row, y, width, height, seed, shapes, &state);
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    free(row);
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return fclose(out) == 0 ? 0 : 1;
}

int main(int argc, char** argv)
{
    if (argc != 6) {
        fprintf(stderr, "usage: make_photos DIR PREFIX COUNT WIDTH HEIGHT\n");
        return 2;
    }
    const int count = atoi(argv[3]), width = atoi(argv[4]), height = atoi(argv[5]);
    if (count <= 0 || width < 16 || height < 16) {
        fprintf(stderr, "make_photos: bad count or size\n");
        return 2;
    }
    for (int i = 0; i < count; ++i) {
        char path[4096];
        snprintf(path, sizeof path, "%s/%s-%03d.jpg", argv[1], argv[2], i);
        if (access(path, F_OK) == 0)
            continue;
        if (write_photo(path, width, height, i) != 0)
            return 1;
    }
    return 0;
}
