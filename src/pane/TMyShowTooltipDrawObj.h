#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <memory>

#include "pane/TMyDrawObjBase.h"

class TMyConstruct;
class TMyConstructLayout;
class TMyShowToolTip;

// The image pane's drawing object for tooltips over the canvas: it gives the
// source path of the element image under the pointer to the delayed tip of
// TMyShowToolTip (TMyShowToolTip.h). Paints nothing.
class TMyShowTooltip : public TMyDrawObjBase {
public:
    // Throws std::runtime_error when the tip window cannot be created.
    TMyShowTooltip(wxScrolledCanvas* canvas, const TMyConstruct& construct, const TMyConstructLayout& layout);
    ~TMyShowTooltip() override;

    void Draw(wxDC& dc) override;

    // For a client point over an element's image: that image's client
    // rectangle and the element's path; otherwise both stay untouched.
    void ProvideText(const wxPoint& pos, wxRect& rect, wxString& text);

    const TMyShowToolTip& GetToolTip() const;

private:
    wxScrolledCanvas* m_canvas;
    const TMyConstruct& m_construct;
    const TMyConstructLayout& m_layout;
    std::unique_ptr<TMyShowToolTip> m_toolTip;
};
