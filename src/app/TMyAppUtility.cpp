/*
 * Helpers shared by the program's windows. They cover message boxes captioned from the string
 * table, and scope objects that set a wait cursor or a drawing style and restore the previous one
 * when destroyed. There are also text helpers for directory names and file dialog wildcards, a
 * drawn prohibition cursor, the version report and the splash screen. The functions keep no state
 * of their own.
 */
#include "app/TMyAppUtility.h"

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dir.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/platinfo.h>
#include <wx/regex.h>
#include <wx/splash.h>
#include <wx/utils.h>

#include <gnu/libc-version.h>

#include <cmath>
#include <vector>

#include "app/TMyAppStrings.h"
#include "app/TMyCommandIcons.h"

void ShowError(const wxString& message)
{
    wxMessageBox(message, GetAppStrings().CaptionError, wxOK | wxICON_ERROR | wxCENTRE);
}

void ShowWarning(const wxString& message)
{
    wxMessageBox(message, GetAppStrings().CaptionWarning, wxOK | wxICON_WARNING | wxCENTRE);
}

bool AskConfirm(const wxString& message, long extraStyle)
{
    const long style = extraStyle | wxYES | wxNO | wxCANCEL | wxICON_QUESTION | wxCENTRE;
    // wxMessageBox returns wxYES, wxNO or wxCANCEL, so closing the box counts the same as No.
    return wxMessageBox(message, GetAppStrings().CaptionConfirm, style) == wxYES;
}

// Without an application object or a top window the scope does nothing, and the destructor then
// leaves the cursor alone.
TMyBusyCursor::TMyBusyCursor() : m_window(wxTheApp ? wxTheApp->GetTopWindow() : nullptr)
{
    if (!m_window)
        return;
    m_savedCursor = m_window->GetCursor();
    // Update repaints pending areas now, before the work that follows holds up the event loop.
    m_window->Update();
    m_window->SetCursor(*wxStockGDI::GetCursor(wxStockGDI::CURSOR_HOURGLASS));
}

TMyBusyCursor::~TMyBusyCursor()
{
    if (m_window)
        m_window->SetCursor(m_savedCursor);
}

TMyDrawStyleScope::TMyDrawStyleScope(wxDC& dc, const TMyDrawStyle& style)
    : m_dc(dc), m_savedPen(dc.GetPen()), m_savedBrush(dc.GetBrush()), m_savedFunction(dc.GetLogicalFunction())
{
    m_dc.SetPen(style.pen);
    m_dc.SetBrush(style.brush);
    m_dc.SetLogicalFunction(style.function);
}

TMyDrawStyleScope::~TMyDrawStyleScope()
{
    m_dc.SetPen(m_savedPen);
    m_dc.SetBrush(m_savedBrush);
    m_dc.SetLogicalFunction(m_savedFunction);
}

wxRect TMyDrawStyleScope::StrokeRect(const wxRect& r) const
{
    // Pulls the rectangle in by p/2 and shrinks it by p - 1, with sizes stopping at zero. For r =
    // (10, 10, 20, 20) and p = 3 this gives (11, 11, 18, 18).
    const int p = m_dc.GetPen().GetWidth();
    return wxRect(r.x + p / 2, r.y + p / 2, std::max(0, r.width - p + 1), std::max(0, r.height - p + 1));
}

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
    // wxLogNull silences the error wxDir would log for a missing or unreadable path. Such a path,
    // or an empty one, gives an empty string.
    wxLogNull quiet;
    wxDir dir;
    return !path.empty() && dir.Open(path) ? dir.GetNameWithSep() : wxString();
}

