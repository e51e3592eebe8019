#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/dnd.h>
#include <wx/imaglist.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/spinctrl.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include <functional>
#include <vector>

#include "app/FrameTestSupport.h"
#include "app/TMyActionManager.h"
#include "app/TMyPaneSplitter.h"
#include "folder/TMyFolderPane.h"
#include "folder/TMyIconView.h"
#include "image/ImageTestSupport.h"
#include "image/TMyImageData.h"
#include "pane/TMyImagePane.h"
#include "settings/OptionsDialogDriver.h"
#include "settings/TMyDialogOption.h"

namespace {

using Step = TMyOptionsDialogDriver::Step;

// Pixels of `image` within `tolerance` of `colour`, and the box around them.
struct ColourArea {
    int count = 0;
    wxRect box;
};

ColourArea FindColour(const wxImage& image, const wxColour& colour, int tolerance = 0)
{
    ColourArea area;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (std::abs(image.GetRed(x, y) - colour.Red()) <= tolerance &&
                std::abs(image.GetGreen(x, y) - colour.Green()) <= tolerance &&
                std::abs(image.GetBlue(x, y) - colour.Blue()) <= tolerance) {
                area.box = area.count++ ? area.box.Union(wxRect(x, y, 1, 1)) : wxRect(x, y, 1, 1);
            }
    return area;
}

const wxColour TurnedColour(220, 20, 20);

// A 200 x 100 JPEG whose Exif orientation (6) turns it upright to 100 x 200.
std::string TurnedJpeg()
{
    wxImage wide(200, 100);
    wide.SetRGB(wxRect(0, 0, 200, 100), TurnedColour.Red(), TurnedColour.Green(), TurnedColour.Blue());
    TMyExifLayout exif;
    exif.orientation = 6;
    return InsertSegments(Encode(wide, wxBITMAP_TYPE_JPEG), 0, {ExifSegment(exif)});
}

// The JPEG quality ImageMagick reads from a file's quantisation tables.
long JpegQuality(const wxString& path)
{
    wxArrayString output, errors;
    if (wxExecute("identify -format %Q " + path, output, errors, wxEXEC_SYNC) != 0 || output.empty())
        return -1;
    long quality = -1;
    output[0].ToLong(&quality);
    return quality;
}

// The user runs the real program: the frame with its panes, started and
// ended as the program does, and the Option command with the options dialog.
class OptionCommandTest : public TMyFrameSession {
protected:
    TMyImagePane& Pane() { return m_frame->GetImagePane(); }
    TMyFolderPane& Folder() { return m_frame->GetFolderPane(); }
    wxSplitterWindow* Splitter() { return m_frame->GetPaneSplitter().GetSplitter(); }
    wxWindow* Canvas() { return Pane().GetCanvas(); }
    wxWindow* FolderWindow() { return Folder().GetWindow(); }
    TMyDialogOption* Dialog() const { return m_user.Dialog(); }

    // Clicks the Option tool while `steps` play the user in the dialog.
    void RunOption(std::vector<Step> steps)
    {
        // The session answers every modal dialog with Cancel; this one must show.
        m_modal.Unregister();
        m_user.Run(
            [this] {
                wxToolBarToolBase* tool = m_frame->GetCommand(CmdOption).GetTool();
                EXPECT_TRUE(tool->GetToolBar()->GetToolEnabled(tool->GetId()));
                tool->GetToolBar()->OnLeftClick(tool->GetId(), tool->IsToggled());
                return true;
            },
            std::move(steps));
        m_user.Reset();
        m_modal.Register();
        SyncWithXServer();
    }

    // Opens the options dialog, lets `change` set its controls and presses OK.
    void ChangeOptions(const std::function<void(TMyDialogOption&)>& change)
    {
        RunOption({m_user.WaitForDialog(), Do([&] { change(*Dialog()); }), m_user.Press(wxID_OK)});
    }

    // Drops a file on the canvas as the end of a drag from the folder list does.
    void Drop(const wxString& path, const wxPoint& at)
    {
        Pane().EnableFileDrop(true);
        auto* target = dynamic_cast<wxFileDropTarget*>(Canvas()->GetDropTarget());
        ASSERT_NE(target, nullptr);
        ASSERT_NE(target->OnDragOver(at.x, at.y, wxDragCopy), wxDragNone);
        ASSERT_TRUE(target->OnDropFiles(at.x, at.y, wxArrayString(1, &path)));
        Pane().EnableFileDrop(false);
        SyncWithXServer();
    }

