#include "folder/TMyFileDropTarget.h"

#include <wx/menu.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "base/TMyAppStrings.h"

namespace {

enum MenuId { IdCopyHere = wxID_HIGHEST + 1, IdMoveHere, IdCancel };

} // namespace

TMyFileDropTarget::TMyFileDropTarget(wxWindow* window, Handler handler)
    : m_window(window), m_handler(std::move(handler))
{
}

wxDragResult TMyFileDropTarget::OnEnter(wxCoord, wxCoord, wxDragResult suggested)
{
    m_suggested = suggested;
    m_rightButton = wxGetMouseState().RightIsDown();
    return suggested;
}

wxDragResult TMyFileDropTarget::OnDragOver(wxCoord, wxCoord, wxDragResult suggested)
{
    m_suggested = suggested;
    return suggested;
}

bool TMyFileDropTarget::OnDrop(wxCoord, wxCoord)
{
    // The question must not open behind the window the files came from.
    if (wxWindow* top = wxGetTopLevelParent(m_window))
        top->Raise();
    m_chosen = m_rightButton ? AskByMenu() : m_suggested;
    return m_chosen != wxDragNone;
}

wxDragResult TMyFileDropTarget::OnData(wxCoord x, wxCoord y, wxDragResult)
{
    return wxFileDropTarget::OnData(x, y, m_chosen);
}

bool TMyFileDropTarget::OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& files)
{
    return m_handler(x, y, files, m_chosen);
}

// GTK menus have no default item to show in bold; the menu lists the
// actions in the same order whatever the drag suggested.
wxDragResult TMyFileDropTarget::AskByMenu() const
{
    const TMyAppStrings& s = GetAppStrings();
    wxMenu menu;
    menu.Append(IdCopyHere, s.MenuCopyHere);
    menu.Append(IdMoveHere, s.MenuMoveHere);
    menu.AppendSeparator();
    menu.Append(IdCancel, s.MenuCancel);
    switch (m_window->GetPopupMenuSelectionFromUser(menu, m_window->ScreenToClient(wxGetMousePosition()))) {
    case IdCopyHere:
        return wxDragCopy;
    case IdMoveHere:
        return wxDragMove;
    default:
        return wxDragNone;
    }
}
