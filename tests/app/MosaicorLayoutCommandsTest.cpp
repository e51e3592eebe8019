/*
 * Drives the frame's open-layout and save-layout commands the way a user would. The fixture builds
 * a three-picture construct outside the window, writes it as a layout file and keeps the construct
 * for comparison. Native file dialogs are answered by NativeDialogDriver, and message boxes by
 * MessageBoxes in the order given. The tests check the pane's zoom, elements, title and undo
 * history after an open, and the proposed name and title after a save. They also check that a
 * refused or damaged open changes nothing, that missing sources are named in one message, and that
 * the executable started with a layout argument shows that layout's title.
 */
#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/process.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include <cstring>

#include "../construct/ConstructTestSupport.h"
#include "app/FrameDialogDrivers.h"
#include "app/FrameTestSupport.h"
#include "construct/TMyLayoutDocument.h"
#include "pane/TMyImagePane.h"

namespace {

class LayoutCommandsTest : public TMyCommandSession {
protected:
    // Goes by the enabled state of the command's toolbar tool.
    bool IsEnabled(TMyCommandIndex command) { return IsToolEnabled(command); }

    void Run(TMyCommandIndex command)
    {
        // A failed ASSERT returns from Run, so a disabled tool is never clicked.
        ASSERT_TRUE(IsEnabled(command));
        ClickTool(command);
    }

    // A layout of three pictures, one turned and trimmed, shown at 35 %,
    // built without the window; the construct stays for comparisons.
    wxString WriteLayout(TMyConstruct& construct)
    {
        // Zoom 1.0 applies only while the files are put; the document below is saved with 0.35.
        construct.SetZoom(1.0);
        // Each PutFile must succeed, or the later comparisons would cover fewer than three
        // elements.
        EXPECT_TRUE(construct.PutFile({false, false}, WritePattern(m_files, "a.png", 60, 40, 1), {0, 0}));
        EXPECT_TRUE(construct.PutFile({false, false}, WritePattern(m_files, "b.png", 30, 50, 2), {1, 0}));
        EXPECT_TRUE(construct.PutFile({false, false}, WritePattern(m_files, "c.png", 20, 20, 3), {0, 1}));
        // Only the element at {1,0} is turned, aligned and trimmed, one trim negative, so the
        // round trip covers rotation, alignment and trims together.
        construct.RotateElement({1, 0}, true);
        construct.SetAlignTrim({1, 0}, TMyAlignFlags(true, false, false, true), TMyTrims(3, -5, 0, 4));
        wxString error;
        const wxString path = m_files.File("trip.mosaic");
        // The saved zoom 0.35 is what the opened pane must take over and the title shows as 35%.
        EXPECT_TRUE(TMyLayoutDocument::FromConstruct(construct, 0.35).Save(path, error)) << error;
        return path;
    }

    // Opens through the command and its file dialog.
    void OpenThroughDialog(const wxString& path)
    {
        // Built before the command runs so it is ready when the dialog appears; it lives only as
        // long as this helper.
        NativeDialogDriver driver(m_modal, path);
        Run(CmdOpenLayout);
        EXPECT_FALSE(driver.timedOut) << "the open dialog did not take the path";
        // Exactly one file dialog: the command neither skipped it nor asked twice.
        EXPECT_EQ(1, driver.proposal.shown);
    }

