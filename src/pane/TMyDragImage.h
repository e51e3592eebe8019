#pragma once

#include <functional>
#include <memory>
#include <set>

#include "construct/TMyElementKey.h"
#include "pane/TMyDrawObjBase.h"

class TMyConstruct;
class TMyConstructLayout;

// Dragging an element with the left button: the element is lifted out of its
// cell and follows the pointer, the cell it would land in is highlighted, and
// on release it moves there (an empty cell, a new first or last column or
// row) or swaps with the element there.
class TMyDragImage : public TMyDrawObjBase {
public:
    // The pane's SetSelection(keys, add, toggle).
    using SelectionCallback = std::function<void(const std::set<TMyElementKey>&, bool, bool)>;
    // The pane's DropElement(x, y, key): a display point and the dragged key.
    using DropCallback = std::function<bool(int, int, const TMyElementKey&)>;

    TMyDragImage(wxScrolledCanvas* canvas, const TMyConstruct& construct, const TMyConstructLayout& layout,
                 SelectionCallback setSelection, DropCallback dropElement);
    ~TMyDragImage() override;

    // The lifted element's empty cell, the target highlight and the element
    // at the pointer, while a drag runs.
    void Draw(wxDC& dc) override;

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};
