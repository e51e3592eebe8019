// The frame's commands: their declaration on the toolbars and context
// menus, their handlers and the rule that enables them.

#include <wx/datetime.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include "app/MosaicorFrameImpl.h"
#include "base/NMyCommonUtility.h"
#include "base/TMyAppUtility.h"
#include "app/TMyAppWindows.h"
#include "construct/TMyLayoutDocument.h"
#include "folder/TMyIconView.h"
#include "operations/NMyOperationCommands.h"
#include "settings/TMyOptionStore.h"

using NMyCommonUtility::CreateClosure;

void MosaicorFrame::Impl::Declare(TMyActionGroup& group, TMyCommandIndex command, std::function<void()> handler,
                                  wxItemKind kind)
{
    m_commands[command] = group.AddItem(std::move(handler), wxID_ANY, GetAppStrings().Commands[command], kind);
}

// Declaration order is display order: the image and frame commands share the
// main toolbar, the source directory and folder commands the folder pane's.
void MosaicorFrame::Impl::DeclareCommands()
{
    TMyImagePane* pane = &m_imagePane;
    TMyFolderPane* folder = &m_folderPane;
    Declare(m_frameGroup, CmdNew, CreateClosure(&Impl::OnNew, this));
    Declare(m_frameGroup, CmdSave, CreateClosure(&Impl::OnSave, this));
    Declare(m_frameGroup, CmdSaveAs, CreateClosure(&Impl::OnSaveAs, this));
    Declare(m_frameGroup, CmdOpenLayout, CreateClosure(&Impl::OnOpenLayout, this));
    Declare(m_frameGroup, CmdSaveLayout, CreateClosure(&Impl::OnSaveLayout, this));
    m_frameGroup.AddSeparator();
    Declare(m_imageGroup, CmdUndo, CreateClosure(&TMyImagePane::Undo, pane));
    Declare(m_imageGroup, CmdRedo, CreateClosure(&TMyImagePane::Redo, pane));
    m_imageGroup.AddSeparator();
    Declare(m_imageGroup, CmdRotateLeft, CreateClosure(&Impl::OnRotateLeft, this));
    Declare(m_imageGroup, CmdRotateRight, CreateClosure(&Impl::OnRotateRight, this));
    Declare(m_imageGroup, CmdAlignTrim, CreateClosure(&Impl::OnAlignTrim, this));
    Declare(m_imageGroup, CmdSplit, CreateClosure(&Impl::OnSplit, this));
    Declare(m_imageGroup, CmdSpacing, CreateClosure(&Impl::OnSpacing, this));
    m_imageGroup.AddSeparator();
    Declare(m_imageGroup, CmdErase, CreateClosure(&TMyImagePane::EraseSelected, pane));
    m_imageGroup.AddSeparator();
    Declare(m_imageGroup, CmdSelectAllElements, CreateClosure(&TMyImagePane::SelectAll, pane));
    m_imageGroup.AddSeparator();
    Declare(m_imageGroup, CmdRefresh, CreateClosure(&TMyImagePane::RefreshView, pane));
    Declare(m_imageGroup, CmdZoomOut, CreateClosure(&TMyImagePane::ZoomOut, pane));
    Declare(m_imageGroup, CmdZoomIn, CreateClosure(&TMyImagePane::ZoomIn, pane));
    Declare(m_imageGroup, CmdShowGrid, CreateClosure(&Impl::OnShowGrid, this), wxITEM_CHECK);
    Declare(m_sourceDirGroup, CmdSourceDir, CreateClosure(&Impl::OnSourceDir, this), wxITEM_DROPDOWN);
    m_sourceDirGroup.AddSeparator();
    Declare(m_folderGroup, CmdEditFile, CreateClosure(&TMyFolderPane::EditFiles, folder));
    Declare(m_folderGroup, CmdProperty, CreateClosure(&TMyFolderPane::ShowProperties, folder));
    m_folderGroup.AddSeparator();
    Declare(m_folderGroup, CmdDeleteFile, CreateClosure(&Impl::OnDeleteFile, this));
    m_folderGroup.AddSeparator();
    Declare(m_folderGroup, CmdSelectAllFiles, CreateClosure(&TMyFolderPane::SelectAllFiles, folder));
    m_frameGroup.AddStretchableSpace();
    Declare(m_frameGroup, CmdOption, CreateClosure(&Impl::OnOption, this));
    m_frameGroup.AddSeparator();
    Declare(m_frameGroup, CmdVersionInfo, ShowVersionInfo);
    Declare(m_frameGroup, CmdHelp, CreateClosure(&Impl::OnHelp, this));
    m_frameGroup.AddSeparator();
    Declare(m_frameGroup, CmdExit, CreateClosure(&Impl::OnExit, this));
}

// Only a realised toolbar has the drop-down tool the menu belongs to; from
// here on the toolbar owns the menu.
void MosaicorFrame::Impl::AttachHistoryMenu()
{
    wxToolBarToolBase* tool = m_commands[CmdSourceDir].GetTool();
    tool->GetToolBar()->SetDropdownMenu(tool->GetId(), m_ownedHistoryMenu.release());
}

