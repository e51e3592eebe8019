#include <gtest/gtest.h>
#include <wx/filename.h>

#include <unistd.h>

#include <cstdlib>

#include "image/TMyImageData.h"
#include "pane/PaneTestSupport.h"
#include "support/OutsideFileSupport.h"
#include "support/TMyBusyDisplayWorkers.h"

namespace {

const wxColour Red(200, 30, 30);

// Long enough for any drop of a small file on a busy machine; a reader
// waiting for a pipe is set free after it so that the test can report it.
constexpr int DropBoundMs = 10000;

using DropFileGui = PaneGuiTest;

// Things named like a picture that are no regular file, dropped on the
// canvas: each is refused at once like an unreadable picture, and the
// construct stays as it was.
TEST_F(DropFileGui, AnythingButARegularFileIsRefusedAtOnce)
{
    Build({{{0, 0}, Picture("a.png", Red)}});
    const int steps = HistorySteps();
    const wxString pipe = m_files.File("pipe.jpg");
    ASSERT_TRUE(MakeFifo(pipe));
    ASSERT_EQ(::symlink("/dev/zero", m_files.File("zero.jpg").fn_str()), 0);
    ASSERT_TRUE(wxFileName::Mkdir(m_files.File("folder.png")));
    const struct {
        const char* name;
        wxString path;
    } cases[] = {
        {"named pipe", pipe},
        {"link to /dev/zero", m_files.File("zero.jpg")},
        {"directory", m_files.File("folder.png") + "/"},
    };
    // A new column after the element.
    const wxPoint target(UniformCell(1, 0).x + 10, Centre(UniformCell(0, 0)).y);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t messages = m_messages.messages.size();
        TMyHangGuard guard(DropBoundMs, [&] { ReleaseFifoReaders(pipe); });
        EXPECT_FALSE(DropAt(target, c.path));
        EXPECT_FALSE(guard.Disarm()) << "the drop waited";
        ASSERT_EQ(m_messages.messages.size(), messages + 1);
        EXPECT_EQ(m_messages.messages.back(), "Failed to get image.");
    }
    EXPECT_EQ(ElementKeys(), (std::set<TMyElementKey>{{0, 0}}));
    EXPECT_EQ(HistorySteps(), steps);
}

// A picture swapped for a pipe while the drop reads it: the drop keeps to
// the file it opened and places the picture; the next refresh finds the
// pipe and shows the placeholder of the picture's size. Nothing waits.
TEST_F(DropFileGui, APictureSwappedForAPipeWhileDroppedBecomesAPlaceholder)
{
    const wxString path = m_files.File("large.jpg");
    ASSERT_TRUE(WriteLargeJpeg(path, wxSize(3000, 2000)));
    TMyFifoOnOpen swap(path);
    TMyHangGuard guard(DropBoundMs, [&] { ReleaseFifoReaders(path); });

    const bool dropped = DropAt(wxPoint(700, 500), path);
    // The drop decodes little; it may be done before the swap comes.
    ASSERT_TRUE(swap.WaitUntilReplaced(DropBoundMs));
    Pane().RefreshView();

    EXPECT_FALSE(guard.Disarm()) << "the pane waited for the pipe";
    EXPECT_TRUE(dropped);
    EXPECT_TRUE(m_messages.messages.empty());
    const TMyImageData& element = Pane().FindElement({0, 0});
    ASSERT_TRUE(element);
    EXPECT_FALSE(element.IsValid());
    EXPECT_EQ(wxSize(element.GetWidth(), element.GetHeight()), wxSize(3000, 2000));
    EXPECT_EQ(wxSize(element.GetDisplayWidth(), element.GetDisplayHeight()), wxSize(300, 200));
}

bool NearColour(const wxImage& image, const wxPoint& at, const wxColour& colour)
{
    constexpr int Tolerance = 12;
    return image.IsOk() && std::abs(image.GetRed(at.x, at.y) - colour.Red()) <= Tolerance
        && std::abs(image.GetGreen(at.x, at.y) - colour.Green()) <= Tolerance
        && std::abs(image.GetBlue(at.x, at.y) - colour.Blue()) <= Tolerance;
}

// A JPEG dropped while every display worker is busy is placed at once, laid
// out from its header, and left out of the canvas; once its picture is made
// the canvas paints it without anything else asking for a repaint.
TEST_F(DropFileGui, AJpegsPictureIsPaintedWhenItsWorkerHasMadeIt)
{
    const wxString path = m_files.File("red.jpg");
    wxImage red(1000, 600, false);
    red.SetRGB(wxRect(red.GetSize()), Red.Red(), Red.Green(), Red.Blue());
    ASSERT_TRUE(red.SaveFile(path, wxBITMAP_TYPE_JPEG));
    const wxPoint centre = Centre(UniformCell(0, 0));

    TMyBusyDisplayWorkers busy;
    ASSERT_TRUE(DropAt(centre, path));
    const TMyImageData& element = Pane().FindElement({0, 0});
    ASSERT_TRUE(element);
    EXPECT_TRUE(element.IsDisplayPending());
    EXPECT_EQ(wxSize(element.GetDisplayWidth(), element.GetDisplayHeight()), wxSize(100, 60));
    // Drawn off the screen: reading the screen makes the toolkit paint again.
    EXPECT_FALSE(NearColour(RenderLayers(), centre, Red)) << "drawn before its picture was made";

    // The drop's own repaint is over before the picture can come; a paint
    // once the picture is there draws it. The screen is read only afterwards.
    ASSERT_TRUE(SettleWindows());
    bool paintedPicture = false;
    const auto onPaint = [&](wxPaintEvent& event) {
        event.Skip();
        paintedPicture = paintedPicture || !element.IsDisplayPending();
    };
    Canvas()->Bind(wxEVT_PAINT, onPaint);
    busy.Release();
    EXPECT_TRUE(RunEventLoopUntil([&] { return paintedPicture; })) << "the picture was never painted";
    Canvas()->Unbind(wxEVT_PAINT, onPaint);
    SyncWithXServer();
    EXPECT_TRUE(NearColour(CaptureClientArea(Canvas(), m_files.File("screen.png")), centre, Red));
    EXPECT_TRUE(element.IsValid());
    EXPECT_TRUE(m_messages.messages.empty());
}

} // namespace
