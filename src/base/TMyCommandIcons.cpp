#include "base/TMyCommandIcons.h"

#include <wx/icon.h>

#include <algorithm>
#include <iterator>

#include "base/TMyAppStrings.h"

#include "../../data/icons/new.xpm"
#include "../../data/icons/save.xpm"
#include "../../data/icons/save_as.xpm"
#include "../../data/icons/undo.xpm"
#include "../../data/icons/redo.xpm"
#include "../../data/icons/rotate_left.xpm"
#include "../../data/icons/rotate_right.xpm"
#include "../../data/icons/align_trim.xpm"
#include "../../data/icons/split.xpm"
#include "../../data/icons/erase.xpm"
#include "../../data/icons/select_all.xpm"
#include "../../data/icons/refresh.xpm"
#include "../../data/icons/zoom_out.xpm"
#include "../../data/icons/zoom_in.xpm"
#include "../../data/icons/show_grid.xpm"
#include "../../data/icons/source_dir.xpm"
#include "../../data/icons/edit_file.xpm"
#include "../../data/icons/property.xpm"
#include "../../data/icons/delete_file.xpm"
#include "../../data/icons/option.xpm"
#include "../../data/icons/version_info.xpm"
#include "../../data/icons/help.xpm"
#include "../../data/icons/exit.xpm"
#include "../../data/icons/open_layout.xpm"
#include "../../data/icons/save_layout.xpm"
#include "../../data/icons/spacing.xpm"

#include "../../data/icons/mosaicor_16.xpm"
#include "../../data/icons/mosaicor_32.xpm"
#include "../../data/icons/mosaicor_48.xpm"
#include "../../data/icons/mosaicor_64.xpm"
#include "../../data/icons/mosaicor_96.xpm"
#include "../../data/icons/mosaicor_128.xpm"

namespace {

// In TMyCommandIndex order; both "Select All" commands share one picture.
const char* const* const commandPictures[CmdCountWithLayouts] = {
    new_xpm, save_xpm, save_as_xpm, undo_xpm, redo_xpm, rotate_left_xpm, rotate_right_xpm,
    align_trim_xpm, split_xpm, erase_xpm, select_all_xpm, refresh_xpm, zoom_out_xpm,
    zoom_in_xpm, show_grid_xpm, source_dir_xpm, edit_file_xpm, property_xpm, delete_file_xpm,
    select_all_xpm, option_xpm, version_info_xpm, help_xpm, exit_xpm, open_layout_xpm, save_layout_xpm,
    spacing_xpm,
};

struct ProgramPicture {
    int side;
    const char* const* xpm;
};

// From the smallest to the largest.
const ProgramPicture programPictures[] = {
    {16, mosaicor_16_xpm}, {32, mosaicor_32_xpm}, {48, mosaicor_48_xpm},
    {64, mosaicor_64_xpm}, {96, mosaicor_96_xpm}, {128, mosaicor_128_xpm},
};

} // namespace

wxBitmap CommandIcon(size_t index)
{
    return index < CmdCountWithLayouts ? wxBitmap(commandPictures[index]) : wxNullBitmap;
}

wxIconBundle ProgramIcons()
{
    wxIconBundle bundle;
    for (const ProgramPicture& picture : programPictures)
        bundle.AddIcon(wxIcon(picture.xpm));
    return bundle;
}

wxIcon ProgramIcon(int side)
{
    const auto* found = std::find_if(std::begin(programPictures), std::end(programPictures),
                                     [side](const ProgramPicture& picture) { return picture.side >= side; });
    return wxIcon(found != std::end(programPictures) ? found->xpm : std::rbegin(programPictures)->xpm);
}
