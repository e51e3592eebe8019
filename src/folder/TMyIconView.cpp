/*
 * Draws a grid of pictures with names on a vertically scrolled canvas and keeps the per-item state
 * (label, image index, user data, selection) in Impl's vector. All geometry is computed on demand
 * from the image list's picture size, the font's character height and the client width, so a
 * resize or a new image list only needs LayOut and a repaint. Mouse and keyboard handlers change
 * selection, focus and the Shift anchor and report each change as a wxListEvent processed
 * synchronously by the view's event handler. Renaming puts a child wxTextCtrl over the name and
 * ends through FinishEdit. Insertions and deletions call ItemsMoved so that the stored item
 * indices follow their items.
 */
#include "folder/TMyIconView.h"

#include <wx/control.h>
#include <wx/dcclient.h>
#include <wx/imaglist.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

// Space around the grid, around the picture within its cell, and between
// the picture and its name.
constexpr int GridBorder = 4;
constexpr int CellPaddingX = 10;
constexpr int CellPaddingY = 6;
constexpr int LabelGap = 4;
// ScrollStep is the pixel size of one scroll unit: the constructor passes it to SetScrollRate, and
// EnsureVisible uses it to convert pixels into units.
constexpr int ScrollStep = 20;
// The picture size when no image list is set yet.
constexpr int DefaultPicture = 32;

// How far the pointer goes with a button down before it is a drag; GTK's
// threshold when the desktop tells one.
int DragThreshold()
{
    // GetMetric returns -1 when the platform does not report a value, so any non-positive result
    // falls back to 4 pixels.
    const int threshold = wxSystemSettings::GetMetric(wxSYS_DRAG_X);
    return threshold > 0 ? threshold : 4;
}

} // namespace

class TMyIconView::Impl {
public:
    // image is an index into the image list, with -1 for none; DrawItem draws it only when it is
    // within the list's count.
    struct Item {
        wxString label;
        int image = -1;
        wxUIntPtr data = 0;
        bool selected = false;
    };

    explicit Impl(TMyIconView& view);
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // Every index that comes from outside passes through here, so -1 and wxNOT_FOUND are both
    // rejected.
    bool IsItem(long item) const { return item >= 0 && item < static_cast<long>(items.size()); }
    wxSize PictureSize() const;
    wxSize CellSize() const;
    int Columns() const;
    // Rectangles in the scrolled (logical) coordinates the drawing uses.
    wxRect Cell(long item) const;
    wxRect Icon(long item) const;
    wxRect Label(long item, const wxDC& dc) const;
    wxRect Label(long item) const;
    wxString ShownLabel(long item, const wxDC& dc) const;
    wxRect ToClient(const wxRect& logical) const;
    long HitTest(const wxPoint& client, int& flags) const;

    void LayOut();
    void RefreshItem(long item);
    void EnsureVisible(long item);
    void DrawItem(wxDC& dc, long item) const;

    void SetSelected(long item, bool on);
    void SelectOnly(long item);
    void SelectRange(long from, long to);
    void SetFocused(long item);
    void PrepareEvent(wxListEvent& event, long item) const;
    void SendEvent(wxEventType type, long item, const wxPoint& point = wxDefaultPosition);
    // Keeps the focus, the anchor and the edited item on their items when
    // `by` items come (or, when negative, the item `at` goes) at `at`.
    void ItemsMoved(long at, long by);
    // Forgets every item index, when all items go.
    void ForgetItems();

    wxTextCtrl* EditLabel(long item);
    void FinishEdit(bool cancelled);

