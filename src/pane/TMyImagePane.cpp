/*
 * Keeps the image construct, its layout, the zoom, the selection and the canvas's drawing objects
 * for the image pane, and routes every edit through them. Mouse input reaches the Impl through the
 * drawing objects, which call back with display coordinates, and through the canvas's wheel
 * handler. Dialogs reach it through the pane's Preview/End pairs, which talk to the operation
 * object kept under KindOperation. An edit changes the construct, then RecordStep pushes a history
 * entry and UpdateView lays out and repaints; SetSelection or RefreshSelection comes after it so
 * the selection frames use the new layout.
 */
#include "pane/TMyImagePane.h"

#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <memory>
#include <vector>

#include "base/NMyCommonUtility.h"
#include "base/TMyAppStrings.h"
#include "base/TMyAppUtility.h"
#include "app/TMyAppWindows.h"
#include "construct/TMyConstruct.h"
#include "construct/TMyLayoutDocument.h"
#include "image/TMyDisplayJobs.h"
#include "image/TMyImageData.h"
#include "image/TMyImageRead.h"
#include "pane/TMyDragImage.h"
#include "pane/TMyDropFile.h"
#include "pane/TMySelectImages.h"
#include "pane/TMyShowGrid.h"
#include "pane/TMyShowImages.h"
#include "pane/TMyShowSelects.h"
#include "pane/TMyShowTooltipDrawObj.h"
#include "settings/TMyOptionStore.h"

using NMyCommonUtility::CreateClosure;

namespace {

// The selection after line `line` of one axis was cut in two: keys before it
// stay, keys on it stay and gain their other half, keys after it move on.
std::set<TMyElementKey> SplitSelection(const std::set<TMyElementKey>& selection, std::uint64_t TMyElementKey::*axis,
                                       std::uint64_t line)
{
    std::set<TMyElementKey> split;
    for (TMyElementKey key : selection) {
        if (key.*axis == line)
            split.insert(key);
        if (key.*axis >= line)
            ++(key.*axis);
        split.insert(key);
    }
    return split;
}

// The spacing the options give a new construct.
TMySpacing DefaultSpacing()
{
    // Read on every call, so New picks up options changed since the pane was made.
    const TMyOptionStore& options = GetOptionStore();
    return TMySpacing{options.SpacingColumns(), options.SpacingRows(), options.SpacingMargin()};
}

} // namespace

// Owns the construct, layout and selection and the drawing objects that read them. The canvas
// window is created here but never deleted here; as a child window it goes with its parent and
// only points back to this Impl.
class TMyImagePane::Impl {
public:
    class Canvas;

    Impl(wxWindow* parent, std::function<void()> selectionChanged, std::function<void()> viewChanged,
         std::function<void()> zoomChanged);
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    void Paint(wxDC& dc);
    void OnMouseWheel(wxMouseEvent& event);

    void SetSelection(const std::set<TMyElementKey>& keys, bool add, bool toggle);
    void UpdateView();
    void Zoom(size_t index, bool notifyObjects);
    std::unique_ptr<TMyDrawObjBase> CreateDrawObj(int kind, wxDialog* dialog);
    void InsertOrReplace(int kind);
    void CreateIfAbsent(int kind, wxDialog* dialog = nullptr);
    void Erase(int kind);
    void UpdateFileDropTarget();
    void SetOperation(wxDialog* dialog);
    void RecordStep();
    // Restores another history entry with `step` (Undo or Redo) and clears the selection.
    void RestoreHistory(void (TMyConstruct::*step)());

    bool DropElement(int x, int y, const TMyElementKey& key);
    bool DropFile(int x, int y, const wxString& path);
    void ApplyAlignTrim(const TMyElementKey& key, const TMyAlignFlags& align, const TMyTrims& trims);
    void ApplySplit(const std::vector<std::uint64_t>& columns, const std::vector<std::uint64_t>& rows,
                    int columnOffset, int rowOffset);
    // Rebuilds the selection frames for a changed layout, keeping the selection.
    void RefreshSelection();

    TMyAlignTrimOperation* AlignTrimOperation() const;
    TMySplitOperation* SplitOperation() const;

    // Detaches the canvas from the Impl when the Impl goes, also when its
    // construction fails half-way; declared first, so it goes last.
    struct CanvasLink {
        Canvas* canvas;
        ~CanvasLink();
    };

