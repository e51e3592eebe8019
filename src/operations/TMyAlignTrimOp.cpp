/*
 * Provides the canvas side of the align/trim dialog. At construction it saves each selected
 * element's align flags and trims. Apply writes the dialog's values to those elements through the
 * context's apply callback, and Restore writes the saved values back. Hovering a selected element
 * makes a deep copy, which Draw paints and a drag edits. A press on an edge connects the matching
 * dialog spin control. Dragging sets that control's value, so the dialog reports the change. The
 * mouse events manager base turns presses into HitTest, Click and drag calls, and the extra
 * handlers track hover and whether the pointer is over the canvas.
 */
#include "operations/TMyAlignTrimOp.h"

#include <wx/dc.h>
#include <wx/spinctrl.h>
#include <wx/utils.h>

#include <cstdlib>
#include <optional>

#include "base/TMyAppStrings.h"
#include "app/TMyAppWindows.h"
#include "construct/TMyAlignTrimValues.h"
#include "construct/TMyConstruct.h"
#include "construct/TMyConstructLayout.h"
#include "image/TMyImageData.h"
#include "operations/TMyConnectSpinCtrl.h"
#include "operations/TMyDialogAlignTrim.h"
#include "pane/TMyMouseEventsManager.h"
#include "settings/TMyOptionStore.h"

namespace {

// Restore writes these starting values back, and the keys fix which elements Apply and GetValues
// cover.
struct SavedValues {
    TMyElementKey key;
    TMyAlignFlags align;
    TMyTrims trims;
};

// The selected element under the pointer, copied so that a drag can change
// its trims without touching the construct.
struct HoverCopy {
    TMyElementKey key;
    TMyImageData element;
    // The display rectangle at copying time: drags measure from it, and CancelDrag returns to it.
    wxRect start;
    // The trims at copying time, which CancelDrag puts back.
    TMyTrims startTrims;
    // Where the copy shows now; each drag step changes it.
    wxRect current;
};

// The result is the offset from RectSideNorth. Drag calls this only after ruling out RectSideNone.
TMySide SideIndex(TMyRectSide side)
{
    return TMySide(side - RectSideNorth);
}

// Where the element shows on the canvas: placed in its cell by its align
// flags, at its trimmed display size.
wxRect DisplayRect(const TMyConstructLayout& layout, const TMyElementKey& key, const TMyImageData& element)
{
    const wxSize size(element.GetDisplayTrimmedWidth(), element.GetDisplayTrimmedHeight());
    return wxRect(TMyConstructLayout::PlaceInCell(layout.CellRect(key), size, element.GetAlign()), size);
}

} // namespace

// The index the base carries through a press is the rectangle side that HitTest returned.
class TMyAlignTrimOp::Impl : public TMyMouseEventsManager<TMyRectSide> {
public:
    Impl(const TMyOperationContext& context, TMyDialogAlignTrim* dialog);
    ~Impl() override;

    TMyAlignTrimValues GetValues() const;
    void Apply(const TMyAlignPair& align, const TMyTrimPair& trim);
    void Restore();
    void Draw(wxDC& dc);
    void ZoomChanged();

private:
    TMyRectSide HitTest(const wxPoint& pos) override;
    void Click(TMyRectSide side) override;
    void BeginDrag(TMyRectSide side, const wxPoint& pressPos) override;
    void Drag(TMyRectSide side, const wxPoint& pos) override;
    void EndDrag(TMyRectSide side, const wxPoint& pos) override;
    void CancelDrag(TMyRectSide side) override;

    void OnMotion(wxMouseEvent& event);
    void OnEnterWindow(wxMouseEvent& event);
    void OnLeaveWindow(wxMouseEvent& event);
    void OnRightUp(wxMouseEvent& event);