    TMyIconView& view;
    std::vector<Item> items;
    std::unique_ptr<wxImageList> images;
    long focused = -1;
    // Where a Shift click or a Shift arrow starts its range.
    long anchor = -1;
    wxTextCtrl* editor = nullptr;
    long editedItem = -1;

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnLeftDClick(wxMouseEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnRightUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnFocusChange(wxFocusEvent& event);
    void OnRenameTimer(wxTimerEvent& event);
    void OnEditorChar(wxKeyEvent& event);
    void OnEditorKillFocus(wxFocusEvent& event);

    void ClickItem(long item, const wxMouseEvent& event);
    long KeyTarget(int keyCode) const;
    void MoveByKey(long target, bool shift, bool control);

    // The item under a pressed button until the button is released or a
    // drag starts.
    long m_pressedItem = -1;
    wxPoint m_pressedAt;
    bool m_pressedRight = false;
    // A plain click on a selected item selects it alone on release, unless
    // the press starts a drag of the whole selection.
    bool m_selectOnRelease = false;
    // A click on the name of the one selected item edits it, once no double
    // click has followed within the double-click time.
    bool m_renameOnRelease = false;
    long m_renameItem = -1;
    wxTimer m_renameTimer;
};

TMyIconView::Impl::Impl(TMyIconView& owner) : view(owner)
{
    view.Bind(wxEVT_PAINT, &Impl::OnPaint, this);
    view.Bind(wxEVT_SIZE, &Impl::OnSize, this);
    view.Bind(wxEVT_LEFT_DOWN, &Impl::OnLeftDown, this);
    view.Bind(wxEVT_LEFT_UP, &Impl::OnLeftUp, this);
    view.Bind(wxEVT_LEFT_DCLICK, &Impl::OnLeftDClick, this);
    view.Bind(wxEVT_RIGHT_DOWN, &Impl::OnRightDown, this);
    view.Bind(wxEVT_RIGHT_UP, &Impl::OnRightUp, this);
    view.Bind(wxEVT_MOTION, &Impl::OnMotion, this);
    view.Bind(wxEVT_KEY_DOWN, &Impl::OnKeyDown, this);
    view.Bind(wxEVT_SET_FOCUS, &Impl::OnFocusChange, this);
    view.Bind(wxEVT_KILL_FOCUS, &Impl::OnFocusChange, this);
    m_renameTimer.Bind(wxEVT_TIMER, &Impl::OnRenameTimer, this);
}

// The view's window lives on a little after its Impl.
TMyIconView::Impl::~Impl()
{
    view.Unbind(wxEVT_PAINT, &Impl::OnPaint, this);
    view.Unbind(wxEVT_SIZE, &Impl::OnSize, this);
    view.Unbind(wxEVT_LEFT_DOWN, &Impl::OnLeftDown, this);
    view.Unbind(wxEVT_LEFT_UP, &Impl::OnLeftUp, this);
    view.Unbind(wxEVT_LEFT_DCLICK, &Impl::OnLeftDClick, this);
    view.Unbind(wxEVT_RIGHT_DOWN, &Impl::OnRightDown, this);
    view.Unbind(wxEVT_RIGHT_UP, &Impl::OnRightUp, this);
    view.Unbind(wxEVT_MOTION, &Impl::OnMotion, this);
    view.Unbind(wxEVT_KEY_DOWN, &Impl::OnKeyDown, this);
    view.Unbind(wxEVT_SET_FOCUS, &Impl::OnFocusChange, this);
    view.Unbind(wxEVT_KILL_FOCUS, &Impl::OnFocusChange, this);
}

// The size of the list's first image is used for every cell.
wxSize TMyIconView::Impl::PictureSize() const
{
    int width = DefaultPicture;
    int height = DefaultPicture;
    if (images)
        images->GetSize(0, width, height);
    return {width, height};
}

// Example: a 128 x 128 picture with a 16-pixel character height gives a cell of 148 x (128 + 4 +
// 16 + 4 + 12) = 148 x 164; the extra 4 matches the 2-pixel text padding that Label adds above and
// below the name.
wxSize TMyIconView::Impl::CellSize() const
{
    const wxSize picture = PictureSize();
    return {picture.x + 2 * CellPaddingX, picture.y + LabelGap + view.GetCharHeight() + 4 + 2 * CellPaddingY};
}

// Example: a client width of 500 with 148-pixel cells gives (500 - 8) / 148 = 3 columns. The
// result is at least 1, even when the window is narrower than a single cell.
int TMyIconView::Impl::Columns() const
{
    return std::max(1, (view.GetClientSize().x - 2 * GridBorder) / CellSize().x);
}

// Items run row by row. With 3 columns and 148 x 164 cells, item 4 is in column 1, row 1, at (4 +
// 148, 4 + 164) = (152, 168).
wxRect TMyIconView::Impl::Cell(long item) const
{
    const wxSize cell = CellSize();
    const int columns = Columns();
    return {GridBorder + static_cast<int>(item % columns) * cell.x,
            GridBorder + static_cast<int>(item / columns) * cell.y, cell.x, cell.y};
}

// The picture is centred horizontally and sits CellPaddingY below the top of the cell.
wxRect TMyIconView::Impl::Icon(long item) const
{
    const wxRect cell = Cell(item);
    const wxSize picture = PictureSize();
    return {cell.x + (cell.width - picture.x) / 2, cell.y + CellPaddingY, picture.x, picture.y};
}

// The name is shortened in the middle, so that its extension stays visible.
wxString TMyIconView::Impl::ShownLabel(long item, const wxDC& dc) const
{
    // Subtracting 8 keeps the padded label rectangle, which is 4 pixels wider than the text, at
    // least 4 pixels narrower than the cell.
    return wxControl::Ellipsize(items[item].label, dc, wxELLIPSIZE_MIDDLE, Cell(item).width - 8);
}

// Measures with a client DC set to the view's font so that hit tests and editor placement match
// what OnPaint draws.
wxRect TMyIconView::Impl::Label(long item) const
{
    wxClientDC dc(&view);
    dc.SetFont(view.GetFont());
    return Label(item, dc);
}

// The rectangle is the text with 2 pixels of padding on every side, centred in the cell and
// starting LabelGap below the picture.
wxRect TMyIconView::Impl::Label(long item, const wxDC& dc) const
{
    const wxSize text = dc.GetTextExtent(ShownLabel(item, dc));
    const wxRect cell = Cell(item);
    const int width = text.x + 4;
    return {cell.x + (cell.width - width) / 2, Icon(item).GetBottom() + 1 + LabelGap, width, text.y + 4};
}

// Only the position changes; public rectangles and refresh areas are in client coordinates, while
// the geometry above is in logical coordinates.
wxRect TMyIconView::Impl::ToClient(const wxRect& logical) const
{
    return {view.CalcScrolledPosition(logical.GetPosition()), logical.GetSize()};
}

// The point is unscrolled first. The column test rejects the margin to the right of the last
// column, and IsItem rejects empty cells after the last item. Only the picture or the name counts
// as a hit: a click in a cell's padding returns wxNOT_FOUND with the NOWHERE flag.
long TMyIconView::Impl::HitTest(const wxPoint& client, int& flags) const
{
    flags = wxLIST_HITTEST_NOWHERE;
    const wxPoint point = view.CalcUnscrolledPosition(client);
    const wxSize cell = CellSize();
    if (point.x < GridBorder || point.y < GridBorder)
        return wxNOT_FOUND;
    const int column = (point.x - GridBorder) / cell.x;
    if (column >= Columns())
        return wxNOT_FOUND;
    const long item = static_cast<long>((point.y - GridBorder) / cell.y) * Columns() + column;
    if (!IsItem(item))
        return wxNOT_FOUND;
    if (Icon(item).Contains(point))
        flags = wxLIST_HITTEST_ONITEMICON;
    else if (Label(item).Contains(point))
        flags = wxLIST_HITTEST_ONITEMLABEL;
    return flags == wxLIST_HITTEST_NOWHERE ? wxNOT_FOUND : item;
}

// The scroll bar only ever scrolls rows: the grid is never wider than the
// window.
void TMyIconView::Impl::LayOut()
{
    const wxSize cell = CellSize();
    const int columns = Columns();
    // This is a ceiling division: 7 items in 3 columns need 3 rows, and 0 items leave only the
    // borders as the virtual size.
    const int rows = static_cast<int>((items.size() + columns - 1) / columns);
    view.SetVirtualSize(columns * cell.x + 2 * GridBorder, rows * cell.y + 2 * GridBorder);
    view.Refresh();
}

void TMyIconView::Impl::RefreshItem(long item)
{
    if (IsItem(item))
        view.RefreshRect(ToClient(Cell(item)));
}

// top is the scroll origin in pixels. Scrolling up rounds down, so the cell's top lands at or just
// below the window top. Scrolling down adds 1 to round up. Example: top 200, cell bottom at client
// 650, height 600: (200 + 650 - 600) / 20 + 1 = 13 units, or 260 pixels, which puts the cell's
// logical bottom of 850 at client 590.
void TMyIconView::Impl::EnsureVisible(long item)
{
    if (!IsItem(item))
        return;
    const wxRect cell = ToClient(Cell(item));
    const int top = view.GetViewStart().y * ScrollStep;
    if (cell.y < 0)
        view.Scroll(-1, (top + cell.y) / ScrollStep);
    else if (cell.GetBottom() >= view.GetClientSize().y)
        view.Scroll(-1, (top + cell.GetBottom() - view.GetClientSize().y) / ScrollStep + 1);
}

// Nothing of a selected item is drawn outside its own cell.
void TMyIconView::Impl::DrawItem(wxDC& dc, long item) const
{
    const Item& entry = items[item];
    const wxRect icon = Icon(item);
    const wxRect label = Label(item, dc);
    const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    if (entry.selected) {
        dc.SetPen(wxPen(highlight, 2));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        // A 2-pixel frame 3 pixels outside the picture stays inside the cell's padding of 10 and 6
        // pixels.
        dc.DrawRectangle(wxRect(icon).Inflate(3));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(highlight));
        dc.DrawRectangle(label);
    }
    if (images && entry.image >= 0 && entry.image < images->GetImageCount())
        images->Draw(entry.image, dc, icon.x, icon.y, wxIMAGELIST_DRAW_TRANSPARENT);
    // The selection background is still drawn, but the name is left out because the edit field
    // covers it.
    if (item == editedItem)
        return;
    dc.SetTextForeground(entry.selected ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT)
                                        : view.GetForegroundColour());
    dc.DrawText(ShownLabel(item, dc), label.x + 2, label.y + 2);
    // OnFocusChange repaints this item, so the rectangle appears and disappears together with the
    // view's focus.
    if (item == focused && view.HasFocus())
        wxRendererNative::Get().DrawFocusRect(&view, dc, label);
}

