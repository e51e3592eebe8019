#pragma once

#include <functional>
#include <memory>
#include <set>

#include "construct/TMyElementKey.h"
#include "pane/TMyDrawObjBase.h"

class TMyConstruct;
class TMyConstructLayout;

// Selection with the mouse: a left press on an element selects it (with
// Control toggles it), a left press on empty space (or any press with Alt)
// clears the selection and draws a rubber band that selects the elements whose
// cells it encloses, and a right press selects the element under the pointer
// for the context menu.
class TMySelectImages : public TMyDrawObjBase {
public:
    // The pane's SetSelection(keys, add, toggle).
    using SelectionCallback = std::function<void(const std::set<TMyElementKey>&, bool, bool)>;

    TMySelectImages(wxScrolledCanvas* canvas, const TMyConstruct& construct, const TMyConstructLayout& layout,
                    SelectionCallback setSelection);
    ~TMySelectImages() override;

    // The rubber band while one is drawn.
    void Draw(wxDC& dc) override;

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};