void MosaicorFrame::Impl::UpdateActions()
{
    // Pane callbacks may arrive before the commands are declared.
    if (!m_commands[CmdNew])
        return;
    const bool empty = m_imagePane.IsEmpty();
    const bool saved = m_imagePane.IsSaved();
    const bool titled = !m_imagePane.GetFileName().empty();
    const bool elementsSelected = m_imagePane.HasSelection();
    const bool filesSelected = m_folderPane.HasSelection();
    const bool listEmpty = m_folderPane.IsListEmpty();
    const bool idle = m_operationDialog == nullptr;
    // Help keeps what the start found: it depends on the help book only.
    const std::pair<TMyCommandIndex, bool> states[] = {
        {CmdNew, !empty && idle},
        {CmdSave, !empty && !saved && titled && idle},
        {CmdSaveAs, !empty && idle},
        {CmdUndo, m_imagePane.CanUndo() && idle},
        {CmdRedo, m_imagePane.CanRedo() && idle},
        {CmdRotateLeft, elementsSelected && idle},
        {CmdRotateRight, elementsSelected && idle},
        {CmdAlignTrim, elementsSelected && idle},
        {CmdSplit, elementsSelected && idle},
        {CmdErase, elementsSelected && idle},
        {CmdSelectAllElements, !empty && idle},
        {CmdRefresh, !empty && idle},
        {CmdZoomOut, m_imagePane.CanZoomOut() && !empty},
        {CmdZoomIn, m_imagePane.CanZoomIn() && !empty},
        {CmdShowGrid, !empty && idle},
        {CmdSourceDir, idle},
        {CmdEditFile, filesSelected && idle},
        {CmdProperty, filesSelected && idle},
        {CmdDeleteFile, filesSelected && idle},
        {CmdSelectAllFiles, !listEmpty && idle},
        {CmdOption, idle},
        {CmdVersionInfo, true},
        {CmdExit, idle},
        {CmdOpenLayout, idle},
        {CmdSaveLayout, !empty && idle},
        {CmdSpacing, idle},
    };
    for (const auto& [command, enabled] : states)
        m_commands[command].SetEnabled(enabled);
}

// GTK has no system menu to grey; the close handler refuses to close while
// the dialog runs.
void MosaicorFrame::Impl::OnOperationDialog(wxDialog* dialog)
{
    m_operationDialog = dialog;
    m_imagePane.SetOperation(dialog);
    m_folderPane.GetList()->Enable(dialog == nullptr);
    if (m_recovery)
        m_recovery->SetHeld(dialog != nullptr);
    UpdateActions();
}

void MosaicorFrame::Impl::OnNew()
{
    if (!m_imagePane.IsSaved() && !AskConfirm(GetAppStrings().MsgConstructNotSaved, wxNO_DEFAULT))
        return;
    m_imagePane.New();
    m_layoutPath.clear();
    UpdateTitle();
}

void MosaicorFrame::Impl::OnSave()
{
    const wxString fileName = m_imagePane.GetFileName();
    if (!fileName.empty())
        SaveTo(fileName);
}

void MosaicorFrame::Impl::SaveTo(const wxString& path)
{
    if (m_imagePane.Save(path))
        return;
    const wxString refusal = m_imagePane.SaveRefusal(path);
    ShowError(refusal.empty() ? GetAppStrings().MsgFailedOutputFile : refusal);
}

// A stored index the wildcard has no filter for (a hand-edited settings file)
// starts the dialog at the first filter.
int MosaicorFrame::Impl::SaveFilterIndex() const
{
    wxArrayString descriptions;
    wxArrayString filters;
    const int count = wxParseCommonDialogsFilter(GetAppStrings().SaveWildcard, descriptions, filters);
    return m_filterIndex >= 0 && m_filterIndex < count ? m_filterIndex : 0;
}

// The file dialog asks before it lets an existing file be chosen.
void MosaicorFrame::Impl::OnSaveAs()
{
    const TMyAppStrings& s = GetAppStrings();
    wxFileDialog dialog(m_frame, s.TitleSaveDialog, m_imagePane.GetOutputDir(),
                        wxDateTime::Now().Format(s.DefaultFileNameFormat), s.SaveWildcard,
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize, "filedlg");
    // GTK's file dialog names itself whatever name it is given.
    dialog.SetName("filedlg");
    dialog.SetFilterIndex(SaveFilterIndex());
    if (dialog.ShowModal() != wxID_OK)
        return;
    m_filterIndex = dialog.GetFilterIndex();
    const wxString path = dialog.GetPath();
    if (!path.empty())
        SaveTo(path);
}

wxString MosaicorFrame::Impl::LayoutDir() const
{
    return m_layoutPath.empty() ? m_imagePane.GetOutputDir() : wxFileName(m_layoutPath).GetPath();
}

