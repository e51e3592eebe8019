#include <wx/app.h>
#include <wx/log.h>

#include "app/MosaicorApp.h"
#include "app/NMyCommandLine.h"

wxIMPLEMENT_APP_NO_MAIN(MosaicorApp);

int main(int argc, char** argv)
{
    // Toolkit assertions stay silent in the shipped program.
    wxSetAssertHandler(nullptr);
    wxLog::SetLogLevel(wxLOG_Info);
    // Decided before the toolkit starts: rendering must not touch GTK.
    if (NMyCommandLine::IsHeadless(argc, argv))
        return NMyCommandLine::RunHeadless(argc, argv);
    return wxEntry(argc, argv);
}
