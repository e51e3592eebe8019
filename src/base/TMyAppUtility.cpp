#include "base/TMyAppUtility.h"

#include <wx/bitmap.h>
#include <wx/dir.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/platinfo.h>
#include <wx/regex.h>
#include <wx/utils.h>

#include <gnu/libc-version.h>

#include <cmath>
#include <vector>

#include "base/TMyAppStrings.h"

wxString FixSizeFormat(const wxString& format)
{
    // The conversion for size_t of the C runtime this program is built with.
    static const char* const runtimeSizeConversion = "%zu";
    wxString fixed = format;
    fixed.Replace("%zu", runtimeSizeConversion);
    return fixed;
}

wxString DirNameWithSep(const wxString& path)
{
    wxLogNull quiet;
    wxDir dir;
    return !path.empty() && dir.Open(path) ? dir.GetNameWithSep() : wxString();
}

std::set<wxString> ExtractFilterExtensions(const wxString& wildcard)
{
    wxRegEx entry("[^|]*\\|([^|]*)\\|?");
    wxRegEx pattern("[[:blank:]]*\\*\\.([[:alnum:]]+)[[:blank:]]*;?");
    std::set<wxString> extensions;
    wxString rest = wildcard;
    size_t start = 0, length = 0;
    while (entry.Matches(rest) && entry.GetMatch(&start, &length, 0)) {
        wxString patterns = entry.GetMatch(rest, 1);
        size_t pStart = 0, pLength = 0;
        while (pattern.Matches(patterns) && pattern.GetMatch(&pStart, &pLength, 0)) {
            extensions.insert(pattern.GetMatch(patterns, 1));
            patterns = patterns.Mid(pStart + pLength);
        }
        rest = rest.Mid(start + length);
    }
    return extensions;
}

namespace {

// One row of the prohibition sign per 16-bit word: a ring of outer diameter 16
// and about two and a half pixels thickness, with a bar from upper left to lower right.
std::vector<char> ProhibitionSignBits(bool inverted)
{
    std::vector<char> bits(2 * 16, 0);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const double dx = x - 7.5, dy = y - 7.5;
            const double r2 = dx * dx + dy * dy;
            const bool ring = r2 <= 8.0 * 8.0 && r2 >= 5.4 * 5.4;
            const bool bar = r2 < 5.4 * 5.4 && std::abs(dx - dy) <= 1.5;
            const bool set = (ring || bar) != inverted;
            if (set)
                bits[y * 2 + x / 8] |= static_cast<char>(1 << (x % 8));
        }
    }
    return bits;
}

} // namespace

wxCursor CreateProhibitedCursor()
{
    const std::vector<char> picture = ProhibitionSignBits(false);
    const std::vector<char> inverted = ProhibitionSignBits(true);
    wxBitmap bitmap(picture.data(), 16, 16, 1);
    // The mask has the picture's shape; it is built from the inverted bits
    // because a depth-1 bitmap's set bits count as the transparent colour.
    wxBitmap maskBits(inverted.data(), 16, 16, 1);
    bitmap.SetMask(new wxMask(maskBits));
    wxImage image = bitmap.ConvertToImage();
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, 8);
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, 8);
    return wxCursor(image);
}

namespace {

// The system this copy runs on, in the form "64bit Linux 6.1.0-18-amd64 x86_64".
wxString RunningPlatformText()
{
    const wxPlatformInfo& info = wxPlatformInfo::Get();
    const int bits = info.GetBitness() == wxBITNESS_64 ? 64 : 32;
    return wxString::Format("%dbit %s", bits, wxGetOsDescription());
}

wxString CompilerLine()
{
#if defined(__clang__)
    return wxString::Format("Clang %d.%d.%d\n", __clang_major__, __clang_minor__, __clang_patchlevel__);
#else
    return wxString::Format("GCC %d.%d.%d\n", __GNUC__, __GNUC_MINOR__, __GNUC_PATCHLEVEL__);
#endif
}

// The C library actually loaded, which may be newer than the one built against.
wxString RuntimeLibraryLine()
{
    return wxString::Format("glibc %s\n", gnu_get_libc_version());
}

// The toolkit library actually loaded and its port, e.g. "wxWidgets 3.2.2-GTK 3.24.38-Unicode build".
wxString ToolkitLine()
{
    const wxPlatformInfo& info = wxPlatformInfo::Get();
    wxString port = info.GetPortIdName().Mid(2);
    if (info.GetToolkitMajorVersion() > 0)
        port += wxString::Format(" %d.%d.%d", info.GetToolkitMajorVersion(), info.GetToolkitMinorVersion(),
                                 info.GetToolkitMicroVersion());
    wxString line = wxGetLibraryVersionInfo().GetVersionString() + "-" + port;
#if wxUSE_UNICODE
    line += "-Unicode build";
#endif
    return line;
}

} // namespace

wxString VersionInfoText()
{
    const TMyAppStrings& s = GetAppStrings();
    wxString text = wxString::Format("%s\n%s\n%s\n\n%s\n%s\n%s\n\n", s.ProgramName, s.Description, s.OwnerNotice,
                                     RunningPlatformText(), s.Version, s.ReleaseDate);
    text += CompilerLine();
    text += RuntimeLibraryLine();
    text += ToolkitLine();
    return text;
}
