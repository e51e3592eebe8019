#include "pane/PaneTestSupport.h"

#include <wx/dcmemory.h>
#include <wx/dnd.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "base/TMyAppStrings.h"
#include "image/TMyImageData.h"
#include "pane/TMyDrawObjBase.h"
#include "pane/TMyDropFile.h"
#include "settings/TMyOptionStore.h"
#include "support/TMySpacedSteps.h"

wxString WritePicture(const TMyTempDir& dir, const wxString& name, const wxSize& size, const wxColour& colour)
{
    wxImage image(size, false);
    image.SetRGB(wxRect(size), colour.Red(), colour.Green(), colour.Blue());
    const wxString path = dir.File(name);
    EXPECT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG)) << path;
    return path;
}

bool SameColour(const wxImage& image, const wxPoint& at, const wxColour& colour)
{
    return image.GetRed(at.x, at.y) == colour.Red() && image.GetGreen(at.x, at.y) == colour.Green()
        && image.GetBlue(at.x, at.y) == colour.Blue();
}

wxImage CaptureClientArea(wxWindow* window, const wxString& file)
{
    const wxRect screen(window->ClientToScreen(wxPoint(0, 0)), window->GetClientSize());
    const wxString command = wxString::Format("import -window root -crop %dx%d+%d+%d +repage png:%s", screen.width,
                                              screen.height, screen.x, screen.y, file);
    EXPECT_EQ(wxExecute(command, wxEXEC_SYNC), 0) << command;
    return wxImage(file, wxBITMAP_TYPE_PNG);
}

int TMyMessageCatcher::Enter(wxDialog* dialog)
{
    if (auto* box = dynamic_cast<wxMessageDialog*>(dialog))
        messages.push_back(box->GetMessage());
    return wxID_OK;
}

void PaneGuiTest::SetUp()
{
    // Every test starts from the default options of a fresh user.
    wxSetEnv("HOME", m_home.Path());
    wxSetEnv("XDG_CONFIG_HOME", m_home.File(".config"));
    ReleaseOptionStore();

    m_frame = new wxFrame(nullptr, wxID_ANY, "pane", wxPoint(0, 0), wxSize(900, 700));
    m_pane = std::make_unique<TMyImagePane>(
        m_frame, [this] { ++m_selectionCalls; }, [this] { ++m_viewCalls; }, [this] { ++m_zoomCalls; });
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(Canvas(), 1, wxEXPAND);
    m_frame->SetSizer(sizer);
    ASSERT_TRUE(ShowAndWaitUntilPainted(Canvas()));
    m_events.Watch(Canvas());
    Canvas()->SetFocus();
    ASSERT_TRUE(RunEventLoopUntil([this] { return wxWindow::FindFocus() == Canvas(); }));
}

void PaneGuiTest::TearDown()
{
    // Leave no button or modifier held for the next test.
    m_sim.MouseUp();
    m_sim.KeyUp(WXK_CONTROL);
    m_sim.KeyUp(WXK_ALT);
    SyncWithXServer();
    m_events.Watch(nullptr);
    m_pane.reset();
    DestroyAndWaitUntilGone(m_frame);
    ReleaseOptionStore();
}

wxString PaneGuiTest::Picture(const wxString& name, const wxColour& colour, const wxSize& size)
{
    return WritePicture(m_files, name, size, colour);
}

wxRect PaneGuiTest::UniformCell(std::uint64_t column, std::uint64_t row)
{
    return wxRect(50 + 100 * int(column), 50 + 60 * int(row), 100, 60);
}

wxPoint PaneGuiTest::Centre(const wxRect& rect)
{
    return wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2);
}

bool PaneGuiTest::DropAt(const wxPoint& display, const wxArrayString& files)
{
    Pane().EnableFileDrop(true);
    auto* drop = dynamic_cast<TMyDropFile*>(Pane().FindDrawObj(KindDropFile));
    EXPECT_NE(drop, nullptr);
    if (!drop)
        return false;
    const wxPoint client = Canvas()->CalcScrolledPosition(display);
    // The toolkit drops only where the target accepted the drag.
    if (drop->GetDropTarget()->OnDragOver(client.x, client.y, wxDragMove) == wxDragNone)
        return false;
    return drop->GetDropTarget()->OnDropFiles(client.x, client.y, files);
}

bool PaneGuiTest::DropAt(const wxPoint& display, const wxString& file)
{
    return DropAt(display, wxArrayString(1, &file));
}

