/*
 * Checks what the main frame shows on a first start, what its first exit writes to the settings,
 * what a later start reads back, and how the pane splitter arranges the image and folder panes for
 * each folder pane location. Each test uses TMyFrameSession in the same order: it stores values
 * with Store, creates and shows the frame with Start, closes it with Exit, and then reads the
 * written values with Stored. The image pane size is kept as a pair: the width is used side by
 * side and the height when the panes are stacked, so switching modes brings back the other extent
 * unchanged.
 */
#include <gtest/gtest.h>
#include <wx/listctrl.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>

#include "app/FrameTestSupport.h"
#include "app/TMyDirHistoryMenu.h"
#include "app/TMyGiveHelpManager.h"
#include "app/TMyPaneSplitter.h"
#include "folder/TMyFolderPane.h"
#include "pane/TMyImagePane.h"
#include "support/TMyRealInput.h"

namespace {

// Keeps the given order, so the result compares directly with a history, which lists the newest
// entry first.
wxArrayString Texts(std::initializer_list<wxString> texts)
{
    wxArrayString array;
    for (const wxString& text : texts)
        array.Add(text);
    return array;
}

// Only the normal rectangle is set, with right and bottom one past the last pixel: a window at
// 210, 220 sized 530 x 410 gives 210, 220, 740, 630.
TMyWindowPlacement Placement(int left, int top, int right, int bottom)
{
    TMyWindowPlacement placement;
    placement.normalPosition = {left, top, right, bottom};
    return placement;
}

// Adds accessors for the splitter, the canvas and the folder window to the session, plus helpers
// that drag the sash and switch the folder pane location the way a user or the options would.
class MosaicorFrameTest : public TMyFrameSession {
protected:
    wxSplitterWindow* Splitter() { return m_frame->GetPaneSplitter().GetSplitter(); }
    wxWindow* Canvas() { return m_frame->GetImagePane().GetCanvas(); }
    wxWindow* FolderWindow() { return m_frame->GetFolderPane().GetWindow(); }

    // The image pane's size along the split: width side by side, height one above the other.
    int ImagePaneExtent()
    {
        const wxSize size = Canvas()->GetSize();
        return Splitter()->GetSplitMode() == wxSPLIT_VERTICAL ? size.x : size.y;
    }
    // Measured along the split like ImagePaneExtent, so one helper serves all four locations.
    int FolderPaneExtent()
    {
        const wxSize size = FolderWindow()->GetSize();
        return Splitter()->GetSplitMode() == wxSPLIT_VERTICAL ? size.x : size.y;
    }

    // Drags the vertical sash by `dx` pixels with the mouse, as a user does.
    void DragSash(int dx)
    {
        wxSplitterWindow* splitter = Splitter();
        // Pressing at half the splitter's height lands on the sash's middle rather than near a
        // corner.
        const int y = splitter->GetClientSize().y / 2;
        // The press point is the sash's centre turned into screen coordinates, the form in which
        // TMyRealInput is given points here.
        const wxPoint start = splitter->ClientToScreen(
            wxPoint(splitter->GetSashPosition() + splitter->GetSashSize() / 2, y));
        TMyRealInput mouse;
        mouse.MoveTo(start);
        mouse.Press();
        mouse.MoveInSteps(start, start + wxPoint(dx, 0));
        mouse.Release();
    }

    void SetFolderPaneLocationOption(int location)
    {
        // An ASSERT in a void helper only leaves the helper on failure, and the calling test
        // carries on with the old layout.
        ASSERT_TRUE(GetOptionStore().SetOption(GetAppStrings().ValFolderPaneLocation, location));
        // Storing the option alone does not move the panes; ApplyOptions rereads it and rebuilds
        // the split.
        m_frame->GetPaneSplitter().ApplyOptions();
        // Waits for the X server so that sizes read right after this reflect the new split.
        SyncWithXServer();
    }