// Nothing happens when the state is unchanged, so each real change sends exactly one SELECTED or
// DESELECTED event, whose handlers run before this returns.
void TMyIconView::Impl::SetSelected(long item, bool on)
{
    if (!IsItem(item) || items[item].selected == on)
        return;
    items[item].selected = on;
    RefreshItem(item);
    SendEvent(on ? wxEVT_LIST_ITEM_SELECTED : wxEVT_LIST_ITEM_DESELECTED, item);
}

// With an invalid index such as wxNOT_FOUND, this only clears the selection, because SetSelected
// ignores that index. Deselection events come before the selection event.
void TMyIconView::Impl::SelectOnly(long item)
{
    for (long other = 0; other < static_cast<long>(items.size()); ++other)
        if (other != item)
            SetSelected(other, false);
    SetSelected(item, true);
}

// Items outside the range are deselected. The ends may come in either order: from 5 to 2 selects
// items 2 through 5.
void TMyIconView::Impl::SelectRange(long from, long to)
{
    const long first = std::min(from, to);
    const long last = std::max(from, to);
    for (long item = 0; item < static_cast<long>(items.size()); ++item)
        SetSelected(item, item >= first && item <= last);
}

// An invalid index clears the focus. Both the old and the new cell are repainted.
void TMyIconView::Impl::SetFocused(long item)
{
    const long old = focused;
    focused = IsItem(item) ? item : -1;
    RefreshItem(old);
    RefreshItem(focused);
}