namespace {

// A drag source in another window that starts a file drag when the pointer
// moves with the left button down, as the folder pane does.
class TMyFileDragSource : public wxWindow {
public:
    TMyFileDragSource(wxWindow* parent, const wxString& file, TMyFileDrag& drag)
        : wxWindow(parent, wxID_ANY), m_file(file), m_drag(drag)
    {
        Bind(wxEVT_MOTION, &TMyFileDragSource::OnMotion, this);
    }

private:
    void OnMotion(wxMouseEvent& event)
    {
        if (!event.LeftIsDown() || m_drag.started)
            return;
        m_drag.started = true;
        wxFileDataObject data;
        data.AddFile(m_file);
        wxDropSource source(data, this);
        m_drag.result = source.DoDragDrop(wxDrag_DefaultMove);
        m_drag.finished = true;
    }

    wxString m_file;
    TMyFileDrag& m_drag;
};

}  // namespace

// The steps are spaced in time (each from its own one-shot timer), because the
// drag runs its own event loop and a burst of steps never starts a drag.
TMyFileDrag PaneGuiTest::DragFileFromAnotherWindow(const wxString& file, const wxPoint& display)
{
    TMyFileDrag drag;
    auto* sourceFrame = new wxFrame(nullptr, wxID_ANY, "source", wxPoint(950, 100), wxSize(200, 200));
    auto* source = new TMyFileDragSource(sourceFrame, file, drag);
    EXPECT_TRUE(ShowAndWaitUntilPainted(source));
    Pane().EnableFileDrop(true);

    const wxPoint start = source->ClientToScreen(wxPoint(50, 50));
    const wxPoint target = Canvas()->ClientToScreen(Canvas()->CalcScrolledPosition(display));
    std::vector<TMySpacedSteps::Step> steps;
    steps.push_back([&] { m_sim.MouseMove(start); });
    steps.push_back([&] { m_sim.MouseDown(); });
    for (int i = 1; i <= 12; ++i)
        steps.push_back([&, i] { m_sim.MouseMove(start + (target - start) * i / 12); });
    steps.push_back([&] { m_sim.MouseMove(target + wxPoint(2, 1)); });
    steps.push_back([&] { m_sim.MouseMove(target); });
    steps.push_back([&] { m_sim.MouseUp(); });
    const TMySpacedSteps input(std::move(steps), 60);
    // The drag's own loop has ended once the last step has returned.
    EXPECT_TRUE(RunEventLoopUntil([&] { return input.Done() && drag.finished; }, 30000)) << "the drag never ended";
    EXPECT_TRUE(DestroyAndWaitUntilGone(sourceFrame));
    return drag;
}

void PaneGuiTest::Build(const std::vector<std::pair<TMyElementKey, wxString>>& elements)
{
    std::uint64_t columns = 0;
    std::uint64_t rows = 0;
    for (const auto& [key, path] : elements) {
        ASSERT_TRUE(columns != 0 || key == TMyElementKey(0, 0));
        ASSERT_LE(key.first, columns);
        ASSERT_LE(key.second, rows);
        // Inside the grid at the cell's centre; one past its end in the margin after it.
        const wxRect cell = UniformCell(key.first, key.second);
        const int x = key.first < columns ? Centre(cell).x : cell.x + 10;
        const int y = key.second < rows ? Centre(cell).y : cell.y + 10;
        ASSERT_TRUE(DropAt(wxPoint(x, y), path));
        ASSERT_TRUE(Pane().FindElement(key)) << key.first << "," << key.second;
        columns = std::max(columns, key.first + 1);
        rows = std::max(rows, key.second + 1);
    }
}

std::set<TMyElementKey> PaneGuiTest::ElementKeys() const
{
    std::set<TMyElementKey> keys;
    for (std::uint64_t column = 0; column < 10; ++column)
        for (std::uint64_t row = 0; row < 10; ++row)
            if (m_pane->FindElement({column, row}))
                keys.emplace(column, row);
    return keys;
}

// The counter sees the event before the canvas's handlers, which run in the
// same dispatch: once it is counted and the loop polls, they have run.
void PaneGuiTest::AwaitEvent(wxEventType type, const std::function<void()>& action,
                             const std::function<bool()>& arrived)
{
    const int before = m_events.Count(type);
    action();
    ASSERT_TRUE(RunEventLoopUntil([&] { return m_events.Count(type) > before && arrived(); }))
        << "the canvas never received event " << type;
}

