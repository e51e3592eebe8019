/*
 * Runs each dialog-driven command on an image pane. For the whole command, the canvas is
 * double-buffered and the pane is given the factory that builds a canvas operation for the dialog
 * once it is open. A controller is then wired to the pane's preview and frame-hiding methods,
 * loaded from the pane and run. The pane's matching End method gets the result while the
 * controller still exists. The factory picks the operation by the dialog's dynamic type.
 */
#include "operations/NMyOperationCommands.h"

#include "base/NMyCommonUtility.h"
#include "operations/TMyAlignTrim.h"
#include "operations/TMyAlignTrimOp.h"
#include "operations/TMyDialogAlignTrim.h"
#include "operations/TMyDialogSplit.h"
#include "operations/TMySpacingEditor.h"
#include "operations/TMySplit.h"
#include "operations/TMySplitOp.h"
#include "pane/TMyImagePane.h"

using NMyCommonUtility::CreateClosure;

namespace {

// The canvas is double-buffered for the whole command, so the live preview
// and the dragged handles draw without flicker.
class TMyDoubleBufferScope {
public:
    // Buffering is turned on at construction and off at destruction, so every way out of a Run
    // function switches it off again.
    explicit TMyDoubleBufferScope(wxWindow* window) : m_window(window) { m_window->SetDoubleBuffered(true); }
    ~TMyDoubleBufferScope() { m_window->SetDoubleBuffered(false); }
    // A copy's destructor would turn buffering off a second time.
    TMyDoubleBufferScope(const TMyDoubleBufferScope&) = delete;
    TMyDoubleBufferScope& operator=(const TMyDoubleBufferScope&) = delete;

private:
    wxWindow* m_window;
};

} // namespace

namespace NMyOperationCommands {

std::unique_ptr<TMyDrawObjBase> CreateCanvasOperation(const TMyOperationContext& context, wxDialog* dialog)
{
    if (auto* split = dynamic_cast<TMyDialogSplit*>(dialog))
        return std::make_unique<TMySplitOp>(context, split);
    if (auto* alignTrim = dynamic_cast<TMyDialogAlignTrim*>(dialog))
        return std::make_unique<TMyAlignTrimOp>(context, alignTrim);
    // A dialog of neither type, null included, gets no canvas operation.
    return nullptr;
}

bool RunAlignTrim(TMyImagePane& pane, const std::function<void(wxDialog*)>& onDialog)
{
    TMyDoubleBufferScope buffering(pane.GetCanvas());
    // This is set before the controller is built, because the controller's constructor hands its
    // dialog to onDialog at once, and onDialog passes it to the pane's SetOperation.
    pane.SetOperationFactory(CreateCanvasOperation);
    TMyAlignTrim controller(CreateClosure(&TMyImagePane::PreviewAlignTrim, &pane),
                            CreateClosure(&TMyImagePane::SetSelectingFrameHidden, &pane), onDialog);
    const TMyAlignTrimValues values = pane.GetAlignTrimValues();
    // The size limit goes in before the trims, because SetTrim derives the controls' maximums from
    // the state.
    controller.SetSizeLimit(values.sizeLimit.x, values.sizeLimit.y);
    controller.SetAlign(values.align);
    controller.SetTrim(values.trim);
    const bool ok = controller.Run();
    // The controller is destroyed at the closing brace, after EndAlignTrim, and its destructor
    // then hands null to onDialog.
    pane.EndAlignTrim(ok);
    return ok;
}

bool RunSplit(TMyImagePane& pane, const std::function<void(wxDialog*)>& onDialog)
{
    TMyDoubleBufferScope buffering(pane.GetCanvas());
    pane.SetOperationFactory(CreateCanvasOperation);
    TMySplit controller(CreateClosure(&TMyImagePane::PreviewSplit, &pane),
                        CreateClosure(&TMyImagePane::SetSelectingFrameHidden, &pane), onDialog);
    const wxSize range = pane.GetSplitRange();
    controller.SetSizeLimit(range.x, range.y);
    const bool ok = controller.Run();
    pane.EndSplit(ok);
    return ok;
}

bool RunSpacing(TMyImagePane& pane, const std::function<void(wxDialog*)>& onDialog)
{
    TMyDoubleBufferScope buffering(pane.GetCanvas());
    pane.SetOperationFactory(CreateCanvasOperation);
    // This is taken before the editor previews anything, so EndSpacing receives the original
    // spacing whichever button ends the dialog.
    const TMySpacing before = pane.GetSpacing();
    TMySpacingEditor editor(before, CreateClosure(&TMyImagePane::PreviewSpacing, &pane),
                            CreateClosure(&TMyImagePane::SetSelectingFrameHidden, &pane), onDialog);
    const bool ok = editor.Run();
    pane.EndSpacing(before, ok);
    return ok;
}

} // namespace NMyOperationCommands
