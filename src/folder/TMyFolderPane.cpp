#include "folder/TMyFolderPane.h"

#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "app/TMyAppStrings.h"
#include "app/TMyGiveHelpManager.h"

struct TMyFolderPane::Impl {
    wxPanel* panel = nullptr;
    wxListView* list = nullptr;
    wxStaticText* header = nullptr;
    wxToolBar* toolbar = nullptr;
    wxString directory;
};

// The empty list never starts a drag nor changes, so neither callback is called yet.
TMyFolderPane::TMyFolderPane(wxWindow* parent, std::function<void(bool)>, std::function<void()>)
    : m_impl(std::make_unique<Impl>())
{
    const int border = GetAppStrings().PaneBorder;
    Impl& p = *m_impl;
    p.panel = new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
    p.header = new wxStaticText(p.panel, wxID_ANY, " ", wxDefaultPosition, wxDefaultSize,
                                wxST_ELLIPSIZE_MIDDLE, "staticText");
    p.toolbar = new TMyGiveHelpManager::ToolBar(p.panel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                                wxTB_HORIZONTAL | wxTB_NODIVIDER, "toolbar");
    p.list = new wxListView(p.panel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                            wxLC_ICON | wxLC_AUTOARRANGE | wxLC_EDIT_LABELS, wxDefaultValidator, "listCtrl");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(p.header, 0, wxEXPAND);
    sizer->Add(p.toolbar, 0, wxEXPAND | wxBOTTOM, border);
    sizer->Add(p.list, 1, wxEXPAND);
    p.panel->SetSizer(sizer);
}

TMyFolderPane::~TMyFolderPane() = default;

wxWindow* TMyFolderPane::GetWindow() const
{
    return m_impl->panel;
}

wxListView* TMyFolderPane::GetList() const
{
    return m_impl->list;
}

wxToolBar* TMyFolderPane::GetToolBar() const
{
    return m_impl->toolbar;
}

void TMyFolderPane::SetDirectory(const wxString& directory)
{
    m_impl->directory = directory;
    m_impl->header->SetLabel(" " + directory + " ");
}

const wxString& TMyFolderPane::GetDirectory() const
{
    return m_impl->directory;
}

void TMyFolderPane::ApplyOptions()
{
    // Nothing of the empty list depends on an option.
}

void TMyFolderPane::StopThread()
{
    // The empty list runs no watch thread.
}
