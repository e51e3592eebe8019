#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/menuitem.h>
#include <wx/stopwatch.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "HugePictureFiles.h"
#include "app/FrameTestSupport.h"
#include "folder/FolderTestSupport.h"
#include "folder/TMyFolderPane.h"
#include "folder/TMyIconView.h"
#include "support/MessageBoxRecorder.h"
#include "support/OutsideFileSupport.h"

namespace {

// Built with AddressSanitizer the program runs a few times slower; a bound
// meant against a decode of many seconds keeps its meaning when scaled alike.
#if defined(__SANITIZE_ADDRESS__)
constexpr long SanitizerSlowdown = 3;
#else
constexpr long SanitizerSlowdown = 1;
#endif

const wxColour defaultColour(90, 160, 30);

void WritePicture(const wxString& path, const wxColour& colour = defaultColour)
{
    wxImage picture(6, 4);
    picture.SetRGB(wxRect(0, 0, 6, 4), colour.Red(), colour.Green(), colour.Blue());
    ASSERT_TRUE(picture.SaveFile(path, wxBITMAP_TYPE_PNG)) << path;
}

// The frame's folder pane, watched until it lists `expected`.
class FolderPaneInFrame : public TMyFrameSession {
protected:
    bool WaitForLabels(const Names& expected, int timeoutMs = 20000)
    {
        return RunEventLoopUntil([&] { return Labels() == expected; }, timeoutMs);
    }

    Names Labels() const { return ::Labels(*m_frame->GetFolderPane().GetList()); }

    // The colour in the middle of the thumbnail the list shows for `item`.
    wxColour ShownColour(long item) const { return ::ShownColour(*m_frame->GetFolderPane().GetList(), item); }
};

TEST_F(FolderPaneInFrame, WithNothingStoredItShowsTheDocumentsDirectory)
{
    WritePicture(Documents() + "home.png");
    Start();
    EXPECT_EQ(m_frame->GetFolderPane().GetDirectory(), Documents());
    EXPECT_TRUE(WaitForLabels({"home.png"}));
}

TEST_F(FolderPaneInFrame, TheStoredSourceDirectoryIsWatchedFromTheStart)
{
    const wxString source = MakeDir("pictures");
    WritePicture(source + "b.png");
    WritePicture(source + "a.png");
    Store(GetAppStrings().RegKeyFormMain, GetAppStrings().ValDirNameSource, source);

    Start();

    EXPECT_EQ(m_frame->GetFolderPane().GetDirectory(), source);
    EXPECT_TRUE(WaitForLabels({"a.png", "b.png"}));
}

// The Source dir command and the history menu both end in SetSourceDir.
TEST_F(FolderPaneInFrame, ANewSourceDirectoryReplacesTheListAndIsStoredAtExit)
{
    const wxString first = MakeDir("first");
    const wxString second = MakeDir("second");
    WritePicture(first + "one.png");
    WritePicture(second + "two.png");
    Store(GetAppStrings().RegKeyFormMain, GetAppStrings().ValDirNameSource, first);
    Start();
    ASSERT_TRUE(WaitForLabels({"one.png"}));

    m_frame->SetSourceDir(second);

    EXPECT_TRUE(WaitForLabels({"two.png"}));
    Exit();
    EXPECT_EQ(Stored(GetAppStrings().RegKeyFormMain, GetAppStrings().ValDirNameSource, wxString()), second);
}

// A change to the source directory while some of its files are selected,
// the list after the watch has reported it, and whether the commands on the
// selected files are enabled then.
struct SelectionCase {
    const char* name;
    Names selected;
    std::function<void(MosaicorFrame& frame, const wxString& source)> change;
    Names listed;
    bool fileCommandsEnabled;
};

void PrintTo(const SelectionCase& c, std::ostream* out)
{
    *out << c.name;
}

class FileCommandsAfterChange : public FolderPaneInFrame, public ::testing::WithParamInterface<SelectionCase> {
protected:
    // A tool and its context menu item are enabled together.
    bool IsEnabled(TMyCommandIndex command) const
    {
        const TMyActionItem item = m_frame->GetCommand(command);
        const bool enabled = item.GetTool()->GetToolBar()->GetToolEnabled(item.GetTool()->GetId());
        EXPECT_EQ(item.GetMenuItem()->IsEnabled(), enabled) << command;
        return enabled;
    }

