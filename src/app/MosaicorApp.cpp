#include "app/MosaicorApp.h"

#include <wx/frame.h>
#include <wx/image.h>

bool MosaicorApp::OnInit()
{
    m_locale.Init(wxLANGUAGE_DEFAULT, 0);
    m_locale.AddCatalog("Mosaicor");
    m_locale.AddCatalog("wxstd");
    m_strings = std::make_unique<TMyAppStrings>();
    PublishAppStrings(m_strings.get());
    wxInitAllImageHandlers();
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, m_strings->ProgramName);
    frame->Show();
    SetTopWindow(frame);
    return true;
}

MosaicorApp::~MosaicorApp()
{
    PublishAppStrings(nullptr);
    m_strings.reset();
}
