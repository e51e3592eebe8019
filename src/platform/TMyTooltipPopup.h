#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>
#include <wx/window.h>

#include <memory>
#include <vector>

// The tip window of the tooltip: a borderless top-most popup showing text
// wrapped to a maximum width, opened beside a screen point. It stands in for
// the native tooltip control, which this platform does not have.
class TMyTooltipPopup {
public:
    // The popup belongs to `parent`'s top-level window. Throws
    // std::runtime_error ("Failed to create tool tip window.") when the
    // toolkit cannot make the window.
    TMyTooltipPopup(wxWindow* parent, int maxWidth);
    ~TMyTooltipPopup();
    TMyTooltipPopup(const TMyTooltipPopup&) = delete;
    TMyTooltipPopup& operator=(const TMyTooltipPopup&) = delete;

    // Shows `text` near the screen point `pointer` (below it, or above or left
    // of it where the display ends), no wider than the maximum width. An empty
    // text hides the tip.
    void ShowAt(const wxPoint& pointer, const wxString& text);
    void Hide();

    bool IsShown() const;
    // The tip's rectangle in screen coordinates; empty while hidden.
    wxRect GetScreenRect() const;
    // The text as it is laid out, one entry per line.
    std::vector<wxString> GetLines() const;

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};
