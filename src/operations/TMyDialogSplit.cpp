/*
 * Builds the "Split" dialog's controls and sizers, and ties three of its check boxes to persisted
 * values through Impl. The constructor creates the window first, then the controls, then Impl, so
 * Impl only ever reaches controls that already exist. Impl registers two value sets with its
 * base's registry values: the hide-frame flag, paired with 0, and the two direction flags, each
 * paired with 1. Its load closures turn any nonzero number into a checked box and its save
 * closures write the boxes back as exactly 0 or 1.
 */
#include "operations/TMyDialogSplit.h"

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>

#include "base/NMyCommonUtility.h"
#include "base/TMyAppStrings.h"
#include "operations/TMyDialogControls.h"
#include "operations/TMyDialogImplBase.h"
#include "settings/TMyRegValues.h"

// Each wxNewId call returns a fresh identifier during static initialisation, so the eight controls
// never share an id.
const wxWindowID TMyDialogSplit::ID_BITMAPBUTTON_SPLITRESET = wxNewId();
const wxWindowID TMyDialogSplit::ID_CHECKBOX_HIDESELECTINGFRAME = wxNewId();
const wxWindowID TMyDialogSplit::ID_CHECKBOX_SPLITHORIZONTAL = wxNewId();
const wxWindowID TMyDialogSplit::ID_CHECKBOX_SPLITVERTICAL = wxNewId();
const wxWindowID TMyDialogSplit::ID_SLIDER_SPLITHORIZONTAL = wxNewId();
const wxWindowID TMyDialogSplit::ID_SLIDER_SPLITVERTICAL = wxNewId();
const wxWindowID TMyDialogSplit::ID_SPINCTRL_SPLITHORIZONTAL = wxNewId();
const wxWindowID TMyDialogSplit::ID_SPINCTRL_SPLITVERTICAL = wxNewId();

namespace {

wxCheckBox* CreateCheckBox(wxWindow* parent, wxWindowID id, const wxString& label, const char* name)
{
    // No style flags; the last argument becomes the window name, which lets the control be found
    // by name.
    return new wxCheckBox(parent, id, label, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, name);
}

wxSlider* CreateSlider(wxWindow* parent, wxWindowID id, const char* name)
{
    // Starts at 0 within 0 to 100, with a fixed width of 150 and the default height.
    return new wxSlider(parent, id, 0, 0, 100, wxDefaultPosition, wxSize(150, -1), wxSL_HORIZONTAL,
                        wxDefaultValidator, name);
}

wxSpinCtrl* CreateSpin(wxWindow* parent, wxWindowID id, const char* name)
{
    return CreateSpinCtrl(parent, id, 0, 100, 0, name);
}

// One direction: its check box above its slider and spin control, framed by
// a border of 5 on the outer sides of the two rows.
void AddDirectionRows(wxFlexGridSizer* grid, wxCheckBox* check, wxSlider* slider, wxSpinCtrl* spin)
{
    // The grid has two columns: the check box sits in the left cell of the upper row and the
    // slider and spin control fill the lower row, so the top border lands on the upper row and the
    // bottom border on the lower row.
    grid->Add(check, 0, wxTOP | wxLEFT | wxRIGHT | wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL, 5);
    // An empty 0×0 cell fills the right column of the check box row, pushing the slider onto the
    // next row.
    grid->Add(0, 0, 0, wxTOP | wxRIGHT, 5);
    grid->Add(slider, 0, wxLEFT | wxBOTTOM | wxEXPAND, 5);
    grid->Add(spin, 0, wxRIGHT | wxBOTTOM | wxALIGN_CENTER_VERTICAL, 5);
}

} // namespace

class TMyDialogSplit::Impl {
public:
    explicit Impl(TMyDialogSplit* dialog);

private:
    void LoadHideSelectingFrame(const long& hide);
    void SaveHideSelectingFrame(long& hide);
    void LoadDirections(const long& vertical, const long& horizontal);
    void SaveDirections(long& vertical, long& horizontal);

    TMyDialogImplBase m_base;
    TMyDialogSplit* m_dialog;
};

TMyDialogSplit::TMyDialogSplit(wxWindow* parent, wxWindowID, const wxPoint&, const wxSize&)
{
    // Two-step creation: the window must exist before CreateLayout can parent controls to it.
    Create(parent, wxID_ANY, _("Split"), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "wxID_ANY");
    CreateLayout();
    // Created last, after every control it loads or saves exists.
    impl = std::make_unique<Impl>(this);
}

TMyDialogSplit::~TMyDialogSplit()
{
    // Impl goes while the window and all its controls still exist, so its save closures can still
    // read them.
    impl.reset();
}

