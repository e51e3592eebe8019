#include <gtest/gtest.h>
#include <wx/dnd.h>
#include <wx/statusbr.h>

#include "app/FrameTestSupport.h"
#include "folder/TMyFolderPane.h"
#include "folder/TMyIconView.h"
#include "pane/TMyDrawObjBase.h"
#include "pane/TMyDropFile.h"
#include "pane/TMyImagePane.h"
#include "support/TMyRealInput.h"

namespace {

// The image pane inside the program's frame: its selection, view and zoom
// changes show in the frame's title and status line.
class PaneInFrameGui : public TMyFrameSession {
protected:
    // Drops `path` at a display point of the canvas as a file drag from the
    // folder pane ends.
    bool Drop(TMyImagePane& pane, const wxPoint& display, const wxString& path)
    {
        pane.EnableFileDrop(true);
        auto* drop = dynamic_cast<TMyDropFile*>(pane.FindDrawObj(KindDropFile));
        if (!drop)
            return false;
        const wxPoint client = pane.GetCanvas()->CalcScrolledPosition(display);
        const bool dropped = drop->GetDropTarget()->OnDropFiles(client.x, client.y, wxArrayString(1, &path));
        pane.EnableFileDrop(false);
        return dropped;
    }

    wxString Picture(const wxString& name)
    {
        wxImage image(400, 300, false);
        image.SetRGB(wxRect(0, 0, 400, 300), 10, 120, 200);
        const wxString path = m_home.File(name);
        EXPECT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG));
        return path;
    }
};

TEST_F(PaneInFrameGui, TitleAndStatusFollowThePane)
{
    const TMyAppStrings& s = GetAppStrings();
    MosaicorFrame& frame = Start();
    TMyImagePane& pane = frame.GetImagePane();
    EXPECT_EQ(frame.GetTitle(), wxString::Format(s.TitleFormat, s.UntitledName, 10.0));
    EXPECT_EQ(frame.GetStatusBar()->GetStatusText(), "");

    // 400 x 300 is 40 x 30 on the canvas at 10 %.
    const wxString a = Picture("a.png");
    ASSERT_TRUE(Drop(pane, wxPoint(60, 60), a));
    EXPECT_EQ(frame.GetTitle(), wxString::Format(s.TitleFormatModified, s.UntitledName, 10.0));
    const wxString status = frame.GetStatusBar()->GetStatusText();
    EXPECT_NE(status.Find(a), wxNOT_FOUND) << status;
    EXPECT_NE(status.Find("400"), wxNOT_FOUND) << status;

    ASSERT_TRUE(Drop(pane, wxPoint(95, 60), Picture("b.png")));
    pane.SelectAll();
    EXPECT_EQ(frame.GetStatusBar()->GetStatusText(), wxString::Format(s.StatusSelectionCountFormat, size_t(2)));

    pane.ZoomIn();
    EXPECT_EQ(frame.GetTitle(), wxString::Format(s.TitleFormatModified, s.UntitledName, 15.0));

    const wxString out = m_home.File("out.png");
    ASSERT_TRUE(pane.Save(out));
    EXPECT_EQ(frame.GetTitle(), wxString::Format(s.TitleFormat, out, 15.0));

    pane.New();
    EXPECT_EQ(frame.GetTitle(), wxString::Format(s.TitleFormat, s.UntitledName, 15.0));
    EXPECT_EQ(frame.GetStatusBar()->GetStatusText(), "");
}

// Escape cancels a drag only when the canvas has the keyboard: a press on it
// must take the focus from the folder list.
TEST_F(PaneInFrameGui, APressOnTheCanvasTakesTheKeyboardFocus)
{
    MosaicorFrame& frame = Start();
    wxWindow* canvas = frame.GetImagePane().GetCanvas();
    frame.GetFolderPane().GetList()->SetFocus();
    ASSERT_TRUE(RunEventLoopUntil([&] { return wxWindow::FindFocus() != canvas; }));
    TMyRealInput input;
    input.Click(canvas->ClientToScreen(wxPoint(20, 20)));
    EXPECT_TRUE(RunEventLoopUntil([&] { return wxWindow::FindFocus() == canvas; }));
}

} // namespace
