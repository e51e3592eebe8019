#include "app/MosaicorFrame.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/log.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/stdpaths.h>

#include <algorithm>

#include "app/MosaicorFrameImpl.h"
#include "base/NMyCommonUtility.h"
#include "base/TMyAppUtility.h"
#include "app/TMyAppWindows.h"
#include "base/TMyCommandIcons.h"
#include "folder/TMyIconView.h"
#include "settings/TMyOptionStore.h"

using NMyCommonUtility::CreateClosure;

namespace {

// `rect` no larger than `area` and moved just enough to lie within it.
wxRect WithinArea(wxRect rect, const wxRect& area)
{
    rect.width = std::min(rect.width, area.width);
    rect.height = std::min(rect.height, area.height);
    rect.x = std::clamp(rect.x, area.x, area.GetRight() + 1 - rect.width);
    rect.y = std::clamp(rect.y, area.y, area.GetBottom() + 1 - rect.height);
    return rect;
}

} // namespace

MosaicorFrame::Impl::Impl(MosaicorFrame* frame)
    : m_frame(frame),
      m_placement(*frame),
      m_splitter(frame),
      m_imagePane(m_splitter.GetSplitter(), CreateClosure(&Impl::UpdateStatusText, this),
                  CreateClosure(&Impl::OnStateChanged, this), CreateClosure(&Impl::UpdateTitle, this)),
      m_folderPane(m_splitter.GetSplitter(), CreateClosure(&TMyImagePane::EnableFileDrop, &m_imagePane),
                   CreateClosure(&Impl::UpdateActions, this)),
      m_ownedHistoryMenu(std::make_unique<TMyDirHistoryMenu>(CreateClosure(&Impl::SetSourceDir, this))),
      m_historyMenu(m_ownedHistoryMenu.get()),
      m_regKey(TMyRegKey::HKCU, GetAppStrings().RegKeyFormMain),
      m_regValues(m_regKey),
      m_actionManager(frame),
      m_giveHelpManager(frame),
      m_helpController(wxHF_DEFAULT_STYLE, frame)
{
    const TMyAppStrings& strings = GetAppStrings();
    m_frame->SetMinSize(strings.MinFrameSize);
    CreateBars();
    m_splitter.SetPanes(m_imagePane.GetCanvas(), m_folderPane.GetWindow());
    BindHandlers();
    CreateActions();
    ReadRegistry();
    ApplyOptions();
    if (!m_placementStored)
        FitToolbarsAtFirstStart();
    UpdateStatusText();
    UpdateLatestOutputDir();
    UpdateTitle();
    // Disabled until FinishStart has opened the help book.
    m_commands[CmdHelp].SetEnabled(false);
    // The window is shown before the event loop runs: the rest waits until then.
    m_frame->CallAfter([this] { FinishStart(); });
}

MosaicorFrame::Impl::~Impl()
{
    UnbindHandlers();
}

void MosaicorFrame::Impl::CreateBars()
{
    auto* toolbar = new TMyGiveHelpManager::ToolBar(m_frame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                                    wxTB_HORIZONTAL | wxBORDER_NONE, "toolbar");
    m_frame->SetToolBar(toolbar);
    auto* statusBar = new wxStatusBar(m_frame, wxID_ANY, wxSTB_SIZEGRIP | wxSTB_ELLIPSIZE_MIDDLE, "statusBar");
    statusBar->SetFieldsCount(1);
    m_frame->SetStatusBar(statusBar);
}

void MosaicorFrame::Impl::BindHandlers()
{
    m_frame->Bind(wxEVT_CLOSE_WINDOW, &Impl::OnClose, this);
    m_imagePane.GetCanvas()->Bind(wxEVT_SET_FOCUS, &Impl::OnPaneFocus, this);
    m_folderPane.GetList()->Bind(wxEVT_SET_FOCUS, &Impl::OnPaneFocus, this);
}

// The windows outlive the Impl; no event may reach it once it is gone.
void MosaicorFrame::Impl::UnbindHandlers()
{
    m_frame->Unbind(wxEVT_CLOSE_WINDOW, &Impl::OnClose, this);
    m_imagePane.GetCanvas()->Unbind(wxEVT_SET_FOCUS, &Impl::OnPaneFocus, this);
    m_folderPane.GetList()->Unbind(wxEVT_SET_FOCUS, &Impl::OnPaneFocus, this);
}

