#pragma once

#include <wx/string.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>

#include "construct/TMyElementKey.h"
#include "construct/TMySpacing.h"
#include "image/TMyAlignTrimValue.h"
#include "image/TMyImageData.h"

// The document the user edits: a sparse grid of elements keyed by cell, its
// spacing, the zoom at which the elements' display images were made, and the
// undo history of grid and spacing. Every change made through these
// operations is recorded only when the caller pushes a history entry
// afterwards. GUI thread only.
class TMyConstruct {
public:
    using ElementMap = std::map<TMyElementKey, TMyImageData>;

    // Without spacing, or with `spacing` from the start (the first history
    // entry holds it too).
    TMyConstruct();
    explicit TMyConstruct(const TMySpacing& spacing);
    ~TMyConstruct();
    TMyConstruct(const TMyConstruct&) = delete;
    TMyConstruct& operator=(const TMyConstruct&) = delete;

    bool IsEmpty() const;
    // Removes every element (not recorded in the history until Push); the
    // spacing stays.
    void Clear();
    const TMySpacing& GetSpacing() const;
    // Not recorded in the history until Push.
    void SetSpacing(const TMySpacing& spacing);
    double GetZoom() const;
    // Every element in key order (column first, then row).
    const ElementMap& GetElements() const;
    // The element at `key`, or an empty handle when the cell is empty.
    const TMyImageData& FindElement(const TMyElementKey& key) const;

    // Places the file at `key`, first inserting a column and/or row before the
    // first one when the flags say so. Without flags an element already there
    // is replaced (inheriting its rotation, align flags and trims when the
    // DropFileInheritProperty option is on). False, with nothing changed, when
    // the file cannot be read or inherited trims do not fit the new picture.
    bool PutFile(TMyInsertFlags flags, const wxString& path, const TMyElementKey& key);
    // Puts a ready record at `key`, replacing any element there: no
    // insertion, no inheritance, no check (rebuilding a construct from a layout).
    void PutElement(const TMyElementKey& key, const TMyImageData& element);
    // Erases the element at `key` and removes its column and row when they
    // are left empty, renumbering the cells after them.
    TMyRemovedFlags EraseElement(const TMyElementKey& key);
    // Erases exactly the elements at `keys` and removes every column and row
    // they leave empty, however the removals renumber one another.
    void EraseElements(const std::set<TMyElementKey>& keys);
    // Exchanges two cells; a lone element moves to the empty cell and its old
    // column and row are removed when left empty (reported as for EraseElement).
    TMyRemovedFlags SwapCells(const TMyElementKey& source, const TMyElementKey& target);
    // Moves (or swaps) the element at `source` onto `target` after inserting
    // the flagged column and row; `target` becomes the moved element's final cell.
    void MoveElement(TMyInsertFlags flags, TMyElementKey source, TMyElementKey& target);
    // A quarter turn, right (clockwise) or left; nothing for an empty cell.
    void RotateElement(const TMyElementKey& key, bool right);
    // Overwrites align flags and trims; nothing for an empty cell.
    void SetAlignTrim(const TMyElementKey& key, const TMyAlignFlags& align, const TMyTrims& trims);
    // Cuts column `column` (output width `cellWidth`) in two at `offset` output
    // pixels right of its centre; the written picture stays the same.
    void SplitColumn(std::uint64_t column, int cellWidth, int offset);
    // The same for row `row` (output height `cellHeight`), `offset` below its centre.
    void SplitRow(std::uint64_t row, int cellHeight, int offset);

    // History. A new construct has one entry {zoom 0, no element, its
    // spacing}, current and saved.
    // Records the elements and the spacing as a new entry after the current one.
    void Push();
    // Restore the previous / next entry; check CanUndo / CanRedo first.
    void Undo();
    void Redo();
    bool CanUndo() const;
    bool CanRedo() const;
    // The current entry is the one last written to a file.
    void MarkSaved();
    bool IsSaved() const;
    // Names the current entry: each Push gives a new name, and Undo and Redo
    // come back to an entry's own. The same name means the same elements
    // (apart from an operation's preview, which is not pushed yet).
    std::uint64_t GetStepId() const;
    // Reloads every element at `zoom` and gives the current entry the
    // reloaded pictures; what the entry recorded of align flags, trims and
    // spacing stays, so that a preview a dialog shows meanwhile is never
    // recorded. Adds no entry.
    void SetZoom(double zoom);
    // Applies changed options: placeholder colour, undo depth, and a new
    // background colour, which transparent pictures are read again over.
    void ApplyOptions();
    // Keeps at most UndoRedoMaximum undo steps while the current entry is the last.
    void TrimHistory();

private:
    // Makes the entry after (`forward`) or before the current one current and
    // restores it; Undo and Redo differ only in the direction.
    void StepHistory(bool forward);

    struct Snapshot;
    class Impl;
    std::unique_ptr<Impl> m_impl;
};
