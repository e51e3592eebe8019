#pragma once

#include <memory>

#include "pane/TMyCanvasOperation.h"

class TMyDialogAlignTrim;

// A side of an element's rectangle, the press index of the align/trim
// operation: 0 is no side.
enum TMyRectSide : int { RectSideNone, RectSideNorth, RectSideEast, RectSideSouth, RectSideWest };

// The canvas side of the align/trim dialog. It computes the values the dialog
// starts from, applies the dialog's values to the selected elements and
// restores them, hatches the canvas while the pointer is on it, and shows the
// selected element under the pointer with its edges as drag handles: dragging
// an edge changes that side's trim through the dialog's spin control, which
// then applies it to every selected element.
class TMyAlignTrimOp : public TMyAlignTrimOperation {
public:
    TMyAlignTrimOp(const TMyOperationContext& context, TMyDialogAlignTrim* dialog);
    ~TMyAlignTrimOp() override;

    TMyAlignTrimValues GetValues() const override;
    void Apply(const TMyAlignPair& align, const TMyTrimPair& trim) override;
    void Restore() override;
    void Draw(wxDC& dc) override;
    // The copy under the pointer is made again at the new scale.
    void ZoomChanged() override;

    class Impl;

private:
    std::unique_ptr<Impl> m_impl;
};