// The four command groups: the image commands on the main toolbar and in the
// canvas's context menu, the folder commands on the folder pane's toolbar and
// in its list's context menu, the frame commands on the main toolbar and the
// source directory command on the folder pane's toolbar.
void MosaicorFrame::Impl::CreateActions()
{
    wxToolBar* mainToolbar = m_frame->GetToolBar();
    wxToolBar* folderToolbar = m_folderPane.GetToolBar();
    m_imageGroup = m_actionManager.GetGroup(m_imagePane.GetCanvas(), mainToolbar);
    m_folderGroup = m_actionManager.GetGroup(m_folderPane.GetList(), folderToolbar);
    m_frameGroup = m_actionManager.GetGroup(nullptr, mainToolbar);
    m_sourceDirGroup = m_actionManager.GetGroup(nullptr, folderToolbar);
    DeclareCommands();
    m_actionManager.RealizeToolbars();
    AttachHistoryMenu();
    m_shortcuts = std::make_unique<TMyShortcuts>(
        *m_frame, [this](TMyCommandIndex command) { return m_commands[command]; },
        [this] { return FolderHasFocus(); });
}

// The folder pane's list, its toolbar or anything else in the pane.
bool MosaicorFrame::Impl::FolderHasFocus() const
{
    for (wxWindow* window = wxWindow::FindFocus(); window; window = window->GetParent())
        if (window == m_folderPane.GetWindow())
            return true;
    return false;
}

// What the window does not need to appear comes once it is shown, so that
// it appears sooner: the splash screen, the program icons (large XPM pictures,
// slow to decode), the watch of the source directory (its thread lists the
// directory and decodes thumbnails) and the help book (read from its zip).
void MosaicorFrame::Impl::FinishStart()
{
    // Closed before the event loop came here: nothing more to show.
    if (wxTheApp->IsScheduledForDestruction(m_frame))
        return;
    if (GetOptionStore().ShowSplashScreen())
        CreateSplashScreen(m_frame);
    m_frame->SetIcons(ProgramIcons());
    m_folderPane.StartWatching();
    m_helpAvailable = OpenHelpBook();
    m_commands[CmdHelp].SetEnabled(m_helpAvailable);
    m_startFinished = true;
}

// The six value sets of the frame, read in this order when the initiator ends
// and written in the same order when the frame is destroyed.
void MosaicorFrame::Impl::ReadRegistry()
{
    const TMyAppStrings& s = GetAppStrings();
    const wxString documents = DirNameWithSep(wxStandardPaths::Get().GetDocumentsDir());
    TMyRegValues::Initiator initiator(m_regValues);
    initiator.Add(TMyRegValues::ValueSet(CreateClosure(&Impl::FillPlacement, this),
                                         CreateClosure(&Impl::ApplyPlacement, this),
                                         std::pair<wxString, TMyWindowPlacement>(s.ValWindowPlacement,
                                                                                 s.DefaultWindowPlacement)));
    initiator.Add(TMyRegValues::ValueSet(CreateClosure(&Impl::FillSash, this), CreateClosure(&Impl::ApplySash, this),
                                         std::pair<wxString, std::pair<int, int>>(s.ValSashPosition,
                                                                                  s.DefaultImagePaneSize)));
    initiator.Add(TMyRegValues::ValueSet(CreateClosure(&Impl::FillDirectories, this),
                                         CreateClosure(&Impl::ApplyDirectories, this),
                                         std::pair<wxString, wxString>(s.ValDirNameSource, documents),
                                         std::pair<wxString, wxString>(s.ValDirNameOutput, documents)));
    initiator.Add(TMyRegValues::ValueSet(CreateClosure(&Impl::FillHistory, this),
                                         CreateClosure(&Impl::ApplyHistory, this),
                                         std::pair<wxString, wxArrayString>(s.ValDirNameSourceHistory, {})));
    initiator.Add(TMyRegValues::ValueSet(CreateClosure(&Impl::FillFilterIndex, this),
                                         CreateClosure(&Impl::ApplyFilterIndex, this),
                                         std::pair<wxString, long>(s.ValFileDialogFilterIndex, 0)));
    initiator.Add(TMyRegValues::ValueSet(CreateClosure(&Impl::FillShowGrid, this),
                                         CreateClosure(&Impl::ApplyShowGrid, this),
                                         std::pair<wxString, long>(s.ValImagePaneShowGrid, 0)));
}

// On this first call every option counts as changed, so each takes its value.
void MosaicorFrame::Impl::ApplyOptions()
{
    m_splitter.ApplyOptions();
    m_imagePane.ApplyOptions();
    m_folderPane.ApplyOptions();
}

