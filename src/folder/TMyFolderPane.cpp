#include "folder/TMyFolderPane.h"

#include <wx/artprov.h>
#include <wx/dnd.h>
#include <wx/filename.h>
#include <wx/imaglist.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <map>
#include <vector>

#include "base/NMyCommonUtility.h"
#include "base/TMyAppStrings.h"
#include "app/TMyAppWindows.h"
#include "app/TMyGiveHelpManager.h"
#include "folder/NMyFolderListing.h"
#include "folder/TMyFileDropTarget.h"
#include "folder/TMyFolderThread.h"
#include "folder/TMyIconView.h"
#include "pane/TMyShowToolTip.h"
#include "platform/NMyFileTypeIcons.h"
#include "platform/NMyShellFileOperations.h"
#include "platform/TMyFilePropertiesDialog.h"
#include "settings/TMyOptionStore.h"

using NMyCommonUtility::CreateClosure;

namespace {

TMyFolderThread::Options ReadWatchOptions()
{
    const TMyOptionStore& store = GetOptionStore();
    return {store.UseExifOrientation(), store.ThreadInterval(), store.GotImageCountMax(), 0, store.BackgroundColor()};
}

} // namespace

class TMyFolderPane::Impl {
public:
    Impl(wxWindow* parent, std::function<void(bool)> setFileDropEnabled, std::function<void()> listChanged);
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    void SetDirectory(const wxString& directory);
    void PresetDirectory(const wxString& directory);
    void StartWatching();
    void StopThread();
    void EditFiles();
    void ShowProperties();
    void DeleteFiles();
    void SelectAllFiles();

    // Controls, in the order the pane builds them.
    wxPanel* m_panel;
    TMyIconView* m_list;
    wxStaticText* m_header;
    wxToolBar* m_toolbar;
    wxImageList* m_images; // owned by the list
    // The upright picture size of each item's file, in list order; 0 x 0
    // until its thumbnail arrives or when the file cannot be read.
    std::vector<wxSize> m_sizes;
    const std::function<void(bool)> m_setFileDropEnabled;
    const std::function<void()> m_listChanged;
    std::unique_ptr<TMyShowToolTip> m_toolTip;
    std::unique_ptr<TMyFolderThread> m_thread;
    wxString m_directory;

private:
    void BuildControls(wxWindow* parent);
    void BindEvents();
    void UnbindEvents();
    std::unique_ptr<TMyFolderThread> MakeThread();
    std::vector<wxString> SelectedExistingPaths() const;

    // Handlers of the watch thread.
    void OnDirectoryState(bool opened);
    void OnThreadDied(const wxString& text);
    void ApplyUpdates(const std::vector<TMyFolderThread::UpdateLists>& batches);

    void ResetList(const wxColour& background, const wxColour& text);
    void DeleteItems(const std::vector<uint64_t>& deleted);
    void InsertItems(const std::vector<TMyFolderThread::UpdateLists::Insertion>& inserted);
    // Makes every item show the image at its own position in the image list.
    void NumberItems();
    void SetThumbnail(const TMyFolderThread::UpdateLists::Thumbnail& thumbnail);

    void ProvideToolTip(const wxPoint& pos, wxRect& rect, wxString& text) const;
    bool DropFiles(wxCoord x, wxCoord y, const wxArrayString& files, wxDragResult result);

