#include "app/TMyGiveHelpManager.h"

#include <wx/frame.h>
#include <wx/menu.h>

namespace {

// The frame whose status bar shows the help; set while its manager exists.
wxFrame* g_helpFrame = nullptr;

void HideHelp(wxFrame* frame)
{
    frame->DoGiveHelp(wxString(), false);
}

} // namespace

class TMyGiveHelpManager::Impl {
public:
    explicit Impl(wxFrame* frame) : m_frame(frame)
    {
        g_helpFrame = m_frame;
        m_frame->Bind(wxEVT_MENU_OPEN, &Impl::OnMenuOpen, this);
        m_frame->Bind(wxEVT_MENU_CLOSE, &Impl::OnMenuClose, this);
        m_frame->Bind(wxEVT_MENU_HIGHLIGHT, &Impl::OnMenuHighlight, this);
    }

    ~Impl()
    {
        m_frame->Unbind(wxEVT_MENU_OPEN, &Impl::OnMenuOpen, this);
        m_frame->Unbind(wxEVT_MENU_CLOSE, &Impl::OnMenuClose, this);
        m_frame->Unbind(wxEVT_MENU_HIGHLIGHT, &Impl::OnMenuHighlight, this);
        g_helpFrame = nullptr;
    }

    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

private:
    void OnMenuOpen(wxMenuEvent& event)
    {
        m_openMenu = event.GetMenu();
    }

    void OnMenuClose(wxMenuEvent&)
    {
        m_openMenu = nullptr;
        HideHelp(m_frame);
    }

    // Not passed on: the frame's own handler would look for the item in a
    // menu bar, which this program does not have.
    void OnMenuHighlight(wxMenuEvent& event)
    {
        if (!m_openMenu)
            return;
        const wxMenuItem* item = m_openMenu->FindItem(event.GetMenuId());
        m_frame->DoGiveHelp(item ? item->GetHelp() : wxString(), true);
    }

    wxFrame* m_frame;
    wxMenu* m_openMenu = nullptr;
};

TMyGiveHelpManager::TMyGiveHelpManager(wxFrame* frame) : m_impl(std::make_unique<Impl>(frame)) {}

TMyGiveHelpManager::~TMyGiveHelpManager() = default;

// Hiding before every new tool's help keeps the status text remembered by the
// frame the one from before the pointer entered the toolbar, so leaving the
// toolbar brings exactly that text back.
void TMyGiveHelpManager::ToolBar::OnMouseEnter(int toolid)
{
    wxCommandEvent event(wxEVT_TOOL_ENTER, GetId());
    event.SetEventObject(this);
    event.SetInt(toolid);

    if (g_helpFrame) {
        HideHelp(g_helpFrame);
        if (toolid != wxID_ANY) {
            const wxToolBarToolBase* tool = FindById(toolid);
            g_helpFrame->DoGiveHelp(tool ? tool->GetLongHelp() : wxString(), true);
        }
    }

    HandleWindowEvent(event);
}