// For an invalid index, only the index fields are filled in.
void TMyIconView::Impl::PrepareEvent(wxListEvent& event, long item) const
{
    event.SetEventObject(&view);
    event.m_itemIndex = item;
    event.m_item.m_itemId = item;
    if (IsItem(item)) {
        event.m_item.m_text = items[item].label;
        event.m_item.m_image = items[item].image;
        event.m_item.m_data = items[item].data;
    }
}

// point is the press position for drag events and wxDefaultPosition otherwise.
void TMyIconView::Impl::SendEvent(wxEventType type, long item, const wxPoint& point)
{
    wxListEvent event(type, view.GetId());
    PrepareEvent(event, item);
    event.m_pointDrag = point;
    view.GetEventHandler()->ProcessEvent(event);
}

// Selection flags move with their entries in the vector, so only the stored indices need
// adjusting. Example: an insertion at 3 turns a focus of 5 into 6. A deletion at 3 clears a focus
// of 3 and turns 5 into 4. The pressed item is dropped, so a later release or motion does not act
// on an item that has moved.
void TMyIconView::Impl::ItemsMoved(long at, long by)
{
    for (long* index : {&focused, &anchor, &editedItem, &m_renameItem}) {
        if (by < 0 && *index == at)
            *index = -1;
        else if (*index >= at)
            *index += by;
    }
    m_pressedItem = -1;
}

void TMyIconView::Impl::ForgetItems()
{
    for (long* index : {&focused, &anchor, &editedItem, &m_renameItem, &m_pressedItem})
        *index = -1;
}

