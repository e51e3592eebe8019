/*
 * Lifts an element out of its cell while it is dragged. The overrides below are the steps the
 * mouse events manager base drives: BeginDrag captures the element's picture and place, Drag moves
 * that picture with the pointer and highlights the drop cell, and EndDrag hands the point to the
 * pane's drop callback. Every rectangle is kept in display coordinates and repainted through
 * ReplaceDisplayRect. EndFeedback repaints and clears all of them when the drag ends, is cancelled
 * or the object is destroyed.
 */
#include "pane/TMyDragImage.h"

#include <wx/utils.h>

#include <optional>

#include "base/TMyAppStrings.h"
#include "app/TMyAppWindows.h"
#include "construct/TMyConstruct.h"
#include "construct/TMyConstructLayout.h"
#include "pane/TMyMouseEventsManager.h"
#include "settings/TMyOptionStore.h"

namespace {

// Paints in the canvas background colour with both pen and brush, so a rectangle drawn with it
// covers the lifted element's cell as if the cell were empty.
TMyDrawStyle BackgroundStyle()
{
    const wxColour background = GetOptionStore().BackgroundColor();
    return TMyDrawStyle{wxPen(background, 1, wxPENSTYLE_SOLID), wxBrush(background, wxBRUSHSTYLE_SOLID), wxCOPY};
}

} // namespace

// Keeps the drag state between the manager's calls: m_origin is where the element sat, m_moving is
// where its picture is drawn now, and m_target is the highlighted drop cell; all three are empty
// display rectangles while no drag runs.
class TMyDragImage::Impl : public TMyMouseEventsManager<TMyElementKey> {
public:
    Impl(wxScrolledCanvas* canvas, const TMyConstruct& construct, const TMyConstructLayout& layout,
         SelectionCallback setSelection, DropCallback dropElement)
        : TMyMouseEventsManager<TMyElementKey>(canvas),
          m_canvas(canvas),
          m_construct(construct),
          m_layout(layout),
          m_setSelection(std::move(setSelection)),
          m_dropElement(std::move(dropElement))
    {
    }

    // Leaving normal mode in the middle of a drag puts the element back.
    ~Impl() override
    {
        if (m_dragging)
            EndFeedback();
    }

    void Draw(wxDC& dc)
    {
        // The three layers are drawn in this order so that the picture at the pointer lies over
        // the highlight and over the blanked origin.
        if (m_dragging) {
            TMyDrawStyleScope style(dc, BackgroundStyle());
            dc.DrawRectangle(m_origin);
        }
        if (m_target.width > 0 && m_target.height > 0) {
            TMyDrawStyleScope style(dc, GetAppStrings().StyleDropTarget);
            dc.DrawRectangle(style.StrokeRect(m_target));
        }
        if (m_image.IsOk())
            DrawImagePart(dc, m_image, wxRect(m_image.GetSize()), m_moving.GetPosition());
    }

protected:
    TMyElementKey HitTest(const wxPoint& pos) override
    {
        const std::optional<TMyElementKey> cell = m_layout.CellAt(ToDisplay(*m_canvas, pos));
        // Holding Alt makes every point a miss, so a press then starts no element drag; a cell
        // without an element is a miss too.
        if (!cell || !m_construct.FindElement(*cell) || wxGetKeyState(WXK_ALT))
            return TMyMouseEventsManagerIndexTraits<TMyElementKey>::Invalid();
        return *cell;
    }

    // A press released without dragging changes nothing here.
    void Click(TMyElementKey) override {}

