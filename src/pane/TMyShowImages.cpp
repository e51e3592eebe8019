/*
 * Draws the construct by handing the device context and the construct to the layout.
 */
#include "pane/TMyShowImages.h"

#include "construct/TMyConstructLayout.h"

TMyShowImages::TMyShowImages(const TMyConstruct& construct, const TMyConstructLayout& layout)
    : m_construct(construct), m_layout(layout)
{
}

void TMyShowImages::Draw(wxDC& dc)
{
    m_layout.DrawDisplay(dc, m_construct);
}
