#include <gtest/gtest.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/imaglist.h>
#include <wx/notebook.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/FrameTestSupport.h"
#include "app/TMyActionManager.h"
#include "app/ToolbarOverflow.h"
#include "construct/TMyLayoutDocument.h"
#include "folder/FolderTestSupport.h"
#include "folder/TMyFolderPane.h"
#include "folder/TMyIconView.h"
#include "pane/TMyImagePane.h"
#include "settings/NotebookTabs.h"
#include "settings/OptionsDialogDriver.h"
#include "settings/TMyDialogOption.h"
#include "support/TMyRealInput.h"

// The program as a user first sees it, taken as screenshots: the main window
// at its first start and after a restart with a stored placement, and every
// page of the options dialog. Each shot is checked against the real widgets:
// every tool in its bar, the thumbnails in rows, every tab in its dialog.
// The shots go to MOSAICOR_SCREENSHOT_DIR when it is set (the documentation's
// pictures are made so), else into the test's own temporary directory.
namespace {

using Step = TMyOptionsDialogDriver::Step;

// A picture of soft colour bands with a disc, different for every `seed`.
wxImage ColourfulPicture(int width, int height, int seed)
{
    wxImage picture(width, height);
    const double centreX = width * (0.3 + 0.1 * (seed % 4));
    const double centreY = height * (0.4 + 0.1 * (seed % 3));
    const double radius = std::min(width, height) / 4.0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool inDisc = std::hypot(x - centreX, y - centreY) < radius;
            const double band = static_cast<double>(x + y) / (width + height);
            const double hue = std::fmod(band * 0.5 + seed * 0.137 + (inDisc ? 0.5 : 0.0), 1.0);
            const wxImage::RGBValue rgb = wxImage::HSVtoRGB(
                wxImage::HSVValue(hue, inDisc ? 0.9 : 0.55, 0.6 + 0.4 * y / height));
            picture.SetRGB(x, y, rgb.red, rgb.green, rgb.blue);
        }
    return picture;
}

// Whether the list shows the thumbnail of one of these pictures for `item`:
// coloured across its width, where the file-type icon shown before it is
// small, in the middle, and the rest transparent.
bool IsThumbnail(const TMyIconView& list, long item)
{
    const wxImageList* images = list.GetImageList();
    const int image = list.GetItemImage(item);
    if (image < 0 || image >= images->GetImageCount())
        return false;
    const wxImage shown = images->GetBitmap(image).ConvertToImage();
    for (int x : {8, 64, 120}) {
        const wxColour colour(shown.GetRed(x, 64), shown.GetGreen(x, 64), shown.GetBlue(x, 64));
        if ((shown.HasAlpha() && shown.GetAlpha(x, 64) < 255) ||
            (colour.Red() == colour.Green() && colour.Green() == colour.Blue()))
            return false;
    }
    return true;
}

class ScreenshotTest : public TMyFrameSession {
protected:
    void SetUp() override
    {
        TMyFrameSession::SetUp();
        wxString dir;
        m_shotDir = wxGetEnv("MOSAICOR_SCREENSHOT_DIR", &dir) && !dir.empty() ? dir : m_shots.Path();
    }

    TMyIconView& List() { return *m_frame->GetFolderPane().GetList(); }

    // Writes pictures p<first>.jpg ... into the documents directory.
    void WritePictures(int first, int count)
    {
        for (int i = first; i < first + count; ++i)
            ASSERT_TRUE(ColourfulPicture(320, 240, i)
                            .SaveFile(Documents() + wxString::Format("p%d.jpg", i), wxBITMAP_TYPE_JPEG));
    }

    // Waits until the list shows `count` items, each with its thumbnail,
    // and the windows are drawn.
    bool WaitForThumbnails(long count)
    {
        const bool shown = RunEventLoopUntil([&] {
            if (List().GetItemCount() != count)
                return false;
            for (long item = 0; item < count; ++item)
                if (!IsThumbnail(List(), item))
                    return false;
            return true;
        });
        return shown && SettleWindows();
    }

