/*
 * Builds a panel on the frame that holds a splitter window, then arranges the image and folder
 * panes in it by the folder pane location. Impl keeps the location and the image pane's (width,
 * height). RefreshFromSash reads the sash back into the measured component before the location
 * changes or the size is read. MoveSash turns that component into a sash position and never goes
 * below the minimum pane size. SetPanes must come before the first SetFolderPaneLocation, because
 * Split and ShowImagePaneAlone use both panes.
 */
#include "app/TMyPaneSplitter.h"

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/splitter.h>

#include <algorithm>

#include "base/TMyAppStrings.h"
#include "settings/TMyOptionStore.h"

namespace {

// 0 to 3 are the folder pane at the top, right, bottom or left; any other value, including the
// initial -1, means there is no folder pane.
bool IsLocation(int location)
{
    return location >= 0 && location <= 3;
}

// Right (1) and bottom (2) put the image pane first, at the left or top.
bool ImagePaneFirst(int location)
{
    return location == 1 || location == 2;
}

// Right (1) and left (3) split side by side.
bool SplitsVertically(int location)
{
    return location == 1 || location == 3;
}

} // namespace

struct TMyPaneSplitter::Impl {
    wxPanel* panel = nullptr;
    wxSplitterWindow* splitter = nullptr;
    wxWindow* imagePane = nullptr;
    wxWindow* folderPane = nullptr;
    int location = -1;
    std::pair<int, int> imagePaneSize;

    // Returned by reference so that callers write the component in place. For example, location 0
    // (folder at the top) gives a horizontal split, so this is imagePaneSize.second, the height.
    int& MeasuredComponent() { return SplitsVertically(location) ? imagePaneSize.first : imagePaneSize.second; }

    // The splitter's client extent along the split direction: the width for a side-by-side split,
    // the height for a stacked one.
    int SplitLength() const
    {
        const wxSize client = splitter->GetClientSize();
        return SplitsVertically(location) ? client.x : client.y;
    }

    void RefreshFromSash()
    {
        // Without a split the sash means nothing, so the kept size stays as it was.
        if (!IsLocation(location))
            return;
        // Settle a sash move that waited for the splitter to get its size.
        splitter->UpdateSize();
        const int sash = splitter->GetSashPosition();
        // When the image pane comes second, its size is what follows the sash. For example, with a
        // client height of 600, a sash size of 5 and the sash at 200, the height is 600 − 5 − 200
        // = 395.
        MeasuredComponent() = ImagePaneFirst(location) ? sash : SplitLength() - splitter->GetSashSize() - sash;
    }

    void MoveSash()
    {
        if (!IsLocation(location))
            return;
        // A kept size below MinPaneSize, such as 0, is raised to MinPaneSize before the sash is
        // placed.
        const int size = std::max(MeasuredComponent(), GetAppStrings().MinPaneSize);
        // A negative position counts from the far edge, as client size − sash size − size;
        // the splitter keeps it until it has its final size.
        const int position = ImagePaneFirst(location) ? size : -(splitter->GetSashSize() + size);
        splitter->SetSashPosition(position, true);
    }

    void Split()
    {
        wxWindow* first = ImagePaneFirst(location) ? imagePane : folderPane;
        wxWindow* second = ImagePaneFirst(location) ? folderPane : imagePane;
        first->Show();
        second->Show();
        if (SplitsVertically(location))
            splitter->SplitVertically(first, second);
        else
            splitter->SplitHorizontally(first, second);
        const double gravity = GetAppStrings().SashGravity;
        // Gravity is the first pane's share of a size change, so the image pane gets the same
        // share whichever side it is on.
        splitter->SetSashGravity(ImagePaneFirst(location) ? gravity : 1 - gravity);
        // The sash goes to the kept size of the new direction, not to wherever the split put it.
        MoveSash();
    }

    void ShowImagePaneAlone()
    {
        folderPane->Hide();
        imagePane->Show();
        // The folder pane is hidden because a splitter initialized with one window no longer lays
        // out the other.
        splitter->Initialize(imagePane);
    }
};

