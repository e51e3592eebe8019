/* Turns photo-like JPEGs into HEIC files as phones store them: the picture
 * coded with HEVC (libheif's x265 encoder) and a thumbnail image of 320
 * pixels on its longer side beside it. Files that already exist are kept.
 *
 *   make_heics OUTDIR JPEG...
 *       writes OUTDIR/NAME.heic for each JPEG NAME.jpg
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <jpeglib.h>
#include <libheif/heif.h>

/* ThumbnailSide bounds the thumbnail's longer side in pixels; Quality is passed to the encoder as
   its lossy quality. */
enum { ThumbnailSide = 320, Quality = 50 };

/* Returns 1 for heif_error_Ok; otherwise it prints the path, the step and libheif's message and
   returns 0, so steps chain with &&. */
static int succeeded(struct heif_error error, const char* what, const char* path)
{
    if (error.code == heif_error_Ok)
        return 1;
    fprintf(stderr, "%s: %s: %s\n", path, what, error.message);
    return 0;
}

/* The JPEG decoded into a new interleaved RGB picture of libheif's. */
static struct heif_image* read_jpeg(const char* path)
{
    /* A file that cannot be opened gives NULL. */
    FILE* file = fopen(path, "rb");
    if (!file)
        return NULL;
    struct jpeg_decompress_struct info;
    struct jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    struct heif_image* image = NULL;
    int stride = 0;
    if (succeeded(heif_image_create((int)info.output_width, (int)info.output_height, heif_colorspace_RGB,
                                    heif_chroma_interleaved_RGB, &image),
                  "picture", path) &&
        succeeded(heif_image_add_plane(image, heif_channel_interleaved, (int)info.output_width,
                                       (int)info.output_height, 8),
                  "plane", path)) {
        /* Rows are placed by libheif's stride, which may exceed width*3; with stride 12000,
           scanline 10 is decoded straight into byte 120000. */
        uint8_t* rows = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = rows + (size_t)info.output_scanline * (size_t)stride;
            jpeg_read_scanlines(&info, &row, 1);
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    fclose(file);
    return image;
}

/* Encodes one JPEG as a HEVC primary picture with a thumbnail and writes it to out; returns 1 on
   success and 0 on any failed step. */
static int write_heic(const char* jpeg, const char* out)
{
    struct heif_image* image = read_jpeg(jpeg);
    if (!image)
        return 0;
    struct heif_context* context = heif_context_alloc();
    struct heif_encoder* encoder = NULL;
    struct heif_image_handle* handle = NULL;
    struct heif_image_handle* thumbnail = NULL;
    /* The && chain stops at the first failed step, which succeeded has already reported;
       everything acquired so far is released below either way. */
    int ok = succeeded(heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder), "encoder", jpeg) &&
             succeeded(heif_encoder_set_lossy_quality(encoder, Quality), "quality", jpeg) &&
             /* The quickest preset: the files are made once, but there are 20 of 12 MP. */
             succeeded(heif_encoder_set_parameter_string(encoder, "preset", "ultrafast"), "preset", jpeg) &&
             succeeded(heif_context_encode_image(context, image, encoder, NULL, &handle), "picture", jpeg) &&
             succeeded(heif_context_encode_thumbnail(context, image, handle, encoder, NULL, ThumbnailSide, &thumbnail),
                       "thumbnail", jpeg) &&
             succeeded(heif_context_write_to_file(context, out), "write", out);
    /* Handles are released before the context that made them is freed. */
    if (thumbnail)
        heif_image_handle_release(thumbnail);
    if (handle)
        heif_image_handle_release(handle);
    if (encoder)
        heif_encoder_release(encoder);
    heif_context_free(context);
    heif_image_release(image);
    return ok;
}

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: make_heics OUTDIR JPEG...\n");
        return 2;
    }
    /* Arguments from 2 on are JPEGs; each output takes the input's base name with its last
       extension replaced. */
    for (int i = 2; i < argc; ++i) {
        const char* slash = strrchr(argv[i], '/');
        const char* name = slash ? slash + 1 : argv[i];
        const char* dot = strrchr(name, '.');
        char out[4096];
        /* For photos/a.b.jpg and OUTDIR out this gives out/a.b.heic; a name without a dot keeps
           its whole length. */
        snprintf(out, sizeof out, "%s/%.*s.heic", argv[1], (int)(dot ? dot - name : (long)strlen(name)), name);
        /* Existing outputs are kept, so a rerun makes only the missing files. */
        if (access(out, F_OK) == 0)
            continue;
        if (!write_heic(argv[i], out)) {
            /* A partly written file is removed, so the next run does not skip it as already made. */
            unlink(out);
            return 1;
        }
    }
    return 0;
}
