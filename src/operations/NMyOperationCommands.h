#pragma once

#include <functional>
#include <memory>

#include "pane/TMyCanvasOperation.h"

class TMyImagePane;
class wxDialog;

// The operations with a dialog as the main frame runs them, and the canvas
// operations the image pane makes for their dialogs.
namespace NMyOperationCommands {

// For TMyImagePane::SetOperationFactory: TMyAlignTrimOp for the align/trim
// dialog, TMySplitOp for the split dialog, null for any other dialog.
std::unique_ptr<TMyDrawObjBase> CreateCanvasOperation(const TMyOperationContext& context, wxDialog* dialog);

// "Align and trim": runs the dialog over the selected elements of `pane`
// with a live preview, then records one history step (OK, true) or gives
// every element its previous values back (Cancel, false). `onDialog` is told
// of the dialog when it opens and of null when it closes; it must hand the
// dialog to the pane's SetOperation and keep the main window from closing
// and from changing the construct meanwhile.
bool RunAlignTrim(TMyImagePane& pane, const std::function<void(wxDialog*)>& onDialog);

// "Split": runs the dialog with the split lines previewed on the canvas,
// then splits the selected columns and rows and records one history step
// (OK, true) or changes nothing (Cancel, false). `onDialog` as above.
bool RunSplit(TMyImagePane& pane, const std::function<void(wxDialog*)>& onDialog);

// "Spacing": runs the dialog with the construct previewed at the spacing it
// shows, then keeps that spacing, recorded as one history step when it
// differs from the one before (OK, true), or shows the construct as before
// (Cancel, false). `onDialog` as above.
bool RunSpacing(TMyImagePane& pane, const std::function<void(wxDialog*)>& onDialog);

} // namespace NMyOperationCommands