    void UpdateHover(const wxPoint& point);
    TMyRectSide SideAt(const wxRect& rect, const wxPoint& point) const;
    void ShowSideCursor(TMyRectSide side);
    void MakeCopy(const TMyElementKey& key);
    void DropCopy();
    wxSpinCtrl* SpinOf(TMyRectSide side) const;
    // A trim control whose value differs among the selected elements carries
    // its own background colour.
    bool IsMixed(TMyRectSide side) const { return SpinOf(side)->UseBgCol(); }
    // Gives the pointer in client coordinates, for calls that come without a mouse event, such as
    // a zoom change or a cancel.
    wxPoint PointerClient() const { return m_canvas->ScreenToClient(wxGetMousePosition()); }

    wxScrolledCanvas* m_canvas;
    const TMyConstruct& m_construct;
    const TMyConstructLayout& m_layout;
    const std::set<TMyElementKey>& m_selection;
    TMyDialogAlignTrim* m_dialog;
    std::function<void(const TMyElementKey&, const TMyAlignFlags&, const TMyTrims&)> m_apply;
    // This is present while the pointer hovers a selected element, or while a press on its edge
    // goes on.
    std::optional<HoverCopy> m_copy;
    // This exists from a press on a hovered edge until the click, the end of the drag or a cancel,
    // and while it exists UpdateHover changes nothing.
    std::unique_ptr<TMyConnectSpinCtrl<true>> m_connection;
    // Decides whether the hatch is drawn and whether a cancel drops the copy.
    bool m_inside = false;
    std::vector<SavedValues> m_saved;
    // Set only for an edge whose control is determined; HitTest returns it.
    TMyRectSide m_hovered = RectSideNone;
};

TMyAlignTrimOp::Impl::Impl(const TMyOperationContext& context, TMyDialogAlignTrim* dialog)
    : TMyMouseEventsManager<TMyRectSide>(context.canvas),
      m_canvas(context.canvas),
      m_construct(context.construct),
      m_layout(context.layout),
      m_selection(context.selection),
      m_dialog(dialog),
      m_apply(context.applyAlignTrim)
{
    // Selected keys that no element is found for are skipped, so Apply and Restore never touch
    // them.
    for (const TMyElementKey& key : m_selection) {
        if (const TMyImageData& element = m_construct.FindElement(key))
            m_saved.push_back({key, element.GetAlign(), element.GetTrim()});
    }
    // Bound after the manager's handlers, so they see each event first.
    Bind(wxEVT_MOTION, &Impl::OnMotion, this);
    Bind(wxEVT_ENTER_WINDOW, &Impl::OnEnterWindow, this);
    Bind(wxEVT_LEAVE_WINDOW, &Impl::OnLeaveWindow, this);
    Bind(wxEVT_RIGHT_UP, &Impl::OnRightUp, this);
}

TMyAlignTrimOp::Impl::~Impl()
{
    // Ends a connection still open if the dialog closes during a press.
    m_connection.reset();
    m_canvas->SetCursor(wxNullCursor);
}

TMyAlignTrimValues TMyAlignTrimOp::Impl::GetValues() const
{
    std::vector<TMyElementKey> keys;
    for (const SavedValues& saved : m_saved)
        keys.push_back(saved.key);
    // The common values cover only the elements found at construction.
    return CommonAlignTrimValues(m_construct, keys);
}

void TMyAlignTrimOp::Impl::Apply(const TMyAlignPair& align, const TMyTrimPair& trim)
{
    for (const SavedValues& saved : m_saved) {
        const TMyImageData& element = m_construct.FindElement(saved.key);
        // Elements no longer found are skipped.
        if (!element)
            continue;
        // Starts from each element's current flags and trims, not the saved ones, and lets
        // PutDetermined change them from the dialog's pairs before they are applied.
        TMyAlignFlags flags = element.GetAlign();
        TMyTrims trims = element.GetTrim();
        PutDetermined(align, trim, flags, trims);
        m_apply(saved.key, flags, trims);
    }
}

void TMyAlignTrimOp::Impl::Restore()
{
    // Every saved element gets its original values back, whatever Apply wrote since.
    for (const SavedValues& saved : m_saved)
        m_apply(saved.key, saved.align, saved.trims);
}

