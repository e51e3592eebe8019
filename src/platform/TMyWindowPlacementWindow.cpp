#include "platform/TMyWindowPlacementWindow.h"

#include <wx/display.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <cstdint>
#include <optional>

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

using Coordinate = std::int64_t;

// X11 carries window positions as signed 16-bit numbers, and GDK refuses
// windows wider or taller than 32767 pixels.
constexpr Coordinate LowestPosition = -32768;
constexpr Coordinate HighestPosition = 32767;
constexpr Coordinate LargestExtent = 32767;

// A window rectangle in numbers wide enough for any stored one: the
// difference of two 32-bit edges needs 33 bits.
struct Box {
    Coordinate x;
    Coordinate y;
    Coordinate width;
    Coordinate height;
};

Box ToBox(const TMyWindowPlacement::Rect& r)
{
    return {r.left, r.top, Coordinate(r.right) - r.left, Coordinate(r.bottom) - r.top};
}

Box GrownTo(Box box, const wxSize& minSize)
{
    box.width = std::max<Coordinate>({box.width, minSize.x, 1});
    box.height = std::max<Coordinate>({box.height, minSize.y, 1});
    return box;
}

Coordinate OverlapArea(const Box& box, const wxRect& area)
{
    const Coordinate width =
        std::min<Coordinate>(box.x + box.width, area.GetRight() + 1) - std::max<Coordinate>(box.x, area.x);
    const Coordinate height =
        std::min<Coordinate>(box.y + box.height, area.GetBottom() + 1) - std::max<Coordinate>(box.y, area.y);
    return width > 0 && height > 0 ? width * height : 0;
}

// The work area of the display `box` overlaps most; none when it is on no display.
std::optional<wxRect> MostOverlappedWorkArea(const Box& box)
{
    std::optional<wxRect> found;
    Coordinate largest = 0;
    for (unsigned int i = 0; i < wxDisplay::GetCount(); ++i) {
        const wxRect area = wxDisplay(i).GetClientArea();
        const Coordinate overlap = OverlapArea(box, area);
        if (overlap > largest) {
            largest = overlap;
            found = area;
        }
    }
    return found;
}

// `box` no larger than `area` and moved just enough to lie inside it: a
// window that is only partly on the screen may show nothing the user can
// take hold of (a placement stored on a larger arrangement of monitors).
Box Inside(const Box& box, const wxRect& area)
{
    const Coordinate width = std::min<Coordinate>(box.width, area.width);
    const Coordinate height = std::min<Coordinate>(box.height, area.height);
    const Coordinate x = std::clamp<Coordinate>(box.x, area.x, area.GetRight() + 1 - width);
    const Coordinate y = std::clamp<Coordinate>(box.y, area.y, area.GetBottom() + 1 - height);
    return {x, y, width, height};
}

void SetBox(wxTopLevelWindow& window, const Box& box)
{
    const wxRect placeable(static_cast<int>(std::clamp(box.x, LowestPosition, HighestPosition)),
                           static_cast<int>(std::clamp(box.y, LowestPosition, HighestPosition)),
                           static_cast<int>(std::clamp<Coordinate>(box.width, 1, LargestExtent)),
                           static_cast<int>(std::clamp<Coordinate>(box.height, 1, LargestExtent)));
    // A position of -1 is a real position here, not "leave it as it is".
    window.SetSize(placeable, wxSIZE_ALLOW_MINUS_ONE);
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

void TMyWindowPlacementWindow::Set(const TMyWindowPlacement& placement, const TMyWindowPlacement& offScreen)
{
    wxTopLevelWindow& window = m_impl->window;
    if (window.IsMaximized())
        window.Maximize(false);
    if (window.IsIconized())
        window.Iconize(false);

    Box box = GrownTo(ToBox(placement.normalPosition), window.GetMinSize());
    std::optional<wxRect> area = MostOverlappedWorkArea(box);
    if (!area) {
        box.x = offScreen.normalPosition.left;
        box.y = offScreen.normalPosition.top;
        area = MostOverlappedWorkArea(box);
    }
    SetBox(window, area ? Inside(box, *area) : box);
    m_impl->normalRect = window.GetRect();

    if (placement.showCmd == TMyWindowPlacement::ShowMaximized)
        window.Maximize(true);
    else if (placement.showCmd == TMyWindowPlacement::ShowMinimized)
        window.Iconize(true);
}

void TMyWindowPlacementWindow::SetNormalRect(wxTopLevelWindow& window, const TMyWindowPlacement::Rect& rect)
{
    SetBox(window, ToBox(rect));
}
