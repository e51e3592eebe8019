#pragma once

#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/iconbndl.h>

// The 16x16 picture of command `index` (a TMyCommandIndex).
wxBitmap CommandIcon(size_t index);

// The program icon in every size it is drawn in (16 to 128 pixels).
wxIconBundle ProgramIcons();
// The program icon of the size nearest `side` pixels from above (the largest
// for a larger `side`): decodes that size alone.
wxIcon ProgramIcon(int side);
