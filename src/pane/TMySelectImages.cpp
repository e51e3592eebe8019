/*
 * Turns left and right presses on the scrolled canvas into calls of the selection callback, and
 * draws a rubber band for drags that start off an element. OnLeftDown runs before the manager's
 * handlers, so it sets m_pressedOnElement before HitTest reads it. For a band press, BeginDrag,
 * Drag and EndDrag keep m_band in the coordinates the layout hit-tests in, then pass on the
 * enclosed cells that hold elements. m_band also marks whether a band exists: an empty rectangle
 * means none. Double buffering is on from BeginDrag until RemoveBand.
 */
#include "pane/TMySelectImages.h"

#include <wx/dc.h>
#include <wx/utils.h>

#include <iterator>
#include <optional>

#include "base/TMyAppStrings.h"
#include "app/TMyAppWindows.h"
#include "construct/TMyConstruct.h"
#include "construct/TMyConstructLayout.h"
#include "pane/TMyMouseEventsManager.h"

// The manager's index is true for a press that starts a rubber band.
class TMySelectImages::Impl : public TMyMouseEventsManager<bool> {
public:
    Impl(wxScrolledCanvas* canvas, const TMyConstruct& construct, const TMyConstructLayout& layout,
         SelectionCallback setSelection)
        : TMyMouseEventsManager<bool>(canvas),
          m_canvas(canvas),
          m_construct(construct),
          m_layout(layout),
          m_setSelection(std::move(setSelection))
    {
        // Bound after the manager's own handlers, so they run before them.
        Bind(wxEVT_LEFT_DOWN, &Impl::OnLeftDown, this);
        Bind(wxEVT_RIGHT_DOWN, &Impl::OnRightDown, this);
    }

    // Leaving normal mode in the middle of a band takes the band away.
    ~Impl() override
    {
        // A band left on screen would stay painted and keep double buffering on, so it is erased
        // here too.
        if (HasBand())
            RemoveBand();
    }

    void Draw(wxDC& dc)
    {
        if (!HasBand())
            return;
        TMyDrawStyleScope style(dc, GetAppStrings().StyleRubberBand);
        dc.DrawRectangle(style.StrokeRect(m_band));
    }

protected:
    // A press on an element, which OnLeftDown has already selected, must not start a band. Every
    // other press may, including an Alt-press on an element.
    bool HitTest(const wxPoint&) override { return !m_pressedOnElement; }
    void Click(bool) override {}

    void BeginDrag(bool, const wxPoint& pressPos) override
    {
        // The anchor goes through ToDisplay, like every pointer position here, so it matches the
        // coordinates of the layout's CellAt and EnclosedCells.
        m_anchor = ToDisplay(*m_canvas, pressPos);
        m_canvas->SetDoubleBuffered(true);
    }

    void Drag(bool, const wxPoint& pos) override
    {
        // wxRect(point, point) spans both corners inclusively and in either order. With the anchor
        // at (10,10) and the pointer at (4,20), the band is x 4, y 10, width 7, height 11.
        ReplaceDisplayRect(*m_canvas, m_band, wxRect(m_anchor, ToDisplay(*m_canvas, pos)));
    }

    void EndDrag(bool, const wxPoint& pos) override
    {
        std::set<TMyElementKey> keys = m_layout.EnclosedCells(wxRect(m_anchor, ToDisplay(*m_canvas, pos)));
        // Cells without an element are dropped. erase returns the following iterator, so no key is
        // skipped.
        for (auto key = keys.begin(); key != keys.end();)
            key = m_construct.FindElement(*key) ? std::next(key) : keys.erase(key);
        // Control held at release adds to the selection. The toggle flag is never set for a band.
        m_setSelection(keys, wxGetKeyState(WXK_CONTROL), false);
        RemoveBand();
    }

    void CancelDrag(bool) override { RemoveBand(); }

private:
    // wxRect() is 0×0, so this reads false after RemoveBand.
    bool HasBand() const { return m_band.width > 0 && m_band.height > 0; }

    void RemoveBand()
    {
        // The old area is invalidated before m_band is cleared. Update then repaints it at once,
        // while Draw has no band to paint, before buffering goes off.
        RefreshDisplayRect(*m_canvas, m_band);
        m_band = wxRect();
        m_canvas->Update();
        m_canvas->SetDoubleBuffered(false);
    }

    // The element under a client point, if there is one.
    std::optional<TMyElementKey> ElementAt(const wxPoint& client) const
    {
        const std::optional<TMyElementKey> cell = m_layout.CellAt(ToDisplay(*m_canvas, client));
        // A cell with no element counts as empty space.
        if (!cell || !m_construct.FindElement(*cell))
            return std::nullopt;
        return cell;
    }

    void OnLeftDown(wxMouseEvent& event)
    {
        const bool control = wxGetKeyState(WXK_CONTROL);
        const std::optional<TMyElementKey> element = ElementAt(event.GetPosition());
        // With Alt held, even a press on an element counts as empty space and may start a band.
        m_pressedOnElement = element && !wxGetKeyState(WXK_ALT);
        // On an element: that element, with add set from Control and toggle set. Elsewhere: an
        // empty set, with add set from Control.
        if (m_pressedOnElement)
            m_setSelection({*element}, control, true);
        else
            m_setSelection({}, control, false);
        // Skipped so the manager's handlers still receive the press.
        event.Skip();
    }

    void OnRightDown(wxMouseEvent& event)
    {
        // Skipped first, so every early return still passes the event on.
        event.Skip();
        // A press reported at wxDefaultPosition, or made with Control held, leaves the selection
        // unchanged.
        if (event.GetPosition() == wxDefaultPosition || wxGetKeyState(WXK_CONTROL))
            return;
        const std::optional<TMyElementKey> element = ElementAt(event.GetPosition());
        // The element under the pointer replaces the selection; empty space clears it. add and
        // toggle are both false.
        if (element)
            m_setSelection({*element}, false, false);
        else
            m_setSelection({}, false, false);
    }

    wxScrolledCanvas* m_canvas;
    const TMyConstruct& m_construct;
    const TMyConstructLayout& m_layout;
    SelectionCallback m_setSelection;
    wxRect m_band;
    wxPoint m_anchor;
    // Set again on every left press.
    bool m_pressedOnElement = false;
};

TMySelectImages::TMySelectImages(wxScrolledCanvas* canvas, const TMyConstruct& construct,
                                 const TMyConstructLayout& layout, SelectionCallback setSelection)
    : m_impl(std::make_unique<Impl>(canvas, construct, layout, std::move(setSelection)))
{
}

TMySelectImages::~TMySelectImages() = default;

void TMySelectImages::Draw(wxDC& dc)
{
    m_impl->Draw(dc);
}
