/*
 * Gives every command, and the program's icon bundle, the same generic XPM picture.
 */
#include "app/TMyCommandIcons.h"

#include "../../data/icons/generic.xpm"

wxBitmap CommandIcon(size_t)
{
    return wxBitmap(generic_xpm);
}

wxIconBundle ProgramIcons()
{
    wxIconBundle bundle;
    wxIcon icon;
    icon.CopyFromBitmap(wxBitmap(generic_xpm));
    bundle.AddIcon(icon);
    return bundle;
}
