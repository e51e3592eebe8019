/*
 * Builds the "Spacing" dialog in the same order as the other operation dialogs: window, then
 * layout, then Impl, whose base places and shows the fitted dialog. The layout is a two-column
 * grid of labels and spin controls for the column gutter, row gutter and margin, then a "Same for
 * both gutters" check box and the shared foot. Impl persists both check boxes. The destructor
 * drops Impl first, so their states are saved while they still exist.
 */
#include "operations/TMyDialogSpacing.h"

#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "base/TMyAppStrings.h"
#include "operations/TMyDialogControls.h"
#include "operations/TMyDialogImplBase.h"
#include "settings/TMyRegValues.h"

const wxWindowID TMyDialogSpacing::ID_CHECKBOX_HIDESELECTINGFRAME = wxNewId();
const wxWindowID TMyDialogSpacing::ID_CHECKBOX_SPACINGSAMEGUTTERS = wxNewId();
const wxWindowID TMyDialogSpacing::ID_SPINCTRL_SPACINGCOLUMNS = wxNewId();
const wxWindowID TMyDialogSpacing::ID_SPINCTRL_SPACINGMARGIN = wxNewId();
const wxWindowID TMyDialogSpacing::ID_SPINCTRL_SPACINGROWS = wxNewId();
const wxWindowID TMyDialogSpacing::ID_STATICTEXT_SPACINGCOLUMNS = wxNewId();
const wxWindowID TMyDialogSpacing::ID_STATICTEXT_SPACINGMARGIN = wxNewId();
const wxWindowID TMyDialogSpacing::ID_STATICTEXT_SPACINGROWS = wxNewId();

namespace {

// A label and its spin control, which offers 0 .. SpacingMaximum.
wxSpinCtrl* AddLabelledSpin(wxWindow* parent, wxFlexGridSizer* grid, wxWindowID labelId, const wxString& label,
                            const char* labelName, wxWindowID spinId, const char* spinName)
{
    // Label first, spin second: with two columns, each call fills one grid row. Width 0 gives the
    // default width, widened to fit six characters.
    auto* text = new wxStaticText(parent, labelId, label, wxDefaultPosition, wxDefaultSize, 0, labelName);
    auto* spin = CreateSpinCtrl(parent, spinId, 0, GetAppStrings().SpacingMaximum, 0, spinName);
    grid->Add(text, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    grid->Add(spin, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    return spin;
}

} // namespace

class TMyDialogSpacing::Impl {
public:
    explicit Impl(TMyDialogSpacing* dialog);

private:
    TMyDialogImplBase m_base;
};

TMyDialogSpacing::TMyDialogSpacing(wxWindow* parent, wxWindowID, const wxPoint&, const wxSize&)
{
    Create(parent, wxID_ANY, _("Spacing"), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "wxID_ANY");
    CreateLayout();
    impl = std::make_unique<Impl>(this);
}

TMyDialogSpacing::~TMyDialogSpacing()
{
    impl.reset();
}

void TMyDialogSpacing::CreateLayout()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* boxSizer = new wxStaticBoxSizer(wxVERTICAL, this, _("Gutters and margin"));
    wxStaticBox* box = boxSizer->GetStaticBox();

    auto* grid = new wxFlexGridSizer(3, 2, 0, 0);
    // Only the label column grows, so when the box widens the spin controls keep their width at
    // the right edge.
    grid->AddGrowableCol(0);
    SpinCtrlSpacingColumns = AddLabelledSpin(box, grid, ID_STATICTEXT_SPACINGCOLUMNS, _("Column gutter [pixels]"),
                                             "ID_STATICTEXT_SPACINGCOLUMNS", ID_SPINCTRL_SPACINGCOLUMNS,
                                             "ID_SPINCTRL_SPACINGCOLUMNS");
    SpinCtrlSpacingRows = AddLabelledSpin(box, grid, ID_STATICTEXT_SPACINGROWS, _("Row gutter [pixels]"),
                                          "ID_STATICTEXT_SPACINGROWS", ID_SPINCTRL_SPACINGROWS,
                                          "ID_SPINCTRL_SPACINGROWS");
    SpinCtrlSpacingMargin = AddLabelledSpin(box, grid, ID_STATICTEXT_SPACINGMARGIN, _("Margin [pixels]"),
                                            "ID_STATICTEXT_SPACINGMARGIN", ID_SPINCTRL_SPACINGMARGIN,
                                            "ID_SPINCTRL_SPACINGMARGIN");
    boxSizer->Add(grid, 0, wxEXPAND);
    // The check box sits below the grid and, like the spins, is a child of the static box.
    CheckBoxSpacingSameGutters = new wxCheckBox(box, ID_CHECKBOX_SPACINGSAMEGUTTERS, _("Same for both gutters"),
                                                wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                                                "ID_CHECKBOX_SPACINGSAMEGUTTERS");
    boxSizer->Add(CheckBoxSpacingSameGutters, 0, wxALL | wxALIGN_LEFT, 5);
    top->Add(boxSizer, 1, wxALL | wxEXPAND, 5);

    CheckBoxHideSelectingFrame = AddHideFrameAndButtons(this, top, ID_CHECKBOX_HIDESELECTINGFRAME);

    SetSizer(top);
    // Fit and SetSizeHints make the fitted size the minimum, which is also the size the stored
    // placement keeps.
    top->Fit(this);
    top->SetSizeHints(this);
}

TMyDialogSpacing::Impl::Impl(TMyDialogSpacing* dialog) : m_base(dialog, GetAppStrings().RegKeyDialogSpacing)
{
    const TMyAppStrings& strings = GetAppStrings();
    TMyRegValues::Initiator initiator(m_base.GetRegValues());
    // When nothing is stored, the hide-frame box starts unchecked (0) and the same-gutters box
    // starts checked (1). CheckBoxValueSet needs each box to outlive the values, and the
    // destructor ensures this by resetting Impl before the window goes.
    initiator.Add(CheckBoxValueSet(dialog->CheckBoxHideSelectingFrame, strings.ValHideSelectingFrame, 0));
    initiator.Add(CheckBoxValueSet(dialog->CheckBoxSpacingSameGutters, strings.ValSpacingSameGutters, 1));
}
