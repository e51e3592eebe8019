#include "app/MosaicorApp.h"

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/stdpaths.h>
#include <wx/translation.h>

#include "app/MosaicorFrame.h"
#include "base/TMyCatalogLoader.h"
#include "image/TMyDisplayJobs.h"
#include "settings/TMyOptionStore.h"

bool MosaicorApp::OnInit()
{
    // The data directory (help book, catalogs) is share/mosaicor beside the
    // executable's bin directory, whatever the executable is called.
    SetAppName("mosaicor");
    const wxString dataDir = wxStandardPaths::Get().GetDataDir();
    {
        // Neither the locale nor the catalogs are checked: a missing one leaves the English texts.
        wxLogNull quiet;
        m_locale.Init(wxLANGUAGE_DEFAULT, 0);
        wxTranslations::Get()->SetLoader(new TMyCatalogLoader(wxFileName(dataDir, "locale").GetFullPath()));
        m_locale.AddCatalog("Mosaicor");
        // The toolkit's own messages: Debian ships them as "wxstd-3.2", which
        // AddStdCatalog tries before the plain "wxstd".
        wxTranslations::Get()->AddStdCatalog();
    }
    m_strings = std::make_unique<TMyAppStrings>();
    PublishAppStrings(m_strings.get());
    wxInitAllImageHandlers();
    auto* frame = new MosaicorFrame(nullptr, wxID_ANY);
    frame->Show();
    SetTopWindow(frame);
    // "mosaicor FILE.mosaic": the toolkit has taken its own options out of argv.
    if (argc == 2)
        frame->OpenLayout(argv[1]);
    return true;
}

// The display workers end before anything they could still be given goes.
int MosaicorApp::OnExit()
{
    TMyDisplayJobs::StopShared();
    ReleaseOptionStore();
    return wxApp::OnExit();
}

MosaicorApp::~MosaicorApp()
{
    PublishAppStrings(nullptr);
    m_strings.reset();
}