    void OnSelectionChanged(wxListEvent& event);
    void OnBeginDrag(wxListEvent& event);
    void OnBeginLabelEdit(wxListEvent& event);
    void OnEndLabelEdit(wxListEvent& event);
    void OnItemActivated(wxListEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnRightUp(wxMouseEvent& event);

    // Sees the list's context menu requests before any handler bound to the
    // list itself.
    wxEvtHandler m_contextMenuGate;
    bool m_rightButtonDown = false;
    // A context menu asked for by pressing the right button, held back
    // until the button is released without a drag.
    bool m_contextMenuPending = false;
};

TMyFolderPane::Impl::Impl(wxWindow* parent, std::function<void(bool)> setFileDropEnabled,
                          std::function<void()> listChanged)
    : m_setFileDropEnabled(std::move(setFileDropEnabled)), m_listChanged(std::move(listChanged))
{
    BuildControls(parent);
    m_list->SetDropTarget(new TMyFileDropTarget(m_list, CreateClosure(&Impl::DropFiles, this)));
    m_toolTip = std::make_unique<TMyShowToolTip>(m_list, CreateClosure(&Impl::ProvideToolTip, this));
    BindEvents();
}

// The thread goes first, so that no update arrives while the rest goes; the
// windows stay with their parent, but nothing of this object is left on them.
TMyFolderPane::Impl::~Impl()
{
    m_thread.reset();
    m_toolTip.reset();
    UnbindEvents();
    m_list->SetDropTarget(nullptr);
}

void TMyFolderPane::Impl::BuildControls(wxWindow* parent)
{
    const TMyAppStrings& s = GetAppStrings();
    m_panel = new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
    m_list = new TMyIconView(m_panel, wxID_ANY, "listCtrl");
    // A new directory must not widen the header beyond the pane: it keeps
    // the width the sizer gives it, and GTK shortens the text to fit.
    m_header = new wxStaticText(m_panel, wxID_ANY, " ", wxDefaultPosition, wxDefaultSize,
                                wxST_ELLIPSIZE_MIDDLE | wxST_NO_AUTORESIZE, "staticText");
    m_toolbar = new TMyGiveHelpManager::ToolBar(m_panel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                                wxTB_HORIZONTAL | wxTB_NODIVIDER, "toolbar");
    m_images = new wxImageList(s.ThumbnailSize, s.ThumbnailSize, true);
    m_list->AssignImageList(m_images);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_header, 0, wxEXPAND);
    sizer->Add(m_toolbar, 0, wxEXPAND | wxBOTTOM, s.PaneBorder);
    sizer->Add(m_list, 1, wxEXPAND);
    m_panel->SetSizer(sizer);
}

void TMyFolderPane::Impl::BindEvents()
{
    m_list->Bind(wxEVT_LIST_ITEM_SELECTED, &Impl::OnSelectionChanged, this);
    m_list->Bind(wxEVT_LIST_ITEM_DESELECTED, &Impl::OnSelectionChanged, this);
    m_list->Bind(wxEVT_LIST_BEGIN_DRAG, &Impl::OnBeginDrag, this);
    m_list->Bind(wxEVT_LIST_BEGIN_RDRAG, &Impl::OnBeginDrag, this);
    m_list->Bind(wxEVT_LIST_BEGIN_LABEL_EDIT, &Impl::OnBeginLabelEdit, this);
    m_list->Bind(wxEVT_LIST_END_LABEL_EDIT, &Impl::OnEndLabelEdit, this);
    m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, &Impl::OnItemActivated, this);
    m_contextMenuGate.Bind(wxEVT_CONTEXT_MENU, &Impl::OnContextMenu, this);
    m_list->PushEventHandler(&m_contextMenuGate);
    m_list->Bind(wxEVT_RIGHT_DOWN, &Impl::OnRightDown, this);
    m_list->Bind(wxEVT_RIGHT_UP, &Impl::OnRightUp, this);
}

void TMyFolderPane::Impl::UnbindEvents()
{
    m_list->Unbind(wxEVT_LIST_ITEM_SELECTED, &Impl::OnSelectionChanged, this);
    m_list->Unbind(wxEVT_LIST_ITEM_DESELECTED, &Impl::OnSelectionChanged, this);
    m_list->Unbind(wxEVT_LIST_BEGIN_DRAG, &Impl::OnBeginDrag, this);
    m_list->Unbind(wxEVT_LIST_BEGIN_RDRAG, &Impl::OnBeginDrag, this);
    m_list->Unbind(wxEVT_LIST_BEGIN_LABEL_EDIT, &Impl::OnBeginLabelEdit, this);
    m_list->Unbind(wxEVT_LIST_END_LABEL_EDIT, &Impl::OnEndLabelEdit, this);
    m_list->Unbind(wxEVT_LIST_ITEM_ACTIVATED, &Impl::OnItemActivated, this);
    m_list->RemoveEventHandler(&m_contextMenuGate);
    m_list->Unbind(wxEVT_RIGHT_DOWN, &Impl::OnRightDown, this);
    m_list->Unbind(wxEVT_RIGHT_UP, &Impl::OnRightUp, this);
}

// Only the GUI thread can make the missing-image art the worker needs. The
// thread is made with the first watch: the art is looked up in the icon
// theme, which takes a while to read.
std::unique_ptr<TMyFolderThread> TMyFolderPane::Impl::MakeThread()
{
    return std::make_unique<TMyFolderThread>(
        CreateClosure(&Impl::ApplyUpdates, this), CreateClosure(&Impl::OnThreadDied, this),
        CreateClosure(&Impl::OnDirectoryState, this), ReadWatchOptions(),
        wxArtProvider::GetBitmap(wxART_MISSING_IMAGE, wxART_OTHER).ConvertToImage());
}