// DoPrepareDC shifts the origin so that drawing uses logical coordinates, while the update region
// is in client coordinates, hence ToClient. Only cells that touch the region are drawn.
void TMyIconView::Impl::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(&view);
    view.DoPrepareDC(dc);
    dc.SetFont(view.GetFont());
    const wxRegion& update = view.GetUpdateRegion();
    for (long item = 0; item < static_cast<long>(items.size()); ++item)
        if (update.Contains(ToClient(Cell(item))) != wxOutRegion)
            DrawItem(dc, item);
}

// A new width changes the number of columns: every item may move.
void TMyIconView::Impl::OnSize(wxSizeEvent& event)
{
    // Skip lets the scrolled window handle its own sizing as well.
    event.Skip();
    LayOut();
}

void TMyIconView::Impl::OnLeftDown(wxMouseEvent& event)
{
    event.Skip();
    view.SetFocus();
    int flags = 0;
    const long item = HitTest(event.GetPosition(), flags);
    m_pressedItem = item;
    m_pressedAt = event.GetPosition();
    m_pressedRight = false;
    m_selectOnRelease = false;
    // This is evaluated before ClickItem changes the selection. A rename starts only when the
    // pressed item was already the single selected, focused item before this press.
    const bool alone = IsItem(item) && items[item].selected && view.GetSelectedItemCount() == 1 && item == focused;
    m_renameOnRelease = alone && flags == wxLIST_HITTEST_ONITEMLABEL && !event.HasAnyModifiers();
    // A press on empty space without Ctrl or Shift clears the selection.
    if (item == wxNOT_FOUND) {
        if (!event.ControlDown() && !event.ShiftDown())
            SelectOnly(wxNOT_FOUND);
        return;
    }
    ClickItem(item, event);
}

// Ctrl toggles the item and moves the anchor. Shift selects from the anchor to the item and keeps
// the anchor. A plain press on a selected item waits for release, so that a drag carries the whole
// selection. A plain press on an unselected item selects it alone.
void TMyIconView::Impl::ClickItem(long item, const wxMouseEvent& event)
{
    if (event.ControlDown()) {
        SetSelected(item, !items[item].selected);
        anchor = item;
    } else if (event.ShiftDown()) {
        SelectRange(IsItem(anchor) ? anchor : item, item);
    } else if (items[item].selected) {
        m_selectOnRelease = true;
        anchor = item;
    } else {
        SelectOnly(item);
        anchor = item;
    }
    SetFocused(item);
}

void TMyIconView::Impl::OnLeftUp(wxMouseEvent& event)
{
    event.Skip();
    // m_pressedItem is -1 when a drag has started or the items have moved, so neither the deferred
    // selection nor the rename happens in those cases.
    if (IsItem(m_pressedItem) && !m_pressedRight) {
        if (m_selectOnRelease)
            SelectOnly(m_pressedItem);
        if (m_renameOnRelease) {
            m_renameItem = m_pressedItem;
            // Waiting at least the double-click time, and never less than 100 ms, gives a double
            // click the chance to cancel the rename in OnLeftDClick.
            m_renameTimer.StartOnce(std::max(100, wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC)));
        }
    }
    m_pressedItem = -1;
}

void TMyIconView::Impl::OnLeftDClick(wxMouseEvent& event)
{
    event.Skip();
    m_renameTimer.Stop();
    m_renameOnRelease = false;
    int flags = 0;
    const long item = HitTest(event.GetPosition(), flags);
    if (item != wxNOT_FOUND)
        SendEvent(wxEVT_LIST_ITEM_ACTIVATED, item);
}

void TMyIconView::Impl::OnRenameTimer(wxTimerEvent&)
{
    // Conditions are checked again because the focus or the selection may have changed during the
    // wait.
    if (IsItem(m_renameItem) && m_renameItem == focused && items[m_renameItem].selected)
        EditLabel(m_renameItem);
}

// An item that is not selected yet becomes the selection; a selected one
// keeps the others, so that a right-button drag takes them all. The event
// goes on, so that the toolkit asks for the context menu.
void TMyIconView::Impl::OnRightDown(wxMouseEvent& event)
{
    event.Skip();
    view.SetFocus();
    int flags = 0;
    const long item = HitTest(event.GetPosition(), flags);
    m_pressedItem = item;
    m_pressedAt = event.GetPosition();
    m_pressedRight = true;
    if (item != wxNOT_FOUND && !items[item].selected) {
        SelectOnly(item);
        anchor = item;
    }
    if (item != wxNOT_FOUND)
        SetFocused(item);
}