void PaneGuiTest::MoveTo(const wxPoint& display)
{
    const wxPoint client = Canvas()->CalcScrolledPosition(display);
    const wxPoint screen = Canvas()->ClientToScreen(client);
    if (wxGetMousePosition() == screen)
        return;
    if (wxFindWindowAtPoint(screen) == Canvas()) {
        AwaitEvent(wxEVT_MOTION, [&] { m_sim.MouseMove(screen); }, [&] { return m_events.LastMotion() == client; });
        return;
    }
    // A tip shown there takes the motion (and goes, as the pointer is on it):
    // the canvas sees the pointer leave instead.
    m_sim.MouseMove(screen);
    ASSERT_TRUE(RunEventLoopUntil([&] { return wxGetMousePosition() == screen; }));
    SyncWithXServer();
}

// A second press within the double-click time would reach the canvas as a
// double click, not as a press.
void PaneGuiTest::Press()
{
    const long wait = wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC) + 50 - m_sincePress.Time();
    if (wait > 0)
        RunEventLoopFor(int(wait));
    AwaitEvent(wxEVT_LEFT_DOWN, [&] { m_sim.MouseDown(); });
    m_sincePress.Start();
}

void PaneGuiTest::Release()
{
    AwaitEvent(wxEVT_LEFT_UP, [&] { m_sim.MouseUp(); });
}

void PaneGuiTest::Click(const wxPoint& display)
{
    MoveTo(display);
    Press();
    Release();
}

void PaneGuiTest::RightPress()
{
    const long wait = wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC) + 50 - m_sincePress.Time();
    if (wait > 0)
        RunEventLoopFor(int(wait));
    AwaitEvent(wxEVT_RIGHT_DOWN, [&] { m_sim.MouseDown(wxMOUSE_BTN_RIGHT); });
    m_sincePress.Start();
}

void PaneGuiTest::RightRelease()
{
    AwaitEvent(wxEVT_RIGHT_UP, [&] { m_sim.MouseUp(wxMOUSE_BTN_RIGHT); });
}

// The pane reads modifiers from the X server's key state: the step is done
// once the server shows it.
void PaneGuiTest::KeyDown(int key)
{
    m_sim.KeyDown(key);
    ASSERT_TRUE(RunEventLoopUntil([key] { return wxGetKeyState(wxKeyCode(key)); }));
}

void PaneGuiTest::KeyUp(int key)
{
    m_sim.KeyUp(key);
    ASSERT_TRUE(RunEventLoopUntil([key] { return !wxGetKeyState(wxKeyCode(key)); }));
}

void PaneGuiTest::Escape()
{
    AwaitEvent(wxEVT_KEY_UP, [&] { m_sim.Char(WXK_ESCAPE); });
}

void PaneGuiTest::MoveInSteps(const wxPoint& from, const wxPoint& to, int steps)
{
    for (int i = 1; i <= steps; ++i)
        MoveTo(from + wxPoint((to.x - from.x) * i / steps, (to.y - from.y) * i / steps));
}

wxSize PaneGuiTest::CanvasExtent()
{
    Canvas()->SetClientSize(1, 1);
    const wxSize extent = Canvas()->GetVirtualSize();
    m_frame->Layout();
    return extent;
}

wxImage PaneGuiTest::RenderLayers()
{
    const wxSize size = Canvas()->GetVirtualSize();
    wxBitmap bitmap(size);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(GetAppStrings().CanvasBackground));
        dc.Clear();
        for (int kind = KindShowImages; kind <= KindOperation; ++kind)
            if (TMyDrawObjBase* object = Pane().FindDrawObj(kind))
                object->Draw(dc);
    }
    return bitmap.ConvertToImage();
}

wxImage PaneGuiTest::CaptureCanvas()
{
    // Painted afresh, and the server has what the paint drew before the
    // screenshot is taken.
    EXPECT_TRUE(ShowAndWaitUntilPainted(Canvas()));
    SyncWithXServer();
    return CaptureClientArea(Canvas(), m_files.File("screen.png"));
}

int PaneGuiTest::HistorySteps()
{
    int steps = 0;
    while (Pane().CanUndo()) {
        Pane().Undo();
        ++steps;
    }
    for (int i = 0; i < steps; ++i)
        Pane().Redo();
    return steps;
}

bool ShowsGridLabel(const wxImage& grid, const wxString& text, const wxRect& label, int align,
                    const wxRect& compared, const wxColour& colour)
{
    wxBitmap expected(grid.GetSize());
    {
        wxMemoryDC dc(expected);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetTextForeground(colour);
        if (align < 0)
            dc.DrawText(text, label.GetPosition());
        else
            dc.DrawLabel(text, label, align);
    }
    const wxImage want = expected.ConvertToImage().GetSubImage(compared);
    const wxImage have = grid.GetSubImage(compared);
    return std::equal(have.GetData(), have.GetData() + compared.width * compared.height * 3, want.GetData());
}