    CanvasLink link;
    // The same pointer as link.canvas, kept for short access.
    Canvas* canvas;
    // The canvas a display image made on a worker repaints; read on the GUI
    // thread only, and null once the pane goes.
    std::shared_ptr<Canvas*> repaintTarget;
    std::function<void()> selectionChanged;
    std::function<void()> viewChanged;
    std::function<void()> zoomChanged;
    TMyConstruct construct;
    TMyConstructLayout layout;
    // Zoom steps in percent; SetZoom gets the step divided by 100, so a step of 150 means a factor
    // of 1.5.
    std::vector<double> zoomSteps;
    size_t zoomIndex;
    std::set<TMyElementKey> selection;
    // The display cell rectangles of the selected keys, rebuilt by SetSelection after each layout
    // change.
    std::vector<wxRect> selectionFrames;
    wxString fileName;
    wxString outputDir;
    TMyOperationFactory operationFactory;
    // True while a dialog's operation object has the canvas; it also keeps the file drop target
    // away.
    bool operationMode = false;
    // The user's grid choice, remembered while the selection frames, and with them the grid, are
    // hidden.
    bool grid = false;
    // Last, so the drawing objects go first and take their handlers and drop
    // target off the canvas while everything they point to still exists.
    std::map<int, std::unique_ptr<TMyDrawObjBase>> drawObjs;
};

// The scrolled window the pane paints on; once detached, it paints nothing and leaves wheel events
// to the default scrolling.
class TMyImagePane::Impl::Canvas : public wxScrolled<wxWindow> {
public:
    Canvas(wxWindow* parent, Impl* impl)
        : wxScrolled<wxWindow>(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                               wxVSCROLL | wxHSCROLL | wxBORDER_THEME, "panel"),
          m_impl(impl),
          m_pressFocus(this)
    {
        Bind(wxEVT_MOUSEWHEEL, &Canvas::OnMouseWheel, this);
        // An event filter sees events before any handler, including those pushed on the canvas;
        // the destructor removes it before the member dies.
        wxEvtHandler::AddFilter(&m_pressFocus);
    }

    ~Canvas() override { wxEvtHandler::RemoveFilter(&m_pressFocus); }

    void Detach() { m_impl = nullptr; }

    void OnDraw(wxDC& dc) override
    {
        if (m_impl)
            m_impl->Paint(dc);
    }

private:
    // A press on the canvas takes the keyboard, so that Escape reaches the
    // interaction it started. The toolkit does not do it for a plain window,
    // and the interactions consume the presses they take before the canvas
    // itself would see them, so the presses are watched before any handler.
    class PressFocus : public wxEventFilter {
    public:
        explicit PressFocus(wxWindow* canvas) : m_canvas(canvas) {}
        int FilterEvent(wxEvent& event) override
        {
            const wxEventType type = event.GetEventType();
            // Only presses on this canvas count, and focus is set only when it is elsewhere.
            if ((type == wxEVT_LEFT_DOWN || type == wxEVT_RIGHT_DOWN) && event.GetEventObject() == m_canvas
                && wxWindow::FindFocus() != m_canvas)
                m_canvas->SetFocus();
            // The event always goes on to its normal handlers.
            return Event_Skip;
        }

    private:
        wxWindow* m_canvas;
    };

    void OnMouseWheel(wxMouseEvent& event)
    {
        if (m_impl)
            m_impl->OnMouseWheel(event);
        else
            event.Skip();
    }

    Impl* m_impl;
    PressFocus m_pressFocus;
};

TMyImagePane::Impl::CanvasLink::~CanvasLink()
{
    canvas->Detach();
}