void TMyIconView::Impl::OnRightUp(wxMouseEvent& event)
{
    event.Skip();
    m_pressedItem = -1;
}

void TMyIconView::Impl::OnMotion(wxMouseEvent& event)
{
    event.Skip();
    if (!IsItem(m_pressedItem) || !(event.LeftIsDown() || event.RightIsDown()))
        return;
    const wxPoint moved = event.GetPosition() - m_pressedAt;
    // The larger of the two distances is compared. Example: with a threshold of 4, a move of (3,
    // 5) starts a drag.
    if (std::max(std::abs(moved.x), std::abs(moved.y)) <= DragThreshold())
        return;
    const long item = m_pressedItem;
    // Clearing the pressed item means a drag is reported only once, and the following release
    // neither selects nor renames.
    m_pressedItem = -1;
    m_selectOnRelease = false;
    m_renameOnRelease = false;
    SendEvent(m_pressedRight ? wxEVT_LIST_BEGIN_RDRAG : wxEVT_LIST_BEGIN_DRAG, item, m_pressedAt);
}

// Returns -1 when there are no items or the key does not move the focus, and 0 when nothing is
// focused yet. Up in the top row stays put. Example: 10 items, 3 columns, focus 8: Down gives 11,
// which is past the end, so the focus stays at 8.
long TMyIconView::Impl::KeyTarget(int keyCode) const
{
    const long count = static_cast<long>(items.size());
    if (count == 0)
        return -1;
    if (!IsItem(focused))
        return 0;
    const long columns = Columns();
    // A page is the number of fully visible rows times the number of columns, and at least one
    // row.
    const long page = std::max(1, view.GetClientSize().y / CellSize().y) * columns;
    switch (keyCode) {
    case WXK_LEFT: return std::max(0L, focused - 1);
    case WXK_RIGHT: return std::min(count - 1, focused + 1);
    case WXK_UP: return focused >= columns ? focused - columns : focused;
    case WXK_DOWN: return focused + columns < count ? focused + columns : focused;
    case WXK_HOME: return 0;
    case WXK_END: return count - 1;
    // PageUp keeps the column. Example: focus 4, page 6, 3 columns gives max(1, -2) = 1.
    case WXK_PAGEUP: return std::max(focused % columns, focused - page);
    case WXK_PAGEDOWN: return focused + page < count ? focused + page : focused;
    default: return -1;
    }
}

// Shift extends from the anchor and keeps it. Ctrl moves only the focus. A plain move selects the
// target alone and sets the anchor there.
void TMyIconView::Impl::MoveByKey(long target, bool shift, bool control)
{
    if (shift) {
        SelectRange(IsItem(anchor) ? anchor : target, target);
    } else if (!control) {
        SelectOnly(target);
        anchor = target;
    }
    SetFocused(target);
    EnsureVisible(target);
}

void TMyIconView::Impl::OnKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (key == WXK_F2 && !event.HasAnyModifiers()) {
        // Edits the focused item when it is selected, and otherwise the first selected one;
        // EditLabel does nothing for -1.
        EditLabel(IsItem(focused) && items[focused].selected ? focused : view.GetFirstSelected());
    } else if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && IsItem(focused)) {
        SendEvent(wxEVT_LIST_ITEM_ACTIVATED, focused);
    } else if (key == 'A' && event.GetModifiers() == wxMOD_CONTROL) {
        SelectRange(0, static_cast<long>(items.size()) - 1);
    } else if (key == WXK_SPACE && IsItem(focused)) {
        // A plain Space always selects the focused item; Ctrl+Space toggles it: Ctrl on a selected
        // item gives false, and Ctrl on an unselected one gives true.
        SetSelected(focused, !event.ControlDown() || !items[focused].selected);
        anchor = focused;
    } else if (const long target = KeyTarget(key); target != -1) {
        MoveByKey(target, event.ShiftDown(), event.ControlDown());
    } else {
        // Keys not handled here go on to other handlers.
        event.Skip();
    }
}

// The focused item is marked only while the view has the focus.
void TMyIconView::Impl::OnFocusChange(wxFocusEvent& event)
{
    event.Skip();
    RefreshItem(focused);
}

