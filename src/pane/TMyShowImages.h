#pragma once

#include "pane/TMyDrawObjBase.h"

class TMyConstruct;
class TMyConstructLayout;

// The construct at display zoom: the grid on the background colour with every
// element's trimmed image placed in its cell.
class TMyShowImages : public TMyDrawObjBase {
public:
    TMyShowImages(const TMyConstruct& construct, const TMyConstructLayout& layout);
    void Draw(wxDC& dc) override;

private:
    const TMyConstruct& m_construct;
    const TMyConstructLayout& m_layout;
};
