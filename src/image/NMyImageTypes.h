#pragma once

#include <wx/gdicmn.h>

// Picture formats this toolkit version has no bitmap type for, numbered
// after its own types so that no handler ever claims them.
namespace NMyImageTypes {

// A WebP file, read and written with libwebp.
constexpr wxBitmapType Webp = static_cast<wxBitmapType>(wxBITMAP_TYPE_ANY + 1);
// A HEIF file (HEIC, HEIF or AVIF), read with libheif.
constexpr wxBitmapType Heif = static_cast<wxBitmapType>(wxBITMAP_TYPE_ANY + 2);
// An AVIF file, the output written with libheif's AV1 encoder.
constexpr wxBitmapType Avif = static_cast<wxBitmapType>(wxBITMAP_TYPE_ANY + 3);

// The format's name as the toolkit's handlers name theirs ("PNG file");
// null for a type that is not one of these.
inline const char* NameOf(wxBitmapType type)
{
    return type == Webp ? "WebP file" : type == Heif ? "HEIF file" : type == Avif ? "AVIF file" : nullptr;
}

} // namespace NMyImageTypes
