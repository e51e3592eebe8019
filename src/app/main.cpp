#include <wx/app.h>
#include <wx/log.h>

#include "app/MosaicorApp.h"

wxIMPLEMENT_APP_NO_MAIN(MosaicorApp);

int main(int argc, char** argv)
{
    // Toolkit assertions stay silent in the shipped program.
    wxSetAssertHandler(nullptr);
    wxLog::SetLogLevel(wxLOG_Info);
    return wxEntry(argc, argv);
}
