/*
 * The canvas side of the split operation: it draws a line through each selected column's and row's
 * centre, moved by the current position, and lets the user drag a line to change that position.
 * Impl derives from the mouse events manager: UpdateHover picks the nearest line and sets the
 * cursor on every motion, HitTest opens a connection to the matching dialog spin control at a
 * press, and Drag turns the pointer coordinate into an offset written into that spin control.
 * SetPositions recomputes and repaints the lines from new values, and Commit passes the selected
 * columns and rows with their positions to the apply callback. The fields m_hitLine, m_hitVertical
 * and m_pressCoordinate carry hover, press and drag state between these calls.
 */
#include "operations/TMySplitOp.h"

#include <wx/dc.h>
#include <wx/spinctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "base/TMyAppStrings.h"
#include "app/TMyAppWindows.h"
#include "construct/NMySplitRange.h"
#include "construct/TMyConstruct.h"
#include "construct/TMyConstructLayout.h"
#include "operations/TMyConnectSpinCtrl.h"
#include "operations/TMyDialogSplit.h"
#include "pane/TMyMouseEventsManager.h"

namespace {

struct Segment {
    wxPoint from;
    wxPoint to;

    // Each segment is axis-aligned: equal x means a vertical line.
    bool IsVertical() const { return from.x == to.x; }
    // The rectangle spans both end points, one pixel wide across the line.
    wxRect Bounds() const { return wxRect(from, to); }
};

} // namespace

class TMySplitOp::Impl : public TMyMouseEventsManager<int> {
public:
    Impl(const TMyOperationContext& context, TMyDialogSplit* dialog);
    ~Impl() override;

    wxSize GetSplitRange() const;
    void SetPositions(bool verticalOn, bool horizontalOn, int verticalPosition, int horizontalPosition);
    void Commit();
    void Draw(wxDC& dc);
    void ZoomChanged();

private:
    int HitTest(const wxPoint& pos) override;
    void Click(int line) override;
    void BeginDrag(int line, const wxPoint& pressPos) override;
    void Drag(int line, const wxPoint& pos) override;
    void EndDrag(int line, const wxPoint& pos) override;
    void CancelDrag(int line) override;

    void OnMotion(wxMouseEvent& event);
    void OnLeaveWindow(wxMouseEvent& event);
    void OnRightUp(wxMouseEvent& event);

    void ComputeLines();
    void ComputeGrid();
    void FollowLines();
    void RefreshLines();
    void UpdateHover(const wxPoint& point);
    wxSpinCtrl* SpinOf(bool vertical) const;
    wxPoint PointerClient() const { return m_canvas->ScreenToClient(wxGetMousePosition()); }

    wxScrolledCanvas* m_canvas;
    const TMyConstruct& m_construct;
    const TMyConstructLayout& m_layout;
    const std::set<TMyElementKey>& m_selection;
    TMyDialogSplit* m_dialog;
    std::function<void(const std::vector<std::uint64_t>&, const std::vector<std::uint64_t>&, int, int)> m_apply;
    // Cached from the construct; only construction and ZoomChanged refresh it.
    double m_zoom = 0;
    // Taken from the selection once at construction; later selection changes are not seen.
    std::vector<std::uint64_t> m_columns;
    std::vector<std::uint64_t> m_rows;
    bool m_verticalOn = true;
    bool m_horizontalOn = true;
    int m_verticalPosition = 0;
    int m_horizontalPosition = 0;
    // All vertical lines come first, then all horizontal ones; this order settles ties in
    // UpdateHover.
    std::vector<Segment> m_lines;
    // Present only from a press on a line until the click, drag end or cancel that closes it.
    std::unique_ptr<TMyConnectSpinCtrl<false>> m_connection;
    wxRect m_grid;
    // Index into m_lines of the hovered or pressed line, or -1 for none.
    int m_hitLine = -1;
    bool m_hitVertical = false;
    // Display coordinate the drag is measured from: the line's coordinate at the press.
    int m_pressCoordinate = 0;
};

TMySplitOp::Impl::Impl(const TMyOperationContext& context, TMyDialogSplit* dialog)
    : TMyMouseEventsManager<int>(context.canvas),
      m_canvas(context.canvas),
      m_construct(context.construct),
      m_layout(context.layout),
      m_selection(context.selection),
      m_dialog(dialog),
      m_apply(context.applySplit),
      m_columns(NMySplitRange::SelectedColumns(m_selection)),
      m_rows(NMySplitRange::SelectedRows(m_selection))
{
    // Bound after the manager's handlers, so they see each event first.
    Bind(wxEVT_MOTION, &Impl::OnMotion, this);
    Bind(wxEVT_LEAVE_WINDOW, &Impl::OnLeaveWindow, this);
    Bind(wxEVT_RIGHT_UP, &Impl::OnRightUp, this);
    // Read before ComputeLines, which places the lines at this zoom.
    m_zoom = m_construct.GetZoom();
    ComputeGrid();
    ComputeLines();
}

TMySplitOp::Impl::~Impl()
{
    // The connection ends first, while the dialog's spin controls still exist.
    m_connection.reset();
    m_canvas->SetCursor(wxNullCursor);
}

