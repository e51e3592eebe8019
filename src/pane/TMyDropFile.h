#pragma once

#include <wx/string.h>

#include <functional>
#include <memory>

#include "pane/TMyDrawObjBase.h"

class TMyConstructLayout;
class wxFileDropTarget;

// The canvas as a drop target for files: highlights the cell a drop would
// land in (a cell, or a new first or last column or row) and hands the first
// dropped file to the pane.
class TMyDropFile : public TMyDrawObjBase {
public:
    // The pane's DropFile(x, y, path): a display point and the file's path.
    using DropCallback = std::function<bool(int, int, const wxString&)>;

    // Installs the drop target on the canvas; the destructor removes it.
    TMyDropFile(wxScrolledCanvas* canvas, const TMyConstructLayout& layout, DropCallback dropFile);
    ~TMyDropFile() override;

    // The highlight of the cell under a drag.
    void Draw(wxDC& dc) override;

    // The drop target this object installed on the canvas.
    wxFileDropTarget* GetDropTarget() const;

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};
