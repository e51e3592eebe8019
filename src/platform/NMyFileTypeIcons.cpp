#include "platform/NMyFileTypeIcons.h"

#include <gio/gio.h>
#include <wx/artprov.h>
#include <wx/settings.h>

#include <map>
#include <memory>
#include <vector>

#include "base/TMyAppStrings.h"

namespace NMyFileTypeIcons {

namespace {

struct ObjectRelease {
    void operator()(gpointer object) const { g_object_unref(object); }
};

struct StringRelease {
    void operator()(gchar* text) const { g_free(text); }
};

// The theme's icon names for the type a file of that name would have, most
// specific first ("image-jpeg", "image-x-generic", ...). The name alone
// decides: no file is read.
std::vector<wxString> ThemeIconNames(const wxString& extension)
{
    const wxString fileName = "file." + extension;
    const std::unique_ptr<gchar, StringRelease> type(
        g_content_type_guess(fileName.utf8_str(), nullptr, 0, nullptr));
    const std::unique_ptr<GIcon, ObjectRelease> icon(g_content_type_get_icon(type.get()));
    std::vector<wxString> names;
    if (icon && G_IS_THEMED_ICON(icon.get()))
        for (const gchar* const* name = g_themed_icon_get_names(G_THEMED_ICON(icon.get())); *name; ++name)
            names.push_back(wxString::FromUTF8(*name));
    return names;
}

// At the desktop's size for file icons (32 x 32 by default).
wxImage ThemeIcon(const wxString& extension)
{
    const wxSize size(wxSystemSettings::GetMetric(wxSYS_ICON_X), wxSystemSettings::GetMetric(wxSYS_ICON_Y));
    for (const wxString& name : ThemeIconNames(extension)) {
        const wxBitmap bitmap = wxArtProvider::GetBitmap(name, wxART_OTHER, size);
        if (bitmap.IsOk())
            return bitmap.ConvertToImage();
    }
    return wxImage();
}

// The added area is transparent: alpha 0 for a picture with alpha, else a mask colour.
wxImage CentreOnCanvas(const wxImage& icon, int side)
{
    return icon.Size(wxSize(side, side), wxPoint((side - icon.GetWidth()) / 2, (side - icon.GetHeight()) / 2));
}

} // namespace

wxImage FileTypeIcon(const wxString& extension)
{
    static std::map<wxString, wxImage> icons;
    const auto known = icons.find(extension);
    if (known != icons.end())
        return known->second;
    wxImage icon = ThemeIcon(extension);
    if (!icon.IsOk())
        icon = wxArtProvider::GetBitmap(wxART_MISSING_IMAGE, wxART_OTHER).ConvertToImage();
    return icons.emplace(extension, CentreOnCanvas(icon, GetAppStrings().ThumbnailSize)).first->second;
}

} // namespace NMyFileTypeIcons
