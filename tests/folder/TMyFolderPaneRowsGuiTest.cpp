#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include <memory>
#include <vector>

#include "base/TMyAppStrings.h"
#include "folder/FolderTestSupport.h"
#include "folder/TMyFolderPane.h"
#include "folder/TMyIconView.h"
#include "settings/TMyOptionStore.h"
#include "support/GuiTestSupport.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestSupport.h"

// The thumbnails fill rows left to right, as a file manager shows them, and
// wrap at the pane's width.
namespace {

class FolderPaneRows : public TMyFolderPaneWindow {
protected:
    // Writes `count` pictures (p0.png, p1.png, ...) and waits until the list shows them.
    void Watch(int count)
    {
        const wxColour colours[] = {*wxRED, *wxGREEN, *wxBLUE, *wxCYAN, *wxLIGHT_GREY};
        for (int i = 0; i < count; ++i)
            WritePicture(dir.File(wxString::Format("p%d.png", i)), 24, 16, colours[i % 5]);
        pane->SetDirectory(dir.Path() + "/");
        ASSERT_TRUE(RunEventLoopUntil([&] { return pane->GetList()->GetItemCount() == count; }));
    }

    wxRect ItemRect(long item) const
    {
        wxRect rect;
        EXPECT_TRUE(pane->GetList()->GetItemRect(item, rect));
        return rect;
    }

    int FirstRowLength() const { return ::FirstRowLength(*pane->GetList()); }

    // Resizes the frame and waits until the list has laid its items out
    // again for its new width: `rowLength` items in the first row.
    bool ResizeUntilFirstRowHolds(const wxSize& size, int rowLength)
    {
        frame->SetSize(size);
        return RunEventLoopUntil([&] { return FirstRowLength() == rowLength; });
    }
};

TEST_F(FolderPaneRows, FiveThumbnailsInAWidePaneShareOneRowLeftToRight)
{
    ASSERT_GE(pane->GetList()->GetClientSize().x, 5 * 152) << "the pane has room for five cells";
    Watch(5);
    for (long item = 1; item < 5; ++item) {
        EXPECT_EQ(ItemRect(item).y, ItemRect(0).y) << item;
        EXPECT_GE(ItemRect(item).x, ItemRect(item - 1).GetRight()) << item;
    }
}

TEST_F(FolderPaneRows, MoreThumbnailsWrapIntoRowsThatFollowTheWidth)
{
    Watch(12);
    const int rowLength = FirstRowLength();
    ASSERT_GE(rowLength, 5);
    ASSERT_LT(rowLength, 12) << "twelve do not fit into one row";
    const wxRect wrapped = ItemRect(rowLength);
    EXPECT_EQ(wrapped.x, ItemRect(0).x) << "the next row starts at the left";
    EXPECT_GE(wrapped.y, ItemRect(0).GetBottom());
    for (long item = 0; item < 12; ++item)
        EXPECT_LE(ItemRect(item).GetRight(), pane->GetList()->GetClientSize().x) << item;

    EXPECT_TRUE(ResizeUntilFirstRowHolds(wxSize(480, 600), 3)) << FirstRowLength();
    EXPECT_EQ(ItemRect(3).x, ItemRect(0).x);
    EXPECT_GT(ItemRect(3).y, ItemRect(0).y);
    EXPECT_TRUE(ResizeUntilFirstRowHolds(wxSize(1100, 600), 7)) << FirstRowLength();
}

} // namespace