    // A picture of one colour in the pictures directory.
    wxString Picture(const wxString& name, const wxSize& size, const wxColour& colour)
    {
        wxImage image(size);
        image.SetRGB(wxRect(size), colour.Red(), colour.Green(), colour.Blue());
        const wxString path = m_pictures.File(name);
        EXPECT_TRUE(image.SaveFile(path));
        return path;
    }

    // The canvas as the screen shows it, without asking it to paint.
    wxImage ScreenOfCanvas()
    {
        const wxString file = m_pictures.File("screen.png");
        const wxRect rect(Canvas()->ClientToScreen(wxPoint(0, 0)), Canvas()->GetClientSize());
        const wxString command = wxString::Format("import -window root -crop %dx%d+%d+%d +repage png:%s",
                                                  rect.width, rect.height, rect.x, rect.y, file);
        EXPECT_EQ(wxExecute(command, wxEXEC_SYNC), 0) << command;
        return wxImage(file, wxBITMAP_TYPE_PNG);
    }

    // The canvas on screen once `done` holds for it, or after the wait's bound.
    wxImage WaitForScreen(const std::function<bool(const wxImage&)>& done)
    {
        wxImage shown;
        RunEventLoopUntil([&] {
            shown = ScreenOfCanvas();
            return done(shown);
        });
        return shown;
    }

    // Undo steps the history allows from where it stands; the history is
    // left where it was (a redo that reaches the last entry may trim it).
    int UndoSteps()
    {
        int steps = 0;
        for (; Pane().CanUndo(); ++steps)
            Pane().Undo();
        for (int i = 0; i < steps; ++i)
            Pane().Redo();
        return steps;
    }