void TMyAlignTrimOp::Impl::Draw(wxDC& dc)
{
    const TMyAppStrings& strings = GetAppStrings();
    // While the pointer is over the canvas, the whole virtual area is hatched first, and the copy
    // is then drawn on top of it.
    if (m_inside) {
        TMyDrawStyleScope hatch(dc, strings.StyleAlignTrimHatch);
        const wxSize size = m_canvas->GetVirtualSize();
        dc.DrawRectangle(0, 0, size.x, size.y);
    }
    if (!m_copy)
        return;
    // Margins of negative trims show in the output's background colour.
    const wxColour background = GetOptionStore().BackgroundColor();
    {
        TMyDrawStyleScope fill(dc, TMyDrawStyle{wxPen(background), wxBrush(background), wxCOPY});
        dc.DrawRectangle(m_copy->current);
    }
    TMyConstructLayout::DrawElement(dc, m_copy->element, m_copy->current.GetTopLeft());
    TMyDrawStyleScope frame(dc, strings.StyleAlignTrimFrame);
    dc.DrawRectangle(frame.StrokeRect(m_copy->current));
}

void TMyAlignTrimOp::Impl::ZoomChanged()
{
    // Only the key survives, because the copy's rectangles are in display coordinates at the old
    // zoom.
    const std::optional<TMyElementKey> key = m_copy ? std::optional<TMyElementKey>(m_copy->key) : std::nullopt;
    m_copy.reset();
    // Without a press, the hover is recomputed at the new scale.
    if (!m_connection || !key) {
        UpdateHover(ToDisplay(*m_canvas, PointerClient()));
        return;
    }
    // A press or drag goes on at the new scale from the pointer's place.
    MakeCopy(*key);
    // MakeCopy may find no element, and a press that is not yet dragging needs no drag step.
    if (m_copy && GetState() == Dragging)
        Drag(GetIndex(), PointerClient());
}

// The manager calls this at a press. From Idle with an edge hovered, any connection is replaced by
// one to that edge's spin control, using the frame pen's colour.
TMyRectSide TMyAlignTrimOp::Impl::HitTest(const wxPoint&)
{
    // Asked again at the release of a press: the press's connection stays.
    if (m_hovered == RectSideNone || GetState() != Idle)
        return m_hovered;
    // The old connection ends before the new one is made, so two never exist at once.
    m_connection.reset();
    m_connection = std::make_unique<TMyConnectSpinCtrl<true>>(SpinOf(m_hovered),
                                                             GetAppStrings().StyleAlignTrimFrame.pen.GetColour());
    return m_hovered;
}

// A press released without dragging changes nothing and ends the connection.
void TMyAlignTrimOp::Impl::Click(TMyRectSide)
{
    m_connection.reset();
}

// Nothing is needed here: the hover made the copy and HitTest made the connection.
void TMyAlignTrimOp::Impl::BeginDrag(TMyRectSide, const wxPoint&) {}