// GTK's tool buttons are about twice as wide as those the first-start size
// was chosen for: the window grows until the main toolbar and the folder
// pane's toolbar show every tool, as far as the work area allows, and all
// of it lies on that work area.
void MosaicorFrame::Impl::FitToolbarsAtFirstStart()
{
    const int folderPaneWidth = m_folderPane.GetToolBar()->GetBestSize().x;
    const int clientWidth =
        std::max(m_frame->GetToolBar()->GetBestSize().x, m_splitter.NeededClientWidth(folderPaneWidth));
    wxRect rect = m_frame->GetRect();
    rect.width = std::max(rect.width, m_frame->ClientToWindowSize(wxSize(clientWidth, 0)).x);
    rect = WithinArea(rect, wxDisplay(m_frame).GetClientArea());
    m_frame->SetSize(rect);
    m_splitter.MakeRoomForFolderPane(folderPaneWidth, m_frame->WindowToClientSize(rect.GetSize()).x);
}

void MosaicorFrame::Impl::FillPlacement(TMyWindowPlacement& placement)
{
    placement = m_placement.Get();
}

// A placement left on a monitor that is gone opens where a first start does.
void MosaicorFrame::Impl::ApplyPlacement(const TMyWindowPlacement& placement)
{
    const TMyAppStrings& s = GetAppStrings();
    // Readers run while the key is loaded; without a usable stored value
    // `placement` is the default.
    TMyWindowPlacement stored;
    m_placementStored = m_regKey.QueryValue(s.ValWindowPlacement, stored);
    m_placement.Set(placement, s.DefaultWindowPlacement);
}

void MosaicorFrame::Impl::FillSash(std::pair<int, int>& size)
{
    size = m_splitter.GetImagePaneSize();
}

void MosaicorFrame::Impl::ApplySash(const std::pair<int, int>& size)
{
    m_splitter.SetImagePaneSize(size);
}

void MosaicorFrame::Impl::FillDirectories(wxString& source, wxString& output)
{
    source = m_folderPane.GetDirectory();
    output = m_imagePane.GetOutputDir();
}

// Read while the frame is built: the watch of the source directory starts in FinishStart.
void MosaicorFrame::Impl::ApplyDirectories(const wxString& source, const wxString& output)
{
    m_folderPane.PresetDirectory(source);
    m_historyMenu->SetCurrentDir(source);
    m_imagePane.SetOutputDir(output);
    m_historyMenu->SetLatestOutputDir(output);
}

void MosaicorFrame::Impl::FillHistory(wxArrayString& history)
{
    history = m_historyMenu->GetHistory();
}

// Runs after the source directory was made current, so the stored list wins.
void MosaicorFrame::Impl::ApplyHistory(const wxArrayString& history)
{
    m_historyMenu->SetHistory(history);
}

void MosaicorFrame::Impl::FillFilterIndex(long& index)
{
    index = m_filterIndex;
}

void MosaicorFrame::Impl::ApplyFilterIndex(const long& index)
{
    m_filterIndex = static_cast<int>(index);
}

void MosaicorFrame::Impl::FillShowGrid(long& shown)
{
    shown = m_imagePane.IsGridShown() ? 1 : 0;
}

void MosaicorFrame::Impl::ApplyShowGrid(const long& shown)
{
    if (shown != 0)
        OnShowGrid();
}

void MosaicorFrame::Impl::SetSourceDir(const wxString& directory)
{
    m_folderPane.SetDirectory(directory);
    m_historyMenu->SetCurrentDir(directory);
}

void MosaicorFrame::Impl::UpdateTitle()
{
    const TMyAppStrings& s = GetAppStrings();
    const wxString& fileName = m_imagePane.GetFileName();
    // An untitled construct that came from a layout goes by the layout's name.
    const wxString& untitled = m_layoutPath.empty() ? s.UntitledName : m_layoutPath;
    const wxString& name = fileName.empty() ? untitled : fileName;
    const wxString& format = m_imagePane.IsSaved() ? s.TitleFormat : s.TitleFormatModified;
    m_frame->SetTitle(wxString::Format(format, name, 100.0 * m_imagePane.GetZoom()));
    UpdateActions();
}

wxString MosaicorFrame::Impl::StatusText() const
{
    const TMyAppStrings& s = GetAppStrings();
    const std::set<TMyElementKey>& selection = m_imagePane.GetSelection();
    if (selection.size() >= 2)
        return wxString::Format(s.StatusSelectionCountFormat, selection.size());
    if (selection.empty())
        return wxString();
    const std::optional<TMyElementGeometry> g = m_imagePane.GetElementGeometry(*selection.begin());
    if (!g)
        return wxString();
    wxString text = wxString::Format(s.StatusElementFormat, size_t(g->row), size_t(g->column), size_t(g->columnWidth),
                                     size_t(g->rowHeight), g->rotationLetter, g->alignLetters, g->trimmedWidth,
                                     g->trimWest, g->trimEast, g->trimmedHeight, g->trimNorth, g->trimSouth, g->path);
    if (!g->valid)
        text += s.CorruptedMarker;
    return text;
}

