#include "platform/TMyTooltipPopup.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/popupwin.h>
#include <wx/settings.h>
#include <wx/weakref.h>

#include <algorithm>
#include <stdexcept>

#include "base/TMyAppStrings.h"

namespace {

bool IsBreakAfter(wxUniChar c)
{
    return c == ' ' || c == '/' || c == '\\';
}

// How many leading characters of `text` go on one line of `width` pixels:
// all when they fit; else up to the last space or path separator that fits
// (a space right at the edge may hang over it); else as many characters as
// fit, at least one. Paths seldom have spaces, so they break at separators.
size_t FittingLength(const wxString& text, int width, const wxDC& dc)
{
    wxArrayInt extents;
    dc.GetPartialTextExtents(text, extents);
    size_t fit = 0;
    while (fit < extents.size() && extents[fit] <= width)
        ++fit;
    if (fit >= text.length())
        return text.length();
    if (text[fit] == ' ')
        return fit + 1;
    for (size_t n = fit; n > 0; --n) {
        if (IsBreakAfter(text[n - 1]))
            return n;
    }
    return std::max<size_t>(fit, 1);
}

std::vector<wxString> WrapText(const wxString& text, int width, const wxDC& dc)
{
    std::vector<wxString> lines;
    for (const wxString& paragraph : wxSplit(text, '\n', '\0')) {
        wxString rest = paragraph;
        do {
            const size_t length = FittingLength(rest, width, dc);
            lines.push_back(rest.Left(length));
            rest = rest.Mid(length);
        } while (!rest.empty());
    }
    return lines;
}

// The popup itself: paints its lines on the system's tooltip colours inside a
// one-pixel frame.
class TMyTipWindow : public wxPopupWindow {
public:
    TMyTipWindow() = default;

    bool Create(wxWindow* parent)
    {
        if (!wxPopupWindow::Create(parent, wxBORDER_NONE))
            return false;
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, &TMyTipWindow::OnPaint, this);
        return true;
    }

    // Lays `text` out for `maxWidth` and sizes the window to it.
    void SetText(const wxString& text, int maxWidth)
    {
        const int margin = GetAppStrings().TooltipMargin;
        wxBitmap scratch(1, 1);
        wxMemoryDC dc(scratch);
        dc.SetFont(GetFont());
        m_lineHeight = dc.GetCharHeight();
        m_lines = WrapText(text, maxWidth - 2 * margin, dc);
        int widest = 0;
        for (const wxString& line : m_lines)
            widest = std::max(widest, dc.GetTextExtent(wxString(line).Trim()).GetWidth());
        SetSize(widest + 2 * margin, int(m_lines.size()) * m_lineHeight + 2 * margin);
        Refresh();
    }

    const std::vector<wxString>& Lines() const { return m_lines; }

private:
    void OnPaint(wxPaintEvent&)
    {
        wxPaintDC dc(this);
        const wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT);
        dc.SetPen(wxPen(text));
        dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK)));
        dc.DrawRectangle(GetClientSize());
        dc.SetFont(GetFont());
        dc.SetTextForeground(text);
        const int margin = GetAppStrings().TooltipMargin;
        int y = margin;
        for (const wxString& line : m_lines) {
            dc.DrawText(line, margin, y);
            y += m_lineHeight;
        }
    }

    std::vector<wxString> m_lines;
    int m_lineHeight = 0;
};

} // namespace

class TMyTooltipPopup::Impl {
public:
    Impl(wxWindow* parent, int maxWidth) : m_maxWidth(maxWidth)
    {
        auto* window = new TMyTipWindow;
        if (!window->Create(wxGetTopLevelParent(parent))) {
            delete window;
            throw std::runtime_error(GetAppStrings().TooltipCreateFailure);
        }
        m_window = window;
    }

    // The window normally dies here; the weak reference covers a top-level
    // window that was destroyed first and took its popup with it.
    ~Impl()
    {
        if (m_window)
            m_window->Destroy();
    }

    void ShowAt(const wxPoint& pointer, const wxString& text)
    {
        if (!m_window)
            return;
        if (text.empty()) {
            Hide();
            return;
        }
        m_window->SetText(text, m_maxWidth);
        const wxPoint offset = GetAppStrings().TooltipPointerOffset;
        m_window->Position(pointer, wxSize(offset.x, offset.y));
        m_window->Show();
    }

    void Hide()
    {
        if (m_window)
            m_window->Hide();
    }

    bool IsShown() const { return m_window && m_window->IsShown(); }

    wxRect GetScreenRect() const { return IsShown() ? m_window->GetScreenRect() : wxRect(); }

    std::vector<wxString> GetLines() const { return m_window ? m_window->Lines() : std::vector<wxString>(); }

private:
    int m_maxWidth;
    wxWeakRef<TMyTipWindow> m_window;
};

TMyTooltipPopup::TMyTooltipPopup(wxWindow* parent, int maxWidth)
    : m_impl(std::make_unique<Impl>(parent, maxWidth))
{
}

TMyTooltipPopup::~TMyTooltipPopup() = default;

void TMyTooltipPopup::ShowAt(const wxPoint& pointer, const wxString& text)
{
    m_impl->ShowAt(pointer, text);
}

void TMyTooltipPopup::Hide()
{
    m_impl->Hide();
}

bool TMyTooltipPopup::IsShown() const
{
    return m_impl->IsShown();
}

wxRect TMyTooltipPopup::GetScreenRect() const
{
    return m_impl->GetScreenRect();
}

std::vector<wxString> TMyTooltipPopup::GetLines() const
{
    return m_impl->GetLines();
}