void TMyDialogSplit::CreateLayout()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    // Every direction control is parented to the static box rather than the dialog.
    auto* boxSizer = new wxStaticBoxSizer(wxVERTICAL, this, _("Split position pixel on each direction"));
    wxStaticBox* box = boxSizer->GetStaticBox();

    CheckBoxSplitVertical = CreateCheckBox(box, ID_CHECKBOX_SPLITVERTICAL, _("Vertical"), "ID_CHECKBOX_SPLITVERTICAL");
    SliderSplitVertical = CreateSlider(box, ID_SLIDER_SPLITVERTICAL, "ID_SLIDER_SPLITVERTICAL");
    SpinCtrlSplitVertical = CreateSpin(box, ID_SPINCTRL_SPLITVERTICAL, "ID_SPINCTRL_SPLITVERTICAL");
    CheckBoxSplitHorizontal = CreateCheckBox(box, ID_CHECKBOX_SPLITHORIZONTAL, _("Horizontal"),
                                             "ID_CHECKBOX_SPLITHORIZONTAL");
    SliderSplitHorizontal = CreateSlider(box, ID_SLIDER_SPLITHORIZONTAL, "ID_SLIDER_SPLITHORIZONTAL");
    SpinCtrlSplitHorizontal = CreateSpin(box, ID_SPINCTRL_SPLITHORIZONTAL, "ID_SPINCTRL_SPLITHORIZONTAL");
    BitmapButtonSplitReset = CreateResetButton(box, ID_BITMAPBUTTON_SPLITRESET, "ID_BITMAPBUTTON_SPLITRESET");

    // Five rows by two columns: two rows per direction plus the reset row; column 0 grows, so the
    // sliders stretch with the dialog while the spin controls keep their width.
    auto* grid = new wxFlexGridSizer(5, 2, 0, 0);
    grid->AddGrowableCol(0);
    AddDirectionRows(grid, CheckBoxSplitVertical, SliderSplitVertical, SpinCtrlSplitVertical);
    AddDirectionRows(grid, CheckBoxSplitHorizontal, SliderSplitHorizontal, SpinCtrlSplitHorizontal);
    // A spacer in the left cell puts the reset button in the right column, under the spin
    // controls.
    grid->Add(0, 0, 0, wxALL, 5);
    grid->Add(BitmapButtonSplitReset, 0, wxALL | wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL, 5);
    boxSizer->Add(grid, 1, wxEXPAND);
    top->Add(boxSizer, 1, wxALL | wxEXPAND, 5);

    // The shared helper appends its part below the box in `top` and returns the check box that
    // Impl persists.
    CheckBoxHideSelectingFrame = AddHideFrameAndButtons(this, top, ID_CHECKBOX_HIDESELECTINGFRAME);

    SetSizer(top);
    // Fit sizes the dialog to its content; SetSizeHints then keeps it from shrinking below that
    // size.
    top->Fit(this);
    top->SetSizeHints(this);
}

TMyDialogSplit::Impl::Impl(TMyDialogSplit* dialog)
    : m_base(dialog, GetAppStrings().RegKeyDialogSplit), m_dialog(dialog)
{
    const TMyAppStrings& strings = GetAppStrings();
    // Each ValueSet joins a save closure, a load closure and one named number per argument of
    // those closures.
    TMyRegValues::Initiator initiator(m_base.GetRegValues());
    initiator.Add(TMyRegValues::ValueSet(
        NMyCommonUtility::CreateClosure(&Impl::SaveHideSelectingFrame, this),
        NMyCommonUtility::CreateClosure(&Impl::LoadHideSelectingFrame, this),
        std::pair<wxString, long>(strings.ValHideSelectingFrame, 0)));
    // The two numbers reach LoadDirections in the order listed: vertical first, then horizontal.
    initiator.Add(TMyRegValues::ValueSet(
        NMyCommonUtility::CreateClosure(&Impl::SaveDirections, this),
        NMyCommonUtility::CreateClosure(&Impl::LoadDirections, this),
        std::pair<wxString, long>(strings.ValSplitVertical, 1),
        std::pair<wxString, long>(strings.ValSplitHorizontal, 1)));
}

void TMyDialogSplit::Impl::LoadHideSelectingFrame(const long& hide)
{
    // Any nonzero stored value checks the box.
    m_dialog->CheckBoxHideSelectingFrame->SetValue(hide != 0);
}

void TMyDialogSplit::Impl::SaveHideSelectingFrame(long& hide)
{
    hide = m_dialog->CheckBoxHideSelectingFrame->GetValue() ? 1 : 0;
}

void TMyDialogSplit::Impl::LoadDirections(const long& vertical, const long& horizontal)
{
    m_dialog->CheckBoxSplitVertical->SetValue(vertical != 0);
    m_dialog->CheckBoxSplitHorizontal->SetValue(horizontal != 0);
}

void TMyDialogSplit::Impl::SaveDirections(long& vertical, long& horizontal)
{
    // Both flags are stored as exactly 0 or 1, matching what LoadDirections reads back.
    vertical = m_dialog->CheckBoxSplitVertical->GetValue() ? 1 : 0;
    horizontal = m_dialog->CheckBoxSplitHorizontal->GetValue() ? 1 : 0;
}