// link is built first so the canvas exists before anything that uses it, and canvas copies its
// pointer.
TMyImagePane::Impl::Impl(wxWindow* parent, std::function<void()> onSelection, std::function<void()> onView,
                         std::function<void()> onZoom)
    : link{new Canvas(parent, this)},
      canvas(link.canvas),
      repaintTarget(std::make_shared<Canvas*>(canvas)),
      selectionChanged(std::move(onSelection)),
      viewChanged(std::move(onView)),
      zoomChanged(std::move(onZoom)),
      construct(DefaultSpacing()),
      zoomSteps(GetAppStrings().ZoomSteps),
      zoomIndex(GetAppStrings().InitialZoomIndex)
{
    const TMyAppStrings& strings = GetAppStrings();
    canvas->SetBackgroundColour(strings.CanvasBackground);
    canvas->SetScrollRate(strings.ScrollRateX, strings.ScrollRateY);
    {
        TMyBusyCursor busy;
        TMyImageRead::CacheScope cache;
        // The zoom is set before the first layout, under a busy cursor and the image read cache
        // scope.
        construct.SetZoom(zoomSteps[zoomIndex] / 100);
    }
    // Pictures and selection frames come first; the layout must be updated before the canvas gets
    // its virtual size.
    InsertOrReplace(KindShowImages);
    InsertOrReplace(KindShowSelects);
    layout.Update(construct);
    canvas->SetVirtualSize(layout.CanvasSize());
    canvas->Refresh(true);
    UpdateFileDropTarget();
    // The rest is set up the same way, and in the same order, as leaving operation mode sets it
    // up.
    Erase(KindOperation);
    CreateIfAbsent(KindShowTooltip);
    CreateIfAbsent(KindDragImage);
    CreateIfAbsent(KindSelectImages);
    // Called on a worker: the repaint is queued for the GUI thread.
    TMyDisplayJobs::Shared().SetOnDone([target = repaintTarget] {
        wxTheApp->CallAfter([target] {
            if (*target)
                (*target)->Refresh(false);
        });
    });
}

TMyImagePane::Impl::~Impl()
{
    *repaintTarget = nullptr;
    TMyDisplayJobs::Shared().SetOnDone(nullptr);
}

void TMyImagePane::Impl::Paint(wxDC& dc)
{
    // drawObjs is ordered by kind, so this paints in ascending kind.
    for (const auto& [kind, object] : drawObjs)
        object->Draw(dc);
}

// Ctrl+wheel zooms one step per event; the plain wheel scrolls.
void TMyImagePane::Impl::OnMouseWheel(wxMouseEvent& event)
{
    if (!wxGetKeyState(WXK_CONTROL)) {
        event.Skip();
        return;
    }
    // With an empty construct, a Ctrl+wheel is taken but does nothing: neither zoom nor scroll.
    if (construct.IsEmpty())
        return;
    // A rotation of zero counts as a step down.
    if (event.GetWheelRotation() <= 0) {
        if (zoomIndex != 0)
            Zoom(zoomIndex - 1, true);
    } else if (zoomIndex + 1 < zoomSteps.size()) {
        Zoom(zoomIndex + 1, true);
    }
}

void TMyImagePane::Impl::SetSelection(const std::set<TMyElementKey>& keys, bool add, bool toggle)
{
    // With add false the keys replace the selection; with add and toggle, a key already selected
    // is removed, so with {A, B} selected, toggling {B, C} gives {A, C}.
    std::set<TMyElementKey> next = add ? selection : std::set<TMyElementKey>();
    for (const TMyElementKey& key : keys) {
        if (add && toggle && next.erase(key) != 0)
            continue;
        next.insert(key);
    }
    std::vector<TMyElementKey> changed;
    // Both sets are sorted, as set_symmetric_difference needs, and only the cells whose state
    // changed are repainted.
    std::set_symmetric_difference(next.begin(), next.end(), selection.begin(), selection.end(),
                                  std::back_inserter(changed));
    for (const TMyElementKey& key : changed)
        RefreshDisplayRect(*canvas, layout.CellRect(key));
    selection = std::move(next);
    // Frames are rebuilt for every selected key from the current layout, and the listener is told
    // even when nothing changed.
    selectionFrames.clear();
    for (const TMyElementKey& key : selection)
        selectionFrames.push_back(layout.CellRect(key));
    selectionChanged();
}

void TMyImagePane::Impl::RefreshSelection()
{
    // Adding no keys keeps the selection and repaints no cell, but it rebuilds the frames and
    // notifies the listener.
    SetSelection({}, true, false);
}

void TMyImagePane::Impl::UpdateView()
{
    layout.Update(construct);
    canvas->SetVirtualSize(layout.CanvasSize());
    canvas->Refresh(true);
    // An emptied construct counts as saved and loses its file name.
    if (construct.IsEmpty()) {
        construct.MarkSaved();
        fileName.clear();
    }
    viewChanged();
}

