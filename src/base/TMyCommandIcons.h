#pragma once

#include <wx/bmpbndl.h>
#include <wx/icon.h>
#include <wx/iconbndl.h>

// Every picture is drawn from SVG (or taken from the desktop's icon theme) at
// the size the screen needs, so that it stays sharp on a scaled display.
// GUI thread only; needs a display (the theme is GTK's).

// The 16-pixel picture of command `index` (a TMyCommandIndex): the icon
// theme's picture of the command's standard name (document-new, edit-undo, ...)
// where the theme has one, our own drawing otherwise and for the commands
// that have no standard name.
wxBitmapBundle CommandIcon(size_t index);

// Our own drawing of command `index`, whatever the theme has.
wxBitmapBundle OwnCommandIcon(size_t index);

// The standard icon name of command `index`, or null when it has none.
const char* CommandIconName(size_t index);

// The reset button of the operation dialogs, 22 pixels, in its normal,
// pressed and focused colour.
enum class TMyResetLook { Normal, Pressed, Focused };
wxBitmapBundle ResetButtonIcon(TMyResetLook look);

// The program icon at the sizes a desktop asks for (16 to 256 pixels).
wxIconBundle ProgramIcons();
// The program icon drawn at `side` pixels.
wxIcon ProgramIcon(int side);
