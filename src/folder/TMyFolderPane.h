#pragma once

#include <wx/string.h>

#include <functional>
#include <memory>

class wxListView;
class wxToolBar;
class wxWindow;

// The pane that lists the image files of the source directory. This is the
// interface the main frame uses; the thumbnails, the watch thread and the file
// commands arrive with the pane itself, until then the list stays empty.
class TMyFolderPane {
public:
    // Builds the pane as a child of `parent`. Callbacks, in this order:
    // enable or disable file drops on the image pane around a drag of files
    // out of the list, and the list or its selection changed.
    TMyFolderPane(wxWindow* parent, std::function<void(bool)> setFileDropEnabled, std::function<void()> listChanged);
    ~TMyFolderPane();
    TMyFolderPane(const TMyFolderPane&) = delete;
    TMyFolderPane& operator=(const TMyFolderPane&) = delete;

    // The pane window (placed in the frame's splitter), its list and its toolbar.
    wxWindow* GetWindow() const;
    wxListView* GetList() const;
    wxToolBar* GetToolBar() const;

    // `directory` ends in a path separator.
    void SetDirectory(const wxString& directory);
    const wxString& GetDirectory() const;

    // Takes over the options that changed in the options dialog.
    void ApplyOptions();
    // Stops the watch thread; the frame calls it before it closes.
    void StopThread();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