TMyPaneSplitter::TMyPaneSplitter(wxFrame* frame) : m_impl(std::make_unique<Impl>())
{
    const TMyAppStrings& strings = GetAppStrings();
    Impl& p = *m_impl;
    p.imagePaneSize = strings.DefaultImagePaneSize;
    p.panel = new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
    p.splitter = new wxSplitterWindow(p.panel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                      wxSP_3D | wxSP_LIVE_UPDATE, "splitter");
    p.splitter->SetMinimumPaneSize(strings.MinPaneSize);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // The border is on the left, right and bottom only; the splitter touches the panel's top edge.
    sizer->Add(p.splitter, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, strings.PaneBorder);
    p.panel->SetSizer(sizer);
}

TMyPaneSplitter::~TMyPaneSplitter() = default;

wxSplitterWindow* TMyPaneSplitter::GetSplitter() const
{
    return m_impl->splitter;
}

void TMyPaneSplitter::SetPanes(wxWindow* imagePane, wxWindow* folderPane)
{
    m_impl->imagePane = imagePane;
    m_impl->folderPane = folderPane;
}

void TMyPaneSplitter::SetFolderPaneLocation(int location)
{
    Impl& p = *m_impl;
    // Returning early on the same location avoids re-splitting, which would reset the sash.
    if (location == p.location)
        return;
    // This must run before the location changes: RefreshFromSash picks the component and the side
    // by the old location.
    p.RefreshFromSash();
    p.location = location;
    // The splitter has to be unsplit before it can be split again with a new order or direction.
    if (p.splitter->IsSplit())
        p.splitter->Unsplit();
    if (IsLocation(location))
        p.Split();
    else
        p.ShowImagePaneAlone();
}

int TMyPaneSplitter::GetFolderPaneLocation() const
{
    return m_impl->location;
}

std::pair<int, int> TMyPaneSplitter::GetImagePaneSize()
{
    // Refreshed so that a sash the user dragged is included.
    m_impl->RefreshFromSash();
    return m_impl->imagePaneSize;
}

void TMyPaneSplitter::SetImagePaneSize(const std::pair<int, int>& size)
{
    m_impl->imagePaneSize = size;
    m_impl->MoveSash();
}

int TMyPaneSplitter::NeededClientWidth(int folderPaneWidth) const
{
    const Impl& p = *m_impl;
    // The sizer's PaneBorder and the splitter's own border, each on both sides.
    const int edges = 2 * (GetAppStrings().PaneBorder + p.splitter->GetBorderSize());
    if (!IsLocation(p.location))
        return edges;
    // Above or below, the folder pane spans the whole width, so the image pane's width does not
    // count.
    if (!SplitsVertically(p.location))
        return edges + folderPaneWidth;
    // For example, PaneBorder 5 and splitter border 2 give edges 14; with an image width of 400, a
    // sash of 5 and a folder width of 200 this is 619.
    return edges + p.imagePaneSize.first + p.splitter->GetSashSize() + folderPaneWidth;
}

void TMyPaneSplitter::MakeRoomForFolderPane(int folderPaneWidth, int clientWidth)
{
    Impl& p = *m_impl;
    // For example, 619 needed in a client area 600 wide lacks 19, so an image width of 400 becomes
    // 381, but never less than MinPaneSize.
    const int lacking = NeededClientWidth(folderPaneWidth) - clientWidth;
    if (SplitsVertically(p.location) && lacking > 0)
        p.imagePaneSize.first = std::max(p.imagePaneSize.first - lacking, GetAppStrings().MinPaneSize);
    // The sash is placed from the kept size even when nothing was narrowed.
    p.MoveSash();
}

void TMyPaneSplitter::ApplyOptions()
{
    const TMyOptionStore& options = GetOptionStore();
    // Only a changed option is applied, so the current split and its sash are left alone
    // otherwise.
    if (options.IsChanged(GetAppStrings().ValFolderPaneLocation))
        SetFolderPaneLocation(options.FolderPaneLocation());
}
