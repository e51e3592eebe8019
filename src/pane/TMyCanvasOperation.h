#pragma once

#include <wx/gdicmn.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "image/TMyAlignTrimValue.h"
#include "construct/TMyAlignTrimValues.h"
#include "construct/TMyElementKey.h"
#include "pane/TMyDrawObjBase.h"

class TMyConstruct;
class TMyConstructLayout;
class wxDialog;

// The canvas operation that runs while the align/trim dialog is open; the
// pane forwards the dialog's values to it.
class TMyAlignTrimOperation : public TMyDrawObjBase {
public:
    virtual TMyAlignTrimValues GetValues() const = 0;
    // Sets the determined sides on every selected element through the pane.
    virtual void Apply(const TMyAlignPair& align, const TMyTrimPair& trim) = 0;
    // Gives every selected element back the values it had when the operation began.
    virtual void Restore() = 0;
};

// The canvas operation that runs while the split dialog is open.
class TMySplitOperation : public TMyDrawObjBase {
public:
    // The range of split positions: (width, height) in output pixels.
    virtual wxSize GetSplitRange() const = 0;
    // The preview lines: directions on or off and offsets from the cell centres.
    virtual void SetPositions(bool verticalOn, bool horizontalOn, int verticalPosition, int horizontalPosition) = 0;
    // Splits the construct at the current positions through the pane.
    virtual void Commit() = 0;
};

// What the pane hands to the canvas operation it creates for a dialog. The
// references stay valid for the operation's lifetime; the two callbacks are
// the pane's only ways of changing the construct during an operation.
struct TMyOperationContext {
    wxScrolledCanvas* canvas;
    const TMyConstruct& construct;
    const TMyConstructLayout& layout;
    const std::set<TMyElementKey>& selection;
    // The pane's ApplyAlignTrim(key, align flags, trims).
    std::function<void(const TMyElementKey&, const TMyAlignFlags&, const TMyTrims&)> applyAlignTrim;
    // The pane's ApplySplit(columns, rows, column offset, row offset).
    std::function<void(const std::vector<std::uint64_t>&, const std::vector<std::uint64_t>&, int, int)> applySplit;
};

// Makes the canvas operation for an operation dialog: a TMyAlignTrimOperation
// for the align/trim dialog, a TMySplitOperation for the split dialog, null
// for any other dialog.
using TMyOperationFactory =
    std::function<std::unique_ptr<TMyDrawObjBase>(const TMyOperationContext& context, wxDialog* dialog)>;
