#pragma once

#include <wx/gdicmn.h>
#include <wx/scrolwin.h>

class wxDC;

// The kinds of drawing object, in paint order: the grid lies over the
// selection frames and the canvas operation draws last.
enum TMyDrawObjKind : int {
    KindShowImages,
    KindShowTooltip,
    KindDropFile,
    KindDragImage,
    KindShowSelects,
    KindSelectImages,
    KindShowGrid,
    KindOperation
};

// One layer of the image pane's canvas. The pane keeps its drawing objects
// by kind and paints them in ascending kind; objects that own an interaction
// put their event handler or drop target on the canvas for as long as they live.
class TMyDrawObjBase {
public:
    TMyDrawObjBase() = default;
    virtual ~TMyDrawObjBase() = default;
    TMyDrawObjBase(const TMyDrawObjBase&) = delete;
    TMyDrawObjBase& operator=(const TMyDrawObjBase&) = delete;

    // Paints this layer on a device context already prepared for the
    // scrolled canvas, so coordinates are display coordinates.
    virtual void Draw(wxDC& dc) = 0;
    // The display zoom changed; most layers have nothing to redo.
    virtual void ZoomChanged() {}
};

// The canvas's two coordinate systems: client pixels of the window, as mouse
// events report them, and display pixels of the unscrolled area the layout
// places the construct in.
wxPoint ToDisplay(const wxScrolledCanvas& canvas, const wxPoint& client);
wxRect ToClient(const wxScrolledCanvas& canvas, const wxRect& display);
// Repaints a display rectangle; nothing for an empty one.
void RefreshDisplayRect(wxScrolledCanvas& canvas, const wxRect& display);
// Stores `next` in `current`, repainting both when they differ.
void ReplaceDisplayRect(wxScrolledCanvas& canvas, wxRect& current, const wxRect& next);