    TMyOptionsDialogDriver m_user;
    TMyTempDir m_pictures;
};

// Pictures already in the construct were read with the current Exif
// setting: it can change only while the construct is empty.
TEST_F(OptionCommandTest, ExifCheckBoxIsEnabledOnlyForAnEmptyConstruct)
{
    Start();
    Drop(Picture("one.png", wxSize(300, 200), *wxBLUE), wxPoint(20, 20));
    ASSERT_FALSE(Pane().IsEmpty());

    struct Seen {
        bool enabled = false, noteShown = false;
    };
    auto look = [this](Seen& seen) {
        return m_user.Steps({{m_user.WaitForDialog()},
                             m_user.ShowPageOf("ID_CHECKBOX_USEEXIFORIENTATION"),
                             {Do([this, &seen] {
                                  seen.enabled = Dialog()->CheckBoxUseExifOrientation->IsEnabled();
                                  seen.noteShown = Dialog()->StaticTextUseExifOrientation->IsShownOnScreen();
                              }),
                              m_user.Press(wxID_CANCEL)}});
    };
    Seen withElements{true, false};
    RunOption(look(withElements));
    EXPECT_FALSE(withElements.enabled);
    EXPECT_TRUE(withElements.noteShown);

    Pane().New();
    ASSERT_TRUE(Pane().IsEmpty());
    Seen empty{false, true};
    RunOption(look(empty));
    EXPECT_TRUE(empty.enabled);
    EXPECT_FALSE(empty.noteShown);
}

// Each location puts the folder pane on its side; the image pane keeps the
// size kept for the split's direction, and only the image pane follows the
// frame's size.
TEST_F(OptionCommandTest, FolderPaneLocationMovesThePaneAndKeepsTheImagePaneSize)
{
    const TMyAppStrings& s = GetAppStrings();
    Store(s.RegKeyFormMain, s.ValSashPosition, std::make_pair(260, 180));
    MosaicorFrame& frame = Start();
    ASSERT_EQ(Canvas()->GetSize().x, 260);

    struct Case {
        int location;
        wxSplitMode mode;
        bool imagePaneFirst;
    };
    wxSize kept(260, 180);
    for (const Case& c : {Case{0, wxSPLIT_HORIZONTAL, false}, Case{3, wxSPLIT_VERTICAL, false},
                          Case{2, wxSPLIT_HORIZONTAL, true}, Case{1, wxSPLIT_VERTICAL, true}}) {
        SCOPED_TRACE(c.location);
        ChangeOptions([&](TMyDialogOption& dialog) { dialog.RadioBoxFolderPaneLocation->SetSelection(c.location); });
        EXPECT_EQ(GetOptionStore().FolderPaneLocation(), c.location);
        EXPECT_EQ(frame.GetPaneSplitter().GetFolderPaneLocation(), c.location);
        ASSERT_TRUE(Splitter()->IsSplit());
        EXPECT_EQ(Splitter()->GetSplitMode(), c.mode);
        EXPECT_EQ(Splitter()->GetWindow1(), c.imagePaneFirst ? Canvas() : FolderWindow());
        EXPECT_EQ(Splitter()->GetWindow2(), c.imagePaneFirst ? FolderWindow() : Canvas());
        EXPECT_TRUE(FolderWindow()->IsShown());

        const bool vertical = c.mode == wxSPLIT_VERTICAL;
        auto along = [vertical](const wxSize& size) { return vertical ? size.x : size.y; };
        EXPECT_EQ(along(Canvas()->GetSize()), along(kept));
        const int folderExtent = along(FolderWindow()->GetSize());
        frame.SetSize(frame.GetSize() + wxSize(40, 40));
        EXPECT_TRUE(BecomesEqual([&] { return along(Canvas()->GetSize()); }, along(kept) + 40));
        EXPECT_EQ(along(FolderWindow()->GetSize()), folderExtent);
        (vertical ? kept.x : kept.y) += 40;
    }
}

// A lowered maximum takes effect at once when the latest step is current;
// with steps ahead (after undos) every step is kept until the last one is
// current again.
TEST_F(OptionCommandTest, LoweredUndoMaximumTakesEffectWhenTheLatestStepIsCurrent)
{
    Start();
    Drop(Picture("one.png", wxSize(300, 200), *wxBLUE), wxPoint(20, 20));
    for (int i = 0; i < 10; ++i)
        Pane().RotateSelected(true);
    ASSERT_EQ(UndoSteps(), 11);

    ChangeOptions([](TMyDialogOption& dialog) { dialog.SpinCtrlUndoRedoMaximum->SetValue(8); });
    EXPECT_EQ(GetOptionStore().UndoRedoMaximum(), 8);
    EXPECT_EQ(UndoSteps(), 8);

    for (int i = 0; i < 6; ++i)
        Pane().Undo();
    ChangeOptions([](TMyDialogOption& dialog) { dialog.SpinCtrlUndoRedoMaximum->SetValue(1); });
    EXPECT_EQ(UndoSteps(), 2) << "no step is dropped while steps lie ahead";
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(Pane().CanRedo());
        Pane().Redo();
    }
    EXPECT_EQ(UndoSteps(), 1) << "the redo that reached the latest step applied the maximum";

    ChangeOptions([](TMyDialogOption& dialog) { dialog.SpinCtrlUndoRedoMaximum->SetValue(20); });
    Pane().SelectAll();
    for (int i = 0; i < 5; ++i)
        Pane().RotateSelected(false);
    EXPECT_EQ(UndoSteps(), 6);
}

TEST_F(OptionCommandTest, NewJpegQualityShowsInTheNextSavedFile)
{
    Start();
    // Noise, so that the quality shows in the file.
    wxImage noise(240, 160);
    for (int y = 0; y < noise.GetHeight(); ++y)
        for (int x = 0; x < noise.GetWidth(); ++x)
            noise.SetRGB(x, y, (x * 37 + y * 11) % 256, (x * y) % 256, (x + y * 53) % 256);
    const wxString picture = m_pictures.File("noise.png");
    ASSERT_TRUE(noise.SaveFile(picture));
    Drop(picture, wxPoint(20, 20));

    const wxString before = m_pictures.File("before.jpg"), after = m_pictures.File("after.jpg");
    ASSERT_TRUE(Pane().Save(before));
    ChangeOptions([](TMyDialogOption& dialog) { dialog.SpinCtrlJpegQuality->SetValue(20); });
    ASSERT_TRUE(Pane().Save(after));

    EXPECT_EQ(JpegQuality(before), 90);
    EXPECT_EQ(JpegQuality(after), 20);
    EXPECT_LT(wxFileName::GetSize(after), wxFileName::GetSize(before));
    EXPECT_EQ(wxImage(after).GetSize(), wxSize(240, 160));
}

