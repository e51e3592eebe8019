// The canvas side of the layout: the only part that draws on a device
// context, so it lives in the GUI library.
#include "construct/TMyConstructLayout.h"

#include <wx/image.h>

#include "base/TMyAppStrings.h"
#include "app/TMyAppWindows.h"
#include "construct/TMyConstruct.h"
#include "settings/TMyOptionStore.h"

namespace {

// The trims in display pixels: each scaled by display size / full size on
// its axis and truncated on its own.
TMyTrims DisplayTrims(const TMyImageData& element)
{
    const double scaleX = double(element.GetDisplayWidth()) / element.GetWidth();
    const double scaleY = double(element.GetDisplayHeight()) / element.GetHeight();
    const TMyTrims& trims = element.GetTrim();
    return TMyTrims(int(trims.North() * scaleY), int(trims.East() * scaleX), int(trims.South() * scaleY),
                    int(trims.West() * scaleX));
}

} // namespace

void TMyConstructLayout::DrawDisplay(wxDC& dc, const TMyConstruct& construct) const
{
    const wxColour background = GetOptionStore().BackgroundColor();
    // Mitred corners: the default round joins leave the corner pixels of the
    // outline partly uncovered on antialiasing device contexts.
    const TMyDrawStyle style{wxPen(wxPenInfo(background, 1).Join(wxJOIN_MITER)),
                             wxBrush(background, wxBRUSHSTYLE_SOLID), wxCOPY};
    TMyDrawStyleScope scope(dc, style);
    dc.DrawRectangle(DisplayPictureRect());

    for (const auto& [key, element] : construct.GetElements()) {
        const wxSize size(element.GetDisplayTrimmedWidth(), element.GetDisplayTrimmedHeight());
        DrawElement(dc, element, PlaceInCell(CellRect(key), size, element.GetAlign()));
    }
}

// An element whose picture is still being made is left out: the canvas is
// painted again when it arrives.
void TMyConstructLayout::DrawElement(wxDC& dc, const TMyImageData& element, const wxPoint& placed)
{
    if (element.IsDisplayPending())
        return;
    const wxImage& image = element.GetDisplayImage();
    if (!image.IsOk() || element.GetWidth() <= 0 || element.GetHeight() <= 0)
        return;
    const VisibleBlock block = VisiblePart(image.GetSize(), DisplayTrims(element));
    if (block.source.IsEmpty())
        return;
    DrawImagePart(dc, image, block.source, placed + block.offset);
}

wxImage TMyConstructLayout::ElementImage(const TMyImageData& element, const wxColour& background)
{
    const wxSize size(element.GetDisplayTrimmedWidth(), element.GetDisplayTrimmedHeight());
    if (size.x <= 0 || size.y <= 0)
        return wxImage();
    wxImage result(size, false);
    result.SetRGB(wxRect(size), background.Red(), background.Green(), background.Blue());
    const wxImage& image = element.GetDisplayImage();
    if (!image.IsOk() || element.GetWidth() <= 0 || element.GetHeight() <= 0)
        return result;
    const VisibleBlock block = VisiblePart(image.GetSize(), DisplayTrims(element));
    if (!block.source.IsEmpty())
        result.Paste(image.GetSubImage(block.source), block.offset.x, block.offset.y);
    return result;
}