// The field covers the name, as wide as the cell.
wxTextCtrl* TMyIconView::Impl::EditLabel(long item)
{
    // An edit already in progress is committed before a new one starts. A veto of the begin event
    // leaves no field.
    if (editor)
        FinishEdit(false);
    if (!IsItem(item))
        return nullptr;
    EnsureVisible(item);
    wxListEvent begin(wxEVT_LIST_BEGIN_LABEL_EDIT, view.GetId());
    PrepareEvent(begin, item);
    view.GetEventHandler()->ProcessEvent(begin);
    if (!begin.IsAllowed())
        return nullptr;
    const wxRect cell = ToClient(Cell(item));
    const wxRect label = ToClient(Label(item));
    // editedItem is set before the repaint so that DrawItem leaves the old name out under the
    // field.
    editedItem = item;
    editor = new wxTextCtrl(&view, wxID_ANY, items[item].label, wxPoint(cell.x + 2, label.y - 2),
                            wxSize(cell.width - 4, -1));
    // Enter and Escape arrive as char events; losing the focus commits the edit.
    editor->Bind(wxEVT_CHAR, &Impl::OnEditorChar, this);
    editor->Bind(wxEVT_KILL_FOCUS, &Impl::OnEditorKillFocus, this);
    editor->SelectAll();
    editor->SetFocus();
    RefreshItem(item);
    return editor;
}

void TMyIconView::Impl::OnEditorChar(wxKeyEvent& event)
{
    // The field is gone after FinishEdit, so the keyboard focus goes back to the view.
    if (event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER) {
        FinishEdit(false);
        view.SetFocus();
    } else if (event.GetKeyCode() == WXK_ESCAPE) {
        FinishEdit(true);
        view.SetFocus();
    } else {
        event.Skip();
    }
}

void TMyIconView::Impl::OnEditorKillFocus(wxFocusEvent& event)
{
    event.Skip();
    FinishEdit(false);
}

// The field may be in the middle of its own event: it goes once that is
// over. A veto of the end event keeps the old name.
void TMyIconView::Impl::FinishEdit(bool cancelled)
{
    if (!editor)
        return;
    // Clearing editor and editedItem first makes any re-entry, such as a kill-focus caused by
    // hiding the field or by an end-event handler, return at once.
    wxTextCtrl* field = std::exchange(editor, nullptr);
    const long item = std::exchange(editedItem, -1);
    field->Unbind(wxEVT_KILL_FOCUS, &Impl::OnEditorKillFocus, this);
    field->Hide();
    // Destruction is deferred, so the field still exists for GetValue below.
    view.CallAfter([field] { field->Destroy(); });
    wxListEvent end(wxEVT_LIST_END_LABEL_EDIT, view.GetId());
    PrepareEvent(end, item);
    end.m_item.m_text = field->GetValue();
    end.SetEditCanceled(cancelled);
    view.GetEventHandler()->ProcessEvent(end);
    // The name changes only if the edit was not cancelled, the handler did not veto it, and the
    // item still exists.
    if (!cancelled && end.IsAllowed() && IsItem(item))
        items[item].label = field->GetValue();
    RefreshItem(item);
}

// The grid only scrolls vertically: horizontal bars are never shown, and the horizontal scroll
// rate is 0.
TMyIconView::TMyIconView(wxWindow* parent, wxWindowID id, const wxString& name)
    : wxScrolledCanvas(parent, id, wxDefaultPosition, wxDefaultSize, wxVSCROLL | wxFULL_REPAINT_ON_RESIZE, name),
      m_impl(std::make_unique<Impl>(*this))
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOX));
    SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOXTEXT));
    ShowScrollbars(wxSHOW_SB_NEVER, wxSHOW_SB_DEFAULT);
    SetScrollRate(0, ScrollStep);
}

// The edit field's handlers lead into the Impl, so the field goes before it.
TMyIconView::~TMyIconView()
{
    // The cancellation sends END_LABEL_EDIT with the cancel flag while the view is still whole.
    m_impl->FinishEdit(true);
    DestroyChildren();
}

// The view takes ownership and deletes the previous list. The layout is redone because the picture
// size sets the cell size.
void TMyIconView::AssignImageList(wxImageList* images)
{
    m_impl->images.reset(images);
    m_impl->LayOut();
}

wxImageList* TMyIconView::GetImageList() const
{
    return m_impl->images.get();
}

long TMyIconView::GetItemCount() const
{
    return static_cast<long>(m_impl->items.size());
}

