#pragma once

#include <memory>

#include "construct/TMyRowWriter.h"

// The AVIF writer: libheif with its AV1 encoder (aom), at the options
// NMyImageOutput::OptionAvifQuality and OptionAvifSpeed, 4:2:0, 8 bits. The
// encoder takes the whole picture, so the rows are gathered in libheif's
// picture first.
std::unique_ptr<TMyRowWriter> CreateAvifRowWriter(const wxImage& options);
