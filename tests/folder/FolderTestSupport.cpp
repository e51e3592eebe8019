/*
 * Helpers for the folder pane's tests, in four groups: making and listing files, reading back what
 * the icon view shows and where, building simulated mouse drags as spaced steps, and capturing
 * what the screen really shows. Positions come from the list's item rectangles, converted to
 * screen points so the drag steps can move there. The fixture builds the pane in a frame and waits
 * until the list is painted. It tears down the pane before destroying its frame.
 */
#include "folder/FolderTestSupport.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/filename.h>
#include <wx/imaglist.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "base/TMyAppStrings.h"
#include "folder/TMyFolderPane.h"
#include "folder/TMyIconView.h"
#include "settings/TMyOptionStore.h"
#include "support/GuiTestSupport.h"

void WritePicture(const wxString& path, int width, int height, const wxColour& colour)
{
    wxImage picture(width, height);
    picture.SetRGB(wxRect(0, 0, width, height), colour.Red(), colour.Green(), colour.Blue());
    const wxString extension = wxFileName(path).GetExt().Lower();
    // Any other extension is saved as JPEG, so "JPG" (lowered to "jpg") and "bmp" alike give a
    // JPEG.
    const wxBitmapType type = extension == "png" ? wxBITMAP_TYPE_PNG : wxBITMAP_TYPE_JPEG;
    // On failure ASSERT_TRUE returns from this helper only; the calling test goes on, already
    // marked failed.
    ASSERT_TRUE(picture.SaveFile(path, type)) << path;
}

Names FilesIn(const wxString& directory)
{
    wxArrayString found;
    // Without wxDIR_DIRS only the directory's own files are listed, not those of subdirectories.
    wxDir::GetAllFiles(directory, &found, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
    Names names;
    for (const wxString& path : found)
        names.push_back(wxFileName(path).GetFullName());
    // Sorting gives a fixed order that tests can compare with a written list.
    std::sort(names.begin(), names.end());
    return names;
}

bool SameColour(const wxColour& a, const wxColour& b, int tolerance)
{
    return std::abs(a.Red() - b.Red()) <= tolerance && std::abs(a.Green() - b.Green()) <= tolerance &&
           std::abs(a.Blue() - b.Blue()) <= tolerance;
}

Names Labels(const TMyIconView& list)
{
    Names labels;
    for (long item = 0; item < list.GetItemCount(); ++item)
        labels.push_back(list.GetItemText(item));
    return labels;
}

wxColour ShownColour(const TMyIconView& list, long item)
{
    const wxImageList* images = list.GetImageList();
    const int image = list.GetItemImage(item);
    // A default wxColour is invalid, so a list with no image list, or an item whose image index is
    // out of range, gives an invalid colour.
    if (!images || image < 0 || image >= images->GetImageCount())
        return wxColour();
    const wxImage shown = images->GetBitmap(image).ConvertToImage();
    // Only the single pixel at (64, 64) of the item's bitmap is read.
    return wxColour(shown.GetRed(64, 64), shown.GetGreen(64, 64), shown.GetBlue(64, 64));
}

int FirstRowLength(const TMyIconView& list)
{
    wxRect first;
    wxRect rect;
    list.GetItemRect(0, first);
    int length = 0;
    // Counts from item 0 until a rectangle can't be read or its top differs from item 0's. For
    // example, tops 0, 0, 0, 0, 0, 140 give 5, and an empty list gives 0.
    while (length < list.GetItemCount() && list.GetItemRect(length, rect) && rect.y == first.y)
        ++length;
    return length;
}

namespace {

wxPoint RectCentre(const TMyIconView& list, long item, int code)
{
    wxRect rect;
    EXPECT_TRUE(list.GetItemRect(item, rect, code)) << item;
    // The rectangle is in client coordinates, so half its size is added to its corner before
    // converting to screen coordinates.
    return list.ClientToScreen(rect.GetPosition() + rect.GetSize() / 2);
}

} // namespace

wxPoint IconCentre(const TMyIconView& list, long item)
{
    return RectCentre(list, item, wxLIST_RECT_ICON);
}

wxPoint LabelCentre(const TMyIconView& list, long item)
{
    return RectCentre(list, item, wxLIST_RECT_LABEL);
}

std::vector<TMySpacedSteps::Step> DragSteps(wxPoint from, wxPoint to, int button)
{
    auto simulator = std::make_shared<wxUIActionSimulator>();
    std::vector<TMySpacedSteps::Step> steps;
    steps.push_back([=] { simulator->MouseMove(from); });
    steps.push_back([=] { simulator->MouseDown(button); });
    // The moves reach (3, 2) through (12, 8) from the start: far enough to begin a drag, while
    // still over the pressed item.
    for (int i = 1; i <= 4; ++i)
        steps.push_back([=] { simulator->MouseMove(from + wxPoint(3 * i, 2 * i)); });
    for (int i = 1; i <= 12; ++i)
        steps.push_back([=] { simulator->MouseMove(from + (to - from) * i / 12); });
    // Moving just past the target and back gives the target one more motion over it before the
    // release.
    steps.push_back([=] { simulator->MouseMove(to + wxPoint(2, 1)); });
    steps.push_back([=] { simulator->MouseMove(to); });
    steps.push_back([=] { simulator->MouseUp(button); });
    return steps;
}

wxImage ScreenImage(const wxRect& area, const wxString& file)
{
    // +repage drops the crop's page offset, so the PNG starts at (0, 0).
    const wxString command = wxString::Format("import -window root -crop %dx%d+%d+%d +repage png:%s", area.width,
                                              area.height, area.x, area.y, file);
    wxArrayString output;
    wxArrayString errors;
    // A non-zero exit status, or a failure to start the command, gives an invalid image.
    if (wxExecute(command, output, errors, wxEXEC_SYNC) != 0)
        return wxImage();
    return wxImage(file, wxBITMAP_TYPE_PNG);
}

int CountColour(const wxImage& image, const wxColour& colour)
{
    int count = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            count += image.GetRed(x, y) == colour.Red() && image.GetGreen(x, y) == colour.Green() &&
                     image.GetBlue(x, y) == colour.Blue();
    return count;
}

void TMyFolderPaneWindow::SetUp()
{
    const TMyAppStrings& s = GetAppStrings();
    GetOptionStore().SetOption(s.ValThreadInterval, 30);
    GetOptionStore().SetOption(s.ValGotImageCountMax, 1000);
    frame = new wxFrame(nullptr, wxID_ANY, "folder pane", wxPoint(0, 0), wxSize(780, 600));
    pane = std::make_unique<TMyFolderPane>(
        frame, [](bool) {}, [] {});
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(pane->GetWindow(), 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Layout();
    // Failing here stops the test before its body runs.
    ASSERT_TRUE(ShowAndWaitUntilPainted(List()));
}

void TMyFolderPaneWindow::TearDown()
{
    // The pane is released while its window still exists inside the frame; destroying the frame
    // then takes that window with it.
    pane.reset();
    DestroyAndWaitUntilGone(frame);
}

TMyIconView* TMyFolderPaneWindow::List() const
{
    return pane->GetList();
}