    // Both toolbars, once GTK has given the tools their places.
    void ExpectEveryToolInItsBar()
    {
        RunEventLoopUntil([this] {
            return ToolsInOverflow(m_frame->GetToolBar()).empty() &&
                   ToolsInOverflow(m_frame->GetFolderPane().GetToolBar()).empty();
        });
        EXPECT_EQ(Listed(ToolsInOverflow(m_frame->GetToolBar())), "") << "main toolbar";
        EXPECT_EQ(Listed(ToolsInOverflow(m_frame->GetFolderPane().GetToolBar())), "") << "folder pane toolbar";
    }

    // Opens a layout of four generated pictures in two columns in the image pane.
    void ShowElements()
    {
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<mosaic version=\"1\" zoom=\"0.5\">\n";
        for (int i = 0; i < 4; ++i) {
            const wxString name = wxString::Format("element%d.png", i);
            ASSERT_TRUE(ColourfulPicture(240, 180, i + 7).SaveFile(m_shots.File(name), wxBITMAP_TYPE_PNG));
            xml += wxString::Format("  <element column=\"%d\" row=\"%d\" rotation=\"0\" width=\"240\" "
                                    "height=\"180\">\n    <source>%s</source>\n"
                                    "    <align north=\"0\" east=\"0\" south=\"0\" west=\"0\"/>\n"
                                    "    <trim north=\"0\" east=\"0\" south=\"0\" west=\"0\"/>\n  </element>\n",
                                    i / 2, i % 2, name)
                       .ToStdString();
        }
        xml += "</mosaic>\n";
        const wxString path = m_shots.File("elements.mosaic");
        wxFile file(path, wxFile::write);
        ASSERT_EQ(file.Write(xml.data(), xml.size()), xml.size()) << path;
        file.Close();
        TMyLayoutDocument document;
        wxString error;
        ASSERT_TRUE(document.Load(path, error)) << error;
        m_frame->GetImagePane().OpenLayout(document);
        ASSERT_FALSE(m_frame->GetImagePane().IsEmpty());
    }

    // The window as the screen shows it, saved as `name`.png.
    void Shoot(wxWindow* window, const wxString& name)
    {
        const wxString file = wxFileName(m_shotDir, name + ".png").GetFullPath();
        const wxImage shot = ScreenImage(window->GetScreenRect(), file);
        ASSERT_TRUE(shot.IsOk()) << file;
        EXPECT_EQ(shot.GetSize(), window->GetScreenRect().GetSize()) << file;
    }

    int FirstRowLength() { return ::FirstRowLength(List()); }

    wxRect ItemRect(long item)
    {
        wxRect rect;
        EXPECT_TRUE(List().GetItemRect(item, rect));
        return rect;
    }

    // A step that brings each page of `book` to the front in turn and, once
    // it has been painted, checks the tabs and takes the dialog's shot.
    Step TourPages(std::function<wxNotebook*()> book, const wxString& prefix)
    {
        auto page = std::make_shared<size_t>(0);
        auto painted = std::make_shared<bool>(false);
        auto selected = std::make_shared<bool>(false);
        return [=] {
            wxNotebook* notebook = book();
            if (*page >= notebook->GetPageCount())
                return true;
            wxWindow* shown = notebook->GetPage(*page);
            if (!*selected) {
                *selected = true;
                *painted = false;
                shown->Bind(wxEVT_PAINT, [painted](wxPaintEvent& event) {
                    *painted = true;
                    event.Skip();
                });
                notebook->SetSelection(*page);
                shown->Refresh();
                return false;
            }
            if (!*painted || !shown->IsShownOnScreen())
                return false;
            ExpectEveryTabShows(notebook);
            Shoot(wxGetTopLevelParent(notebook), prefix + wxString::Format("%zu", *page));
            ++m_shotsTaken;
            ++*page;
            *selected = false;
            return false;
        };
    }

    TMyTempDir m_shots;
    wxString m_shotDir;
    size_t m_shotsTaken = 0;
    TMyOptionsDialogDriver m_user;
};

TEST_F(ScreenshotTest, TheFirstStartShowsEveryToolOfBothToolbars)
{
    WritePictures(0, 4);
    Start();
    ExpectEveryToolInItsBar();
    ASSERT_TRUE(WaitForThumbnails(4));
    Shoot(m_frame, "first-start");
}

