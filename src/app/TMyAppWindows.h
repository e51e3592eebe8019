#pragma once

#include <wx/cursor.h>
#include <wx/datetime.h>
#include <wx/dc.h>
#include <wx/image.h>
#include <wx/string.h>
#include <wx/window.h>

struct TMyDrawStyle;

// The helpers of the program that need windows or a display. They belong to the
// GUI library; the string table and the model code below it report through
// return values and leave every box to the GUI caller.

// The program's only message boxes.
void ShowError(const wxString& message);
void ShowWarning(const wxString& message);
// True only for Yes; No, Cancel and closing the box all mean "do not go on".
bool AskConfirm(const wxString& message, long extraStyle);

enum class TMyRestoreAnswer { Restore, Discard, Later };
// Offers the construct of a recovery copy written at `written`: "Restore"
// (Yes, the default), "Discard" (No) or "Later" (Cancel; also closing the box).
TMyRestoreAnswer AskRestoreConstruct(const wxDateTime& written, size_t elements);

// Wait cursor on the application's top window for the lifetime of the scope.
class TMyBusyCursor {
public:
    TMyBusyCursor();
    ~TMyBusyCursor();
    TMyBusyCursor(const TMyBusyCursor&) = delete;
    TMyBusyCursor& operator=(const TMyBusyCursor&) = delete;

private:
    wxWindow* m_window;
    wxCursor m_savedCursor;
};

// Pen, brush and logical function of a drawing style set on a DC for the
// lifetime of the scope.
class TMyDrawStyleScope {
public:
    TMyDrawStyleScope(wxDC& dc, const TMyDrawStyle& style);
    ~TMyDrawStyleScope();
    TMyDrawStyleScope(const TMyDrawStyleScope&) = delete;
    TMyDrawStyleScope& operator=(const TMyDrawStyleScope&) = delete;

    // The rectangle in which DrawRectangle with the current pen stays inside `r`.
    wxRect StrokeRect(const wxRect& r) const;

private:
    wxDC& m_dc;
    wxPen m_savedPen;
    wxBrush m_savedBrush;
    wxRasterOperationMode m_savedFunction;
};

// Copies the `source` rectangle of `image` to `at` on `dc` (copy mode, no
// mask), converting only the part inside the DC's clipping box to a bitmap:
// the toolkit's drawing surfaces hold at most 32767 pixels a side, and a
// zoomed picture can be far longer.
void DrawImagePart(wxDC& dc, const wxImage& image, const wxRect& source, const wxPoint& at);

// The version information box, showing VersionInfoText().
void ShowVersionInfo();

// Shows the splash screen over `parent`; it destroys itself on timeout.
void CreateSplashScreen(wxWindow* parent);
