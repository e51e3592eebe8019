#pragma once

#include <cstddef>
#include <memory>

#include "image/TMyPictureDecoder.h"

// HEIF files (HEIC with HEVC through libde265, AVIF with AV1 through dav1d
// or aom, as Debian's libheif decodes them) through libheif: the primary
// image, with the transformations the file gives it (irot, imir, clap)
// applied as libheif applies them. An Exif orientation stored in the file
// is never applied on top: phones record the turn in both places, and
// applying both turns the picture twice. 10 and 12-bit pictures come out
// with 8 bits. A smaller picture comes from the smallest thumbnail image of
// the primary image that is still large enough.

// Whether a file starting with `head` (its first bytes) is a HEIF file
// that libheif reads.
bool IsHeifStart(const unsigned char* head, std::size_t size);

// The decoder over `file`, opened at its start.
std::unique_ptr<TMyPictureDecoder> OpenHeifDecoder(std::unique_ptr<TMyRegularFile> file);