    int CanvasWidth() { return Canvas()->GetSize().x; }
};

TEST_F(MosaicorFrameTest, FirstStartWithoutSettingsShowsTheDefaults)
{
    MosaicorFrame& frame = Start();

    EXPECT_TRUE(IsFirstStartRect(frame.GetRect()));
    EXPECT_FALSE(frame.IsMaximized());
    EXPECT_FALSE(frame.IsIconized());
    EXPECT_EQ(frame.GetMinSize(), wxSize(200, 200));
    EXPECT_EQ(frame.GetTitle(), "Untitled - Mosaicor [10%]");

    ASSERT_TRUE(Splitter()->IsSplit());
    EXPECT_EQ(Splitter()->GetSplitMode(), wxSPLIT_VERTICAL);
    EXPECT_EQ(Splitter()->GetWindow1(), Canvas());
    EXPECT_EQ(Splitter()->GetWindow2(), FolderWindow());
    // Location 1 puts the folder pane on the right, so the canvas is window 1 and takes the
    // 300-pixel default width.
    EXPECT_EQ(Canvas()->GetSize().x, 300);
    EXPECT_EQ(frame.GetPaneSplitter().GetFolderPaneLocation(), 1);

    EXPECT_EQ(frame.GetFolderPane().GetDirectory(), Documents());
    EXPECT_EQ(frame.GetImagePane().GetOutputDir(), Documents());
    EXPECT_EQ(frame.GetHistoryMenu().GetHistory(), Texts({Documents()}));
    EXPECT_FALSE(frame.GetImagePane().IsGridShown());
    EXPECT_EQ(frame.GetFilterIndex(), 0);

    ASSERT_TRUE(frame.GetStatusBar());
    EXPECT_EQ(frame.GetStatusBar()->GetFieldsCount(), 1);
    EXPECT_EQ(frame.GetStatusBar()->GetName(), "statusBar");
    EXPECT_EQ(frame.GetStatusBar()->GetStatusText(0), "");
    EXPECT_TRUE(dynamic_cast<TMyGiveHelpManager::ToolBar*>(frame.GetToolBar()));
    EXPECT_EQ(frame.GetToolBar()->GetName(), "toolbar");
}

TEST_F(MosaicorFrameTest, FirstExitWritesTheFrameValuesAndTheOptions)
{
    const TMyAppStrings& s = GetAppStrings();
    const wxRect shown = Start().GetRect();
    Exit();

    EXPECT_EQ(Stored(s.RegKeyFormMain, s.ValWindowPlacement, TMyWindowPlacement()),
              Placement(shown.x, shown.y, shown.GetRight() + 1, shown.GetBottom() + 1));
    // The pair is the image pane's width and height; the height stays at its 300 default because
    // this session never stacked the panes.
    EXPECT_EQ(Stored(s.RegKeyFormMain, s.ValSashPosition, std::make_pair(0, 0)), std::make_pair(300, 300));
    EXPECT_EQ(Stored(s.RegKeyFormMain, s.ValDirNameSource, wxString()), Documents());
    EXPECT_EQ(Stored(s.RegKeyFormMain, s.ValDirNameOutput, wxString()), Documents());
    EXPECT_EQ(Stored(s.RegKeyFormMain, s.ValDirNameSourceHistory, wxArrayString()), Texts({Documents()}));
    EXPECT_EQ(Stored(s.RegKeyFormMain, s.ValFileDialogFilterIndex, -1L), 0);
    EXPECT_EQ(Stored(s.RegKeyFormMain, s.ValImagePaneShowGrid, -1L), 0);
    EXPECT_EQ(Stored(s.RegKeyOption, s.ValFolderPaneLocation, -1L), 1);
    EXPECT_EQ(Stored(s.RegKeyOption, s.ValShowSplashScreen, -1L), 1);
    for (const char* name : {s.ValBackgroundColor, s.ValUndoRedoMaximum, s.ValPngCompressionLevel})
        EXPECT_TRUE(HasStored(s.RegKeyOption, name)) << name;
}

// A user moves and resizes the window, drags the sash, changes directories;
// the stored filter and grid flag are applied. All of it comes back at the next start.
TEST_F(MosaicorFrameTest, SecondStartReadsBackWhatTheFirstExitWrote)
{
    const TMyAppStrings& s = GetAppStrings();
    Store(s.RegKeyFormMain, s.ValFileDialogFilterIndex, 2L);
    Store(s.RegKeyFormMain, s.ValImagePaneShowGrid, 1L);
    const wxString first = MakeDir("first"), second = MakeDir("second"), output = MakeDir("output");

    MosaicorFrame& frame = Start();
    EXPECT_EQ(frame.GetFilterIndex(), 2);
    EXPECT_TRUE(frame.GetImagePane().IsGridShown());
    // Widening the frame by 140 pixels should widen only the canvas, from 300 to 440.
    const int width = frame.GetSize().x + 140;
    frame.SetSize(150, 120, width, 480);
    EXPECT_TRUE(BecomesEqual([&] { return CanvasWidth(); }, 300 + 140)) << "only the image pane grows with the frame";
    // Dragging the sash 90 pixels to the left takes the canvas from 440 down to 350.
    DragSash(-90);
    EXPECT_EQ(Canvas()->GetSize().x, 350);
    frame.SetSourceDir(first);
    frame.SetSourceDir(second);
    frame.GetImagePane().SetOutputDir(output);
    Exit();

    EXPECT_EQ(Stored(s.RegKeyFormMain, s.ValWindowPlacement, TMyWindowPlacement()),
              Placement(150, 120, 150 + width, 600));
    // Only the width changed through the drag; the height is still the default.
    EXPECT_EQ(Stored(s.RegKeyFormMain, s.ValSashPosition, std::make_pair(0, 0)), std::make_pair(350, 300));
    EXPECT_EQ(Stored(s.RegKeyFormMain, s.ValFileDialogFilterIndex, -1L), 2);
    EXPECT_EQ(Stored(s.RegKeyFormMain, s.ValImagePaneShowGrid, -1L), 1);

    MosaicorFrame& again = Start();
    EXPECT_EQ(again.GetRect(), wxRect(150, 120, width, 480));
    EXPECT_TRUE(BecomesEqual([&] { return CanvasWidth(); }, 350));
    EXPECT_EQ(again.GetFolderPane().GetDirectory(), second);
    EXPECT_EQ(again.GetImagePane().GetOutputDir(), output);
    // Each SetSourceDir puts its folder first, ahead of the Documents entry left by the first
    // start.
    EXPECT_EQ(again.GetHistoryMenu().GetHistory(), Texts({second, first, Documents()}));
    EXPECT_EQ(again.GetFilterIndex(), 2);
    EXPECT_TRUE(again.GetImagePane().IsGridShown());
}

TEST_F(MosaicorFrameTest, StoredHistoryWinsOverTheStoredSourceDirectory)
{
    const TMyAppStrings& s = GetAppStrings();
    const wxString a = MakeDir("a"), b = MakeDir("b"), c = MakeDir("c");
    Store(s.RegKeyFormMain, s.ValDirNameSource, c);
    Store(s.RegKeyFormMain, s.ValDirNameSourceHistory, Texts({a, b, c}));

    MosaicorFrame& frame = Start();

    // The start folder is c, which is the stored source directory and also the last entry of the
    // history.
    EXPECT_EQ(frame.GetFolderPane().GetDirectory(), c);
    // The stored order is kept: opening c does not move it to the front.
    EXPECT_EQ(frame.GetHistoryMenu().GetHistory(), Texts({a, b, c}));
    Exit();
    EXPECT_EQ(Stored(s.RegKeyFormMain, s.ValDirNameSourceHistory, wxArrayString()), Texts({a, b, c}));
}

TEST_F(MosaicorFrameTest, RightToBottomAndBackKeepsTheImagePaneWidth)
{
    MosaicorFrame& frame = Start();
    // Moving the sash 40 pixels to the right takes the canvas from 300 to 340.
    DragSash(40);
    ASSERT_EQ(Canvas()->GetSize().x, 340);

    SetFolderPaneLocationOption(2);
    EXPECT_EQ(Splitter()->GetSplitMode(), wxSPLIT_HORIZONTAL);
    EXPECT_EQ(Splitter()->GetWindow1(), Canvas());
    // A stacked layout uses the stored height, not the 340 width that was just dragged.
    EXPECT_EQ(Canvas()->GetSize().y, 300) << "the height stored earlier";

    SetFolderPaneLocationOption(1);
    EXPECT_EQ(Splitter()->GetSplitMode(), wxSPLIT_VERTICAL);
    EXPECT_EQ(Canvas()->GetSize().x, 340);
    // Both extents survive the round trip: 340 from the drag and 300 from the untouched height.
    EXPECT_EQ(frame.GetPaneSplitter().GetImagePaneSize(), std::make_pair(340, 300));
}

// location is the option value; mode and imagePaneFirst are the split it must produce, the latter
// telling whether the canvas is window 1.
struct LocationCase {
    const char* name;
    int location;
    wxSplitMode mode;
    bool imagePaneFirst;
};

class FolderPaneLocationTest : public MosaicorFrameTest, public ::testing::WithParamInterface<LocationCase> {};

TEST_P(FolderPaneLocationTest, PlacesThePanesAndOnlyTheImagePaneFollowsTheFrame)
{
    const LocationCase& c = GetParam();
    MosaicorFrame& frame = Start();
    SetFolderPaneLocationOption(c.location);

    ASSERT_TRUE(Splitter()->IsSplit());
    EXPECT_EQ(Splitter()->GetSplitMode(), c.mode);
    EXPECT_EQ(Splitter()->GetWindow1(), c.imagePaneFirst ? Canvas() : FolderWindow());
    EXPECT_EQ(Splitter()->GetWindow2(), c.imagePaneFirst ? FolderWindow() : Canvas());
    EXPECT_TRUE(Canvas()->IsShown());
    EXPECT_TRUE(FolderWindow()->IsShown());
    EXPECT_EQ(ImagePaneExtent(), 300);

    const int folderExtent = FolderPaneExtent();
    // Growing the frame by 100 in each direction should add 100 to the image pane along the split,
    // from 300 to 400, and leave the folder pane as it was.
    frame.SetSize(frame.GetSize() + wxSize(100, 100));
    EXPECT_TRUE(BecomesEqual([&] { return ImagePaneExtent(); }, 400));
    EXPECT_EQ(FolderPaneExtent(), folderExtent);
}

// 0 to 3 stand for the folder pane at the top, right, bottom and left; the image pane comes second
// when the folder pane is at the top or on the left.
INSTANTIATE_TEST_SUITE_P(AllLocations, FolderPaneLocationTest, ::testing::Values(
    LocationCase{"Top", 0, wxSPLIT_HORIZONTAL, false},
    LocationCase{"Right", 1, wxSPLIT_VERTICAL, true},
    LocationCase{"Bottom", 2, wxSPLIT_HORIZONTAL, true},
    LocationCase{"Left", 3, wxSPLIT_VERTICAL, false}),
    [](const ::testing::TestParamInfo<LocationCase>& info) { return std::string(info.param.name); });

TEST_F(MosaicorFrameTest, StoredSizeIsAppliedAtTheFarSideToo)
{
    const TMyAppStrings& s = GetAppStrings();
    Store(s.RegKeyOption, s.ValFolderPaneLocation, 3L);
    // 260 is the width used side by side and 180 the height used when stacked.
    Store(s.RegKeyFormMain, s.ValSashPosition, std::make_pair(260, 180));

    Start();
    // With the folder pane on the left the canvas is window 2, yet it still gets the stored 260
    // width.
    EXPECT_EQ(Splitter()->GetWindow2(), Canvas());
    EXPECT_EQ(Canvas()->GetSize().x, 260);

    SetFolderPaneLocationOption(0);
    EXPECT_EQ(Canvas()->GetSize().y, 180);
    Exit();
    // Exit writes both extents back unchanged, including the one that was not in use at the time.
    EXPECT_EQ(Stored(s.RegKeyFormMain, s.ValSashPosition, std::make_pair(0, 0)), std::make_pair(260, 180));
}

TEST_F(MosaicorFrameTest, UnknownLocationShowsTheImagePaneAlone)
{
    Start();
    // 7 is none of the four locations, so the splitter shows the canvas alone and hides the folder
    // window.
    SetFolderPaneLocationOption(7);

    EXPECT_FALSE(Splitter()->IsSplit());
    EXPECT_EQ(Splitter()->GetWindow1(), Canvas());
    EXPECT_TRUE(Canvas()->IsShown());
    EXPECT_FALSE(FolderWindow()->IsShown());

    SetFolderPaneLocationOption(1);
    EXPECT_TRUE(Splitter()->IsSplit());
    // Going back to a known location restores the split with the default 300 width.
    EXPECT_EQ(Canvas()->GetSize().x, 300);
}

TEST_F(MosaicorFrameTest, CloseThatCannotBeRefusedStillWritesTheSettings)
{
    const TMyAppStrings& s = GetAppStrings();
    MosaicorFrame& frame = Start();
    frame.SetSize(210, 220, 530, 410);
    SyncWithXServer();
    // Exit(true) forces the close; the placement must still be written, 210 + 530 = 740 and 220 +
    // 410 = 630.
    Exit(true);

    EXPECT_EQ(Stored(s.RegKeyFormMain, s.ValWindowPlacement, TMyWindowPlacement()), Placement(210, 220, 740, 630));
}

TEST_F(MosaicorFrameTest, PlacementOfTheWrongLengthIsIgnored)
{
    const TMyAppStrings& s = GetAppStrings();
    // The first-start rectangle is the reference: an ignored placement must lead to the same
    // window.
    const wxRect firstStart = Start().GetRect();
    Exit();
    TMyWindowPlacement wrong = Placement(300, 300, 900, 800);
    // Only the length field is wrong; the rectangle inside would otherwise be a valid window.
    wrong.length = 40;
    // The bytes are written through TMyRegKey directly so that the wrong length reaches the
    // settings as encoded.
    std::vector<unsigned char> bytes = wrong.Encode();
    {
        TMyRegKey key(TMyRegKey::HKCU, s.RegKeyFormMain);
        key.Create();
        key.SetBinaryValue(s.ValWindowPlacement, bytes);
        // The key is closed inside its own block so the value is written before the next Start
        // reads it.
        ASSERT_TRUE(key.Close());
    }

    EXPECT_EQ(Start().GetRect(), firstStart);
}

} // namespace
