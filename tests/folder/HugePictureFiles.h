#pragma once

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

// Pictures far too large to decode quickly, written row by row so that the
// test never holds them in memory: a JPEG of one colour and a grey PNG.
bool WriteHugeJpeg(const wxString& path, const wxSize& size, const wxColour& colour, bool cmyk = false);
bool WriteHugeGreyPng(const wxString& path, const wxSize& size);
