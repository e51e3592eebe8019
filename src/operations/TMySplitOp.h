#pragma once

#include <memory>

#include "pane/TMyCanvasOperation.h"

class TMyDialogSplit;

// The canvas side of the split dialog. It offers the range of split
// positions for the selected columns and rows, draws the split lines through
// them at the dialog's positions, lets the user drag a line (the dialog's
// spin control follows and reports every step), and splits the construct
// when the dialog ends with OK.
class TMySplitOp : public TMySplitOperation {
public:
    TMySplitOp(const TMyOperationContext& context, TMyDialogSplit* dialog);
    ~TMySplitOp() override;

    wxSize GetSplitRange() const override;
    void SetPositions(bool verticalOn, bool horizontalOn, int verticalPosition, int horizontalPosition) override;
    void Commit() override;
    void Draw(wxDC& dc) override;
    // The lines follow the columns and rows to their new display places.
    void ZoomChanged() override;

    class Impl;

private:
    std::unique_ptr<Impl> m_impl;
};