// An index past either end (at step 0, the index below wraps around) keeps
// the zoom but still updates and repaints.
void TMyImagePane::Impl::Zoom(size_t index, bool notifyObjects)
{
    if (index < zoomSteps.size()) {
        TMyBusyCursor busy;
        TMyImageRead::CacheScope cache;
        const size_t old = zoomIndex;
        zoomIndex = index;
        construct.SetZoom(zoomSteps[zoomIndex] / 100);
        // Only a real change of step tells the listener.
        if (zoomIndex != old)
            zoomChanged();
    }
    UpdateView();
    // notifyObjects is false only for RefreshView, where the step stays the same.
    if (notifyObjects) {
        for (const auto& [kind, object] : drawObjs)
            object->ZoomChanged();
    }
    // Cell rectangles move with the zoom, so the frames are rebuilt last.
    RefreshSelection();
}

// dialog is used only for KindOperation; an unknown kind gives null, so no object is kept for it.
std::unique_ptr<TMyDrawObjBase> TMyImagePane::Impl::CreateDrawObj(int kind, wxDialog* dialog)
{
    switch (kind) {
    case KindShowImages:
        return std::make_unique<TMyShowImages>(construct, layout);
    case KindShowTooltip:
        return std::make_unique<TMyShowTooltip>(canvas, construct, layout);
    case KindDropFile:
        return std::make_unique<TMyDropFile>(canvas, layout, CreateClosure(&Impl::DropFile, this));
    case KindDragImage:
        return std::make_unique<TMyDragImage>(canvas, construct, layout, CreateClosure(&Impl::SetSelection, this),
                                              CreateClosure(&Impl::DropElement, this));
    case KindShowSelects:
        return std::make_unique<TMyShowSelects>(selectionFrames);
    case KindSelectImages:
        return std::make_unique<TMySelectImages>(canvas, construct, layout, CreateClosure(&Impl::SetSelection, this));
    case KindShowGrid:
        return std::make_unique<TMyShowGrid>(layout);
    case KindOperation:
        // The factory itself may also give null for a dialog it has no operation for.
        if (!dialog || !operationFactory)
            return nullptr;
        return operationFactory(TMyOperationContext{canvas, construct, layout, selection,
                                                    CreateClosure(&Impl::ApplyAlignTrim, this),
                                                    CreateClosure(&Impl::ApplySplit, this)},
                                dialog);
    default:
        return nullptr;
    }
}

void TMyImagePane::Impl::InsertOrReplace(int kind)
{
    // The old object goes first, so that it takes its handler off the canvas
    // before the new one pushes its own.
    drawObjs.erase(kind);
    // Called with no dialog, so KindOperation would only be erased here.
    if (std::unique_ptr<TMyDrawObjBase> object = CreateDrawObj(kind, nullptr))
        drawObjs.emplace(kind, std::move(object));
}

void TMyImagePane::Impl::CreateIfAbsent(int kind, wxDialog* dialog)
{
    // An existing object stays as it is, whatever dialog is passed.
    if (drawObjs.count(kind) != 0)
        return;
    if (std::unique_ptr<TMyDrawObjBase> object = CreateDrawObj(kind, dialog))
        drawObjs.emplace(kind, std::move(object));
}

void TMyImagePane::Impl::Erase(int kind)
{
    drawObjs.erase(kind);
}

// The drop target lives in normal mode while the option accepts drops from
// other programs.
void TMyImagePane::Impl::UpdateFileDropTarget()
{
    // Operation mode wins over the option.
    if (!operationMode && GetOptionStore().DropFileAcceptFromOthers())
        CreateIfAbsent(KindDropFile);
    else
        Erase(KindDropFile);
}

// Entering operation mode takes the canvas away from the interactions of
// normal mode; leaving it creates them again in the order that makes the
// selection see a press before the element drag, and both before the tooltip.
void TMyImagePane::Impl::SetOperation(wxDialog* dialog)
{
    // A non-null dialog enters operation mode and null leaves it; leaving destroys the operation
    // object.
    if (dialog) {
        operationMode = true;
        Erase(KindDropFile);
        Erase(KindSelectImages);
        Erase(KindDragImage);
        Erase(KindShowTooltip);
        CreateIfAbsent(KindOperation, dialog);
        return;
    }
    operationMode = false;
    UpdateFileDropTarget();
    Erase(KindOperation);
    CreateIfAbsent(KindShowTooltip);
    CreateIfAbsent(KindDragImage);
    CreateIfAbsent(KindSelectImages);
}

void TMyImagePane::Impl::RecordStep()
{
    // Push records the construct as a history entry before the view follows it.
    construct.Push();
    UpdateView();
}

void TMyImagePane::Impl::RestoreHistory(void (TMyConstruct::*step)())
{
    {
        TMyBusyCursor busy;
        TMyImageRead::CacheScope cache;
        (construct.*step)();
        UpdateView();
    }
    // The selection is cleared, not carried over to the restored construct.
    SetSelection({}, false, false);
}

