#pragma once

#include <memory>
#include <utility>

class wxFrame;
class wxSplitterWindow;
class wxWindow;

// The frame's two panes in a splitter: the folder pane at the top (0), right
// (1), bottom (2) or left (3) of the image pane. Only the image pane grows and
// shrinks with the frame. The image pane's size is kept as (width, height):
// a vertical split measures the width, a horizontal one the height, and the
// other component keeps its last value, so switching between a vertical and a
// horizontal split brings back the earlier size of that direction.
class TMyPaneSplitter {
public:
    // Builds the panel and the splitter on `frame`.
    explicit TMyPaneSplitter(wxFrame* frame);
    ~TMyPaneSplitter();
    TMyPaneSplitter(const TMyPaneSplitter&) = delete;
    TMyPaneSplitter& operator=(const TMyPaneSplitter&) = delete;

    // The parent window for both panes.
    wxSplitterWindow* GetSplitter() const;
    // Both windows must be children of GetSplitter().
    void SetPanes(wxWindow* imagePane, wxWindow* folderPane);

    // Splits for `location`; any value other than 0..3 shows the image pane alone.
    void SetFolderPaneLocation(int location);
    // -1 until a location is applied.
    int GetFolderPaneLocation() const;

    // The size kept for the image pane, its measured component refreshed from the sash.
    std::pair<int, int> GetImagePaneSize();
    // Keeps `size` and moves the sash to give the image pane that size.
    void SetImagePaneSize(const std::pair<int, int>& size);

    // The narrowest client area of the frame that gives the folder pane
    // `folderPaneWidth`: beside the image pane at its kept width, or the whole
    // width above or below it.
    int NeededClientWidth(int folderPaneWidth) const;
    // Where a frame client area `clientWidth` wide leaves less than
    // `folderPaneWidth` to the folder pane beside the image pane, narrows the
    // image pane (not below the minimum pane size) to make room.
    void MakeRoomForFolderPane(int folderPaneWidth, int clientWidth);

    // Takes over the option FolderPaneLocation when it changed.
    void ApplyOptions();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