void TMyAlignTrimOp::Impl::Drag(TMyRectSide side, const wxPoint& pos)
{
    // A zero width would make the scale below divide by zero, and without a copy or a connection
    // there is nothing to drag.
    if (!m_copy || !m_connection || m_copy->element.GetWidth() <= 0 || m_copy->element.GetDisplayWidth() <= 0)
        return;
    const wxPoint p = ToDisplay(*m_canvas, pos);
    // The old rectangle is repainted even when no side is dragged.
    RefreshDisplayRect(*m_canvas, m_copy->current);
    if (side == RectSideNone)
        return;
    TMyImageData& element = m_copy->element;
    // Converts image pixels to display pixels; for example, an image 400 wide shown 200 wide gives
    // 0.5.
    const double scale = double(element.GetDisplayWidth()) / element.GetWidth();
    wxSpinCtrl* spin = SpinOf(side);
    // DraggedTrim works from the pointer's offset against the start rectangle at this scale and
    // the control's value at the press.
    spin->SetValue(DraggedTrim(SideIndex(side), m_copy->start, p, scale, m_connection->GetStartValue()));
    spin->SetSelection(-1, -1);

    TMyTrims trims = element.GetTrim();
    // The copy takes the value read back from the control, not the computed one, so it shows what
    // the dialog holds.
    trims[SideIndex(side)] = spin->GetValue();
    element.SetAlignTrim(element.GetAlign(), trims);
    // The opposite edge stays under the user's hand.
    wxRect& current = m_copy->current;
    const wxSize size(element.GetDisplayTrimmedWidth(), element.GetDisplayTrimmedHeight());
    // For example, a height going from 100 to 90 on a north drag moves y down by 10, so the south
    // edge keeps its place.
    if (side == RectSideNorth)
        current.y += current.height - size.y;
    if (side == RectSideWest)
        current.x += current.width - size.x;
    current.SetSize(size);
    RefreshDisplayRect(*m_canvas, current);
}

void TMyAlignTrimOp::Impl::EndDrag(TMyRectSide, const wxPoint& pos)
{
    // Drops the copy and the connection, then recomputes the hover from the release point, which
    // may make a new copy.
    DropCopy();
    m_connection.reset();
    UpdateHover(ToDisplay(*m_canvas, pos));
}

void TMyAlignTrimOp::Impl::CancelDrag(TMyRectSide)
{
    // Puts the copy back to its start trims and rectangle, then lets the connection cancel the
    // control's change.
    if (m_copy) {
        RefreshDisplayRect(*m_canvas, m_copy->current);
        m_copy->element.SetAlignTrim(m_copy->element.GetAlign(), m_copy->startTrims);
        m_copy->current = m_copy->start;
        RefreshDisplayRect(*m_canvas, m_copy->current);
    }
    if (m_connection)
        m_connection->Cancel();
    // Over the canvas, the copy stays for the hover recomputed below.
    if (!m_inside)
        DropCopy();
    m_connection.reset();
    UpdateHover(ToDisplay(*m_canvas, PointerClient()));
}

void TMyAlignTrimOp::Impl::OnMotion(wxMouseEvent& event)
{
    UpdateHover(ToDisplay(*m_canvas, event.GetPosition()));
    event.Skip();
}

void TMyAlignTrimOp::Impl::OnEnterWindow(wxMouseEvent& event)
{
    m_inside = true;
    m_canvas->Refresh();
    event.Skip();
}

void TMyAlignTrimOp::Impl::OnLeaveWindow(wxMouseEvent& event)
{
    m_inside = false;
    // The copy is kept while connected, so a press goes on after the pointer leaves.
    if (!m_connection)
        m_copy.reset();
    m_canvas->Refresh();
    m_canvas->SetCursor(wxNullCursor);
    event.Skip();
}

void TMyAlignTrimOp::Impl::OnRightUp(wxMouseEvent& event)
{
    // Clears the hovered edge, so the next press opens no connection until motion sets the edge
    // again.
    m_hovered = RectSideNone;
    event.Skip();
}

void TMyAlignTrimOp::Impl::UpdateHover(const wxPoint& point)
{
    // While connected, the hovered edge and the copy stay as they are.
    if (m_connection)
        return;
    m_hovered = RectSideNone;
    const wxSize threshold = GetDragThreshold();
    // The copy is kept while the point stays within the drag threshold around it, so an edge can
    // be reached from just outside. Otherwise the cell under the point is copied only if it is
    // selected and the point lies inside its displayed rectangle.
    if (!m_copy || !wxRect(m_copy->current).Inflate(threshold.x, threshold.y).Contains(point)) {
        DropCopy();
        const std::optional<TMyElementKey> cell = m_layout.CellAt(point);
        if (cell && m_selection.count(*cell)) {
            const TMyImageData& element = m_construct.FindElement(*cell);
            if (element && DisplayRect(m_layout, *cell, element).Contains(point))
                MakeCopy(*cell);
        }
    }
    if (!m_copy) {
        m_canvas->SetCursor(wxNullCursor);
        return;
    }
    ShowSideCursor(SideAt(m_copy->current, point));
}