bool TMyImagePane::Impl::DropElement(int x, int y, const TMyElementKey& key)
{
    auto [target, flags] = layout.DropCellAt(wxPoint(x, y));
    // Dropping on its own cell without an insert flag changes nothing and records no step.
    if (target == key && !flags.first && !flags.second)
        return false;
    construct.MoveElement(flags, key, target);
    // The move becomes a history entry and is laid out; then the dropped element at its target is
    // the whole selection.
    RecordStep();
    SetSelection({target}, false, false);
    return true;
}

namespace {

// Dropping the file an element already shows, where the result would be
// the same element: nothing to do.
bool DropChangesNothing(const TMyImageData& element, const wxString& path, const TMyInsertFlags& flags)
{
    // A null element, another file or an insert flag means the drop changes something.
    if (!element || !element.HasSamePath(path) || flags.first || flags.second)
        return false;
    // With inheriting on, the new element would take the old one's properties and so be the same.
    if (GetOptionStore().DropFileInheritProperty())
        return true;
    // Otherwise, only an element with no rotation, default alignment and default trims equals the
    // freshly dropped file.
    return element.GetRotation() == 0 && element.GetAlign() == TMyAlignFlags() && element.GetTrim() == TMyTrims();
}

} // namespace

bool TMyImagePane::Impl::DropFile(int x, int y, const wxString& path)
{
    const auto [target, flags] = layout.DropCellAt(wxPoint(x, y));
    if (DropChangesNothing(construct.FindElement(target), path, flags))
        return false;
    bool put = false;
    {
        TMyBusyCursor busy;
        put = construct.PutFile(flags, path, target);
    }
    // A failed PutFile shows an error and records no step.
    if (!put) {
        ShowError(GetAppStrings().MsgFailedGetImage);
        return false;
    }
    RecordStep();
    SetSelection({target}, false, false);
    return true;
}

void TMyImagePane::Impl::ApplyAlignTrim(const TMyElementKey& key, const TMyAlignFlags& align, const TMyTrims& trims)
{
    // Records no step and does not lay out; the pane's PreviewAlignTrim and EndAlignTrim update
    // the view after the operation has changed each element.
    construct.SetAlignTrim(key, align, trims);
}

// Columns and rows are cut from the last to the first, so the indices still
// to be cut and the layout's widths for them stay valid. The layout is not
// updated in between; the caller updates the view afterwards.
void TMyImagePane::Impl::ApplySplit(const std::vector<std::uint64_t>& columns,
                                    const std::vector<std::uint64_t>& rows, int columnOffset, int rowOffset)
{
    // With columns {1, 3}, column 3 is cut first and then column 1; cutting 1 first would turn the
    // old column 3 into column 4.
    for (auto column = columns.rbegin(); column != columns.rend(); ++column) {
        construct.SplitColumn(*column, layout.GetOutputColumns().Extent(*column), columnOffset);
        // Remapped after each cut, so the selection matches the construct's numbering at every
        // step.
        selection = SplitSelection(selection, &TMyElementKey::first, *column);
    }
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        construct.SplitRow(*row, layout.GetOutputRows().Extent(*row), rowOffset);
        selection = SplitSelection(selection, &TMyElementKey::second, *row);
    }
}

TMyAlignTrimOperation* TMyImagePane::Impl::AlignTrimOperation() const
{
    const auto found = drawObjs.find(KindOperation);
    // dynamic_cast gives null when the operation is of the other kind.
    return found == drawObjs.end() ? nullptr : dynamic_cast<TMyAlignTrimOperation*>(found->second.get());
}

TMySplitOperation* TMyImagePane::Impl::SplitOperation() const
{
    const auto found = drawObjs.find(KindOperation);
    return found == drawObjs.end() ? nullptr : dynamic_cast<TMySplitOperation*>(found->second.get());
}

TMyImagePane::TMyImagePane(wxWindow* parent, std::function<void()> selectionChanged,
                           std::function<void()> viewChanged, std::function<void()> zoomChanged)
    : m_impl(std::make_unique<Impl>(parent, std::move(selectionChanged), std::move(viewChanged),
                                    std::move(zoomChanged)))
{
}

TMyImagePane::~TMyImagePane() = default;

wxScrolledCanvas* TMyImagePane::GetCanvas() const
{
    return m_impl->canvas;
}

