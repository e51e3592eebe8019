#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>
#include <wx/window.h>

#include <functional>
#include <memory>

class TMyTooltipPopup;

// A delayed tooltip over one window for whatever lies under the pointer.
// The text provider tells, for a client point, the client rectangle in which
// one text applies and that text (it leaves both untouched where nothing
// applies). The tip appears after the initial delay while the pointer rests
// in such a rectangle, goes after the auto-pop delay, on a click in the
// rectangle, or when the pointer leaves the rectangle, the window or moves
// onto the tip, and does not come back until the pointer has left the
// rectangle.
class TMyShowToolTip {
public:
    using TextProvider = std::function<void(const wxPoint& pos, wxRect& rect, wxString& text)>;

    enum State { Idle, Waiting, Shown, Expired };

    // Milliseconds from resting to showing, and from showing to hiding.
    struct Delays {
        int initial;
        int autoPop;
    };

    // With the platform's tooltip delays.
    TMyShowToolTip(wxWindow* window, TextProvider provider);
    // Throws std::runtime_error when the tip window cannot be created; no
    // handler is left on the window then.
    TMyShowToolTip(wxWindow* window, TextProvider provider, const Delays& delays);
    ~TMyShowToolTip();
    TMyShowToolTip(const TMyShowToolTip&) = delete;
    TMyShowToolTip& operator=(const TMyShowToolTip&) = delete;

    State GetState() const;
    const TMyTooltipPopup& GetPopup() const;

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};