wxSize TMySplitOp::Impl::GetSplitRange() const
{
    // The width and height of the range over the selected columns and rows.
    return NMySplitRange::Range(m_construct, m_layout, m_columns, m_rows);
}

void TMySplitOp::Impl::SetPositions(bool verticalOn, bool horizontalOn, int verticalPosition,
                                    int horizontalPosition)
{
    m_verticalOn = verticalOn;
    m_horizontalOn = horizontalOn;
    m_verticalPosition = verticalPosition;
    m_horizontalPosition = horizontalPosition;
    // The old lines' areas are invalidated before recomputing and the new ones after, so both get
    // repainted.
    RefreshLines();
    ComputeLines();
    RefreshLines();
    // The pointer may now be over another line; during a drag the press coordinate is recomputed.
    FollowLines();
}

void TMySplitOp::Impl::Commit()
{
    // An off direction passes an empty list and a position of 0.
    m_apply(m_verticalOn ? m_columns : std::vector<std::uint64_t>(),
            m_horizontalOn ? m_rows : std::vector<std::uint64_t>(), m_verticalOn ? m_verticalPosition : 0,
            m_horizontalOn ? m_horizontalPosition : 0);
}

void TMySplitOp::Impl::Draw(wxDC& dc)
{
    TMyDrawStyleScope style(dc, GetAppStrings().StyleSplitLine);
    for (const Segment& line : m_lines)
        dc.DrawLine(line.from, line.to);
}

void TMySplitOp::Impl::ZoomChanged()
{
    m_zoom = m_construct.GetZoom();
    ComputeGrid();
    ComputeLines();
    FollowLines();
}

// After the lines moved: without a press the pointer may now be over another
// line or none; during a drag the line at the start value is where the press
// counts from at the new zoom, so the line stays under the pointer.
void TMySplitOp::Impl::FollowLines()
{
    if (!m_connection) {
        UpdateHover(ToDisplay(*m_canvas, PointerClient()));
        return;
    }
    // A hit index of -1 also fails this test, since it converts to the largest size_t.
    if (size_t(m_hitLine) >= m_lines.size())
        return;
    const Segment& line = m_lines[size_t(m_hitLine)];
    const int current = m_hitVertical ? m_verticalPosition : m_horizontalPosition;
    const int coordinate = m_hitVertical ? line.from.x : line.from.y;
    // The current offset's display distance is removed and the start offset's added back; if, say,
    // the line is at 210, DisplayOffset gives 20 for the current value and 8 for the start value,
    // the press counts from 198.
    m_pressCoordinate = coordinate - NMySplitRange::DisplayOffset(current, m_zoom)
                        + NMySplitRange::DisplayOffset(m_connection->GetStartValue(), m_zoom);
}

void TMySplitOp::Impl::ComputeGrid()
{
    const TMyAppStrings& strings = GetAppStrings();
    const wxSize canvas = m_layout.CanvasSize();
    // The grid lies inside the canvas, less one empty cell on every side; hover is tested only
    // inside it.
    m_grid = wxRect(wxPoint(strings.EmptyCellWidth, strings.EmptyCellHeight),
                    wxPoint(canvas.x - strings.EmptyCellWidth, canvas.y - strings.EmptyCellHeight));
}

// A line runs through the centre of each selected column (row), moved by
// the position at display zoom, across the whole grid.
void TMySplitOp::Impl::ComputeLines()
{
    const TMyAppStrings& strings = GetAppStrings();
    const wxSize canvas = m_layout.CanvasSize();
    m_lines.clear();
    if (m_verticalOn) {
        for (std::uint64_t column : m_columns) {
            const std::optional<int> x =
                NMySplitRange::LineCoordinate(m_layout.GetDisplayColumnEdges(), column, m_verticalPosition, m_zoom);
            if (x)
                m_lines.push_back({wxPoint(*x, strings.EmptyCellHeight),
                                   wxPoint(*x, canvas.y - strings.EmptyCellHeight + 1)});
        }
    }
    if (m_horizontalOn) {
        for (std::uint64_t row : m_rows) {
            const std::optional<int> y =
                NMySplitRange::LineCoordinate(m_layout.GetDisplayRowEdges(), row, m_horizontalPosition, m_zoom);
            if (y)
                m_lines.push_back({wxPoint(strings.EmptyCellWidth, *y),
                                   wxPoint(canvas.x - strings.EmptyCellWidth + 1, *y)});
        }
    }
}

void TMySplitOp::Impl::RefreshLines()
{
    // Each line's own bounds are refreshed rather than the whole canvas.
    for (const Segment& line : m_lines)
        RefreshDisplayRect(*m_canvas, line.Bounds());
}