void TMyImagePane::ZoomIn()
{
    // Zoom rejects an index past the last step.
    m_impl->Zoom(m_impl->zoomIndex + 1, true);
}

void TMyImagePane::ZoomOut()
{
    m_impl->Zoom(m_impl->zoomIndex - 1, true);
}

void TMyImagePane::RefreshView()
{
    // Keeps the same step: lays out again and rebuilds the frames without telling the drawing
    // objects.
    m_impl->Zoom(m_impl->zoomIndex, false);
}

bool TMyImagePane::CanZoomIn() const
{
    // Matches the bounds that Zoom accepts.
    return m_impl->zoomIndex + 1 < m_impl->zoomSteps.size();
}

bool TMyImagePane::CanZoomOut() const
{
    return m_impl->zoomIndex != 0;
}

double TMyImagePane::GetZoom() const
{
    return m_impl->construct.GetZoom();
}

bool TMyImagePane::IsGridShown() const
{
    return m_impl->grid;
}

// The grid belongs to the selection frames: hidden with them, back with them.
void TMyImagePane::ShowGrid(bool show)
{
    m_impl->grid = show;
    // The grid object is made only while the selection frames exist; the flag is kept either way.
    if (show && m_impl->drawObjs.count(KindShowSelects) != 0)
        m_impl->CreateIfAbsent(KindShowGrid);
    else
        m_impl->Erase(KindShowGrid);
    m_impl->canvas->Refresh(true);
}

void TMyImagePane::SetSelectingFrameHidden(bool hide)
{
    if (hide) {
        // Hiding takes the grid too; showing brings it back only if the flag is set.
        m_impl->Erase(KindShowGrid);
        m_impl->Erase(KindShowSelects);
    } else {
        m_impl->CreateIfAbsent(KindShowSelects);
        if (m_impl->grid)
            m_impl->CreateIfAbsent(KindShowGrid);
    }
    m_impl->canvas->Refresh(true);
}

void TMyImagePane::SelectAll()
{
    // Replaces the selection with the key of each element.
    std::set<TMyElementKey> all;
    for (const auto& [key, element] : m_impl->construct.GetElements())
        all.insert(key);
    m_impl->SetSelection(all, false, false);
}

void TMyImagePane::Select(const std::set<TMyElementKey>& keys)
{
    // Keys with no element are dropped before selecting.
    std::set<TMyElementKey> present;
    for (const TMyElementKey& key : keys)
        if (m_impl->construct.FindElement(key))
            present.insert(key);
    m_impl->SetSelection(present, false, false);
}

bool TMyImagePane::HasSelection() const
{
    return !m_impl->selection.empty();
}

const std::set<TMyElementKey>& TMyImagePane::GetSelection() const
{
    return m_impl->selection;
}

void TMyImagePane::EnableFileDrop(bool enable)
{
    // Disabling removes the target only when the option does not accept drops from others;
    // enabling creates it even with the option off, but never in operation mode.
    if (m_impl->operationMode || (!enable && !GetOptionStore().DropFileAcceptFromOthers()))
        m_impl->Erase(KindDropFile);
    else
        m_impl->CreateIfAbsent(KindDropFile);
}

void TMyImagePane::ApplyOptions()
{
    {
        // A new background colour has the construct read its pictures again.
        TMyImageRead::CacheScope cache;
        m_impl->construct.ApplyOptions();
    }
    m_impl->UpdateFileDropTarget();
    const TMyOptionStore& options = GetOptionStore();
    const TMyAppStrings& strings = GetAppStrings();
    // Only a change of either colour lays out again and repaints.
    if (options.IsChanged(strings.ValBackgroundColor) || options.IsChanged(strings.ValInvalidImageColor)) {
        m_impl->layout.Update(m_impl->construct);
        m_impl->canvas->SetVirtualSize(m_impl->layout.CanvasSize());
        m_impl->canvas->Refresh(true);
    }
}

void TMyImagePane::SetOperation(wxDialog* dialog)
{
    m_impl->SetOperation(dialog);
}

void TMyImagePane::SetOperationFactory(TMyOperationFactory factory)
{
    m_impl->operationFactory = std::move(factory);
}

void TMyImagePane::New()
{
    m_impl->construct.Clear();
    m_impl->construct.SetSpacing(DefaultSpacing());
    // Clearing is a step of its own, so the cleared construct is a history entry.
    m_impl->RecordStep();
    m_impl->SetSelection({}, false, false);
}