// The stored placement leaves the folder pane room for five cells of about
// 150 pixels: five thumbnails share a row, more wrap into the next one, and
// a narrower window lays them out again.
TEST_F(ScreenshotTest, AfterARestartTheThumbnailsFillRowsThatFollowTheWindowsWidth)
{
    const TMyAppStrings& s = GetAppStrings();
    WritePictures(0, 5);
    Start();
    Exit();
    TMyWindowPlacement placement;
    placement.normalPosition = {40, 40, 40 + 1100, 40 + 700};
    Store(s.RegKeyFormMain, s.ValWindowPlacement, placement);
    Store(s.RegKeyFormMain, s.ValSashPosition, std::make_pair(300, 300));

    Start();
    EXPECT_EQ(m_frame->GetRect(), wxRect(40, 40, 1100, 700));
    ExpectEveryToolInItsBar();
    ASSERT_TRUE(WaitForThumbnails(5));
    ASSERT_GE(List().GetClientSize().x, 5 * 152) << "room for five cells";
    for (long item = 1; item < 5; ++item) {
        EXPECT_EQ(ItemRect(item).y, ItemRect(0).y) << item;
        EXPECT_GT(ItemRect(item).x, ItemRect(item - 1).x) << item;
    }

    ShowElements();
    WritePictures(5, 4);
    ASSERT_TRUE(WaitForThumbnails(9));
    const int rowLength = FirstRowLength();
    EXPECT_GE(rowLength, 5);
    ASSERT_LT(rowLength, 9);
    EXPECT_EQ(ItemRect(rowLength).x, ItemRect(0).x) << "the second row starts at the left";
    EXPECT_GT(ItemRect(rowLength).y, ItemRect(0).y);
    // Two thumbnails selected by a click and a Ctrl+click, as the picture shows them.
    TMyRealInput input;
    input.Click(IconCentre(List(), 1));
    wxUIActionSimulator simulator;
    simulator.KeyDown(WXK_CONTROL);
    input.Click(IconCentre(List(), rowLength + 1));
    simulator.KeyUp(WXK_CONTROL);
    EXPECT_TRUE(RunEventLoopUntil([&] {
        return List().GetSelectedItemCount() == 2 && List().IsSelected(1) && List().IsSelected(rowLength + 1);
    }));
    ASSERT_TRUE(SettleWindows());
    Shoot(m_frame, "main-window");

    m_frame->SetSize(wxSize(800, 700));
    EXPECT_TRUE(RunEventLoopUntil([&] { return FirstRowLength() < rowLength; })) << FirstRowLength();
    ASSERT_TRUE(SettleWindows());
    EXPECT_EQ(ItemRect(FirstRowLength()).x, ItemRect(0).x);
    EXPECT_LE(ItemRect(FirstRowLength() - 1).GetRight(), List().GetClientSize().x);
    Shoot(m_frame, "main-window-narrow");
}

// Every page of the options dialog, and of its output notebook, with all
// tabs inside the dialog.
TEST_F(ScreenshotTest, EveryPageOfTheOptionsDialogShowsAllItsTabs)
{
    auto main = [this] { return m_user.Dialog()->Notebook; };
    auto output = [this] { return m_user.Dialog()->NotebookOutput; };
    // The output notebook's pages show once its page of the main notebook does.
    auto outputPage = [=] {
        for (size_t page = 0; page < main()->GetPageCount(); ++page)
            if (main()->GetPage(page)->IsDescendant(output()))
                return page;
        return main()->GetPageCount();
    };
    Start();
    std::vector<Step> steps = {m_user.WaitForDialog(), TourPages(main, "options-"),
                               Do([=] { main()->SetSelection(outputPage()); }),
                               TourPages(output, "options-output-"), m_user.Press(wxID_CANCEL)};
    m_modal.Unregister();
    m_user.Run(
        [this] {
            wxToolBarToolBase* tool = m_frame->GetCommand(CmdOption).GetTool();
            tool->GetToolBar()->OnLeftClick(tool->GetId(), tool->IsToggled());
            return true;
        },
        std::move(steps));
    m_user.Reset();
    m_modal.Register();
    EXPECT_EQ(m_shotsTaken, 11u) << "five pages and six output pages";
}

} // namespace
