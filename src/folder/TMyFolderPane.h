#pragma once

#include <wx/string.h>

#include <functional>
#include <memory>

class TMyIconView;
class TMyShowToolTip;
class wxToolBar;
class wxWindow;

// The pane that shows the image files of the source directory as 128 x 128
// thumbnails with their names, and the place files are dragged from into the
// construct. A watch thread keeps the list equal to the directory; the pane
// applies its updates and offers the file commands on the selected items.
// Files dropped on the list are copied or moved into the directory.
//
// The pane's windows belong to its parent; destroy the pane before them.
class TMyFolderPane {
public:
    // Builds the pane as a child of `parent`; no directory is watched yet.
    // Callbacks, in this order: enable or disable file drops on the image
    // pane around a drag of files out of the list, and the list or its
    // selection changed.
    TMyFolderPane(wxWindow* parent, std::function<void(bool)> setFileDropEnabled, std::function<void()> listChanged);
    // Stops and joins the watch thread first.
    ~TMyFolderPane();
    TMyFolderPane(const TMyFolderPane&) = delete;
    TMyFolderPane& operator=(const TMyFolderPane&) = delete;

    // The pane window (placed in the frame's splitter), its list and its toolbar.
    wxWindow* GetWindow() const;
    TMyIconView* GetList() const;
    wxToolBar* GetToolBar() const;
    // The tooltip over the list's thumbnails.
    const TMyShowToolTip& GetToolTip() const;

    bool IsListEmpty() const;
    bool HasSelection() const;

    // Watches `directory` (ending in a path separator) with a new thread.
    void SetDirectory(const wxString& directory);
    // Takes `directory` as the pane's directory without watching it, as
    // StopThread leaves it; StartWatching starts the watch. The frame names
    // its start directory while it is built and starts the thread, which
    // lists the directory and decodes its thumbnails, once it is shown.
    void PresetDirectory(const wxString& directory);
    // Watches the pane's directory unless a watch runs already.
    void StartWatching();
    // The watched directory, ending in a path separator.
    const wxString& GetDirectory() const;

    // The file commands on the selected items whose files exist: open each
    // in its default application, show the properties of each, move all to
    // the trash (the caller asks first); and select every item.
    void EditFiles();
    void ShowProperties();
    void DeleteFiles();
    void SelectAllFiles();

    // Takes over the options that changed in the options dialog.
    void ApplyOptions();
    // Stops the watch thread; the frame calls it before it closes. The
    // directory stays known; the next SetDirectory watches again.
    void StopThread();

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};
