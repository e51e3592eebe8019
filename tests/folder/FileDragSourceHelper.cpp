// A separate program that offers one file by a drag, started with the right
// or left button: the folder pane's tests drag files from another process,
// as from a file manager. Arguments: file path, then the window's x and y.
// It prints "ready" once its window is on the screen.
#include <wx/app.h>
#include <wx/dnd.h>
#include <wx/frame.h>

#include <cstdio>

namespace {

class TMyDragSourceFrame : public wxFrame {
public:
    TMyDragSourceFrame(const wxString& path, const wxPoint& position)
        : wxFrame(nullptr, wxID_ANY, "drag source", position, wxSize(150, 150)), m_path(path)
    {
        auto* area = new wxWindow(this, wxID_ANY);
        area->Bind(wxEVT_MOTION, &TMyDragSourceFrame::OnMotion, this);
    }

private:
    void OnMotion(wxMouseEvent& event)
    {
        if (!event.Dragging() || m_dragging)
            return;
        m_dragging = true;
        wxFileDataObject data;
        data.AddFile(m_path);
        wxDropSource source(data, this);
        source.DoDragDrop(wxDrag_AllowMove);
        m_dragging = false;
    }

    wxString m_path;
    bool m_dragging = false;
};

class TMyDragSourceApp : public wxApp {
public:
    bool OnInit() override
    {
        long x = 0;
        long y = 0;
        if (argc != 4 || !argv[2].ToLong(&x) || !argv[3].ToLong(&y))
            return false;
        auto* frame = new TMyDragSourceFrame(argv[1], wxPoint(x, y));
        frame->Show();
        Bind(wxEVT_IDLE, [this, frame](wxIdleEvent&) {
            if (!m_announced && frame->IsShownOnScreen()) {
                m_announced = true;
                std::puts("ready");
                std::fflush(stdout);
            }
        });
        return true;
    }

private:
    bool m_announced = false;
};

} // namespace

wxIMPLEMENT_APP(TMyDragSourceApp);
