/*
 * Installs a file drop target on the canvas for as long as a TMyDropFile lives. The target turns
 * the toolkit's drag-over, leave and drop calls into a highlighted cell and a call to the pane's
 * drop callback. The target holds a raw pointer back to the Impl, and the Impl keeps a non-owning
 * pointer to the target, which the canvas owns once it is set.
 */
#include "pane/TMyDropFile.h"

#include <wx/dc.h>
#include <wx/dnd.h>

#include "base/TMyAppStrings.h"
#include "app/TMyAppWindows.h"
#include "construct/TMyConstructLayout.h"

class TMyDropFile::Impl {
public:
    Impl(wxScrolledCanvas* canvas, const TMyConstructLayout& layout, DropCallback dropFile)
        : m_canvas(canvas), m_layout(layout), m_dropFile(std::move(dropFile))
    {
        m_target = new FileDropTarget(this);
        m_canvas->SetDropTarget(m_target);
    }

    // The canvas deletes the target it holds.
    ~Impl() { m_canvas->SetDropTarget(nullptr); }

    // Not copyable, because the installed drop target points at this very Impl.
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    void Draw(wxDC& dc)
    {
        // Nothing is drawn while no drag is over the canvas, since the highlight is then empty.
        if (m_highlight.width <= 0 || m_highlight.height <= 0)
            return;
        TMyDrawStyleScope style(dc, GetAppStrings().StyleDropTarget);
        dc.DrawRectangle(style.StrokeRect(m_highlight));
    }

    wxFileDropTarget* GetDropTarget() const { return m_target; }

private:
    class FileDropTarget : public wxFileDropTarget {
    public:
        explicit FileDropTarget(Impl* impl) : m_impl(impl) {}

        // Files are copied into the construct, never moved, whatever the
        // source proposes.
        wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult) override
        {
            // Answered on every move; an empty drop cell refuses the drop with wxDragNone.
            return m_impl->Highlight(wxPoint(x, y)) ? wxDragCopy : wxDragNone;
        }

        void OnLeave() override { m_impl->ClearHighlight(); }

        // Only the first file of a multi-file drop is used.
        bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& filenames) override
        {
            bool dropped = false;
            if (!filenames.empty()) {
                // The toolkit reports client coordinates, while the pane's callback takes display
                // ones.
                const wxPoint point = ToDisplay(*m_impl->m_canvas, wxPoint(x, y));
                dropped = m_impl->m_dropFile(point.x, point.y, filenames[0]);
            }
            // The highlight goes whether the drop succeeded or not.
            m_impl->ClearHighlight();
            return dropped;
        }

    private:
        Impl* m_impl;
    };

    // Highlights the cell under a client point; false where nothing would land.
    bool Highlight(const wxPoint& client)
    {
        // This uses the one-argument DropCellRect, unlike the element drag, which also passes the
        // dragged size.
        ReplaceDisplayRect(*m_canvas, m_highlight, m_layout.DropCellRect(ToDisplay(*m_canvas, client)));
        return !m_highlight.IsEmpty();
    }

    void ClearHighlight() { ReplaceDisplayRect(*m_canvas, m_highlight, wxRect()); }

    wxScrolledCanvas* m_canvas;
    const TMyConstructLayout& m_layout;
    DropCallback m_dropFile;
    wxRect m_highlight;
    // Not owned here; valid only while it stays installed on the canvas.
    FileDropTarget* m_target;
};

TMyDropFile::TMyDropFile(wxScrolledCanvas* canvas, const TMyConstructLayout& layout, DropCallback dropFile)
    : m_impl(std::make_unique<Impl>(canvas, layout, std::move(dropFile)))
{
}

TMyDropFile::~TMyDropFile() = default;

void TMyDropFile::Draw(wxDC& dc)
{
    m_impl->Draw(dc);
}

wxFileDropTarget* TMyDropFile::GetDropTarget() const
{
    return m_impl->GetDropTarget();
}
