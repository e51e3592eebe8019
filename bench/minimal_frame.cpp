// The least a wxWidgets program does to show a main window: the yardstick
// for this program's start-up. map_watch times both to the window's mapping.

#include <wx/app.h>
#include <wx/frame.h>

class TMyMinimalFrameApp : public wxApp {
public:
    bool OnInit() override
    {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Minimal frame");
        frame->Show();
        return true;
    }
};

wxIMPLEMENT_APP(TMyMinimalFrameApp);
