#pragma once

#include <wx/gdicmn.h>

#include <vector>

#include "pane/TMyDrawObjBase.h"

// A thick frame inside the cell of every selected element.
class TMyShowSelects : public TMyDrawObjBase {
public:
    // `frames` are the pane's selection frames, kept current by the pane.
    explicit TMyShowSelects(const std::vector<wxRect>& frames);
    void Draw(wxDC& dc) override;

private:
    const std::vector<wxRect>& m_frames;
};
