#pragma once

#include <cstddef>
#include <memory>

#include "image/TMyPictureDecoder.h"

// WebP files through libwebp: a still picture decoded as it streams in, a
// smaller one with libwebp's own scaling (use_scaling) to exactly the size
// asked for; of an animation, the first frame, decoded whole. The EXIF
// chunk's orientation is the reader's business, as a JPEG's is.

// Whether a file starting with `head` (its first bytes) is a WebP file.
bool IsWebpStart(const unsigned char* head, std::size_t size);

// The decoder over `file`, opened at its start.
std::unique_ptr<TMyPictureDecoder> OpenWebpDecoder(std::unique_ptr<TMyRegularFile> file);
