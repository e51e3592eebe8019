#pragma once

#include "pane/TMyDrawObjBase.h"

class TMyConstructLayout;

// Column and row lines over the construct, labelled with their sizes in
// output (full-resolution) pixels, and the output size of the whole picture
// in the top-left corner.
class TMyShowGrid : public TMyDrawObjBase {
public:
    explicit TMyShowGrid(const TMyConstructLayout& layout);
    void Draw(wxDC& dc) override;

private:
    const TMyConstructLayout& m_layout;
};