    TMyTempDir m_files;
};

TEST_F(LayoutCommandsTest, OpenedLayoutReplacesTheConstructAsOneStepAtItsZoomAndNamesTheTitle)
{
    StartFrame();
    TMyConstruct construct;
    const wxString layout = WriteLayout(construct);
    EXPECT_TRUE(IsEnabled(CmdOpenLayout));
    // An empty construct has nothing to save, so save-layout starts disabled.
    EXPECT_FALSE(IsEnabled(CmdSaveLayout)) << "nothing to save in an empty construct";
    EXPECT_TRUE(m_frame->GetTitle().StartsWith("Untitled - Mosaicor"));

    OpenThroughDialog(layout);
    EXPECT_DOUBLE_EQ(0.35, Pane().GetZoom());
    // Every element of the kept construct must be in the pane under the same key with the same
    // path, trim and rotation.
    for (const auto& [key, element] : construct.GetElements()) {
        const TMyImageData& opened = Pane().FindElement(key);
        ASSERT_TRUE(opened) << key.first << "," << key.second;
        EXPECT_EQ(element.GetPath(), opened.GetPath());
        EXPECT_EQ(element.GetTrim(), opened.GetTrim());
        EXPECT_EQ(element.GetRotation(), opened.GetRotation());
    }
    // The star marks unsaved work; the title carries the layout path and the zoom as a percentage.
    EXPECT_EQ("*" + layout + " - Mosaicor [35%]", m_frame->GetTitle());
    EXPECT_TRUE(IsEnabled(CmdSaveLayout));

    // The picture is the one the layout's construct makes.
    const wxString fromPane = m_files.File("pane.png");
    // The pane's saved picture must match, byte for byte, the one TMyConstructLayout renders from
    // the construct directly.
    ASSERT_TRUE(Pane().Save(fromPane));
    TMyConstructLayout geometry;
    geometry.Update(construct);
    ASSERT_TRUE(geometry.Save(construct, m_files.File("model.png")));
    EXPECT_EQ(ReadBytes(m_files.File("model.png")), ReadBytes(fromPane));

    // One history step: undo gives back the empty construct.
    Run(CmdUndo);
    // A single undo empties the pane and leaves nothing to undo, so the open was one history step.
    EXPECT_TRUE(Pane().IsEmpty());
    EXPECT_FALSE(Pane().CanUndo());
}

TEST_F(LayoutCommandsTest, SavingALayoutNamesTheTitleButLeavesTheOutputQuestion)
{
    StartFrame();
    TMyConstruct construct;
    // Opened directly through the frame, without a dialog.
    ASSERT_TRUE(m_frame->OpenLayout(WriteLayout(construct)));
    const wxString saved = m_files.File("again.mosaic");
    {
        NativeDialogDriver driver(m_modal, saved);
        Run(CmdSaveLayout);
        EXPECT_FALSE(driver.timedOut);
        // The save dialog proposes the name of the layout that was opened.
        EXPECT_EQ("trip.mosaic", driver.proposal.fileName);
    }
    TMyLayoutDocument document;
    wxString error;
    ASSERT_TRUE(document.Load(saved, error)) << error;
    EXPECT_EQ(construct.GetElements().size(), document.GetEntries().size());
    EXPECT_TRUE(m_frame->GetTitle().StartsWith("*" + saved + " - ")) << m_frame->GetTitle();
    // Saving the layout does not count as saving the picture output.
    EXPECT_FALSE(Pane().IsSaved()) << "a layout is not the construct's output";

    // New still asks, then the construct is untitled again.
    {
        // Yes answers the not-saved question that New asks; exactly one box is expected.
        MessageBoxes boxes({wxID_YES});
        Run(CmdNew);
        ASSERT_EQ(1u, boxes.boxes.size());
        EXPECT_EQ(GetAppStrings().MsgConstructNotSaved, boxes.boxes[0].message);
    }
    EXPECT_TRUE(m_frame->GetTitle().StartsWith("Untitled - Mosaicor")) << m_frame->GetTitle();
}

TEST_F(LayoutCommandsTest, OpeningAsksFirstAndADamagedLayoutChangesNothing)
{
    StartFrame();
    TMyConstruct construct;
    const wxString layout = WriteLayout(construct);
    ASSERT_TRUE(m_frame->OpenLayout(layout));
    const wxString title = m_frame->GetTitle();
    {
        // No to the question before opening stops the command, so no file dialog is shown.
        MessageBoxes boxes({wxID_NO});
        NativeDialogDriver driver(m_modal, layout);
        Run(CmdOpenLayout);
        EXPECT_EQ(1u, boxes.boxes.size());
        EXPECT_EQ(0, driver.proposal.shown) << "no file dialog after No";
    }
    const wxString damaged = m_files.File("damaged.mosaic");
    {
        wxFFile file(damaged, "w");
        // A layout claiming version 9, which the reader refuses with a message mentioning a newer
        // version.
        file.Write(wxString("<mosaic version=\"9\" zoom=\"1\"/>"));
    }
    {
        // Yes gives up the current construct and OK closes the error box; the second box carries
        // the reader's message.
        MessageBoxes boxes({wxID_YES, wxID_OK});
        OpenThroughDialog(damaged);
        ASSERT_EQ(2u, boxes.boxes.size());
        EXPECT_TRUE(boxes.boxes[1].message.Contains("newer")) << boxes.boxes[1].message;
    }
    // The refused open leaves the title, the elements and the undo history as they were.
    EXPECT_EQ(title, m_frame->GetTitle());
    EXPECT_EQ(construct.GetElements().size(), Pane().GetLayout().GetEntries().size());
    EXPECT_TRUE(Pane().CanUndo());
}

TEST_F(LayoutCommandsTest, MissingSourcesAreToldInOneMessageAfterOpening)
{
    StartFrame();
    TMyConstruct construct;
    const wxString layout = WriteLayout(construct);
    // a.png and c.png are removed after the layout is written; opening still succeeds and names
    // only those two, in one box.
    ASSERT_TRUE(wxRemoveFile(m_files.File("a.png")));
    ASSERT_TRUE(wxRemoveFile(m_files.File("c.png")));
    MessageBoxes boxes;
    ASSERT_TRUE(m_frame->OpenLayout(layout));
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_TRUE(boxes.boxes[0].message.Contains(m_files.File("a.png")));
    EXPECT_TRUE(boxes.boxes[0].message.Contains(m_files.File("c.png")));
    EXPECT_FALSE(boxes.boxes[0].message.Contains(m_files.File("b.png")));
    // The missing source leaves no valid element at {0,0}, while {1,0} keeps its picture.
    EXPECT_FALSE(Pane().FindElement({0, 0}).IsValid());
    EXPECT_TRUE(Pane().FindElement({1, 0}).IsValid());
}

// The program started with a layout as its argument, as the desktop starts it
// for a double-clicked file: its window appears named after the layout.
TEST_F(LayoutCommandsTest, TheProgramStartedWithALayoutShowsIt)
{
    TMyConstruct construct;
    const wxString layout = WriteLayout(construct);
    // The layout path is quoted as one argument, and the start is asynchronous so the test can
    // poll for the window.
    const long pid = wxExecute(wxString(MOSAICOR_EXECUTABLE) + " '" + layout + "'", wxEXEC_ASYNC);
    ASSERT_GT(pid, 0);
    const wxString expected = "*" + layout + " - Mosaicor [35%]";
    wxString title;
    // Polls for up to 20000 ms: xdotool lists the process's visible windows matching Mosaicor, and
    // each window's name is compared with the expected title.
    RunEventLoopUntil([&] {
        wxArrayString windows, errors, names;
        wxExecute(wxString::Format("xdotool search --onlyvisible --pid %ld --name Mosaicor", pid), windows, errors,
                  wxEXEC_SYNC);
        for (const wxString& window : windows) {
            wxExecute("xdotool getwindowname " + window, names, errors, wxEXEC_SYNC);
            if (!names.empty() && names[0] == expected)
                title = names[0];
        }
        return !title.empty();
    }, 20000);
    // Killed whether or not the title appeared, so the process does not outlive the test.
    wxProcess::Kill(pid, wxSIGKILL);
    EXPECT_EQ(expected, title);
}

} // namespace