// The old elements are reloaded at the new zoom first, so that the history
// entry they belong to stays at the construct's zoom.
TMyLayoutOpenReport TMyImagePane::OpenLayout(const TMyLayoutDocument& document, const wxString& fileName)
{
    const std::vector<double>& steps = m_impl->zoomSteps;
    // Picks the step nearest the document's zoom: with steps 50, 100 and 200 and a zoom of 1.4,
    // the distances are 0.9, 0.4 and 0.6, so 100 wins; on a tie, the first step wins.
    const auto nearest = std::min_element(steps.begin(), steps.end(), [&document](double a, double b) {
        return std::fabs(a / 100 - document.GetZoom()) < std::fabs(b / 100 - document.GetZoom());
    });
    const size_t index = static_cast<size_t>(nearest - steps.begin());
    const bool zoomed = index != m_impl->zoomIndex;
    TMyLayoutOpenReport report;
    {
        TMyBusyCursor busy;
        TMyImageRead::CacheScope cache;
        if (zoomed) {
            m_impl->zoomIndex = index;
            m_impl->construct.SetZoom(steps[index] / 100);
        }
        // The document fills the construct under the same busy cursor and cache as the zoom
        // change.
        report = document.ApplyTo(m_impl->construct);
    }
    // Set before RecordStep, whose UpdateView clears it again if the document left the construct
    // empty.
    m_impl->fileName = fileName;
    m_impl->RecordStep();
    // Objects and the listener hear of the zoom only after the new layout is in place.
    if (zoomed) {
        for (const auto& [kind, object] : m_impl->drawObjs)
            object->ZoomChanged();
        m_impl->zoomChanged();
    }
    m_impl->SetSelection({}, false, false);
    return report;
}

TMyLayoutDocument TMyImagePane::GetLayout() const
{
    return TMyLayoutDocument::FromConstruct(m_impl->construct, m_impl->construct.GetZoom());
}

void TMyImagePane::Undo()
{
    // Without history in that direction nothing changes, not even the selection.
    if (m_impl->construct.CanUndo())
        m_impl->RestoreHistory(&TMyConstruct::Undo);
}

void TMyImagePane::Redo()
{
    if (m_impl->construct.CanRedo())
        m_impl->RestoreHistory(&TMyConstruct::Redo);
}

// Elements sharing one picture get one rotation computed for all of them.
void TMyImagePane::RotateSelected(bool right)
{
    if (m_impl->selection.empty())
        return;
    {
        TMyBusyCursor busy;
        TMyImageData::CacheScope cache;
        for (const TMyElementKey& key : m_impl->selection)
            m_impl->construct.RotateElement(key, right);
    }
    m_impl->RecordStep();
    // The frames are rebuilt from the layout that RecordStep just made.
    m_impl->RefreshSelection();
}

void TMyImagePane::EraseSelected()
{
    if (m_impl->selection.empty())
        return;
    // All selected elements are erased as one step, and the selection is then cleared.
    m_impl->construct.EraseElements(m_impl->selection);
    m_impl->RecordStep();
    m_impl->SetSelection({}, false, false);
}

bool TMyImagePane::Save(const wxString& path)
{
    TMyBusyCursor busy;
    TMyImageRead::CacheScope cache;
    // On failure nothing changes: no output directory, file name or saved mark is set.
    if (!m_impl->layout.Save(m_impl->construct, path))
        return false;
    // The output directory becomes the saved file's directory, with a trailing separator.
    m_impl->outputDir = wxFileName(path).GetPathWithSep();
    m_impl->construct.MarkSaved();
    m_impl->fileName = path;
    m_impl->viewChanged();
    return true;
}

wxString TMyImagePane::SaveRefusal(const wxString& path) const
{
    return m_impl->layout.SaveRefusal(m_impl->construct, path);
}

TMyAlignTrimValues TMyImagePane::GetAlignTrimValues() const
{
    const TMyAlignTrimOperation* operation = m_impl->AlignTrimOperation();
    // Default values are returned when no align/trim operation runs.
    return operation ? operation->GetValues() : TMyAlignTrimValues{};
}

void TMyImagePane::PreviewAlignTrim(const TMyAlignPair& align, const TMyTrimPair& trim)
{
    TMyAlignTrimOperation* operation = m_impl->AlignTrimOperation();
    if (!operation)
        return;
    // A preview records no step, and the frames follow the changed cells.
    operation->Apply(align, trim);
    m_impl->UpdateView();
    m_impl->RefreshSelection();
}

