#pragma once

#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>

#include "construct/TMyConstructLayout.h"
#include "construct/TMyElementKey.h"

class wxWindow;

// The pane that shows the construct on its canvas. This is the interface the
// main frame uses; the canvas, construct and editing arrive with the pane
// itself, until then the pane shows an empty construct.
class TMyImagePane {
public:
    // The canvas is created as a child of `parent`. Callbacks, in this order:
    // the selection changed, the construct's state changed (edit, undo, save),
    // the zoom changed.
    TMyImagePane(wxWindow* parent, std::function<void()> selectionChanged, std::function<void()> stateChanged,
                 std::function<void()> zoomChanged);
    ~TMyImagePane();
    TMyImagePane(const TMyImagePane&) = delete;
    TMyImagePane& operator=(const TMyImagePane&) = delete;

    wxWindow* GetCanvas() const;

    bool IsEmpty() const;
    // The construct equals the file last written (an empty construct always is).
    bool IsSaved() const;
    // The path the construct was last saved to; empty while it is untitled.
    const wxString& GetFileName() const;
    // The directory of the last output file, ending in a path separator.
    const wxString& GetOutputDir() const;
    // Stores `directory` with a trailing path separator, or empty when it
    // cannot be opened as a directory.
    void SetOutputDir(const wxString& directory);
    // The display zoom as a fraction (0.1 is 10 %).
    double GetZoom() const;

    bool IsGridShown() const;
    void ShowGrid(bool show);

    // The selected elements, column first.
    const std::set<TMyElementKey>& GetSelection() const;
    // What the status line shows of the element at `key`; none for an empty cell.
    std::optional<TMyElementGeometry> GetElementGeometry(const TMyElementKey& key) const;

    // Takes over the options that changed in the options dialog.
    void ApplyOptions();
    // Accepts file drops on the canvas while a drag from the folder pane runs.
    void EnableFileDrop(bool enable);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
