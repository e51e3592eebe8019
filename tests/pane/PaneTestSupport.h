#pragma once

#include <gtest/gtest.h>
#include <wx/dnd.h>
#include <wx/eventfilter.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/stopwatch.h>
#include <wx/uiaction.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "construct/TMyElementKey.h"
#include "pane/TMyImagePane.h"
#include "support/GuiTestSupport.h"
#include "support/TestSupport.h"

// Writes a PNG picture of one colour and returns its path.
wxString WritePicture(const TMyTempDir& dir, const wxString& name, const wxSize& size, const wxColour& colour);

// Counts the events of each type that reach one window, before any handler
// of the window's chain sees them.
class TMyWindowEventCounter : public wxEventFilter {
public:
    TMyWindowEventCounter() { wxEvtHandler::AddFilter(this); }
    ~TMyWindowEventCounter() override { wxEvtHandler::RemoveFilter(this); }

    void Watch(wxWindow* window) { m_window = window; }
    int Count(wxEventType type) { return m_counts[type]; }
    // Client position of the last motion event.
    wxPoint LastMotion() const { return m_lastMotion; }

    int FilterEvent(wxEvent& event) override
    {
        if (!m_window || event.GetEventObject() != m_window)
            return Event_Skip;
        ++m_counts[event.GetEventType()];
        if (event.GetEventType() == wxEVT_MOTION)
            m_lastMotion = static_cast<wxMouseEvent&>(event).GetPosition();
        return Event_Skip;
    }

private:
    wxWindow* m_window = nullptr;
    std::map<wxEventType, int> m_counts;
    wxPoint m_lastMotion;
};

// What a file drag from another window ended with.
struct TMyFileDrag {
    bool started = false;
    bool finished = false;
    wxDragResult result = wxDragNone;
};

// Answers every modal dialog with OK instead of showing it and keeps the
// message of each message box.
class TMyMessageCatcher : public wxModalDialogHook {
public:
    TMyMessageCatcher() { Register(); }
    ~TMyMessageCatcher() override { Unregister(); }

    std::vector<wxString> messages;

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override {}
};

// An image pane filling a frame at the screen's top left, with a user whose
// options are the defaults, pictures made in a temporary directory, and the
// real mouse and keyboard driven through the X server.
class PaneGuiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TMyImagePane& Pane() { return *m_pane; }
    wxScrolledCanvas* Canvas() { return m_pane->GetCanvas(); }

    // The number of undo steps, leaving the history where it was (undo and
    // redo clear the selection).
    int HistorySteps();

    // Pictures of 1000 x 600 (100 x 60 on the canvas at the initial 10 %).
    wxString Picture(const wxString& name, const wxColour& colour, const wxSize& size = wxSize(1000, 600));

    // Display rectangle of cell (column, row) of a grid of 100 x 60 cells.
    static wxRect UniformCell(std::uint64_t column, std::uint64_t row);
    static wxPoint Centre(const wxRect& rect);

    // Drops `files` at a display point through the canvas's drop target, as
    // the toolkit does at the end of a file drag; enables file drops first.
    bool DropAt(const wxPoint& display, const wxArrayString& files);
    bool DropAt(const wxPoint& display, const wxString& file);
    // Drags `file` from a window of another frame to a display point of the
    // canvas with the real toolkit drag and drop, the mouse driven through
    // the X server; enables file drops first and returns when the drag ended.
    TMyFileDrag DragFileFromAnotherWindow(const wxString& file, const wxPoint& display);
    // Puts pictures into a grid of uniform cells, one drop per key, in the
    // order given; each key must be inside the grid or one past its end.
    void Build(const std::vector<std::pair<TMyElementKey, wxString>>& elements);
    // Keys of every element of the construct.
    std::set<TMyElementKey> ElementKeys() const;

    // Real input. Positions are display points of the canvas.
    void MoveTo(const wxPoint& display);
    void Press();
    void Release();
    void Click(const wxPoint& display);
    void RightPress();
    void RightRelease();
    void KeyDown(int key);
    void KeyUp(int key);
    void Escape();
    // Moves in steps beyond the drag threshold, each step delivered.
    void MoveInSteps(const wxPoint& from, const wxPoint& to, int steps = 4);

    // The virtual size the pane gave the canvas (GetVirtualSize alone never
    // reports less than the client size).
    wxSize CanvasExtent();

    // The canvas as its drawing objects paint it, in paint order, on the
    // canvas background; display coordinates.
    wxImage RenderLayers();
    // The screen's pixels of the canvas's client area (what the canvas really painted).
    wxImage CaptureCanvas();

    TMyTempDir m_home;
    TMyTempDir m_files;
    wxFrame* m_frame = nullptr;
    std::unique_ptr<TMyImagePane> m_pane;
    int m_selectionCalls = 0;
    int m_viewCalls = 0;
    int m_zoomCalls = 0;
    wxUIActionSimulator m_sim;
    TMyWindowEventCounter m_events;
    TMyMessageCatcher m_messages;

private:
    // Runs `action` and then the event loop until the canvas has received an
    // event of `type` for which `arrived` holds.
    void AwaitEvent(wxEventType type, const std::function<void()>& action,
                    const std::function<bool()>& arrived = [] { return true; });
    wxStopWatch m_sincePress;
};

bool SameColour(const wxImage& image, const wxPoint& at, const wxColour& colour);

// Whether `grid`, the grid drawn on white, shows inside `compared` exactly
// what `text` drawn alone in `colour` shows there: at the corner of `label`
// for a negative `align`, else aligned in it as the grid's labels are.
bool ShowsGridLabel(const wxImage& grid, const wxString& text, const wxRect& label, int align,
                    const wxRect& compared, const wxColour& colour);
// The screen's pixels of a window's client area (what the window really
// painted), taken through the PNG file `file`.
wxImage CaptureClientArea(wxWindow* window, const wxString& file);
