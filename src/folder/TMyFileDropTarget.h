#pragma once

#include <wx/dnd.h>

#include <functional>

class wxWindow;

// Accepts files dropped on a window from this program or any other. A drop
// made with the right mouse button first asks in a popup menu what to do:
// "Copy here", "Move here" or "Cancel"; any other drop does what the drag
// suggested. The handler then gets the files and the result (wxDragCopy or
// wxDragMove) and tells whether it took them.
class TMyFileDropTarget : public wxFileDropTarget {
public:
    using Handler = std::function<bool(wxCoord x, wxCoord y, const wxArrayString& files, wxDragResult result)>;

    TMyFileDropTarget(wxWindow* window, Handler handler);

    wxDragResult OnEnter(wxCoord x, wxCoord y, wxDragResult suggested) override;
    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult suggested) override;
    bool OnDrop(wxCoord x, wxCoord y) override;
    wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult suggested) override;
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& files) override;

private:
    wxDragResult AskByMenu() const;

    wxWindow* m_window;
    Handler m_handler;
    // Of the drag that entered last. GTK sends a leave right before the
    // drop, so they are not forgotten on leaving; the next enter sets them.
    wxDragResult m_suggested = wxDragNone;
    bool m_rightButton = false;
    wxDragResult m_chosen = wxDragNone;
};
