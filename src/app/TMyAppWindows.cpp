/*
 * Window and display helpers built on the toolkit's dialogs: message boxes, the recovery question,
 * and scope objects that swap the top window's cursor or a DC's drawing style and restore it. It
 * also holds a blit that converts only the visible part of a large image, the version box and the
 * splash screen. The string table supplies captions and texts, and the functions keep no state
 * between calls.
 */
#include "app/TMyAppWindows.h"

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/splash.h>

#include <algorithm>

#include "base/TMyAppStrings.h"
#include "base/TMyAppUtility.h"
#include "base/TMyCommandIcons.h"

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
    return wxMessageBox(message, GetAppStrings().CaptionConfirm, style) == wxYES;
}

TMyRestoreAnswer AskRestoreConstruct(const wxDateTime& written, size_t elements)
{
    // The count drives wxPLURAL's choice of singular or plural text, and an invalid time is shown
    // as "?".
    const int count = static_cast<int>(elements);
    const wxString message = wxString::Format(
        wxPLURAL("Restore the construct from %s? (%d element)", "Restore the construct from %s? (%d elements)",
                 count),
        written.IsValid() ? written.Format("%Y-%m-%d %H:%M:%S") : wxString("?"), count);
    wxMessageDialog dialog(wxTheApp->GetTopWindow(), message, _("Recovery"),
                           wxYES_NO | wxCANCEL | wxICON_QUESTION | wxCENTRE);
    // The Yes, No and Cancel buttons are relabelled Restore, Discard and Later, so the switch
    // below maps them back by their identifiers.
    dialog.SetYesNoCancelLabels(_("&Restore"), _("&Discard"), _("&Later"));
    dialog.SetExtendedMessage(_("The program that built it ended before the construct was saved. The undo history "
                                "is not part of the recovery copy: the steps that led to the construct cannot be "
                                "undone. \"Later\" keeps the copy for the next start."));
    switch (dialog.ShowModal()) {
    case wxID_YES: return TMyRestoreAnswer::Restore;
    case wxID_NO: return TMyRestoreAnswer::Discard;
    // Cancel, and closing the box, both end here.
    default: return TMyRestoreAnswer::Later;
    }
}

TMyBusyCursor::TMyBusyCursor() : m_window(wxTheApp ? wxTheApp->GetTopWindow() : nullptr)
{
    if (!m_window)
        return;
    m_savedCursor = m_window->GetCursor();
    // Update repaints pending areas now, before the coming work holds up the event loop.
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
    // For r = (10, 10, 20, 20) and a 3-pixel pen the result is (11, 11, 18, 18); sizes stop at
    // zero.
    const int p = m_dc.GetPen().GetWidth();
    return wxRect(r.x + p / 2, r.y + p / 2, std::max(0, r.width - p + 1), std::max(0, r.height - p + 1));
}

void DrawImagePart(wxDC& dc, const wxImage& image, const wxRect& source, const wxPoint& at)
{
    wxRect clip;
    dc.GetClippingBox(clip);
    // Only the part of the target rectangle inside the clipping box is used. When nothing is
    // visible, the function returns before building any bitmap.
    const wxRect shown = wxRect(at, source.GetSize()).Intersect(clip);
    if (shown.IsEmpty())
        return;
    // The shown area's offset from `at` is added to the source origin. For example, at = (-50, 0),
    // source (0, 0, 500, 10) and clip (0, 0, 300, 200) give shown (0, 0, 300, 10) and part (50, 0,
    // 300, 10).
    const wxRect part(source.GetPosition() + (shown.GetPosition() - at), shown.GetSize());
    const wxBitmap bitmap(image.GetSubImage(part));
    wxMemoryDC memory;
    memory.SelectObjectAsSource(bitmap);
    dc.Blit(shown.GetPosition(), shown.GetSize(), &memory, wxPoint(0, 0), wxCOPY, false);
}

namespace {

wxFont SplashFont(int pointSize)
{
    // Pango substitutes the system sans face when Arial is not installed.
    wxFont font(wxFontInfo(pointSize).Family(wxFONTFAMILY_DEFAULT).FaceName("Arial"));
    return font.IsOk() ? font : wxFont(wxFontInfo(pointSize));
}

} // namespace

void ShowVersionInfo()
{
    wxMessageBox(VersionInfoText(), GetAppStrings().CaptionVersionInfo, wxOK | wxCENTRE);
}

void CreateSplashScreen(wxWindow* parent)
{
    const TMyAppStrings& s = GetAppStrings();
    wxBitmap bitmap(400, 200);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBrush(*wxStockGDI::GetBrush(wxStockGDI::BRUSH_LIGHTGREY));
        dc.SetPen(*wxStockGDI::GetPen(wxStockGDI::PEN_LIGHTGREY));
        dc.DrawRectangle(0, 0, 400, 200);
        dc.DrawIcon(ProgramIcon(96), 64, 32);
        dc.SetTextForeground(*wxWHITE);
        dc.SetFont(SplashFont(20));
        dc.DrawLabel(s.ProgramName, wxRect(160, 32, 176, 96), wxALIGN_CENTRE_HORIZONTAL | wxALIGN_CENTRE_VERTICAL);
        dc.SetFont(SplashFont(12));
        dc.DrawLabel(wxString::Format("%s\n%s", s.Version, s.ReleaseDate), wxRect(32, 160, 336, 8),
                     wxALIGN_CENTRE_HORIZONTAL | wxALIGN_CENTRE_VERTICAL);
    }
    new wxSplashScreen(bitmap, wxSPLASH_CENTRE_ON_SCREEN | wxSPLASH_TIMEOUT, s.SplashTimeout, parent, wxID_ANY,
                       wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxFRAME_NO_TASKBAR | wxSTAY_ON_TOP);
}