int TMySplitOp::Impl::HitTest(const wxPoint&)
{
    // Asked again at the release of a press: the press's connection stays.
    if (m_hitLine == -1 || GetState() != Idle)
        return m_hitLine;
    // A hover index left over from lines that have since been recomputed counts as no hit.
    if (size_t(m_hitLine) >= m_lines.size())
        return -1;
    const Segment& line = m_lines[size_t(m_hitLine)];
    // Any older connection ends before the new one starts.
    m_connection.reset();
    m_connection = std::make_unique<TMyConnectSpinCtrl<false>>(SpinOf(m_hitVertical), wxNullColour);
    // The drag counts from the line's coordinate, not from where the pointer pressed, so the line
    // does not jump at the first move.
    m_pressCoordinate = m_hitVertical ? line.from.x : line.from.y;
    return m_hitLine;
}

void TMySplitOp::Impl::Click(int)
{
    // A press and release without dragging changes nothing and closes the connection.
    m_connection.reset();
}

void TMySplitOp::Impl::BeginDrag(int, const wxPoint&) {}

void TMySplitOp::Impl::Drag(int, const wxPoint& pos)
{
    // No connection means the press was not on a line; the offset computation also needs a
    // positive zoom.
    if (!m_connection || m_zoom <= 0)
        return;
    const wxPoint p = ToDisplay(*m_canvas, pos);
    const int coordinate = m_hitVertical ? p.x : p.y;
    wxSpinCtrl* spin = SpinOf(m_hitVertical);
    const int start = m_connection->GetStartValue();
    // The new offset comes from the pointer coordinate against the press coordinate, the zoom and
    // the value at the press.
    spin->SetValue(NMySplitRange::DraggedOffset(coordinate, m_pressCoordinate, m_zoom, start));
    spin->SetSelection(-1, -1);
    ReportSpinValue(spin);
}

void TMySplitOp::Impl::EndDrag(int, const wxPoint& pos)
{
    // Reset first, because UpdateHover does nothing while a connection is open.
    m_connection.reset();
    UpdateHover(ToDisplay(*m_canvas, pos));
}

void TMySplitOp::Impl::CancelDrag(int)
{
    // The connection is cancelled before it is dropped, unlike the plain reset at a drag's end.
    if (m_connection)
        m_connection->Cancel();
    m_connection.reset();
    UpdateHover(ToDisplay(*m_canvas, PointerClient()));
}

void TMySplitOp::Impl::OnMotion(wxMouseEvent& event)
{
    UpdateHover(ToDisplay(*m_canvas, event.GetPosition()));
    // Skipped so that other handlers still see the motion.
    event.Skip();
}

void TMySplitOp::Impl::OnLeaveWindow(wxMouseEvent& event)
{
    // The resize cursor is dropped when the pointer leaves the canvas.
    m_canvas->SetCursor(wxNullCursor);
    event.Skip();
}

void TMySplitOp::Impl::OnRightUp(wxMouseEvent& event)
{
    // After a right release no line counts as hovered until the next motion.
    m_hitLine = -1;
    event.Skip();
}

// The nearest line within the drag distance of the point; of two equally
// near, the earlier one.
void TMySplitOp::Impl::UpdateHover(const wxPoint& point)
{
    // During a press the pressed line stays the hit, whatever the pointer is over.
    if (m_connection)
        return;
    m_hitLine = -1;
    if (m_grid.Contains(point)) {
        const wxSize threshold = GetDragThreshold();
        // For example, with a threshold of 4, lines at distances 3 and 1 pick the second; a line
        // at exactly 4 is not hit.
        int tolerance = std::max(threshold.x, threshold.y);
        for (size_t i = 0; i < m_lines.size(); ++i) {
            const Segment& line = m_lines[i];
            const int distance = line.IsVertical() ? std::abs(line.from.x - point.x) : std::abs(point.y - line.from.y);
            if (distance < tolerance) {
                m_hitLine = int(i);
                m_hitVertical = line.IsVertical();
                tolerance = distance;
            }
        }
    }
    const TMyAppStrings& strings = GetAppStrings();
    if (m_hitLine == -1)
        m_canvas->SetCursor(wxNullCursor);
    else
        m_canvas->SetCursor(m_hitVertical ? strings.CursorSizeWE : strings.CursorSizeNS);
}

wxSpinCtrl* TMySplitOp::Impl::SpinOf(bool vertical) const
{
    // Vertical lines are driven by the vertical spin control, horizontal ones by the horizontal.
    return vertical ? m_dialog->SpinCtrlSplitVertical : m_dialog->SpinCtrlSplitHorizontal;
}

TMySplitOp::TMySplitOp(const TMyOperationContext& context, TMyDialogSplit* dialog)
    : m_impl(std::make_unique<Impl>(context, dialog))
{
}

TMySplitOp::~TMySplitOp() = default;

wxSize TMySplitOp::GetSplitRange() const
{
    return m_impl->GetSplitRange();
}

void TMySplitOp::SetPositions(bool verticalOn, bool horizontalOn, int verticalPosition, int horizontalPosition)
{
    m_impl->SetPositions(verticalOn, horizontalOn, verticalPosition, horizontalPosition);
}

void TMySplitOp::Commit()
{
    m_impl->Commit();
}

void TMySplitOp::Draw(wxDC& dc)
{
    m_impl->Draw(dc);
}

void TMySplitOp::ZoomChanged()
{
    m_impl->ZoomChanged();
}