void MosaicorFrame::Impl::OnOpenLayout()
{
    const TMyAppStrings& s = GetAppStrings();
    if (!m_imagePane.IsSaved() && !AskConfirm(s.MsgConstructNotSaved, wxNO_DEFAULT))
        return;
    wxFileDialog dialog(m_frame, s.TitleOpenLayoutDialog, LayoutDir(), wxEmptyString, s.LayoutWildcard,
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() == wxID_OK)
        OpenLayout(dialog.GetPath());
}

// Missing sources and clamped trims are told after the layout is shown.
bool MosaicorFrame::Impl::OpenLayout(const wxString& path)
{
    TMyLayoutDocument document;
    wxString error;
    if (!document.Load(path, error)) {
        ShowError(error);
        return false;
    }
    const TMyLayoutOpenReport report = m_imagePane.OpenLayout(document);
    m_layoutPath = path;
    if (m_recovery)
        m_recovery->MarkKept();
    UpdateTitle();
    if (!report.IsClean())
        ShowWarning(report.Message());
    return true;
}

void MosaicorFrame::Impl::OnSaveLayout()
{
    const TMyAppStrings& s = GetAppStrings();
    const wxString name = m_layoutPath.empty() ? wxDateTime::Now().Format(s.DefaultFileNameFormat) + ".mosaic"
                                               : wxFileName(m_layoutPath).GetFullName();
    wxFileDialog dialog(m_frame, s.TitleSaveLayoutDialog, LayoutDir(), name, s.LayoutWildcard,
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() == wxID_OK && !dialog.GetPath().empty())
        SaveLayout(dialog.GetPath());
}

// Only the picture counts as the construct's output: saving its layout
// leaves the saved state and the output file name as they are. The layout
// keeps the work all the same, so no recovery copy is needed for it.
bool MosaicorFrame::Impl::SaveLayout(const wxString& path)
{
    wxString error;
    if (!m_imagePane.GetLayout().Save(path, error)) {
        ShowError(error);
        return false;
    }
    m_layoutPath = path;
    if (m_recovery)
        m_recovery->MarkKept();
    UpdateTitle();
    return true;
}

void MosaicorFrame::Impl::OnRotateLeft()
{
    m_imagePane.RotateSelected(false);
}

void MosaicorFrame::Impl::OnRotateRight()
{
    m_imagePane.RotateSelected(true);
}

// The dialog runs in a loop of its own; until it ends the frame stays usable
// apart from what OnOperationDialog disables.
void MosaicorFrame::Impl::OnAlignTrim()
{
    NMyOperationCommands::RunAlignTrim(m_imagePane, CreateClosure(&Impl::OnOperationDialog, this));
}

void MosaicorFrame::Impl::OnSplit()
{
    NMyOperationCommands::RunSplit(m_imagePane, CreateClosure(&Impl::OnOperationDialog, this));
}

void MosaicorFrame::Impl::OnSpacing()
{
    NMyOperationCommands::RunSpacing(m_imagePane, CreateClosure(&Impl::OnOperationDialog, this));
}

// The grid goes to the opposite of the pane's flag; tool and menu item then
// show the pane's flag, whatever the toolbar's own toggling on a click did.
void MosaicorFrame::Impl::OnShowGrid()
{
    m_imagePane.ShowGrid(!m_imagePane.IsGridShown());
    const bool shown = m_imagePane.IsGridShown();
    const TMyActionItem& grid = m_commands[CmdShowGrid];
    wxToolBarToolBase* tool = grid.GetTool();
    tool->GetToolBar()->ToggleTool(tool->GetId(), shown);
    if (wxMenuItem* item = grid.GetMenuItem())
        item->Check(shown);
}

void MosaicorFrame::Impl::OnSourceDir()
{
    wxDirDialog dialog(m_frame, GetAppStrings().TitleSourceDirDialog, m_folderPane.GetDirectory(),
                       wxCAPTION | wxSYSTEM_MENU | wxRESIZE_BORDER, wxDefaultPosition, wxDefaultSize, "wxDirCtrl");
    // GTK's directory dialog names itself whatever name it is given.
    dialog.SetName("wxDirCtrl");
    if (dialog.ShowModal() == wxID_OK)
        SetSourceDir(DirNameWithSep(dialog.GetPath()));
}

void MosaicorFrame::Impl::OnDeleteFile()
{
    if (AskConfirm(GetAppStrings().MsgFilesWillBeDeleted, wxNO_DEFAULT))
        m_folderPane.DeleteFiles();
}

// Each pane takes over only the options whose value the dialog changed.
void MosaicorFrame::Impl::OnOption()
{
    if (!GetOptionStore().ShowOptionsDialog(m_imagePane.IsEmpty()))
        return;
    ApplyOptions();
    UpdateActions();
}

void MosaicorFrame::Impl::OnHelp()
{
    m_helpController.DisplayContents();
}

void MosaicorFrame::Impl::OnExit()
{
    m_frame->Close(false);
}
