#pragma once

#include <wx/scrolwin.h>
#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>

#include "construct/TMyConstructLayout.h"
#include "construct/TMyElementKey.h"
#include "construct/TMySpacing.h"
#include "pane/TMyCanvasOperation.h"

class TMyDrawObjBase;
class TMyLayoutDocument;
struct TMyLayoutOpenReport;
class TMyImageData;
class wxDialog;
class wxWindow;

// The pane that shows the construct on a scrolled canvas at one of nine zoom
// steps and lets the user select, drag and drop elements on it, with the
// editing commands of the construct and its undo history.
//
// Destroy the pane before its parent window: the canvas is a child of that
// window, and the pane's interactions are pushed onto it.
class TMyImagePane {
public:
    // The canvas is created as a child of `parent`. Callbacks, in this order:
    // the selection changed; the view changed (after every layout update and
    // after a save); the zoom step changed.
    TMyImagePane(wxWindow* parent, std::function<void()> selectionChanged, std::function<void()> viewChanged,
                 std::function<void()> zoomChanged);
    ~TMyImagePane();
    TMyImagePane(const TMyImagePane&) = delete;
    TMyImagePane& operator=(const TMyImagePane&) = delete;

    wxScrolledCanvas* GetCanvas() const;

    // View.
    void ZoomIn();
    void ZoomOut();
    // Reads every element again at the current zoom.
    void RefreshView();
    bool CanZoomIn() const;
    bool CanZoomOut() const;
    // The display zoom as a fraction (0.1 is 10 %).
    double GetZoom() const;
    bool IsGridShown() const;
    void ShowGrid(bool show);
    // Hides the selection frames (and the grid with them) while an operation
    // dialog asks for it.
    void SetSelectingFrameHidden(bool hide);

    // Selection.
    void SelectAll();
    // Selects the elements at `keys`; keys of empty cells are left out.
    void Select(const std::set<TMyElementKey>& keys);
    bool HasSelection() const;
    // The selected elements, column first.
    const std::set<TMyElementKey>& GetSelection() const;

    // Accepts file drops on the canvas while a drag from the folder pane runs
    // (always, with the DropFileAcceptFromOthers option on).
    void EnableFileDrop(bool enable);
    // Takes over the options that changed in the options dialog.
    void ApplyOptions();
    // Enters operation mode with an operation dialog (the canvas then belongs
    // to that dialog's canvas operation, if it has one), or leaves it with null.
    void SetOperation(wxDialog* dialog);
    // How SetOperation makes the canvas operation for a dialog; until one is
    // set, operation mode has no canvas operation.
    void SetOperationFactory(TMyOperationFactory factory);

    // Editing. Every command that changes the construct records one history step.
    // An empty construct with the options' spacing for new constructs.
    void New();
    void Undo();
    void Redo();
    // A quarter turn of every selected element, right (clockwise) or left.
    void RotateSelected(bool right);
    void EraseSelected();
    // Replaces the construct by the layout's elements, shown at the zoom step
    // nearest to the layout's zoom, as one history step; the construct is
    // titled `fileName` afterwards (untitled when it is empty) and unsaved.
    // What opening met, for the caller to tell.
    TMyLayoutOpenReport OpenLayout(const TMyLayoutDocument& document, const wxString& fileName = wxString());
    // The construct as a layout, with the current zoom.
    TMyLayoutDocument GetLayout() const;
    // Writes the construct at full resolution to `path` (the format follows the
    // extension); on success the construct is saved and titled `path`.
    bool Save(const wxString& path);
    // Why the construct cannot be saved to `path`, known before anything is
    // written (TMyConstructLayout::SaveRefusal); empty when nothing forbids it.
    wxString SaveRefusal(const wxString& path) const;

    // Align/trim and split dialogs, forwarded to the running canvas operation;
    // without the matching operation there is nothing to act on.
    TMyAlignTrimValues GetAlignTrimValues() const;
    // Applies the values to the selected elements without recording a step.
    void PreviewAlignTrim(const TMyAlignPair& align, const TMyTrimPair& trim);
    // Records the previewed values (commit) or restores the elements.
    void EndAlignTrim(bool commit);
    wxSize GetSplitRange() const;
    void PreviewSplit(bool verticalOn, bool horizontalOn, int verticalPosition, int horizontalPosition);
    // Splits the selected columns and rows (commit) and records the step.
    void EndSplit(bool commit);
    // The spacing dialog: shows the construct with `spacing` without
    // recording a step; then records the shown spacing as one step when it
    // differs from `before` (commit), or shows `before` again.
    const TMySpacing& GetSpacing() const;
    void PreviewSpacing(const TMySpacing& spacing);
    void EndSpacing(const TMySpacing& before, bool commit);

    // Queries.
    bool IsEmpty() const;
    // The construct equals the file last written (an empty construct always is).
    bool IsSaved() const;
    // Names the history step the construct is at (see TMyConstruct::GetStepId).
    std::uint64_t GetStepId() const;
    bool CanUndo() const;
    bool CanRedo() const;
    // The element at `key`; the empty handle for an empty cell.
    const TMyImageData& FindElement(const TMyElementKey& key) const;
    // Output width of a column's cells and output height of a row's; 0 beyond the grid.
    int GetColumnWidth(std::uint64_t column) const;
    int GetRowHeight(std::uint64_t row) const;
    // What the status line shows of the element at `key`; none for an empty cell.
    std::optional<TMyElementGeometry> GetElementGeometry(const TMyElementKey& key) const;
    // The path the construct was last saved to; empty while it is untitled.
    const wxString& GetFileName() const;
    // The directory of the last output file, ending in a path separator.
    const wxString& GetOutputDir() const;
    // Stores `directory` with a trailing path separator, or empty when it
    // cannot be opened as a directory.
    void SetOutputDir(const wxString& directory);

    // The drawing object of a kind (TMyDrawObjKind); null when absent.
    TMyDrawObjBase* FindDrawObj(int kind) const;

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};