    std::vector<bool> FileCommandsEnabled() const
    {
        return {IsEnabled(CmdEditFile), IsEnabled(CmdProperty), IsEnabled(CmdDeleteFile)};
    }

    void Select(const Names& names)
    {
        TMyIconView* list = m_frame->GetFolderPane().GetList();
        for (long item = 0; item < list->GetItemCount(); ++item) {
            const wxString label = list->GetItemText(item);
            list->Select(item, std::find(names.begin(), names.end(), label) != names.end());
        }
    }
};

TEST_P(FileCommandsAfterChange, FollowTheSelectionAsItIsAfterTheUpdate)
{
    const SelectionCase& c = GetParam();
    const wxString source = MakeDir("pictures");
    for (const char* name : {"a.png", "b.png", "c.png"})
        WritePicture(source + name);
    Store(GetAppStrings().RegKeyFormMain, GetAppStrings().ValDirNameSource, source);
    Start();
    ASSERT_TRUE(WaitForLabels({"a.png", "b.png", "c.png"}));
    Select(c.selected);
    ASSERT_EQ(FileCommandsEnabled(), std::vector<bool>(3, true));

    c.change(*m_frame, source);

    ASSERT_TRUE(WaitForLabels(c.listed));
    EXPECT_EQ(m_frame->GetFolderPane().HasSelection(), c.fileCommandsEnabled);
    EXPECT_EQ(FileCommandsEnabled(), std::vector<bool>(3, c.fileCommandsEnabled));
    EXPECT_TRUE(IsEnabled(CmdSelectAllFiles));
}

// The command as a click on its tool runs it, the question answered Yes.
void RunDeleteFile(MosaicorFrame& frame, const wxString&)
{
    TMyMessageBoxRecorder yes(wxID_YES);
    wxToolBarToolBase* tool = frame.GetCommand(CmdDeleteFile).GetTool();
    tool->GetToolBar()->OnLeftClick(tool->GetId(), false);
    ASSERT_EQ(yes.Boxes().size(), 1u);
}

void RemoveB(MosaicorFrame&, const wxString& source)
{
    ASSERT_TRUE(wxRemoveFile(source + "b.png"));
}

INSTANTIATE_TEST_SUITE_P(Changes, FileCommandsAfterChange, ::testing::Values(
    SelectionCase{"SelectedFileDeletedOutside", {"b.png"}, RemoveB, {"a.png", "c.png"}, false},
    SelectionCase{"SelectedFileRenamedOutside", {"b.png"},
                  [](MosaicorFrame&, const wxString& source) {
                      ASSERT_TRUE(wxRenameFile(source + "b.png", source + "z.png", false));
                  },
                  {"a.png", "c.png", "z.png"}, false},
    SelectionCase{"DeleteFileCommand", {"b.png"}, RunDeleteFile, {"a.png", "c.png"}, false},
    SelectionCase{"OneOfTwoSelectedFilesDeleted", {"b.png", "c.png"}, RemoveB, {"a.png", "c.png"}, true},
    SelectionCase{"UnselectedFileDeleted", {"a.png"}, RemoveB, {"a.png", "c.png"}, true}),
    [](const ::testing::TestParamInfo<SelectionCase>& info) { return std::string(info.param.name); });

// A picture swapped for a named pipe while the folder watch reads it, as a
// user may do with the folder shown: the watch goes on (the pipe leaves the
// list, a picture added afterwards gets its thumbnail) and the program still
// ends at once. The swapped picture comes last, so that only the last item
// ever leaves the list.
TEST_F(FolderPaneInFrame, APictureSwappedForAPipeStopsNeitherTheWatchNorTheExit)
{
    const wxColour green(20, 200, 40);
    const wxColour blue(30, 40, 220);
    const wxColour red(230, 20, 20);
    const wxString source = MakeDir("pictures");
    const wxString swapped = source + "z-large.jpg";
    ASSERT_TRUE(WriteLargeJpeg(swapped, wxSize(3000, 2000)));
    WritePicture(source + "b.png", green);
    WritePicture(source + "c.png", blue);
    Store(GetAppStrings().RegKeyFormMain, GetAppStrings().ValDirNameSource, source);
    TMyFifoOnOpen swap(swapped);

    Start();
    ASSERT_TRUE(RunEventLoopUntil([&] { return swap.Replaced(); }, 20000));
    WritePicture(source + "d.png", red);

    const bool watched = RunEventLoopUntil([&] {
        return Labels() == Names{"b.png", "c.png", "d.png"} && ShownColour(0) == green &&
               ShownColour(1) == blue && ShownColour(2) == red;
    }, 20000);
    EXPECT_TRUE(watched) << "the watch stopped at the pipe";
    TMyHangGuard guard(2000, [&] { ReleaseFifoReaders(swapped); });
    Exit();
    EXPECT_FALSE(guard.Disarm()) << "the exit waited for the pipe";
}

// A source folder holding pictures far too large to decode in a moment: an
// RGB JPEG, whose thumbnail comes from a reduced decode, and a second one
// whose decode, under way when the folder changes or the program ends, is
// given up at once.
class HugeFolderPictures : public FolderPaneInFrame {
protected:
    void ExpectNothingWaitsForTheSecond(const wxString& name, const std::function<bool(const wxString&)>& write)
    {
        const wxColour red(200, 40, 40);
        const wxString huge = MakeDir("huge");
        ASSERT_TRUE(WriteHugeJpeg(huge + "a.jpg", wxSize(26000, 26000), red));
        ASSERT_TRUE(write(huge + name));
        const wxString small = MakeDir("small");
        WritePicture(small + "c.png");
        Store(GetAppStrings().RegKeyFormMain, GetAppStrings().ValDirNameSource, huge);
        // One thumbnail per cycle and no pause between cycles: once the
        // JPEG's thumbnail is shown the second picture's decode is under way.
        Store(GetAppStrings().RegKeyOption, GetAppStrings().ValThreadInterval, 1L);
        Store(GetAppStrings().RegKeyOption, GetAppStrings().ValGotImageCountMax, 1L);
        const auto jpegShown = [&] {
            const wxColour shown = ShownColour(0);
            return Labels() == Names{"a.jpg", name} && shown.IsOk() && std::abs(shown.Red() - red.Red()) < 10 &&
                   std::abs(shown.Green() - red.Green()) < 10 && std::abs(shown.Blue() - red.Blue()) < 10;
        };

        Start();
        ASSERT_TRUE(RunEventLoopUntil(jpegShown, 60000));
        wxStopWatch change;
        m_frame->SetSourceDir(small);
        EXPECT_LT(change.Time(), 2000 * SanitizerSlowdown) << "the change of folder waited for the decode";
        ASSERT_TRUE(WaitForLabels({"c.png"}));

        m_frame->SetSourceDir(huge);
        ASSERT_TRUE(RunEventLoopUntil(jpegShown, 60000));
        wxStopWatch exit;
        Exit();
        EXPECT_LT(exit.Time(), 2000 * SanitizerSlowdown) << "the exit waited for the decode";
    }
};

TEST_F(HugeFolderPictures, AGreyPngHoldsUpNeitherAChangeOfFolderNorTheExit)
{
    ExpectNothingWaitsForTheSecond("b.png", [](const wxString& path) {
        return WriteHugeGreyPng(path, wxSize(26000, 26000));
    });
}

// libjpeg's own decoder takes no CMYK file: the toolkit's handler decodes it.
TEST_F(HugeFolderPictures, ACmykJpegHoldsUpNeitherAChangeOfFolderNorTheExit)
{
    ExpectNothingWaitsForTheSecond("b.jpg", [](const wxString& path) {
        return WriteHugeJpeg(path, wxSize(26000, 26000), wxColour(40, 200, 40), true);
    });
}

} // namespace
