#pragma once

// The main frame's state, shared by the frame's own code (MosaicorFrame.cpp)
// and its commands (MosaicorFrameCommands.cpp). Private to those two files.

#include <wx/html/helpctrl.h>

#include <array>
#include <functional>
#include <memory>
#include <utility>

#include "app/MosaicorFrame.h"
#include "app/TMyActionManager.h"
#include "base/TMyAppStrings.h"
#include "app/TMyDirHistoryMenu.h"
#include "app/TMyGiveHelpManager.h"
#include "app/TMyPaneSplitter.h"
#include "app/TMyShortcuts.h"
#include "folder/TMyFolderPane.h"
#include "pane/TMyImagePane.h"
#include "platform/TMyRegKey.h"
#include "platform/TMyWindowPlacementWindow.h"
#include "settings/TMyRegValues.h"

class wxDialog;

class MosaicorFrame::Impl {
public:
    explicit Impl(MosaicorFrame* frame);
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    void UpdateTitle();
    void UpdateStatusText();
    void OnStateChanged();
    void SetSourceDir(const wxString& directory);
    // Enables every command by the state of the panes and the operation dialog.
    void UpdateActions();
    // The align/trim or split dialog that starts running, or null when it ends.
    void OnOperationDialog(wxDialog* dialog);
    // Replaces the construct by the layout at `path`; false, with the reason
    // shown and nothing changed, when it cannot be read.
    bool OpenLayout(const wxString& path);
    bool SaveLayout(const wxString& path);

    // Members in construction order; destruction runs backwards, so the
    // settings are written while the panes, the splitter and the history
    // still exist.
    MosaicorFrame* m_frame;
    TMyWindowPlacementWindow m_placement;
    TMyPaneSplitter m_splitter;
    TMyImagePane m_imagePane;
    TMyFolderPane m_folderPane;
    // Owned here until the source directory tool takes it as its drop-down
    // menu; m_historyMenu stays valid as long as the toolbar lives.
    std::unique_ptr<TMyDirHistoryMenu> m_ownedHistoryMenu;
    TMyDirHistoryMenu* m_historyMenu;
    TMyRegKey m_regKey;
    TMyRegValues m_regValues;
    TMyActionManager m_actionManager;
    TMyActionGroup m_imageGroup;
    TMyActionGroup m_folderGroup;
    TMyActionGroup m_frameGroup;
    TMyActionGroup m_sourceDirGroup;
    // One per command definition, in table order; empty until declared.
    std::array<TMyActionItem, CmdCountWithLayouts> m_commands;
    // The frame's keys for the commands; created once they are declared.
    std::unique_ptr<TMyShortcuts> m_shortcuts;
    int m_filterIndex = 0;
    // The align/trim or split dialog while one runs.
    wxDialog* m_operationDialog = nullptr;
    // The layout the construct came from or was last saved as; empty after New.
    wxString m_layoutPath;
    TMyGiveHelpManager m_giveHelpManager;
    wxHtmlHelpController m_helpController;
    bool m_helpAvailable = false;
    // The settings held a placement for the window: the user has placed it before.
    bool m_placementStored = false;
    // FinishStart has run.
    bool m_startFinished = false;

private:
    void CreateBars();
    void FinishStart();
    void BindHandlers();
    void UnbindHandlers();
    void CreateActions();
    bool FolderHasFocus() const;
    void ReadRegistry();
    void ApplyOptions();
    void FitToolbarsAtFirstStart();
    void UpdateLatestOutputDir();
    bool OpenHelpBook();
    wxString StatusText() const;

    void OnClose(wxCloseEvent& event);
    void OnPaneFocus(wxFocusEvent& event);

    void FillPlacement(TMyWindowPlacement& placement);
    void ApplyPlacement(const TMyWindowPlacement& placement);
    void FillSash(std::pair<int, int>& size);
    void ApplySash(const std::pair<int, int>& size);
    void FillDirectories(wxString& source, wxString& output);
    void ApplyDirectories(const wxString& source, const wxString& output);
    void FillHistory(wxArrayString& history);
    void ApplyHistory(const wxArrayString& history);
    void FillFilterIndex(long& index);
    void ApplyFilterIndex(const long& index);
    void FillShowGrid(long& shown);
    void ApplyShowGrid(const long& shown);

    // The commands (MosaicorFrameCommands.cpp).
    void DeclareCommands();
    void Declare(TMyActionGroup& group, TMyCommandIndex command, std::function<void()> handler,
                 wxItemKind kind = wxITEM_NORMAL);
    void AttachHistoryMenu();
    void SaveTo(const wxString& path);
    int SaveFilterIndex() const;

    void OnNew();
    void OnSave();
    void OnSaveAs();
    void OnOpenLayout();
    void OnSaveLayout();
    wxString LayoutDir() const;
    void OnRotateLeft();
    void OnRotateRight();
    void OnAlignTrim();
    void OnSplit();
    void OnShowGrid();
    void OnSourceDir();
    void OnDeleteFile();
    void OnOption();
    void OnHelp();
    void OnExit();
};
