#include <gtest/gtest.h>
#include <wx/iconbndl.h>
#include <wx/splash.h>

#include "app/FrameTestSupport.h"
#include "folder/FolderTestSupport.h"
#include "folder/TMyFolderPane.h"
#include "folder/TMyIconView.h"

namespace {

// What the frame leaves until it has been shown and the event loop runs: the
// splash screen, the program icons and the watch of the start folder.
class MosaicorFrameStartTest : public TMyFrameSession {
protected:
    // The start folder, stored as the last source directory, with a red and a
    // blue picture.
    wxString StoreStartFolder()
    {
        const TMyAppStrings& s = GetAppStrings();
        const wxString folder = MakeDir("pictures");
        WritePicture(folder + "blue.jpg", 30, 40, *wxBLUE);
        WritePicture(folder + "red.png", 40, 30, *wxRED);
        Store(s.RegKeyFormMain, s.ValDirNameSource, folder);
        return folder;
    }

    static wxSplashScreen* FindSplash()
    {
        for (wxWindow* window : wxTopLevelWindows) {
            if (auto* splash = dynamic_cast<wxSplashScreen*>(window))
                return splash;
        }
        return nullptr;
    }
};

TEST_F(MosaicorFrameStartTest, ShownFrameGetsTheIconsTheSplashScreenAndTheStartFoldersThumbnails)
{
    const wxString folder = StoreStartFolder();

    MosaicorFrame& frame = Start();

    const wxIconBundle icons = frame.GetIcons();
    EXPECT_EQ(icons.GetIconCount(), 8u);
    for (int side : {16, 24, 32, 48, 64, 96, 128, 256})
        EXPECT_EQ(icons.GetIcon(wxSize(side, side), wxIconBundle::FALLBACK_NONE).GetWidth(), side) << side;
    const wxSplashScreen* splash = FindSplash();
    ASSERT_TRUE(splash) << "no splash screen";
    EXPECT_EQ(splash->GetParent(), &frame);

    EXPECT_EQ(frame.GetFolderPane().GetDirectory(), folder);
    const TMyIconView& list = *frame.GetFolderPane().GetList();
    EXPECT_TRUE(BecomesEqual([&] { return Labels(list); }, Names{"blue.jpg", "red.png"}));
    EXPECT_TRUE(RunEventLoopUntil([&] {
        return SameColour(ShownColour(list, 0), *wxBLUE, 8) && SameColour(ShownColour(list, 1), *wxRED, 8);
    })) << "the thumbnails did not come";
}

// Closed before the event loop ran: the source directory read at the start,
// not yet watched, is written back.
TEST_F(MosaicorFrameStartTest, FrameClosedBeforeTheStartFinishedKeepsTheSourceDirectory)
{
    const TMyAppStrings& s = GetAppStrings();
    const wxString folder = StoreStartFolder();

    m_frame = new MosaicorFrame(nullptr, wxID_ANY);
    EXPECT_FALSE(m_frame->IsStartFinished());
    Exit(true);

    EXPECT_EQ(Stored(s.RegKeyFormMain, s.ValDirNameSource, wxString()), folder);
}

} // namespace