void TMyFolderPane::Impl::SetDirectory(const wxString& directory)
{
    TMyBusyCursor busy;
    if (!m_thread)
        m_thread = MakeThread();
    m_thread->SetDirectory(directory);
    m_directory = m_thread->GetDirectory();
}

void TMyFolderPane::Impl::PresetDirectory(const wxString& directory)
{
    m_thread.reset();
    m_directory = TMyFolderThread::WithTrailingSeparator(directory);
}

// The thread is made by SetDirectory alone, so it exists exactly while a watch runs.
void TMyFolderPane::Impl::StartWatching()
{
    if (!m_thread)
        SetDirectory(m_directory);
}

void TMyFolderPane::Impl::StopThread()
{
    m_thread.reset();
}

std::vector<wxString> TMyFolderPane::Impl::SelectedExistingPaths() const
{
    std::vector<wxString> paths;
    for (long item = m_list->GetFirstSelected(); item != -1; item = m_list->GetNextSelected(item)) {
        const wxString path = m_directory + m_list->GetItemText(item);
        if (wxFileExists(path))
            paths.push_back(path);
    }
    return paths;
}

void TMyFolderPane::Impl::OnDirectoryState(bool opened)
{
    const TMyAppStrings& s = GetAppStrings();
    ResetList(s.FolderHighlightBackground, opened ? s.FolderHighlightText : s.FolderErrorColour);
    if (!opened)
        ShowError(s.MsgFailedOpenDirectory);
}

void TMyFolderPane::Impl::OnThreadDied(const wxString& text)
{
    const TMyAppStrings& s = GetAppStrings();
    ResetList(s.FolderErrorColour, s.FolderHighlightText);
    ShowError(s.MsgThreadDied + "\n" + text);
}

void TMyFolderPane::Impl::ResetList(const wxColour& background, const wxColour& text)
{
    m_images->RemoveAll();
    m_sizes.clear();
    m_list->DeleteAllItems();
    // The directory is shown as it is: a "&" in it is no mnemonic.
    m_header->SetLabelText(" " + m_directory + " ");
    m_header->SetBackgroundColour(background);
    m_header->SetForegroundColour(text);
    m_header->Refresh();
    m_listChanged();
}

void TMyFolderPane::Impl::ApplyUpdates(const std::vector<TMyFolderThread::UpdateLists>& batches)
{
    bool itemsChanged = false;
    m_list->Freeze();
    for (const TMyFolderThread::UpdateLists& batch : batches) {
        DeleteItems(batch.deleted);
        InsertItems(batch.inserted);
        if (!batch.deleted.empty() || !batch.inserted.empty()) {
            NumberItems();
            itemsChanged = true;
        }
        for (const TMyFolderThread::UpdateLists::Thumbnail& thumbnail : batch.thumbnails)
            SetThumbnail(thumbnail);
    }
    m_list->Refresh();
    m_list->Thaw();
    // A deleted item takes its selection along without a deselection event,
    // so the selection may have changed too.
    if (itemsChanged)
        m_listChanged();
}

void TMyFolderPane::Impl::DeleteItems(const std::vector<uint64_t>& deleted)
{
    for (auto index = deleted.rbegin(); index != deleted.rend(); ++index) {
        if (*index >= m_sizes.size())
            continue;
        m_images->Remove(static_cast<int>(*index));
        m_sizes.erase(m_sizes.begin() + static_cast<long>(*index));
        m_list->DeleteItem(static_cast<long>(*index));
    }
}

// The image list cannot insert, so it is rebuilt once per batch in the new
// order.
void TMyFolderPane::Impl::InsertItems(const std::vector<TMyFolderThread::UpdateLists::Insertion>& inserted)
{
    if (inserted.empty())
        return;
    std::vector<wxBitmap> pictures;
    for (int i = 0; i < m_images->GetImageCount(); ++i)
        pictures.push_back(m_images->GetBitmap(i));
    std::map<wxString, wxBitmap> icons;
    for (const TMyFolderThread::UpdateLists::Insertion& insertion : inserted) {
        const long index = static_cast<long>(std::min<uint64_t>(insertion.index, m_sizes.size()));
        const wxString extension = wxFileName(insertion.name).GetExt();
        if (!icons.count(extension))
            icons[extension] = wxBitmap(NMyFileTypeIcons::FileTypeIcon(extension));
        pictures.insert(pictures.begin() + index, icons[extension]);
        m_sizes.insert(m_sizes.begin() + index, wxSize(0, 0));
        m_list->InsertItem(index, insertion.name, static_cast<int>(index));
    }
    m_images->RemoveAll();
    for (const wxBitmap& picture : pictures)
        m_images->Add(picture);
}