std::set<wxString> ExtractFilterExtensions(const wxString& wildcard)
{
    // For "Text|*.a;*.b|More|*.c", entry first matches "Text|*.a;*.b|" with group 1 "*.a;*.b", and
    // the inner loop takes "a" then "b". The rest, "More|*.c", then gives "c", so the result is
    // {a, b, c}. Only "*." followed by letters or digits counts, so "*.*" adds nothing.
    wxRegEx entry("[^|]*\\|([^|]*)\\|?");
    wxRegEx pattern("[[:blank:]]*\\*\\.([[:alnum:]]+)[[:blank:]]*;?");
    std::set<wxString> extensions;
    wxString rest = wildcard;
    size_t start = 0, length = 0;
    // start and length are relative to rest, which is cut after each match. A description with no
    // "|" after it ends the loop.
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
    // Each 16-pixel row takes two bytes: pixel x of row y sits in byte y*2 + x/8 at bit x%8, so x
    // = 10, y = 3 sets bit 2 of byte 7. With the centre at (7.5, 7.5), pixel (0, 7) has r2 = 56.5
    // and lies on the ring. Pixel (7, 7) has r2 = 0.5 and dx - dy = 0, so it lies on the bar.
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
    // The hotspot is the middle of the 16 by 16 picture.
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
    // Mid(2) drops the "wx" that starts the port identifier name. The toolkit version is added
    // only when its major number is above 0.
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

wxFont SplashFont(int pointSize)
{
    // Pango substitutes the system sans face when Arial is not installed.
    wxFont font(wxFontInfo(pointSize).Family(wxFONTFAMILY_DEFAULT).FaceName("Arial"));
    // A font that fails to load falls back to the default face at the same size.
    return font.IsOk() ? font : wxFont(wxFontInfo(pointSize));
}

} // namespace

wxString VersionInfoText()
{
    const TMyAppStrings& s = GetAppStrings();
    // Three identity lines, a blank line, then platform, version and date, another blank line,
    // then compiler, C library and toolkit. The last line has no newline.
    wxString text = wxString::Format("%s\n%s\n%s\n\n%s\n%s\n%s\n\n", s.ProgramName, s.Description, s.OwnerNotice,
                                     RunningPlatformText(), s.Version, s.ReleaseDate);
    text += CompilerLine();
    text += RuntimeLibraryLine();
    text += ToolkitLine();
    return text;
}

void ShowVersionInfo()
{
    wxMessageBox(VersionInfoText(), GetAppStrings().CaptionVersionInfo, wxOK | wxCENTRE);
}

void CreateSplashScreen(wxWindow* parent)
{
    const TMyAppStrings& s = GetAppStrings();
    // The memory DC lives in its own block, so the bitmap is released from it before the splash
    // screen uses it.
    wxBitmap bitmap(400, 200);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBrush(*wxStockGDI::GetBrush(wxStockGDI::BRUSH_LIGHTGREY));
        dc.SetPen(*wxStockGDI::GetPen(wxStockGDI::PEN_LIGHTGREY));
        dc.DrawRectangle(0, 0, 400, 200);
        dc.DrawIcon(ProgramIcons().GetIcon(wxSize(96, 96), wxIconBundle::FALLBACK_NEAREST_LARGER), 64, 32);
        dc.SetTextForeground(*wxWHITE);
        dc.SetFont(SplashFont(20));
        dc.DrawLabel(s.ProgramName, wxRect(160, 32, 176, 96), wxALIGN_CENTRE_HORIZONTAL | wxALIGN_CENTRE_VERTICAL);
        dc.SetFont(SplashFont(12));
        dc.DrawLabel(wxString::Format("%s\n%s", s.Version, s.ReleaseDate), wxRect(32, 160, 336, 8),
                     wxALIGN_CENTRE_HORIZONTAL | wxALIGN_CENTRE_VERTICAL);
    }
    // The window is not kept: with wxSPLASH_TIMEOUT it closes itself after s.SplashTimeout
    // milliseconds.
    new wxSplashScreen(bitmap, wxSPLASH_CENTRE_ON_SCREEN | wxSPLASH_TIMEOUT, s.SplashTimeout, parent, wxID_ANY,
                       wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxFRAME_NO_TASKBAR | wxSTAY_ON_TOP);
}