void TMyImagePane::EndAlignTrim(bool commit)
{
    TMyAlignTrimOperation* operation = m_impl->AlignTrimOperation();
    if (!operation)
        return;
    // Committing pushes the previewed state as one entry; cancelling first gives each element back
    // its starting values.
    if (commit)
        m_impl->construct.Push();
    else
        operation->Restore();
    m_impl->UpdateView();
    m_impl->RefreshSelection();
}

wxSize TMyImagePane::GetSplitRange() const
{
    const TMySplitOperation* operation = m_impl->SplitOperation();
    // The range is zero when no split operation runs.
    return operation ? operation->GetSplitRange() : wxSize(0, 0);
}

void TMyImagePane::PreviewSplit(bool verticalOn, bool horizontalOn, int verticalPosition, int horizontalPosition)
{
    if (TMySplitOperation* operation = m_impl->SplitOperation())
        operation->SetPositions(verticalOn, horizontalOn, verticalPosition, horizontalPosition);
}

// The split remaps the selection directly; setting it again afterwards
// rebuilds its frames for the new layout.
void TMyImagePane::EndSplit(bool commit)
{
    TMySplitOperation* operation = m_impl->SplitOperation();
    if (!operation)
        return;
    if (commit) {
        // Commit reaches ApplySplit through the context, which cuts the construct and remaps the
        // selection; Push then records the result.
        operation->Commit();
        m_impl->construct.Push();
    }
    m_impl->UpdateView();
    // A copy, since SetSelection overwrites the member its argument would otherwise refer to.
    const std::set<TMyElementKey> selection = m_impl->selection;
    m_impl->SetSelection(selection, false, false);
}

const TMySpacing& TMyImagePane::GetSpacing() const
{
    return m_impl->construct.GetSpacing();
}

void TMyImagePane::PreviewSpacing(const TMySpacing& spacing)
{
    // Previewed spacing records no step.
    m_impl->construct.SetSpacing(spacing);
    m_impl->UpdateView();
    m_impl->RefreshSelection();
}

void TMyImagePane::EndSpacing(const TMySpacing& before, bool commit)
{
    // Cancelling puts the old spacing back; committing records a step only when the spacing
    // changed.
    if (!commit)
        m_impl->construct.SetSpacing(before);
    else if (m_impl->construct.GetSpacing() != before)
        m_impl->construct.Push();
    m_impl->UpdateView();
    m_impl->RefreshSelection();
}

bool TMyImagePane::IsEmpty() const
{
    return m_impl->construct.IsEmpty();
}

bool TMyImagePane::IsSaved() const
{
    return m_impl->construct.IsSaved();
}

std::uint64_t TMyImagePane::GetStepId() const
{
    return m_impl->construct.GetStepId();
}

bool TMyImagePane::CanUndo() const
{
    return m_impl->construct.CanUndo();
}

bool TMyImagePane::CanRedo() const
{
    return m_impl->construct.CanRedo();
}

const TMyImageData& TMyImagePane::FindElement(const TMyElementKey& key) const
{
    return m_impl->construct.FindElement(key);
}

int TMyImagePane::GetColumnWidth(std::uint64_t column) const
{
    // The output-pixel width from the layout, the same extent that ApplySplit passes.
    return m_impl->layout.GetOutputColumns().Extent(column);
}

int TMyImagePane::GetRowHeight(std::uint64_t row) const
{
    return m_impl->layout.GetOutputRows().Extent(row);
}

std::optional<TMyElementGeometry> TMyImagePane::GetElementGeometry(const TMyElementKey& key) const
{
    return m_impl->layout.ElementGeometry(m_impl->construct, key);
}

const wxString& TMyImagePane::GetFileName() const
{
    return m_impl->fileName;
}

const wxString& TMyImagePane::GetOutputDir() const
{
    return m_impl->outputDir;
}

void TMyImagePane::SetOutputDir(const wxString& directory)
{
    // Stored with a trailing separator, as Save stores it.
    m_impl->outputDir = DirNameWithSep(directory);
}

TMyDrawObjBase* TMyImagePane::FindDrawObj(int kind) const
{
    const auto found = m_impl->drawObjs.find(kind);
    // Null when no object of that kind exists, such as the operation outside operation mode.
    return found == m_impl->drawObjs.end() ? nullptr : found->second.get();
}
