#include "platform/TMyWindowPlacementWindow.h"

#include <wx/display.h>
#include <wx/toplevel.h>

struct TMyWindowPlacementWindow::Impl {
    explicit Impl(wxTopLevelWindow& window) : window(window), normalRect(window.GetRect()) {}

    bool IsNormal() const { return !window.IsMaximized() && !window.IsIconized(); }

    void FollowNormalRect(wxEvent& event)
    {
        if (IsNormal())
            normalRect = window.GetRect();
        event.Skip();
    }

    wxTopLevelWindow& window;
    wxRect normalRect;
};

namespace {

wxRect ToRect(const TMyWindowPlacement::Rect& r)
{
    return wxRect(wxPoint(r.left, r.top), wxSize(r.right - r.left, r.bottom - r.top));
}

bool LiesOnSomeDisplay(const wxRect& rect)
{
    for (unsigned int i = 0; i < wxDisplay::GetCount(); ++i) {
        if (wxDisplay(i).GetClientArea().Intersects(rect))
            return true;
    }
    return false;
}

} // namespace

TMyWindowPlacementWindow::TMyWindowPlacementWindow(wxTopLevelWindow& window)
    : m_impl(std::make_unique<Impl>(window))
{
    window.Bind(wxEVT_SIZE, &Impl::FollowNormalRect, m_impl.get());
    window.Bind(wxEVT_MOVE, &Impl::FollowNormalRect, m_impl.get());
}

TMyWindowPlacementWindow::~TMyWindowPlacementWindow()
{
    m_impl->window.Unbind(wxEVT_SIZE, &Impl::FollowNormalRect, m_impl.get());
    m_impl->window.Unbind(wxEVT_MOVE, &Impl::FollowNormalRect, m_impl.get());
}

TMyWindowPlacement TMyWindowPlacementWindow::Get() const
{
    TMyWindowPlacement placement;
    if (m_impl->window.IsIconized())
        placement.showCmd = TMyWindowPlacement::ShowMinimized;
    else if (m_impl->window.IsMaximized())
        placement.showCmd = TMyWindowPlacement::ShowMaximized;
    const wxRect r = m_impl->IsNormal() ? m_impl->window.GetRect() : m_impl->normalRect;
    placement.normalPosition = {r.x, r.y, r.x + r.width, r.y + r.height};
    return placement;
}

void TMyWindowPlacementWindow::Set(const TMyWindowPlacement& placement)
{
    wxTopLevelWindow& window = m_impl->window;
    if (window.IsMaximized())
        window.Maximize(false);
    if (window.IsIconized())
        window.Iconize(false);

    wxRect rect = ToRect(placement.normalPosition);
    wxSize size = rect.GetSize();
    size.IncTo(window.GetMinSize());
    size.IncTo(wxSize(1, 1));
    window.SetSize(wxRect(rect.GetPosition(), size));
    if (!LiesOnSomeDisplay(window.GetRect()))
        window.CentreOnScreen();
    m_impl->normalRect = window.GetRect();

    if (placement.showCmd == TMyWindowPlacement::ShowMaximized)
        window.Maximize(true);
    else if (placement.showCmd == TMyWindowPlacement::ShowMinimized)
        window.Iconize(true);
}