// New fill colours show on the canvas as soon as the dialog closes: the
// background around a smaller element, and the placeholder of an element
// whose file is gone. (On GTK the end of the modal dialog repaints the
// frame anyway, so this shows what the user sees, not who asked to repaint.)
TEST_F(OptionCommandTest, NewFillColoursRepaintTheCanvas)
{
    const TMyAppStrings& s = GetAppStrings();
    Start();
    // At 10 % the first element fills a 60 x 60 cell from (50, 50); the
    // second, dropped in the margin right of it, goes into a new column,
    // centred with background above and below.
    Drop(Picture("square.png", wxSize(600, 600), *wxBLUE), wxPoint(20, 20));
    const wxString lost = Picture("lost.png", wxSize(600, 300), *wxGREEN);
    Drop(lost, wxPoint(140, 80));
    ASSERT_TRUE(static_cast<bool>(Pane().FindElement({1, 0})));
    ASSERT_TRUE(wxRemoveFile(lost));
    Pane().RefreshView();
    SyncWithXServer();

    const wxColour background(20, 120, 220), invalid(200, 30, 160);
    const wxImage shownBefore = WaitForScreen([&](const wxImage& shown) {
        return FindColour(shown, s.DefaultInvalidImageColor).count > 0;
    });
    const int backgroundArea = FindColour(shownBefore, s.DefaultBackgroundColor).count;
    const int placeholderArea = FindColour(shownBefore, s.DefaultInvalidImageColor).count;
    ASSERT_GT(backgroundArea, 0) << "the background shows";
    ASSERT_GT(placeholderArea, 0) << "the placeholder shows";
    ASSERT_EQ(FindColour(shownBefore, background).count + FindColour(shownBefore, invalid).count, 0);

    ChangeOptions([&](TMyDialogOption& dialog) {
        dialog.PanelBackgroundColor->SetBackgroundColour(background);
        dialog.PanelInvalidImageColor->SetBackgroundColour(invalid);
    });

    auto repainted = [&](const wxImage& shown) {
        return FindColour(shown, background).count == backgroundArea &&
               FindColour(shown, invalid).count == placeholderArea;
    };
    const wxImage shownAfter = WaitForScreen(repainted);
    EXPECT_EQ(FindColour(shownAfter, background).count, backgroundArea) << "the background repainted";
    EXPECT_EQ(FindColour(shownAfter, invalid).count, placeholderArea) << "the placeholder refilled";
    EXPECT_EQ(FindColour(shownAfter, s.DefaultBackgroundColor).count, 0);
    EXPECT_EQ(FindColour(shownAfter, s.DefaultInvalidImageColor).count, 0);
}

// With the option on, the canvas takes file drops from other programs at
// any time; with it off, only during a drag from the folder pane.
TEST_F(OptionCommandTest, AcceptingDropsFromOtherApplicationsFollowsTheOption)
{
    Start();
    EXPECT_EQ(Canvas()->GetDropTarget(), nullptr);
    ChangeOptions([](TMyDialogOption& dialog) { dialog.CheckBoxDropFileAcceptFromOthers->SetValue(true); });
    EXPECT_NE(Canvas()->GetDropTarget(), nullptr);
    Pane().EnableFileDrop(true);
    Pane().EnableFileDrop(false);
    EXPECT_NE(Canvas()->GetDropTarget(), nullptr) << "the end of a folder drag keeps the drop target";
    ChangeOptions([](TMyDialogOption& dialog) { dialog.CheckBoxDropFileAcceptFromOthers->SetValue(false); });
    EXPECT_EQ(Canvas()->GetDropTarget(), nullptr);
}

// The folder list's thumbnails honour the Exif setting: changing it makes
// the watch start again, and the thumbnail comes back the other way round.
TEST_F(OptionCommandTest, ChangedExifSettingRemakesTheThumbnails)
{
    const wxString directory = m_pictures.File("exif");
    ASSERT_TRUE(wxFileName::Mkdir(directory));
    ASSERT_TRUE(WriteBytes(directory + "/turned.jpg", TurnedJpeg()));
    Start();
    m_frame->SetSourceDir(directory + wxFILE_SEP_PATH);

    auto thumbnailBox = [this] {
        TMyIconView* list = Folder().GetList();
        if (list->GetItemCount() != 1)
            return wxRect();
        wxImageList* images = list->GetImageList();
        return FindColour(images->GetBitmap(0).ConvertToImage(), TurnedColour, 40).box;
    };
    auto upright = [&] { return thumbnailBox().height > thumbnailBox().width; };
    auto asStored = [&] { return thumbnailBox().width > thumbnailBox().height; };
    ASSERT_TRUE(RunEventLoopUntil(upright)) << thumbnailBox().width << "x" << thumbnailBox().height;

    ChangeOptions([](TMyDialogOption& dialog) { dialog.CheckBoxUseExifOrientation->SetValue(false); });
    EXPECT_TRUE(RunEventLoopUntil(asStored)) << thumbnailBox().width << "x" << thumbnailBox().height;
    ChangeOptions([](TMyDialogOption& dialog) { dialog.CheckBoxUseExifOrientation->SetValue(true); });
    EXPECT_TRUE(RunEventLoopUntil(upright)) << thumbnailBox().width << "x" << thumbnailBox().height;
}

