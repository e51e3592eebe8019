/*
 * Builds the program's pictures from embedded SVG drawings. Command pictures come from a table
 * indexed by command: each is first looked up by its standard name in the desktop's icon theme
 * through wxArtProvider, and otherwise drawn from the table's SVG. The reset button's SVG is
 * recoloured by text replacement and, in the pressed and focused looks, given a frame. The program
 * icon is drawn from one SVG at a fixed list of sides. Every call builds a new bundle, and nothing
 * is kept between calls.
 */
#include "base/TMyCommandIcons.h"

#include <wx/artprov.h>

#include <string>

#include "IconDrawings.h"
#include "base/TMyAppStrings.h"

namespace {

const wxSize CommandIconSize(16, 16);
const wxSize ResetIconSize(22, 22);
// ProgramIcons adds one icon for each of these sides.
const int ProgramIconSides[] = {16, 24, 32, 48, 64, 96, 128, 256};

struct CommandPicture {
    // The freedesktop icon name, or null for a command only our drawing shows.
    const char* themeName;
    // The embedded SVG text that FromSVG draws when the theme gives no picture.
    const char* svg;
};

// In TMyCommandIndex order; both "Select All" commands share one picture.
const CommandPicture commandPictures[CmdCountWithLayouts] = {
    {"document-new", new_svg},
    {"document-save", save_svg},
    {"document-save-as", save_as_svg},
    {"edit-undo", undo_svg},
    {"edit-redo", redo_svg},
    {"object-rotate-left", rotate_left_svg},
    {"object-rotate-right", rotate_right_svg},
    {nullptr, align_trim_svg},
    {nullptr, split_svg},
    {"edit-delete", erase_svg},
    {"edit-select-all", select_all_svg},
    {"view-refresh", refresh_svg},
    {"zoom-out", zoom_out_svg},
    {"zoom-in", zoom_in_svg},
    {nullptr, show_grid_svg},
    {"folder-open", source_dir_svg},
    // Opening a file in its own program has no standard picture.
    {nullptr, edit_file_svg},
    {"document-properties", property_svg},
    {"user-trash", delete_file_svg},
    {"edit-select-all", select_all_svg},
    {"preferences-system", option_svg},
    {"help-about", version_info_svg},
    {"help-contents", help_svg},
    {"application-exit", exit_svg},
    {nullptr, open_layout_svg},
    {nullptr, save_layout_svg},
};

// The colours of the reset button's arrow by look.
const char* ResetColour(TMyResetLook look)
{
    // Normal falls through to the colour after the switch. ResetButtonIcon searches the drawing
    // for that same colour and replaces it.
    switch (look) {
    case TMyResetLook::Pressed: return "#0f2f6f";
    case TMyResetLook::Focused: return "#3f8fff";
    case TMyResetLook::Normal: break;
    }
    return "#1f5fcf";
}

wxBitmapBundle ProgramBundle()
{
    // The 128-pixel default size matters only where the bundle's default is asked for;
    // ProgramIcons and ProgramIcon always ask for explicit sizes.
    return wxBitmapBundle::FromSVG(mosaicor_svg, wxSize(128, 128));
}

} // namespace

wxBitmapBundle OwnCommandIcon(size_t index)
{
    // An index past the table gives an empty bundle, which is not OK, instead of reading beyond
    // the array.
    return index < CmdCountWithLayouts ? wxBitmapBundle::FromSVG(commandPictures[index].svg, CommandIconSize)
                                       : wxBitmapBundle();
}

const char* CommandIconName(size_t index)
{
    // Null both for a command without a standard name and for an index past the table.
    return index < CmdCountWithLayouts ? commandPictures[index].themeName : nullptr;
}

wxBitmapBundle CommandIcon(size_t index)
{
    if (const char* name = CommandIconName(index)) {
        // A theme without the name gives a bundle that is not OK, and the own drawing is used
        // instead.
        const wxBitmapBundle themed = wxArtProvider::GetBitmapBundle(name, wxART_TOOLBAR, CommandIconSize);
        if (themed.IsOk())
            return themed;
    }
    return OwnCommandIcon(index);
}

wxBitmapBundle ResetButtonIcon(TMyResetLook look)
{
    // Works on a copy, so the embedded text stays unchanged for later calls.
    std::string svg = reset_svg;
    const std::string normal = ResetColour(TMyResetLook::Normal);
    // Each search starts one past the last match. Every colour here is seven characters long, so a
    // replacement never shifts the text under the next search. In the normal look the colour is
    // replaced by itself.
    for (size_t at = svg.find(normal); at != std::string::npos; at = svg.find(normal, at + 1))
        svg.replace(at, normal.size(), ResetColour(look));
    // Pressed and focused, the arrow sits in a frame, as a button does.
    if (look != TMyResetLook::Normal)
        svg.insert(svg.find('>') + 1, std::string("\n  <rect x=\"0.5\" y=\"0.5\" width=\"21\" height=\"21\" "
                                                  "fill=\"#dde7f7\" stroke=\"")
                                          + ResetColour(look) + "\"/>");
    // The size is 22 pixels, which the frame's rectangle (0.5 to 21.5) is laid out for. The frame
    // is inserted after the first '>' of the text, so it comes before the arrow and lies beneath
    // it.
    return wxBitmapBundle::FromSVG(svg.c_str(), ResetIconSize);
}

wxIconBundle ProgramIcons()
{
    // The SVG is parsed once here and drawn at each side below.
    const wxBitmapBundle drawing = ProgramBundle();
    wxIconBundle bundle;
    for (int side : ProgramIconSides) {
        wxIcon icon;
        // Each drawn bitmap is copied into an icon, one for each entry of ProgramIconSides.
        icon.CopyFromBitmap(drawing.GetBitmap(wxSize(side, side)));
        bundle.AddIcon(icon);
    }
    return bundle;
}

wxIcon ProgramIcon(int side)
{
    wxIcon icon;
    // Parses the drawing again on every call; `side` need not be one of ProgramIconSides.
    icon.CopyFromBitmap(ProgramBundle().GetBitmap(wxSize(side, side)));
    return icon;
}