    void BeginDrag(TMyElementKey key, const wxPoint& pressPos) override
    {
        const wxPoint press = ToDisplay(*m_canvas, pressPos);
        const TMyImageData& element = m_construct.FindElement(key);
        const wxSize size(element.GetDisplayTrimmedWidth(), element.GetDisplayTrimmedHeight());
        // The trimmed display size is placed in the cell by the element's alignment, so the lifted
        // picture starts exactly where the element is drawn.
        const wxPoint origin = TMyConstructLayout::PlaceInCell(m_layout.CellRect(key), size, element.GetAlign());
        // The dragged element becomes the only selection, because add and toggle are both false.
        m_setSelection({key}, false, false);
        // Pressing at (130, 80) on an element placed at (100, 50) gives (30, 30), so with the
        // pointer at (200, 200) the picture is drawn at (170, 170).
        m_grabOffset = press - origin;
        m_dragging = true;
        // An element with no width or height gets no picture, but the drag still runs with an
        // empty moving rectangle.
        if (size.x > 0 && size.y > 0)
            m_image = TMyConstructLayout::ElementImage(element, GetOptionStore().BackgroundColor());
        // Double buffering stays on for the whole drag; EndFeedback turns it off after the last
        // repaint.
        m_canvas->SetDoubleBuffered(true);
        m_origin = wxRect(origin, size);
        ReplaceDisplayRect(*m_canvas, m_moving, m_origin);
        m_canvas->SetCursor(GetAppStrings().CursorHand);
    }

    void Drag(TMyElementKey, const wxPoint& pos) override
    {
        const wxPoint pointer = ToDisplay(*m_canvas, pos);
        // The drop cell depends on the dragged picture's size as well as on the pointer; an empty
        // result means nothing would land there.
        const wxRect target = m_layout.DropCellRect(pointer, m_moving.width, m_moving.height);
        ReplaceDisplayRect(*m_canvas, m_target, target);
        ReplaceDisplayRect(*m_canvas, m_moving, wxRect(pointer - m_grabOffset, m_moving.GetSize()));
        const TMyAppStrings& strings = GetAppStrings();
        m_canvas->SetCursor(target.IsEmpty() ? strings.CursorProhibited : strings.CursorHand);
    }

    void EndDrag(TMyElementKey key, const wxPoint& pos) override
    {
        const wxPoint pointer = ToDisplay(*m_canvas, pos);
        // The callback's result is not used; the feedback ends whether the pane changed the
        // construct or not.
        m_dropElement(pointer.x, pointer.y, key);
        EndFeedback();
    }

    void CancelDrag(TMyElementKey) override { EndFeedback(); }

private:
    void EndFeedback()
    {
        // Cleared first, so a paint caused below no longer blanks the origin cell.
        m_dragging = false;
        // Each rectangle is refreshed before it is cleared, since RefreshDisplayRect skips an
        // empty rectangle and the old area would stay painted.
        RefreshDisplayRect(*m_canvas, m_target);
        m_target = wxRect();
        m_image = wxImage();
        RefreshDisplayRect(*m_canvas, m_moving);
        m_moving = wxRect();
        RefreshDisplayRect(*m_canvas, m_origin);
        m_origin = wxRect();
        m_canvas->SetCursor(wxNullCursor);
        // Update paints the invalidated areas now, while double buffering is still on.
        m_canvas->Update();
        m_canvas->SetDoubleBuffered(false);
    }

    wxScrolledCanvas* m_canvas;
    const TMyConstruct& m_construct;
    const TMyConstructLayout& m_layout;
    SelectionCallback m_setSelection;
    DropCallback m_dropElement;
    // True from BeginDrag until EndFeedback; the destructor relies on it to end an unfinished
    // drag.
    bool m_dragging = false;
    wxRect m_target;
    wxPoint m_grabOffset;
    wxImage m_image;
    wxRect m_origin;
    wxRect m_moving;
};

TMyDragImage::TMyDragImage(wxScrolledCanvas* canvas, const TMyConstruct& construct,
                           const TMyConstructLayout& layout, SelectionCallback setSelection,
                           DropCallback dropElement)
    : m_impl(std::make_unique<Impl>(canvas, construct, layout, std::move(setSelection), std::move(dropElement)))
{
}

TMyDragImage::~TMyDragImage() = default;

void TMyDragImage::Draw(wxDC& dc)
{
    m_impl->Draw(dc);
}