// A new watch cycle and thumbnail budget apply to the running watch: with
// one thumbnail per cycle the list would grow by one every second (the
// longest cycle the options take); after the change the rest, at most the
// new budget, arrive in one batch (after at most one more of the old cycle,
// which may have begun before the change).
TEST_F(OptionCommandTest, NewWatchCycleAndBudgetApplyToTheRunningWatch)
{
    const TMyAppStrings& s = GetAppStrings();
    Store(s.RegKeyOption, s.ValThreadInterval, 1000L);
    Store(s.RegKeyOption, s.ValGotImageCountMax, 1L);
    const wxString directory = m_pictures.File("many");
    ASSERT_TRUE(wxFileName::Mkdir(directory));
    for (int i = 0; i < 11; ++i) {
        wxImage image(40, 30);
        image.SetRGB(wxRect(0, 0, 40, 30), 20, 200, 20);
        ASSERT_TRUE(image.SaveFile(wxString::Format("%s/p%d.png", directory, i)));
    }
    Start();
    m_frame->SetSourceDir(directory + wxFILE_SEP_PATH);

    auto thumbnails = [this] {
        TMyIconView* list = Folder().GetList();
        int made = 0;
        for (long item = 0; item < list->GetItemCount(); ++item)
            made += FindColour(list->GetImageList()->GetBitmap(item).ConvertToImage(),
                               wxColour(20, 200, 20), 8).count > 0;
        return made;
    };
    ASSERT_TRUE(RunEventLoopUntil([&] { return thumbnails() >= 1; }));

    ChangeOptions([](TMyDialogOption& dialog) {
        dialog.SpinCtrlThreadInterval->SetValue(200);
        dialog.SpinCtrlGotImageCountMax->SetValue(10);
    });
    // Three batches or more still to come one by one without the change;
    // they come a second apart, so polling the list sees every one of them.
    int seen = thumbnails();
    ASSERT_LE(seen, 8);
    int batches = 0;
    EXPECT_TRUE(RunEventLoopUntil([&] {
        const int now = thumbnails();
        batches += now != seen;
        seen = now;
        return now == 11;
    }, 30000));
    EXPECT_LE(batches, 2) << "the rest came with the new cycle and budget";
}

// The setting can change only while the construct is empty, but the
// history still holds pictures turned by the old one: an undo brings them
// back as their files read now, on screen and in the saved picture.
TEST_F(OptionCommandTest, UndoAfterAnExifChangeReadsThePicturesAgain)
{
    const wxString path = m_pictures.File("turned.jpg");
    ASSERT_TRUE(WriteBytes(path, TurnedJpeg()));
    Start();
    Drop(path, wxPoint(20, 20));
    ASSERT_EQ(wxSize(Pane().GetColumnWidth(0), Pane().GetRowHeight(0)), wxSize(100, 200));
    Pane().New();
    ChangeOptions([](TMyDialogOption& dialog) { dialog.CheckBoxUseExifOrientation->SetValue(false); });

    Pane().Undo();
    EXPECT_EQ(wxSize(Pane().GetColumnWidth(0), Pane().GetRowHeight(0)), wxSize(200, 100));
    EXPECT_EQ(Pane().FindElement({0, 0}).GetDisplayImage().GetSize(), wxSize(20, 10));
    const wxString output = m_pictures.File("output.png");
    ASSERT_TRUE(Pane().Save(output));
    const wxImage saved(output);
    ASSERT_EQ(saved.GetSize(), wxSize(200, 100));
    EXPECT_EQ(FindColour(saved, TurnedColour, 40).count, 200 * 100) << "the whole picture, no background";
}

} // namespace
