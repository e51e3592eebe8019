/*
 * GUI tests of the folder pane, each run in a real frame against a temporary directory. Each test
 * writes files, points the pane at the directory with SetDirectory and then spins the event loop
 * until the list shows the expected labels or thumbnail colours, because the watch reports changes
 * asynchronously from its own thread. Message boxes go to a recorder instead of the screen, so a
 * test can assert their captions and text, or that none came. Fixtures derived from FolderPaneGui
 * add label editing, calls on the pane's drop target, and real mouse drags to another window or to
 * a second pane. Results are checked on disk as well as in the list.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/artprov.h>
#include <wx/dnd.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/TMyAppStrings.h"
#include "folder/FolderTestSupport.h"
#include "folder/TMyFileDropTarget.h"
#include "folder/TMyFolderPane.h"
#include "folder/TMyIconView.h"
#include "image/TMyImageData.h"
#include "pane/TMyImagePane.h"
#include "pane/TMyShowToolTip.h"
#include "platform/TMyFilePropertiesDialog.h"
#include "platform/TMyTooltipPopup.h"
#include "settings/TMyOptionStore.h"
#include "support/GuiTestSupport.h"
#include "support/MessageBoxRecorder.h"
#include "support/PrivateTrash.h"
#include "support/TMyRealInput.h"
#include "support/TMySpacedSteps.h"
#include "support/TestSupport.h"

namespace {

// The stream is a temporary, so it is flushed and closed when this statement ends; the file is
// complete before the caller's next line runs.
void WriteText(const wxString& path, const std::string& text)
{
    std::ofstream(path.fn_str().data(), std::ios::binary) << text;
}

// Returns the file's bytes unchanged; a file that cannot be opened gives an empty string.
std::string ReadText(const wxString& path)
{
    std::ifstream in(path.fn_str().data(), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// A window that takes file drops and remembers them.
class TMyRecordingDropTarget : public wxFileDropTarget {
public:
    explicit TMyRecordingDropTarget(std::function<void(const wxArrayString&)> onDrop) : m_onDrop(std::move(onDrop)) {}
    // Returning true tells the drag source that the drop was accepted.
    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& files) override
    {
        m_onDrop(files);
        return true;
    }

private:
    std::function<void(const wxArrayString&)> m_onDrop;
};

// Each test gets a fresh frame, pane and temporary directory; `boxes` records every message box
// for the whole test.
class FolderPaneGui : public ::testing::Test {
protected:
    // The options are set before MakePane; FolderPaneRename changes one afterwards and calls
    // ApplyOptions to pass it on.
    void SetUp() override
    {
        const TMyAppStrings& s = GetAppStrings();
        // Cycles fast enough for tests, and all thumbnails in one cycle.
        GetOptionStore().SetOption(s.ValThreadInterval, 30);
        GetOptionStore().SetOption(s.ValGotImageCountMax, 1000);
        // 820 by 640 at the origin; the other frames in these tests start at x 830 or 900, so none
        // covers the list during a drag.
        frame = new wxFrame(nullptr, wxID_ANY, "folder pane", wxPoint(0, 0), wxSize(820, 640));
        pane = MakePane(frame);
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        sizer->Add(pane->GetWindow(), 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Layout();
        // An ASSERT here stops the test before its body runs.
        ASSERT_TRUE(ShowAndWaitUntilPainted(List()));
    }

    void TearDown() override
    {
        // The pane is released while the frame and its child windows still exist, and only then is
        // the frame destroyed.
        pane.reset();
        DestroyAndWaitUntilGone(frame);
    }

    // The first callback records every enable or disable of file drops, in order, and passes it on
    // to `forwardFileDrop` when one is set; the second counts list changes. Both capture `this`,
    // so a pane must not outlive its fixture.
    std::unique_ptr<TMyFolderPane> MakePane(wxWindow* parent)
    {
        return std::make_unique<TMyFolderPane>(
            parent,
            [this](bool enable) {
                fileDropCalls.push_back(enable);
                if (forwardFileDrop)
                    forwardFileDrop(enable);
            },
            [this] { ++listChanges; });
    }

    TMyIconView* List() const { return pane->GetList(); }
    Names Labels() const { return ::Labels(*List()); }

    // Polls the labels in the list's own order; false means the timeout passed first.
    bool WaitForLabels(const Names& expected, int timeoutMs = 15000)
    {
        return RunEventLoopUntil([&] { return Labels() == expected; }, timeoutMs);
    }

    // The item count must match before any colour is compared; `tolerance` allows for lossy
    // formats, as with the JPEG in the name-order test.
    bool WaitForColours(const std::vector<wxColour>& expected, int tolerance = 0)
    {
        return RunEventLoopUntil([&] {
            if (List()->GetItemCount() != static_cast<long>(expected.size()))
                return false;
            for (size_t i = 0; i < expected.size(); ++i)
                if (!SameColour(ShownColour(*List(), static_cast<long>(i)), expected[i], tolerance))
                    return false;
            return true;
        });
    }

    // Thumbnails come in name order, so a later one arriving means the earlier ones did.
    bool WaitForColour(long item, const wxColour& expected)
    {
        return RunEventLoopUntil([&] { return SameColour(ShownColour(*List(), item), expected, 0); });
    }

    // Searches from the first item; wxNOT_FOUND if no item has this label.
    long Find(const wxString& name) const { return List()->FindItem(-1, name); }

    // Deselects every item not named, so a selection from earlier in the test does not linger.
    void SelectOnly(const Names& names)
    {
        for (long item = 0; item < List()->GetItemCount(); ++item)
            List()->Select(item, std::find(names.begin(), names.end(), List()->GetItemText(item)) != names.end());
    }

    // The tip shown while the pointer rests on `item`'s picture.
    wxString HoverText(long item)
    {
        TMyRealInput input;
        // The pointer first goes to a spot near the frame's far corner, so the move onto the icon
        // is a fresh arrival even if it already rested there.
        input.MoveTo(frame->ClientToScreen(wxPoint(805, 600)));
        input.MoveTo(IconCentre(*List(), item));
        // A fixed text instead of a failure, so the expectation prints what went wrong.
        if (!RunEventLoopUntil([&] { return pane->GetToolTip().GetState() == TMyShowToolTip::Shown; }, 15000))
            return "(no tip)";
        wxString text;
        // The lines are joined without a separator; a one-line tip such as "48Wx20H" comes back as
        // it is.
        for (const wxString& line : pane->GetToolTip().GetPopup().GetLines())
            text += line;
        return text;
    }

    // Finds the dialogs by their type among all top-level windows; the tests destroy each one they
    // find.
    static std::vector<TMyFilePropertiesDialog*> PropertiesDialogs()
    {
        std::vector<TMyFilePropertiesDialog*> dialogs;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<TMyFilePropertiesDialog*>(window))
                dialogs.push_back(dialog);
        return dialogs;
    }

    // Null if the list has no drop target or one of another type.
    TMyFileDropTarget* DropTarget() const { return dynamic_cast<TMyFileDropTarget*>(List()->GetDropTarget()); }

    TMyTempDir dir;
    TMyMessageBoxRecorder boxes;
    wxFrame* frame = nullptr;
    std::unique_ptr<TMyFolderPane> pane;
    // One entry per call of the pane's file-drop callback: true to enable, false to disable.
    std::vector<bool> fileDropCalls;
    // Empty unless a test wires the calls through, as the construct test does.
    std::function<void(bool)> forwardFileDrop;
    int listChanges = 0;
};

// Each colour differs clearly from the others in some channel, so a shown thumbnail identifies its
// file.
const wxColour red(230, 20, 20);
const wxColour green(20, 200, 40);
const wxColour blue(30, 40, 220);
const wxColour grey(120, 120, 120);

TEST_F(FolderPaneGui, ShowsTheThumbnailsOfTheImageFilesInNameOrder)
{
    WritePicture(dir.File("b.png"), 40, 30, green);
    WritePicture(dir.File("a.png"), 30, 40, red);
    // An upper-case extension is accepted too, while notes.txt is left out for its extension and
    // .hidden.png for its leading dot.
    WritePicture(dir.File("C.PNG"), 16, 16, blue);
    WritePicture(dir.File("a.jpg"), 20, 10, grey);
    WriteText(dir.File("notes.txt"), "not a picture");
    WriteText(dir.File(".hidden.png"), "hidden");

    pane->SetDirectory(dir.Path() + "/");

    EXPECT_EQ(pane->GetDirectory(), dir.Path() + "/");
    // The expected order is by name without regard to case: "C.PNG" comes after "b.png".
    ASSERT_TRUE(WaitForLabels({"a.jpg", "a.png", "b.png", "C.PNG"}));
    // A tolerance of 8 because a.jpg is stored lossily and its grey comes back only close.
    EXPECT_TRUE(WaitForColours({grey, red, green, blue}, 8));
    const TMyAppStrings& s = GetAppStrings();
    wxStaticText* header = dynamic_cast<wxStaticText*>(pane->GetWindow()->FindWindow("staticText"));
    ASSERT_NE(header, nullptr);
    // The header shows the path padded with a space on each side.
    EXPECT_EQ(header->GetLabel(), " " + dir.Path() + "/ ");
    EXPECT_EQ(header->GetForegroundColour(), s.FolderHighlightText);
    EXPECT_EQ(header->GetBackgroundColour(), s.FolderHighlightBackground);
    // After the list is filled, each item's data equals its index.
    for (long item = 0; item < List()->GetItemCount(); ++item)
        EXPECT_EQ(List()->GetItemData(item), static_cast<wxUIntPtr>(item));
    EXPECT_FALSE(pane->IsListEmpty());
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(FolderPaneGui, TheTooltipShowsThePictureSizeOrUnknownSize)
{
    WritePicture(dir.File("wide.png"), 48, 20, red);
    // 600 bytes of 'x' under a picture extension: listed, but no decoder reads it.
    WriteText(dir.File("broken.jpg"), std::string(600, 'x'));
    pane->SetDirectory(dir.Path() + "/");
    ASSERT_TRUE(WaitForLabels({"broken.jpg", "wide.png"}));
    // Thumbnails come in name order, so the colour of the last item means every thumbnail is in.
    ASSERT_TRUE(WaitForColour(1, red));

    // Width then height, each followed by its letter.
    EXPECT_EQ(HoverText(Find("wide.png")), "48Wx20H");
    EXPECT_EQ(HoverText(Find("broken.jpg")), "Unknown size");
}

TEST_F(FolderPaneGui, AnUnreadableFileShowsTheMissingPicture)
{
    WriteText(dir.File("broken.jpg"), std::string(600, 'x'));
    WritePicture(dir.File("good.png"), 8, 8, green);
    pane->SetDirectory(dir.Path() + "/");
    ASSERT_TRUE(WaitForLabels({"broken.jpg", "good.png"}));
    ASSERT_TRUE(WaitForColour(1, green));

    const wxImage missing = wxArtProvider::GetBitmap(wxART_MISSING_IMAGE, wxART_OTHER).ConvertToImage();
    const wxImage shown = List()->GetImageList()->GetBitmap(0).ConvertToImage();
    // The test takes the shown bitmap to be 128 pixels square with the missing picture centred in
    // it; a 48-pixel-wide picture, for example, would start at x 40.
    const wxPoint offset((128 - missing.GetWidth()) / 2, (128 - missing.GetHeight()) / 2);
    int visible = 0;
    for (int y = 0; y < missing.GetHeight(); ++y)
        for (int x = 0; x < missing.GetWidth(); ++x) {
            // Transparent pixels are skipped, since what shows through them depends on the
            // background.
            if (missing.HasAlpha() && missing.GetAlpha(x, y) < 255)
                continue;
            ++visible;
            EXPECT_EQ(shown.GetRed(offset.x + x, offset.y + y), missing.GetRed(x, y)) << x << "," << y;
            EXPECT_EQ(shown.GetGreen(offset.x + x, offset.y + y), missing.GetGreen(x, y)) << x << "," << y;
        }
    // Guards against a picture with no opaque pixel, which would let every check above pass
    // vacuously.
    EXPECT_GT(visible, 0);
}

TEST_F(FolderPaneGui, FollowsAdditionsDeletionsAndRenamesOnDisk)
{
    WritePicture(dir.File("a.png"), 8, 8, red);
    WritePicture(dir.File("b.png"), 8, 8, green);
    WritePicture(dir.File("c.png"), 8, 8, blue);
    pane->SetDirectory(dir.Path() + "/");
    ASSERT_TRUE(WaitForColours({red, green, blue}));
    ASSERT_EQ(Labels(), (Names{"a.png", "b.png", "c.png"}));

    // A deletion, a rename to a name that now sorts first, and an addition in one go, so the items
    // shift both ways.
    ASSERT_TRUE(wxRemoveFile(dir.File("a.png")));
    ASSERT_TRUE(wxRenameFile(dir.File("c.png"), dir.File("0.png")));
    WritePicture(dir.File("bb.png"), 8, 8, grey);

    EXPECT_TRUE(WaitForLabels({"0.png", "b.png", "bb.png"}));
    // Every picture stays with its own name after the shifts.
    EXPECT_TRUE(WaitForColours({blue, green, grey}));
    // The item data is renumbered with the shifts, still matching each index.
    for (long item = 0; item < List()->GetItemCount(); ++item)
        EXPECT_EQ(List()->GetItemData(item), static_cast<wxUIntPtr>(item));
}

TEST_F(FolderPaneGui, AMissingDirectoryIsShownInRedUntilItExists)
{
    const wxString missing = dir.File("later") + "/";
    pane->SetDirectory(missing);

    // Waits for the first box, then keeps the loop running so a repeated report would have time to
    // arrive.
    ASSERT_TRUE(RunEventLoopUntil([&] { return !boxes.Boxes().empty(); }));
    RunEventLoopFor(200);
    ASSERT_EQ(boxes.Boxes().size(), 1u) << "reported once, not every cycle";
    EXPECT_EQ(boxes.Boxes()[0].caption, "Error");
    EXPECT_EQ(boxes.Boxes()[0].message, "Failed to open directory.");
    const TMyAppStrings& s = GetAppStrings();
    wxStaticText* header = dynamic_cast<wxStaticText*>(pane->GetWindow()->FindWindow("staticText"));
    EXPECT_EQ(header->GetLabel(), " " + missing + " ");
    EXPECT_EQ(header->GetForegroundColour(), s.FolderErrorColour);
    EXPECT_EQ(header->GetBackgroundColour(), s.FolderHighlightBackground);
    EXPECT_TRUE(pane->IsListEmpty());

    // The directory appearing is enough; the watch picks it up without another SetDirectory.
    ASSERT_TRUE(wxFileName::Mkdir(missing));
    WritePicture(missing + "x.png", 4, 4, red);
    EXPECT_TRUE(WaitForLabels({"x.png"}));
    EXPECT_EQ(header->GetForegroundColour(), s.FolderHighlightText);
    EXPECT_EQ(boxes.Boxes().size(), 1u);
}

// A decoder that throws, standing for any failure inside the watch thread.
class TMyThrowingHandler : public wxImageHandler {
public:
    TMyThrowingHandler()
    {
        SetName("Throwing test decoder");
        SetExtension("throw");
        // Registered under this type id; only its name is used, to remove it again.
        SetType(wxBITMAP_TYPE_MACCURSOR);
    }
    bool LoadFile(wxImage*, wxInputStream&, bool, int) override { throw std::runtime_error("decoder exploded"); }

protected:
    // Claims only streams starting with the four bytes "BOOM"; LastRead limits the comparison to
    // the bytes actually read, so a shorter file cannot match.
    bool DoCanRead(wxInputStream& stream) override
    {
        char magic[4] = {};
        stream.Read(magic, sizeof magic);
        return std::string(magic, stream.LastRead()) == "BOOM";
    }
};

TEST_F(FolderPaneGui, ADeadThreadEmptiesTheListAndTurnsTheHeaderRed)
{
    WritePicture(dir.File("a.png"), 8, 8, red);
    // A .png name whose content only the throwing handler claims.
    WriteText(dir.File("bomb.png"), "BOOM");
    // InsertHandler puts the handler at the front of the list, so it is asked before the PNG
    // handler; the handler list owns it from here.
    wxImage::InsertHandler(new TMyThrowingHandler);
    pane->SetDirectory(dir.Path() + "/");

    ASSERT_TRUE(RunEventLoopUntil([&] { return !boxes.Boxes().empty(); }));
    // Removed as soon as it has fired, so later tests decode with the usual handlers only.
    EXPECT_TRUE(wxImage::RemoveHandler("Throwing test decoder"));
    EXPECT_EQ(boxes.Boxes()[0].caption, "Error");
    // The message carries the exception's own text on its last line.
    EXPECT_EQ(boxes.Boxes()[0].message, "Thread unexpectedly died.\nException in thread.\ndecoder exploded");
    EXPECT_TRUE(pane->IsListEmpty());
    const TMyAppStrings& s = GetAppStrings();
    wxStaticText* header = dynamic_cast<wxStaticText*>(pane->GetWindow()->FindWindow("staticText"));
    EXPECT_EQ(header->GetLabel(), " " + dir.Path() + "/ ");
    // A dead thread colours the header's background, unlike a missing directory, which colours its
    // text.
    EXPECT_EQ(header->GetBackgroundColour(), s.FolderErrorColour);
    EXPECT_EQ(header->GetForegroundColour(), s.FolderHighlightText);

    // Watching again starts a new thread.
    ASSERT_TRUE(wxRemoveFile(dir.File("bomb.png")));
    // The bomb is gone first, or the new thread would die on it again.
    pane->SetDirectory(dir.Path() + "/");
    EXPECT_TRUE(WaitForLabels({"a.png"}));
    EXPECT_EQ(header->GetForegroundColour(), s.FolderHighlightText);
    EXPECT_EQ(header->GetBackgroundColour(), s.FolderHighlightBackground);
}

TEST_F(FolderPaneGui, ListChangedFollowsSelectionAndEmptiness)
{
    WritePicture(dir.File("a.png"), 8, 8, red);
    WritePicture(dir.File("b.png"), 8, 8, green);
    pane->SetDirectory(dir.Path() + "/");
    ASSERT_TRUE(WaitForLabels({"a.png", "b.png"}));
    // At least two: one for clearing the list and one for the first names; more may come.
    EXPECT_GE(listChanges, 2) << "the reset and the first names";
    EXPECT_FALSE(pane->HasSelection());

    // Reset before each step, so each expectation counts only that step's changes.
    listChanges = 0;
    pane->SelectAllFiles();
    EXPECT_EQ(List()->GetSelectedItemCount(), 2);
    EXPECT_TRUE(pane->HasSelection());
    EXPECT_GE(listChanges, 1);

    listChanges = 0;
    ASSERT_TRUE(wxRemoveFile(dir.File("a.png")));
    ASSERT_TRUE(wxRemoveFile(dir.File("b.png")));
    ASSERT_TRUE(WaitForLabels({}));
    EXPECT_TRUE(pane->IsListEmpty());
    EXPECT_GE(listChanges, 1);
}

TEST_F(FolderPaneGui, DeleteMovesTheSelectedFilesToTheTrash)
{
    WritePicture(dir.File("keep.png"), 8, 8, red);
    WritePicture(dir.File("old one.png"), 8, 8, green);
    WritePicture(dir.File("older.png"), 8, 8, blue);
    pane->SetDirectory(dir.Path() + "/");
    ASSERT_TRUE(WaitForLabels({"keep.png", "old one.png", "older.png"}));
    // Read before the delete, to show the trash holds the very same bytes.
    const std::string content = ReadText(dir.File("old one.png"));

    SelectOnly({"old one.png", "older.png"});
    pane->DeleteFiles();

    EXPECT_EQ(FilesIn(dir.Path()), Names{"keep.png"});
    const wxString trash = PrivateTrashDir();
    EXPECT_EQ(ReadText(trash + "/files/old one.png"), content);
    EXPECT_TRUE(wxFileExists(trash + "/files/older.png"));
    // The trash keeps an info file per entry with the original location on a Path= line, as the
    // freedesktop trash layout has it.
    EXPECT_NE(ReadText(trash + "/info/old one.png.trashinfo").find("Path="), std::string::npos);
    EXPECT_TRUE(WaitForLabels({"keep.png"}));
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(FolderPaneGui, FilesThatAreAlreadyGoneAreLeftOutOfTheCommands)
{
    WritePicture(dir.File("a.png"), 8, 8, red);
    WritePicture(dir.File("b.png"), 8, 8, green);
    pane->SetDirectory(dir.Path() + "/");
    ASSERT_TRUE(WaitForLabels({"a.png", "b.png"}));
    // With the watch stopped the list still shows a.png after it is gone from disk.
    pane->StopThread();
    ASSERT_TRUE(wxRemoveFile(dir.File("a.png")));
    pane->SelectAllFiles();

    // The missing a.png is passed over without a box, and b.png still goes to the trash.
    pane->DeleteFiles();
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_TRUE(FilesIn(dir.Path()).empty());
    // b.png is brought back so that the properties command has one existing file to show.
    ASSERT_TRUE(wxRenameFile(PrivateTrashDir() + "/files/b.png", dir.File("b.png")));

    pane->ShowProperties();
    const auto dialogs = PropertiesDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0]->name->GetLabel(), "b.png");
    dialogs[0]->Destroy();
}

TEST_F(FolderPaneGui, PropertiesOpenOneDialogPerSelectedFile)
{
    WritePicture(dir.File("a.png"), 30, 20, red);
    WritePicture(dir.File("b.png"), 8, 8, green);
    WritePicture(dir.File("c.png"), 8, 8, blue);
    pane->SetDirectory(dir.Path() + "/");
    ASSERT_TRUE(WaitForLabels({"a.png", "b.png", "c.png"}));
    SelectOnly({"a.png", "c.png"});

    pane->ShowProperties();

    Names shown;
    for (TMyFilePropertiesDialog* dialog : PropertiesDialogs()) {
        EXPECT_TRUE(dialog->IsShown());
        shown.push_back(dialog->name->GetLabel());
        if (dialog->name->GetLabel() == "a.png") {
            EXPECT_EQ(dialog->pictureSize->GetLabel(), "30Wx20H");
        }
        dialog->Destroy();
    }
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (Names{"a.png", "c.png"}));
}

// A stand-in for the desktop's opener records what it was asked to open.
TEST_F(FolderPaneGui, EditOpensEachSelectedFileWithTheDefaultApplication)
{
    TMyTempDir bin;
    const wxString log = bin.File("opened.log");
    WriteText(bin.File("xdg-open"), "#!/bin/sh\necho \"$1\" >> '" + log.ToStdString() + "'\n");
    ASSERT_EQ(chmod(bin.File("xdg-open").fn_str(), 0755), 0);
    wxString path;
    wxGetEnv("PATH", &path);
    // Put first in PATH, so this script is found before any real opener.
    wxSetEnv("PATH", bin.Path() + ":" + path);
    WritePicture(dir.File("a.png"), 8, 8, red);
    // A name with a space checks that it reaches the opener as a single argument.
    WritePicture(dir.File("b b.png"), 8, 8, green);
    WritePicture(dir.File("c.png"), 8, 8, blue);
    pane->SetDirectory(dir.Path() + "/");
    ASSERT_TRUE(WaitForLabels({"a.png", "b b.png", "c.png"}));
    SelectOnly({"b b.png", "c.png"});

    // The openers run side by side, so their lines may come in any order.
    const auto opened = [&] {
        Names lines;
        std::istringstream in(ReadText(log));
        for (std::string line; std::getline(in, line);)
            lines.push_back(wxString(line));
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    pane->EditFiles();
    EXPECT_TRUE(RunEventLoopUntil([&] { return opened() == Names{dir.File("b b.png"), dir.File("c.png")}; }))
        << ReadText(log);

    SelectOnly({"a.png"});
    // The activate event stands for a double click or Enter on item 0, which is a.png.
    wxListEvent activate(wxEVT_LIST_ITEM_ACTIVATED, List()->GetId());
    activate.SetEventObject(List());
    activate.m_itemIndex = 0;
    List()->GetEventHandler()->ProcessEvent(activate);
    EXPECT_TRUE(RunEventLoopUntil(
        [&] { return opened() == Names{dir.File("a.png"), dir.File("b b.png"), dir.File("c.png")}; }))
        << ReadText(log);
    // Restored so later tests run with the usual PATH.
    wxSetEnv("PATH", path);
    EXPECT_TRUE(boxes.Boxes().empty());
}

class FolderPaneRename : public FolderPaneGui {
protected:
    void SetUp() override
    {
        FolderPaneGui::SetUp();
        // A long cycle, so that the list is seen before the watch reports the rename.
        GetOptionStore().SetOption(GetAppStrings().ValThreadInterval, 1500);
        // Passes the changed interval on to the running pane.
        pane->ApplyOptions();
        // Two dots in the name, so only the last one may count as the extension.
        WritePicture(dir.File("photo.one.jpg"), 8, 8, red);
        WritePicture(dir.File("taken.jpg"), 8, 8, green);
        pane->SetDirectory(dir.Path() + "/");
        ASSERT_TRUE(WaitForLabels({"photo.one.jpg", "taken.jpg"}));
    }

    // Null if the edit field never appeared; the wait's own result is ignored and the caller
    // checks.
    wxTextCtrl* EditLabel(const wxString& name)
    {
        List()->EditLabel(Find(name));
        RunEventLoopUntil([&] { return List()->GetEditControl() != nullptr; });
        return List()->GetEditControl();
    }

    // A Return character sent straight to the field ends the edit as a key press would.
    void PressEnter(wxTextCtrl* edit)
    {
        wxKeyEvent enter(wxEVT_CHAR);
        enter.m_keyCode = WXK_RETURN;
        enter.SetEventObject(edit);
        edit->GetEventHandler()->ProcessEvent(enter);
    }
};

TEST_F(FolderPaneRename, TheEditFieldSelectsTheNameWithoutItsExtension)
{
    wxTextCtrl* edit = EditLabel("photo.one.jpg");
    ASSERT_NE(edit, nullptr);
    long from = -1;
    long to = -1;
    // The field comes with all of its text selected; the pane narrows the
    // selection once the field exists, later on a busy machine.
    RunEventLoopUntil([&] {
        edit->GetSelection(&from, &to);
        return to != edit->GetLastPosition();
    });
    EXPECT_EQ(from, 0);
    // "photo.one" is nine characters, so the selection stops just before the last dot and leaves
    // ".jpg" out.
    EXPECT_EQ(to, 9);
    EXPECT_EQ(edit->GetValue(), "photo.one.jpg");
}

TEST_F(FolderPaneRename, RenamesOnDiskAndTheListFollowsWithTheNextCycle)
{
    wxTextCtrl* edit = EditLabel("photo.one.jpg");
    ASSERT_NE(edit, nullptr);
    edit->SetValue("holiday.jpg");
    PressEnter(edit);

    ASSERT_TRUE(RunEventLoopUntil([&] { return wxFileExists(dir.File("holiday.jpg")); }, 10000));
    EXPECT_FALSE(wxFileExists(dir.File("photo.one.jpg")));
    // With the 1500 ms cycle the old label is still shown although the file is already renamed on
    // disk.
    EXPECT_EQ(Labels(), (Names{"photo.one.jpg", "taken.jpg"})) << "the list waits for the watch";
    EXPECT_TRUE(WaitForLabels({"holiday.jpg", "taken.jpg"}));
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(FolderPaneRename, ATakenNameIsRefusedAndOverwritesNothing)
{
    const std::string photo = ReadText(dir.File("photo.one.jpg"));
    const std::string taken = ReadText(dir.File("taken.jpg"));
    wxTextCtrl* edit = EditLabel("photo.one.jpg");
    ASSERT_NE(edit, nullptr);
    edit->SetValue("taken.jpg");
    PressEnter(edit);

    ASSERT_TRUE(RunEventLoopUntil([&] { return !boxes.Boxes().empty(); }));
    EXPECT_EQ(boxes.Boxes()[0].caption, "Error");
    // Both files keep their contents, so the refused rename did not write over either one.
    EXPECT_EQ(ReadText(dir.File("photo.one.jpg")), photo);
    EXPECT_EQ(ReadText(dir.File("taken.jpg")), taken);
    EXPECT_EQ(FilesIn(dir.Path()), (Names{"photo.one.jpg", "taken.jpg"}));
}

class FolderPaneDrop : public FolderPaneGui {
protected:
    void SetUp() override
    {
        FolderPaneGui::SetUp();
        WritePicture(dir.File("here.png"), 8, 8, red);
        pane->SetDirectory(dir.Path() + "/");
        ASSERT_TRUE(WaitForLabels({"here.png"}));
    }

    // A drop as the toolkit delivers it, with the left button.
    void Drop(const Names& paths, wxDragResult suggested)
    {
        wxArrayString files;
        for (const wxString& path : paths)
            files.push_back(path);
        TMyFileDropTarget* target = DropTarget();
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->OnEnter(10, 10, suggested), suggested);
        EXPECT_EQ(target->OnDragOver(12, 12, suggested), suggested);
        ASSERT_TRUE(target->OnDrop(12, 12));
        EXPECT_TRUE(target->OnDropFiles(12, 12, files));
    }

    TMyTempDir other;
};

TEST_F(FolderPaneDrop, CopiesAcceptedExtensionsAndWarnsAboutTheRest)
{
    // An upper-case JPG is accepted; anim.gif and notes.txt are refused for their extensions.
    WritePicture(other.File("PHOTO.JPG"), 8, 8, green);
    WritePicture(other.File("b.png"), 8, 8, blue);
    WriteText(other.File("anim.gif"), "GIF89a");
    WriteText(other.File("notes.txt"), "text");

    Drop({other.File("PHOTO.JPG"), other.File("anim.gif"), other.File("b.png"), other.File("notes.txt")},
         wxDragCopy);

    ASSERT_TRUE(RunEventLoopUntil([&] { return !boxes.Boxes().empty(); }));
    // Copying leaves every source file in place, the refused ones included.
    EXPECT_EQ(FilesIn(dir.Path()), (Names{"PHOTO.JPG", "b.png", "here.png"}));
    EXPECT_EQ(FilesIn(other.Path()), (Names{"PHOTO.JPG", "anim.gif", "b.png", "notes.txt"}));
    // One warning for all refused files together, not one per file.
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Warning");
    EXPECT_EQ(boxes.Boxes()[0].message, "Skipped invalid extension files.");
    EXPECT_TRUE(WaitForLabels({"b.png", "here.png", "PHOTO.JPG"}));
}

TEST_F(FolderPaneDrop, MoveTakesTheFilesAndNeedsNoWarning)
{
    WritePicture(other.File("a.jpeg"), 8, 8, green);
    WritePicture(other.File("b.tif"), 8, 8, blue);

    // A move empties the source directory and, with every extension accepted, shows no box.
    Drop({other.File("a.jpeg"), other.File("b.tif")}, wxDragMove);

    EXPECT_TRUE(WaitForLabels({"a.jpeg", "b.tif", "here.png"}));
    EXPECT_TRUE(FilesIn(other.Path()).empty());
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(FolderPaneDrop, CopyingFromTheSameDirectoryMakesNumberedCopies)
{
    const std::string content = ReadText(dir.File("here.png"));
    Drop({dir.File("here.png")}, wxDragCopy);
    // Each copy into its own directory gets the next free number, giving "here (2).png" and then
    // "here (3).png".
    EXPECT_TRUE(WaitForLabels({"here.png", "here (2).png"}));
    Drop({dir.File("here.png")}, wxDragCopy);
    EXPECT_TRUE(WaitForLabels({"here.png", "here (2).png", "here (3).png"}));
    EXPECT_EQ(ReadText(dir.File("here.png")), content);
    EXPECT_EQ(ReadText(dir.File("here (3).png")), content);
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(FolderPaneDrop, OnlyInvalidFilesChangeNothingButWarn)
{
    WriteText(other.File("anim.gif"), "GIF89a");
    // Although a move is asked for, the refused file stays where it was.
    Drop({other.File("anim.gif")}, wxDragMove);
    ASSERT_TRUE(RunEventLoopUntil([&] { return !boxes.Boxes().empty(); }));
    EXPECT_EQ(boxes.Boxes()[0].message, "Skipped invalid extension files.");
    EXPECT_EQ(FilesIn(other.Path()), Names{"anim.gif"});
    EXPECT_EQ(FilesIn(dir.Path()), Names{"here.png"});
}

TEST_F(FolderPaneGui, ADropBeforeAnyDirectoryIsRefused)
{
    TMyTempDir other;
    WritePicture(other.File("a.png"), 8, 8, red);
    TMyFileDropTarget* target = DropTarget();
    ASSERT_NE(target, nullptr);
    target->OnEnter(5, 5, wxDragCopy);
    ASSERT_TRUE(target->OnDrop(5, 5));
    wxArrayString files;
    files.push_back(other.File("a.png"));
    // With no directory set, the files are refused at once and nothing is copied or reported.
    EXPECT_FALSE(target->OnDropFiles(5, 5, files));
    RunEventLoopFor(100);
    EXPECT_EQ(FilesIn(other.Path()), Names{"a.png"});
    EXPECT_TRUE(boxes.Boxes().empty());
}

// A real drag under the X server: files leave the list for another window,
// and the image pane is told to accept them only while the drag lasts.
TEST_F(FolderPaneGui, DraggingFilesOutEnablesFileDropsAroundTheDrag)
{
    WritePicture(dir.File("a.png"), 8, 8, red);
    WritePicture(dir.File("b.png"), 8, 8, green);
    WritePicture(dir.File("c.png"), 8, 8, blue);
    pane->SetDirectory(dir.Path() + "/");
    ASSERT_TRUE(WaitForLabels({"a.png", "b.png", "c.png"}));
    // Placed at x 900, to the right of the 820-pixel folder frame, so the drag crosses out of it.
    auto* targetFrame = new wxFrame(nullptr, wxID_ANY, "target", wxPoint(900, 100), wxSize(200, 200));
    auto* targetWindow = new wxWindow(targetFrame, wxID_ANY);
    wxArrayString dropped;
    std::vector<bool> callsAtDrop;
    // `callsAtDrop` is a copy taken at the moment of the drop, to show that drops were enabled
    // then and not yet disabled.
    targetWindow->SetDropTarget(new TMyRecordingDropTarget([&](const wxArrayString& files) {
        dropped = files;
        callsAtDrop = fileDropCalls;
    }));
    ASSERT_TRUE(ShowAndWaitUntilPainted(targetWindow));
    SelectOnly({"a.png", "c.png"});

    // The drag starts on c.png, yet both selected files are carried.
    TMySpacedSteps drag(DragSteps(IconCentre(*List(), Find("c.png")), targetWindow->ClientToScreen(wxPoint(100, 100)),
                                  wxMOUSE_BTN_LEFT),
                        60);
    // Done only when the steps are over and the pane has both enabled and disabled file drops.
    const bool finished = RunEventLoopUntil([&] { return drag.Done() && fileDropCalls.size() == 2; }, 30000);
    EXPECT_TRUE(finished) << drag.Done() << " " << fileDropCalls.size();

    EXPECT_EQ(callsAtDrop, std::vector<bool>{true});
    EXPECT_EQ(fileDropCalls, (std::vector<bool>{true, false}));
    ASSERT_EQ(dropped.size(), 2u);
    EXPECT_EQ(dropped[0], dir.File("a.png"));
    // The files arrive in list order, not with the dragged item first.
    EXPECT_EQ(dropped[1], dir.File("c.png"));
    EXPECT_EQ(FilesIn(dir.Path()), (Names{"a.png", "b.png", "c.png"}));
    targetFrame->Destroy();
}

// The road of a picture into the construct: the canvas takes files from
// other programs only with its option on (off by default), and takes these
// because the folder pane enables file drops for the drag.
TEST_F(FolderPaneGui, ADraggedThumbnailBecomesAnElementOfTheConstruct)
{
    WritePicture(dir.File("a.png"), 300, 200, red);
    WritePicture(dir.File("b.png"), 300, 200, green);
    auto* canvasFrame = new wxFrame(nullptr, wxID_ANY, "canvas", wxPoint(830, 0), wxSize(420, 500));
    // The three callbacks are not exercised here, so they do nothing.
    auto image = std::make_unique<TMyImagePane>(canvasFrame, [] {}, [] {}, [] {});
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(image->GetCanvas(), 1, wxEXPAND);
    canvasFrame->SetSizer(sizer);
    canvasFrame->Layout();
    ASSERT_TRUE(ShowAndWaitUntilPainted(image->GetCanvas()));
    // Passes the folder pane's file-drop calls on to the canvas, which otherwise would not take
    // the drag.
    forwardFileDrop = [&](bool enable) { image->EnableFileDrop(enable); };
    pane->SetDirectory(dir.Path() + "/");
    ASSERT_TRUE(WaitForLabels({"a.png", "b.png"}));
    SelectOnly({"b.png"});

    TMySpacedSteps drag(DragSteps(IconCentre(*List(), Find("b.png")), image->GetCanvas()->ClientToScreen(wxPoint(40, 40)),
                                  wxMOUSE_BTN_LEFT),
                        60);
    EXPECT_TRUE(RunEventLoopUntil([&] { return drag.Done() && fileDropCalls.size() == 2; }, 30000));

    EXPECT_FALSE(image->IsEmpty());
    // The dropped file becomes the element at cell {0, 0}.
    EXPECT_EQ(image->FindElement({0, 0}).GetPath(), dir.File("b.png"));
    EXPECT_EQ(FilesIn(dir.Path()), (Names{"a.png", "b.png"})) << "the file stays where it is";
    // Unwired before the image pane goes, since the lambda refers to it.
    forwardFileDrop = nullptr;
    image.reset();
    canvasFrame->Destroy();
}

// A right-button drag between two folder panes asks first.
class FolderPaneRightDrop : public FolderPaneGui {
protected:
    void SetUp() override
    {
        FolderPaneGui::SetUp();
        // A second frame beside the first, holding the pane that receives the right-button drop.
        targetFrame = new wxFrame(nullptr, wxID_ANY, "target", wxPoint(830, 0), wxSize(420, 500));
        target = MakePane(targetFrame);
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        sizer->Add(target->GetWindow(), 1, wxEXPAND);
        targetFrame->SetSizer(sizer);
        targetFrame->Layout();
        ASSERT_TRUE(ShowAndWaitUntilPainted(target->GetList()));
        WritePicture(dir.File("a.png"), 8, 8, red);
        pane->SetDirectory(dir.Path() + "/");
        // The target pane watches `other`, which starts empty.
        target->SetDirectory(other.Path() + "/");
        ASSERT_TRUE(WaitForLabels({"a.png"}));
        SelectOnly({"a.png"});
    }

    void TearDown() override
    {
        // The second pane and its frame go first, before the base fixture's teardown.
        target.reset();
        DestroyAndWaitUntilGone(targetFrame);
        FolderPaneGui::TearDown();
    }

    // Drags a.png with the right button and answers the menu with `keys`
    // once it has opened; returns when the menu has closed.
    void RightDragAnswering(const std::vector<int>& keys)
    {
        bool menuOpen = false;
        int menusClosed = 0;
        // The drop menu's events reach the target frame, so watching them there shows when the
        // menu has opened and closed.
        targetFrame->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& event) {
            menuOpen = true;
            event.Skip();
        });
        targetFrame->Bind(wxEVT_MENU_CLOSE, [&](wxMenuEvent& event) {
            ++menusClosed;
            event.Skip();
        });
        auto steps = DragSteps(IconCentre(*List(), Find("a.png")),
                               target->GetList()->ClientToScreen(wxPoint(200, 200)), wxMOUSE_BTN_RIGHT);
        // Shared, so every copied key step drives the same simulator.
        auto simulator = std::make_shared<wxUIActionSimulator>();
        // The keys are typed only once the menu is open; sent earlier they would go elsewhere.
        steps.push_back(TMySpacedSteps::Until([&] { return menuOpen; }));
        for (int key : keys)
            steps.push_back([=] { simulator->Char(key); });
        TMySpacedSteps drag(steps, 80);
        // The drag is over only once its steps are done and at least one menu has closed.
        EXPECT_TRUE(RunEventLoopUntil([&] { return drag.Done() && menusClosed > 0; }, 30000))
            << "menu opened: " << menuOpen << ", steps done: " << drag.Done();
    }

    TMyTempDir other;
    wxFrame* targetFrame = nullptr;
    std::unique_ptr<TMyFolderPane> target;
};

TEST_F(FolderPaneRightDrop, CancelChangesNothing)
{
    // Escape closes the menu without choosing, so both directories stay as they were.
    RightDragAnswering({WXK_ESCAPE});
    EXPECT_EQ(FilesIn(dir.Path()), Names{"a.png"});
    EXPECT_TRUE(FilesIn(other.Path()).empty());
}

TEST_F(FolderPaneRightDrop, MoveHereMovesTheFile)
{
    // The number of Down keys chooses the item: one for Copy here, two for Move here, as the next
    // test shows.
    RightDragAnswering({WXK_DOWN, WXK_DOWN, WXK_RETURN});
    // Waits, because the file operation may finish only after the menu has closed.
    EXPECT_TRUE(RunEventLoopUntil([&] { return FilesIn(other.Path()) == Names{"a.png"}; }));
    EXPECT_TRUE(FilesIn(dir.Path()).empty());
}

TEST_F(FolderPaneRightDrop, CopyHereCopiesTheFile)
{
    RightDragAnswering({WXK_DOWN, WXK_RETURN});
    EXPECT_TRUE(RunEventLoopUntil([&] { return FilesIn(other.Path()) == Names{"a.png"}; }));
    EXPECT_EQ(FilesIn(dir.Path()), Names{"a.png"});
}

} // namespace