void MosaicorFrame::Impl::UpdateStatusText()
{
    m_frame->SetStatusText(StatusText(), 0);
    UpdateActions();
}

// A saved construct's output directory becomes the latest one of the history.
void MosaicorFrame::Impl::UpdateLatestOutputDir()
{
    if (m_imagePane.IsSaved() && !m_imagePane.GetFileName().empty())
        m_historyMenu->SetLatestOutputDir(m_imagePane.GetOutputDir());
}

void MosaicorFrame::Impl::OnStateChanged()
{
    UpdateLatestOutputDir();
    UpdateTitle();
}

// The help book lives in the data directory: the compiled HTML help when the
// toolkit reads it, else the zipped HTML book built beside it.
bool MosaicorFrame::Impl::OpenHelpBook()
{
    const wxFileName chm(wxStandardPaths::Get().GetDataDir(), GetAppStrings().HelpFileName);
    wxFileName htb(chm);
    htb.SetExt("htb");
    if (!wxFileSystem::HasHandlerForPath(htb.GetFullPath() + "#zip:"))
        wxFileSystem::AddHandler(new wxArchiveFSHandler);
    // A missing or unreadable book only leaves Help disabled; nothing is shown.
    wxLogNull quiet;
    for (const wxFileName& book : {chm, htb}) {
        if (book.FileExists() && m_helpController.Initialize(book.GetFullPath()))
            return true;
    }
    return false;
}

void MosaicorFrame::Impl::OnClose(wxCloseEvent& event)
{
    const TMyAppStrings& s = GetAppStrings();
    if (event.CanVeto()) {
        if (m_operationDialog) {
            ShowError(s.MsgCantTerminate);
            event.Veto();
            return;
        }
        if (!m_imagePane.IsSaved() && !AskConfirm(s.MsgConstructNotSaved, wxNO_DEFAULT)) {
            event.Veto();
            return;
        }
    }
    m_folderPane.StopThread();
    m_helpController.Quit();
    event.Skip();
}

void MosaicorFrame::Impl::OnPaneFocus(wxFocusEvent& event)
{
    m_imageGroup.SetEnabled(true);
    m_folderGroup.SetEnabled(true);
    m_frameGroup.SetEnabled(true);
    event.Skip();
}

MosaicorFrame::MosaicorFrame(wxWindow* parent, wxWindowID id)
{
    Create(parent, id, wxString(), wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE, "id");
    m_impl = std::make_unique<Impl>(this);
}

MosaicorFrame::~MosaicorFrame()
{
    m_impl.reset();
}

void MosaicorFrame::UpdateTitle()
{
    m_impl->UpdateTitle();
}

void MosaicorFrame::UpdateStatusText()
{
    m_impl->UpdateStatusText();
}

void MosaicorFrame::OnStateChanged()
{
    m_impl->OnStateChanged();
}

void MosaicorFrame::SetSourceDir(const wxString& directory)
{
    m_impl->SetSourceDir(directory);
}

void MosaicorFrame::UpdateActions()
{
    m_impl->UpdateActions();
}

void MosaicorFrame::OnOperationDialog(wxDialog* dialog)
{
    m_impl->OnOperationDialog(dialog);
}

bool MosaicorFrame::OpenLayout(const wxString& path)
{
    return m_impl->OpenLayout(path);
}

TMyActionItem MosaicorFrame::GetCommand(TMyCommandIndex command) const
{
    return m_impl->m_commands[command];
}

TMyImagePane& MosaicorFrame::GetImagePane()
{
    return m_impl->m_imagePane;
}

TMyFolderPane& MosaicorFrame::GetFolderPane()
{
    return m_impl->m_folderPane;
}

TMyPaneSplitter& MosaicorFrame::GetPaneSplitter()
{
    return m_impl->m_splitter;
}

TMyDirHistoryMenu& MosaicorFrame::GetHistoryMenu()
{
    return *m_impl->m_historyMenu;
}

int MosaicorFrame::GetFilterIndex() const
{
    return m_impl->m_filterIndex;
}

bool MosaicorFrame::IsHelpAvailable() const
{
    return m_impl->m_helpAvailable;
}

bool MosaicorFrame::IsStartFinished() const
{
    return m_impl->m_startFinished;
}