// Items keep the image index and data they were given, while deletions and
// insertions shift the images and items behind them; so every item is told
// its position again.
void TMyFolderPane::Impl::NumberItems()
{
    for (long item = 0; item < m_list->GetItemCount(); ++item) {
        m_list->SetItemImage(item, static_cast<int>(item));
        m_list->SetItemData(item, item);
    }
}

void TMyFolderPane::Impl::SetThumbnail(const TMyFolderThread::UpdateLists::Thumbnail& thumbnail)
{
    if (thumbnail.index >= m_sizes.size())
        return;
    m_images->Replace(static_cast<int>(thumbnail.index), wxBitmap(thumbnail.image));
    m_sizes[thumbnail.index] = wxSize(thumbnail.image.GetOptionInt(TMyFolderThread::OptionOriginalWidth),
                                      thumbnail.image.GetOptionInt(TMyFolderThread::OptionOriginalHeight));
}

// Over an item's picture (not its name): the size of the file's picture.
void TMyFolderPane::Impl::ProvideToolTip(const wxPoint& pos, wxRect& rect, wxString& text) const
{
    int flags = 0;
    const long item = m_list->HitTest(pos, flags);
    wxRect icon;
    if (item == wxNOT_FOUND || static_cast<size_t>(item) >= m_sizes.size() ||
        !m_list->GetItemRect(item, icon, wxLIST_RECT_ICON) || !icon.Contains(pos))
        return;
    const TMyAppStrings& s = GetAppStrings();
    const wxSize& size = m_sizes[item];
    rect = icon;
    text = size.x == 0 || size.y == 0 ? s.UnknownSizeText : wxString::Format(s.PictureSizeFormat, size.x, size.y);
}

// The files are copied or moved after the drop has ended, so that neither
// the work nor a message box holds up the program the files came from.
bool TMyFolderPane::Impl::DropFiles(wxCoord, wxCoord, const wxArrayString& files, wxDragResult result)
{
    if (m_directory.empty())
        return false;
    std::vector<wxString> accepted;
    for (const wxString& file : files)
        if (NMyFolderListing::HasAcceptedExtension(file))
            accepted.push_back(file);
    const bool skipped = accepted.size() < files.size();
    const auto transfer = result == wxDragMove ? NMyShellFileOperations::Transfer::Move
                                               : NMyShellFileOperations::Transfer::Copy;
    m_list->CallAfter([accepted, skipped, transfer, directory = m_directory] {
        if (!accepted.empty())
            NMyShellFileOperations::TransferFiles(transfer, accepted, directory);
        if (skipped)
            ShowWarning(GetAppStrings().MsgSkippedInvalidExtension);
    });
    return true;
}

void TMyFolderPane::Impl::OnSelectionChanged(wxListEvent& event)
{
    event.Skip();
    m_listChanged();
}

// The canvas accepts these files for the duration of the drag, whatever
// its option for files from other programs says.
void TMyFolderPane::Impl::OnBeginDrag(wxListEvent&)
{
    m_rightButtonDown = false;
    m_contextMenuPending = false;
    const std::vector<wxString> paths = SelectedExistingPaths();
    if (paths.empty()) {
        ShowError(GetAppStrings().MsgFailedFindFile);
        return;
    }
    wxFileDataObject data;
    for (const wxString& path : paths)
        data.AddFile(path);
    wxDropSource source(data, m_list);
    m_setFileDropEnabled(true);
    source.DoDragDrop(wxDrag_DefaultMove);
    m_setFileDropEnabled(false);
}

// The edit field is made after this event; once it exists, only the name
// before the extension is selected.
void TMyFolderPane::Impl::OnBeginLabelEdit(wxListEvent& event)
{
    const long nameLength = static_cast<long>(wxFileName(m_list->GetItemText(event.GetIndex())).GetName().length());
    m_list->CallAfter([list = m_list, nameLength] {
        if (wxTextCtrl* edit = list->GetEditControl())
            edit->SetSelection(0, nameLength);
    });
}

