#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>

#include <vector>

#include "app/FrameTestSupport.h"
#include "folder/TMyFolderPane.h"
#include "support/OutsideFileSupport.h"

namespace {

using Names = std::vector<wxString>;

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
    bool WaitForLabels(const Names& expected, int timeoutMs = 5000)
    {
        return RunEventLoopUntil([&] { return Labels() == expected; }, timeoutMs);
    }

    Names Labels() const
    {
        const wxListView* list = m_frame->GetFolderPane().GetList();
        Names labels;
        for (long item = 0; item < list->GetItemCount(); ++item)
            labels.push_back(list->GetItemText(item));
        return labels;
    }

    // The colour in the middle of the thumbnail the list shows for `item`.
    wxColour ShownColour(long item) const
    {
        const wxListView* list = m_frame->GetFolderPane().GetList();
        wxListItem info;
        info.SetId(item);
        info.SetMask(wxLIST_MASK_IMAGE);
        const wxImageList* images = list->GetImageList(wxIMAGE_LIST_NORMAL);
        if (!images || !list->GetItem(info) || info.GetImage() < 0 || info.GetImage() >= images->GetImageCount())
            return wxColour();
        const wxImage shown = images->GetBitmap(info.GetImage()).ConvertToImage();
        return wxColour(shown.GetRed(64, 64), shown.GetGreen(64, 64), shown.GetBlue(64, 64));
    }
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

} // namespace
