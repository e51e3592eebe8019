/*
 * Test helpers for driving canvas operations and their dialogs. ColourBounds scans a rendered
 * image for one colour. RunScripted runs a modal Run while a one-shot timer plays a script and
 * then presses a close button. PressButton and TMyButtonSpy send and count button events.
 * OperationCanvasTest keeps a construct, its layout, a selection and an optional canvas operation
 * on a scrolled canvas in the main frame. Every change to the construct goes through UpdateView,
 * so layout and virtual size follow it, and Render paints the same two layers as the canvas's
 * OnDraw.
 */
#include "operations/OperationTestSupport.h"

#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/timer.h>

#include <algorithm>
#include <climits>

#include "construct/TMyConstructLayout.h"
#include "image/TMyImageData.h"
#include "operations/NMyOperationCommands.h"
#include "support/GuiTestSupport.h"

wxRect ColourBounds(const wxImage& image, const wxColour& colour, const wxRect& area)
{
    // Sentinels: left keeps INT_MAX only when no pixel matched, which is how the empty case is
    // detected below.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    // Clipping to the image first keeps every SameColour call inside the image, whatever area the
    // caller passes.
    const wxRect clipped = area.Intersect(wxRect(image.GetSize()));
    // GetBottom and GetRight are inclusive (y + height - 1), hence the + 1 in both loop limits.
    for (int y = clipped.y; y < clipped.GetBottom() + 1; ++y) {
        for (int x = clipped.x; x < clipped.GetRight() + 1; ++x) {
            if (!SameColour(image, wxPoint(x, y), colour))
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (left == INT_MAX)
        return wxRect();
    // The two-point constructor includes both corners, so a single matching pixel at (5, 7) gives
    // a 1 x 1 rectangle at (5, 7).
    return wxRect(wxPoint(left, top), wxPoint(right, bottom));
}

namespace {

class TMyScriptTimer : public wxTimer {
public:
    explicit TMyScriptTimer(std::function<void()> run) : m_run(std::move(run)) {}
    void Notify() override { m_run(); }

private:
    std::function<void()> m_run;
};

// Paints the construct and the operation as the pane's canvas does.
class TMyTestCanvas : public wxScrolledCanvas {
public:
    TMyTestCanvas(wxWindow* parent, std::function<void(wxDC&)> paint)
        : wxScrolledCanvas(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL | wxHSCROLL),
          m_paint(std::move(paint))
    {
        SetBackgroundColour(wxColour(240, 240, 240));
        SetScrollRate(10, 10);
    }
    void OnDraw(wxDC& dc) override { m_paint(dc); }

private:
    std::function<void(wxDC&)> m_paint;
};

} // namespace

bool RunScripted(const std::function<bool()>& run, wxDialog* const& dialog,
                 const std::function<void(int& closeId)>& script)
{
    // The lambda captures by reference, which is valid because the timer lives on this stack frame
    // and can only fire inside run()'s event loop. The dialog pointer is read when the timer
    // fires, not when it starts. A failed ASSERT only returns from the script, so the close button
    // is still pressed and Run can return.
    TMyScriptTimer timer([&] {
        int closeId = wxID_CANCEL;
        script(closeId);
        if (closeId != wxID_NONE)
            PressButton(dialog, closeId);
    });
    // Started before run() so that it fires inside the dialog's own event loop; if run() returns
    // first, the timer's destructor stops it.
    timer.StartOnce(100);
    return run();
}

void PressButton(wxDialog* dialog, int id)
{
    auto* button = dynamic_cast<wxButton*>(dialog->FindWindow(id));
    // In a void function a failed ASSERT returns from PressButton only, so no event is sent for a
    // missing button.
    ASSERT_NE(button, nullptr);
    // Built like the event a click produces, with the button as its source, so handlers that check
    // GetEventObject see what they see for a real click.
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

TMyButtonSpy::TMyButtonSpy(wxDialog* dialog, int id)
    : m_button(dynamic_cast<wxButton*>(dialog->FindWindow(id)))
{
    // EXPECT rather than ASSERT, so the spy is still constructed; with a null button nothing is
    // bound and Count stays 0.
    EXPECT_NE(m_button, nullptr) << "no button " << id;
    // Bound after the owner's handler, so it runs first.
    if (m_button)
        m_button->Bind(wxEVT_BUTTON, &TMyButtonSpy::OnButton, this);
}

TMyButtonSpy::~TMyButtonSpy()
{
    // The weak reference is null once the dialog has destroyed the button, and then there is
    // nothing to unbind.
    if (m_button)
        m_button->Unbind(wxEVT_BUTTON, &TMyButtonSpy::OnButton, this);
}

void TMyButtonSpy::OnButton(wxCommandEvent& event)
{
    ++m_count;
    // Skip passes the event on, so the dialog's own handler still closes it.
    event.Skip();
}

void OperationCanvasTest::SetUp()
{
    DialogTest::SetUp();
    // The canvas paints the construct first and the operation over it, the same order Render uses.
    m_canvas = new TMyTestCanvas(MainFrame(), [this](wxDC& dc) {
        m_layout.DrawDisplay(dc, m_construct);
        if (m_operation)
            m_operation->Draw(dc);
    });
    MainFrame()->SendSizeEvent();
    // SetZoom also calls UpdateView; no operation exists yet, so ZoomChanged is not called here.
    SetZoom(0.5);
    UpdateView();
    Settle();
}

void OperationCanvasTest::TearDown()
{
    // The operation was made from Context(), which hands it the canvas and members of this
    // fixture, so it is destroyed before the base teardown runs.
    m_operation.reset();
    DialogTest::TearDown();
}

void OperationCanvasTest::Put(const TMyElementKey& key, const wxSize& size, const wxColour& colour)
{
    // The file name encodes key and size, so each key gets its own file: key {1, 0} at 200 x 160
    // gives "c1-r0-200x160.png".
    const wxString name = wxString::Format("c%llu-r%llu-%dx%d.png", (unsigned long long)key.first,
                                           (unsigned long long)key.second, size.x, size.y);
    ASSERT_TRUE(m_construct.PutFile(TMyInsertFlags(false, false), WritePicture(m_files, name, size, colour), key));
    UpdateView();
}

void OperationCanvasTest::SetZoom(double zoom)
{
    m_construct.SetZoom(zoom);
    UpdateView();
    // Called after UpdateView, so the operation reacts to the layout at the new zoom.
    if (m_operation)
        m_operation->ZoomChanged();
}

void OperationCanvasTest::SetAlignTrim(const TMyElementKey& key, const TMyAlignFlags& align, const TMyTrims& trims)
{
    m_construct.SetAlignTrim(key, align, trims);
    UpdateView();
}

void OperationCanvasTest::UpdateView()
{
    m_layout.Update(m_construct);
    // The virtual size comes from the layout, so the scroll range and Render cover the whole
    // construct.
    m_canvas->SetVirtualSize(m_layout.CanvasSize());
    m_canvas->Refresh();
}

TMyOperationContext OperationCanvasTest::Context()
{
    // The aggregate's order must follow TMyOperationContext's members. Align/trim changes go back
    // through SetAlignTrim, so the layout is refreshed; split requests are only recorded.
    return TMyOperationContext{
        m_canvas, m_construct, m_layout, m_selection,
        [this](const TMyElementKey& key, const TMyAlignFlags& align, const TMyTrims& trims) {
            SetAlignTrim(key, align, trims);
        },
        [this](const std::vector<std::uint64_t>& columns, const std::vector<std::uint64_t>& rows, int x, int y) {
            m_splitCalls.push_back({columns, rows, x, y});
        }};
}

void OperationCanvasTest::SetOperation(wxDialog* dialog)
{
    // The old operation goes first. Calling again with the same dialog rebuilds the operation for
    // the current selection.
    m_operation.reset();
    if (dialog)
        m_operation = NMyOperationCommands::CreateCanvasOperation(Context(), dialog);
    m_canvas->Refresh();
}

wxImage OperationCanvasTest::Render()
{
    // The bitmap has the virtual size and no scroll offset, so pixel coordinates in the image are
    // display coordinates.
    const wxSize size = m_canvas->GetVirtualSize();
    wxBitmap bitmap(size);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(m_canvas->GetBackgroundColour()));
        dc.Clear();
        m_layout.DrawDisplay(dc, m_construct);
        if (m_operation)
            m_operation->Draw(dc);
    }
    return bitmap.ConvertToImage();
}

wxPoint OperationCanvasTest::Screen(const wxPoint& display) const
{
    // CalcScrolledPosition turns a display point into a client point, which ClientToScreen then
    // maps to the screen.
    return m_canvas->ClientToScreen(m_canvas->CalcScrolledPosition(display));
}

wxRect OperationCanvasTest::ElementRect(const TMyElementKey& key) const
{
    const TMyImageData& element = m_construct.FindElement(key);
    const wxSize size(element.GetDisplayTrimmedWidth(), element.GetDisplayTrimmedHeight());
    // The element's trimmed display size is placed in its cell by its alignment, as the layout
    // draws it.
    return wxRect(TMyConstructLayout::PlaceInCell(m_layout.CellRect(key), size, element.GetAlign()), size);
}