// The list keeps the old name: the watch thread reports the renamed file.
// The rename runs once the edit field is gone, so that its error box does
// not interrupt the edit.
void TMyFolderPane::Impl::OnEndLabelEdit(wxListEvent& event)
{
    event.Veto();
    const wxString oldName = m_list->GetItemText(event.GetIndex());
    const wxString newName = event.GetLabel();
    if (event.IsEditCancelled() || newName == oldName)
        return;
    m_list->CallAfter([path = m_directory + oldName, newName] { NMyShellFileOperations::RenameFile(path, newName); });
}

void TMyFolderPane::Impl::OnItemActivated(wxListEvent&)
{
    EditFiles();
}

// GTK asks for the context menu as soon as the right button
// goes down; its popup would take the mouse and no right-button drag could
// start. So the menu waits for the release, as on other desktops; from the
// keyboard it comes at once.
void TMyFolderPane::Impl::OnRightDown(wxMouseEvent& event)
{
    event.Skip();
    m_rightButtonDown = true;
}

void TMyFolderPane::Impl::OnContextMenu(wxContextMenuEvent& event)
{
    if (m_rightButtonDown && event.GetPosition() != wxDefaultPosition)
        m_contextMenuPending = true;
    else
        event.Skip();
}

void TMyFolderPane::Impl::OnRightUp(wxMouseEvent& event)
{
    event.Skip();
    m_rightButtonDown = false;
    if (!m_contextMenuPending)
        return;
    m_contextMenuPending = false;
    wxContextMenuEvent menu(wxEVT_CONTEXT_MENU, m_list->GetId(), wxGetMousePosition());
    menu.SetEventObject(m_list);
    m_list->GetEventHandler()->ProcessEvent(menu);
}

// The desktop reports it when no application opens the file.
void TMyFolderPane::Impl::EditFiles()
{
    for (const wxString& path : SelectedExistingPaths())
        wxLaunchDefaultApplication(path);
}

// Each dialog reads its file's picture.
void TMyFolderPane::Impl::ShowProperties()
{
    TMyBusyCursor busy;
    for (const wxString& path : SelectedExistingPaths())
        (new TMyFilePropertiesDialog(m_panel, path))->Show();
}

void TMyFolderPane::Impl::DeleteFiles()
{
    const std::vector<wxString> paths = SelectedExistingPaths();
    if (!paths.empty())
        NMyShellFileOperations::TrashFiles(paths);
}

void TMyFolderPane::Impl::SelectAllFiles()
{
    for (long item = 0; item < m_list->GetItemCount(); ++item)
        m_list->Select(item);
}

TMyFolderPane::TMyFolderPane(wxWindow* parent, std::function<void(bool)> setFileDropEnabled,
                             std::function<void()> listChanged)
    : m_impl(std::make_unique<Impl>(parent, std::move(setFileDropEnabled), std::move(listChanged)))
{
}

TMyFolderPane::~TMyFolderPane() = default;

wxWindow* TMyFolderPane::GetWindow() const
{
    return m_impl->m_panel;
}

TMyIconView* TMyFolderPane::GetList() const
{
    return m_impl->m_list;
}

wxToolBar* TMyFolderPane::GetToolBar() const
{
    return m_impl->m_toolbar;
}

const TMyShowToolTip& TMyFolderPane::GetToolTip() const
{
    return *m_impl->m_toolTip;
}

bool TMyFolderPane::IsListEmpty() const
{
    return m_impl->m_list->GetItemCount() == 0;
}

bool TMyFolderPane::HasSelection() const
{
    return m_impl->m_list->GetFirstSelected() != -1;
}

void TMyFolderPane::SetDirectory(const wxString& directory)
{
    m_impl->SetDirectory(directory);
}

void TMyFolderPane::PresetDirectory(const wxString& directory)
{
    m_impl->PresetDirectory(directory);
}

void TMyFolderPane::StartWatching()
{
    m_impl->StartWatching();
}

const wxString& TMyFolderPane::GetDirectory() const
{
    return m_impl->m_directory;
}

void TMyFolderPane::EditFiles()
{
    m_impl->EditFiles();
}

void TMyFolderPane::ShowProperties()
{
    m_impl->ShowProperties();
}

void TMyFolderPane::DeleteFiles()
{
    m_impl->DeleteFiles();
}

void TMyFolderPane::SelectAllFiles()
{
    m_impl->SelectAllFiles();
}

void TMyFolderPane::ApplyOptions()
{
    if (m_impl->m_thread)
        m_impl->m_thread->ApplyOptions(ReadWatchOptions());
}

void TMyFolderPane::StopThread()
{
    m_impl->StopThread();
}