long TMyIconView::InsertItem(long index, const wxString& label, int image)
{
    // Out-of-range indices are clamped: -5 inserts at 0, and 100 with 10 items appends at 10. The
    // returned value is the index actually used. The new item is unselected and its data is 0.
    const long item = std::clamp(index, 0L, GetItemCount());
    Impl::Item entry;
    entry.label = label;
    entry.image = image;
    m_impl->items.insert(m_impl->items.begin() + item, entry);
    m_impl->ItemsMoved(item, 1);
    m_impl->LayOut();
    return item;
}

bool TMyIconView::DeleteItem(long item)
{
    if (!m_impl->IsItem(item))
        return false;
    // An edit of the item being deleted is cancelled first. Deleting a selected item sends no
    // deselection event.
    if (item == m_impl->editedItem)
        m_impl->FinishEdit(true);
    m_impl->items.erase(m_impl->items.begin() + item);
    m_impl->ItemsMoved(item, -1);
    m_impl->LayOut();
    return true;
}

// The edit is cancelled before the items it refers to are cleared.
void TMyIconView::DeleteAllItems()
{
    m_impl->FinishEdit(true);
    m_impl->items.clear();
    m_impl->ForgetItems();
    m_impl->LayOut();
}

wxString TMyIconView::GetItemText(long item) const
{
    return m_impl->IsItem(item) ? m_impl->items[item].label : wxString();
}

int TMyIconView::GetItemImage(long item) const
{
    return m_impl->IsItem(item) ? m_impl->items[item].image : -1;
}

void TMyIconView::SetItemImage(long item, int image)
{
    if (!m_impl->IsItem(item))
        return;
    m_impl->items[item].image = image;
    m_impl->RefreshItem(item);
}

wxUIntPtr TMyIconView::GetItemData(long item) const
{
    return m_impl->IsItem(item) ? m_impl->items[item].data : 0;
}

void TMyIconView::SetItemData(long item, wxUIntPtr data)
{
    if (m_impl->IsItem(item))
        m_impl->items[item].data = data;
}

// The search starts after start, so -1 searches from the first item. Labels must match exactly; -1
// means no match.
long TMyIconView::FindItem(long start, const wxString& label) const
{
    for (long item = std::max(0L, start + 1); item < GetItemCount(); ++item)
        if (m_impl->items[item].label == label)
            return item;
    return -1;
}

// Sends the selection event just as a click would.
void TMyIconView::Select(long item, bool on)
{
    m_impl->SetSelected(item, on);
}

bool TMyIconView::IsSelected(long item) const
{
    return m_impl->IsItem(item) && m_impl->items[item].selected;
}

long TMyIconView::GetFirstSelected() const
{
    return GetNextSelected(-1);
}

// The search starts after item; -1 starts at the first item.
long TMyIconView::GetNextSelected(long item) const
{
    for (long next = std::max(0L, item + 1); next < GetItemCount(); ++next)
        if (m_impl->items[next].selected)
            return next;
    return -1;
}

int TMyIconView::GetSelectedItemCount() const
{
    return static_cast<int>(std::count_if(m_impl->items.begin(), m_impl->items.end(),
                                          [](const Impl::Item& entry) { return entry.selected; }));
}

long TMyIconView::GetFocusedItem() const
{
    return m_impl->focused;
}

// Moves the focus and scrolls to it without changing the selection.
void TMyIconView::Focus(long item)
{
    m_impl->SetFocused(item);
    m_impl->EnsureVisible(item);
}

void TMyIconView::EnsureVisible(long item)
{
    m_impl->EnsureVisible(item);
}

// Coordinates are client coordinates. Any code other than ICON or LABEL gives the whole cell.
bool TMyIconView::GetItemRect(long item, wxRect& rect, int code) const
{
    if (!m_impl->IsItem(item))
        return false;
    const wxRect logical = code == wxLIST_RECT_ICON    ? m_impl->Icon(item)
                           : code == wxLIST_RECT_LABEL ? m_impl->Label(item)
                                                       : m_impl->Cell(item);
    rect = m_impl->ToClient(logical);
    return true;
}

long TMyIconView::HitTest(const wxPoint& point, int& flags) const
{
    return m_impl->HitTest(point, flags);
}

wxTextCtrl* TMyIconView::EditLabel(long item)
{
    return m_impl->EditLabel(item);
}

// Null when no edit is in progress.
wxTextCtrl* TMyIconView::GetEditControl() const
{
    return m_impl->editor;
}
