#pragma once

#include <memory>

#include "construct/TMyRowWriter.h"

// The WebP writer (libwebp), with the options NMyImageOutput::OptionWebp...
// (SetFormatOptions sets them): lossy at the quality option, or lossless. libwebp encodes a whole
// picture, so the rows are gathered first, a lossy picture already in the
// encoder's own YUV 4:2:0 planes (half the bytes of RGB), converted band by
// band exactly as libwebp converts a whole picture. A picture larger than
// NMyImageOutput::MaxWebpSide on a side is refused at Start.
std::unique_ptr<TMyRowWriter> CreateWebpRowWriter(const wxImage& options);
