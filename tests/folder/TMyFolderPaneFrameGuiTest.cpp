#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/listctrl.h>

#include <vector>

#include "app/FrameTestSupport.h"
#include "folder/TMyFolderPane.h"

namespace {

using Names = std::vector<wxString>;

void WritePicture(const wxString& path)
{
    wxImage picture(6, 4);
    picture.SetRGB(wxRect(0, 0, 6, 4), 90, 160, 30);
    ASSERT_TRUE(picture.SaveFile(path, wxBITMAP_TYPE_PNG)) << path;
}

// The frame's folder pane, watched until it lists `expected`.
class FolderPaneInFrame : public TMyFrameSession {
protected:
    bool WaitForLabels(const Names& expected)
    {
        return RunEventLoopUntil([&] {
            const wxListView* list = m_frame->GetFolderPane().GetList();
            Names labels;
            for (long item = 0; item < list->GetItemCount(); ++item)
                labels.push_back(list->GetItemText(item));
            return labels == expected;
        });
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

} // namespace