// Tests east, west, north and south in that order, so at a corner the vertical edges win. For
// example, with a threshold of 4 and a rectangle at x 10, width 50, the east edge is at x 59, and
// x 57 is 2 away from it, so it gives east.
TMyRectSide TMyAlignTrimOp::Impl::SideAt(const wxRect& rect, const wxPoint& point) const
{
    const wxSize threshold = GetDragThreshold();
    if (std::abs(point.x - (rect.x + rect.width - 1)) < threshold.x)
        return RectSideEast;
    if (std::abs(point.x - rect.x) < threshold.x)
        return RectSideWest;
    if (std::abs(point.y - rect.y) < threshold.y)
        return RectSideNorth;
    if (std::abs(point.y - (rect.y + rect.height - 1)) < threshold.y)
        return RectSideSouth;
    return RectSideNone;
}

void TMyAlignTrimOp::Impl::ShowSideCursor(TMyRectSide side)
{
    const TMyAppStrings& strings = GetAppStrings();
    // A mixed side shows the prohibited cursor and is never stored as hovered, so it cannot be
    // dragged.
    if (side == RectSideNone)
        m_canvas->SetCursor(wxNullCursor);
    else if (IsMixed(side))
        m_canvas->SetCursor(strings.CursorProhibited);
    else {
        const bool across = side == RectSideEast || side == RectSideWest;
        m_canvas->SetCursor(across ? strings.CursorSizeWE : strings.CursorSizeNS);
        m_hovered = side;
    }
}

void TMyAlignTrimOp::Impl::MakeCopy(const TMyElementKey& key)
{
    const TMyImageData& element = m_construct.FindElement(key);
    if (!element)
        return;
    const wxRect rect = DisplayRect(m_layout, key, element);
    // A deep copy, so the drag's trim changes never reach the construct's element; start and
    // current begin equal.
    m_copy = HoverCopy{key, element.DeepCopy(), rect, element.GetTrim(), rect};
    RefreshDisplayRect(*m_canvas, rect);
}

void TMyAlignTrimOp::Impl::DropCopy()
{
    // Repaints the area the copy covered, so the construct shows there again.
    if (!m_copy)
        return;
    RefreshDisplayRect(*m_canvas, m_copy->current);
    m_copy.reset();
}

wxSpinCtrl* TMyAlignTrimOp::Impl::SpinOf(TMyRectSide side) const
{
    // RectSideNone, like any other value not listed, falls to the west control.
    switch (side) {
    case RectSideNorth: return m_dialog->SpinCtrlTrimNorth;
    case RectSideEast: return m_dialog->SpinCtrlTrimEast;
    case RectSideSouth: return m_dialog->SpinCtrlTrimSouth;
    default: return m_dialog->SpinCtrlTrimWest;
    }
}

// The public class forwards each call to Impl.
TMyAlignTrimOp::TMyAlignTrimOp(const TMyOperationContext& context, TMyDialogAlignTrim* dialog)
    : m_impl(std::make_unique<Impl>(context, dialog))
{
}

TMyAlignTrimOp::~TMyAlignTrimOp() = default;

TMyAlignTrimValues TMyAlignTrimOp::GetValues() const
{
    return m_impl->GetValues();
}

void TMyAlignTrimOp::Apply(const TMyAlignPair& align, const TMyTrimPair& trim)
{
    m_impl->Apply(align, trim);
}

void TMyAlignTrimOp::Restore()
{
    m_impl->Restore();
}

void TMyAlignTrimOp::Draw(wxDC& dc)
{
    m_impl->Draw(dc);
}

void TMyAlignTrimOp::ZoomChanged()
{
    m_impl->ZoomChanged();
}
