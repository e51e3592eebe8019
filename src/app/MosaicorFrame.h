#pragma once

#include <wx/frame.h>

#include <cstddef>
#include <memory>

#include "app/TMyActionManager.h"

enum TMyCommandIndex : std::size_t;
class TMyDirHistoryMenu;
class TMyFolderPane;
class TMyImagePane;
class TMyPaneSplitter;
class wxDialog;

// The program's only top-level window: the image pane and the folder pane in
// a splitter, a toolbar and a one-field status bar. Its placement, the
// splitter position, the source and output directories, the directory
// history, the save dialog's filter and the grid flag are read from the
// settings when it is built and written when it is destroyed.
class MosaicorFrame : public wxFrame {
public:
    // Builds everything the window shows; the caller shows the frame, and the
    // event loop finishes the start (IsStartFinished).
    MosaicorFrame(wxWindow* parent, wxWindowID id);
    // Writes the frame's settings, then destroys the panes.
    ~MosaicorFrame() override;

    // Title from the construct's name, saved state and zoom: "Untitled - Mosaicor [10%]".
    void UpdateTitle();
    // Status line from the selection: empty, one element's geometry, or the count.
    void UpdateStatusText();
    // After the construct changed or was saved: takes over the output directory
    // of a saved construct as the latest one, then updates the title.
    void OnStateChanged();
    // Shows `directory` (ending in a path separator) in the folder pane and
    // makes it the current directory of the history.
    void SetSourceDir(const wxString& directory);
    // Enables each command by the construct, the selections, the folder list
    // and whether an operation dialog runs.
    void UpdateActions();
    // Called with an operation dialog (align/trim, split, spacing) when it opens and with null
    // when it closes: while one runs, the image pane works in its operation
    // mode, the folder list and the commands that change the construct or
    // the files are disabled, and the frame refuses to close.
    void OnOperationDialog(wxDialog* dialog);
    // Replaces the construct by the layout at `path` as "Open layout..." does
    // once a file is chosen (no question first); false when it cannot be read.
    bool OpenLayout(const wxString& path);
    // The command of a definition of the string table (CmdNew ...).
    TMyActionItem GetCommand(TMyCommandIndex command) const;

    TMyImagePane& GetImagePane();
    TMyFolderPane& GetFolderPane();
    TMyPaneSplitter& GetPaneSplitter();
    TMyDirHistoryMenu& GetHistoryMenu();
    // The save dialog's filter index (0 JPEG, 1 BMP, 2 TIFF, 3 PNG).
    int GetFilterIndex() const;
    // A help book was found in the data directory and the help viewer opened it.
    bool IsHelpAvailable() const;
    // The frame has done what waits until the event loop runs after it was
    // built and shown: the splash screen, the program icons, the watch of the
    // source directory and the help book.
    bool IsStartFinished() const;

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};
