/*
 * Builds the "Align and trim" dialog: the constructor creates the window, lays out the controls
 * and only then makes Impl, whose TMyDialogImplBase applies the stored position to the fitted
 * dialog and shows it. The layout is a five-by-five cross of four three-state alignment check
 * boxes around four trim spin controls, a row with the trim label, slider and reset button, and
 * the shared foot. Impl also persists the "Hide selecting frame" check box. The destructor
 * destroys Impl first, so the values are written while every control still exists.
 */
#include "operations/TMyDialogAlignTrim.h"

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "base/NMyCommonUtility.h"
#include "base/TMyAppStrings.h"
#include "operations/TMyDialogControls.h"
#include "operations/TMyDialogImplBase.h"
#include "settings/TMyRegValues.h"

const wxWindowID TMyDialogAlignTrim::ID_BITMAPBUTTON_ALIGNTRIMRESET = wxNewId();
const wxWindowID TMyDialogAlignTrim::ID_CHECKBOX_ALIGNEAST = wxNewId();
const wxWindowID TMyDialogAlignTrim::ID_CHECKBOX_ALIGNNORTH = wxNewId();
const wxWindowID TMyDialogAlignTrim::ID_CHECKBOX_ALIGNSOUTH = wxNewId();
const wxWindowID TMyDialogAlignTrim::ID_CHECKBOX_ALIGNWEST = wxNewId();
const wxWindowID TMyDialogAlignTrim::ID_CHECKBOX_HIDESELECTINGFRAME = wxNewId();
const wxWindowID TMyDialogAlignTrim::ID_SLIDER_SLIDERTRIM = wxNewId();
const wxWindowID TMyDialogAlignTrim::ID_SPINCTRL_TRIMEAST = wxNewId();
const wxWindowID TMyDialogAlignTrim::ID_SPINCTRL_TRIMNORTH = wxNewId();
const wxWindowID TMyDialogAlignTrim::ID_SPINCTRL_TRIMSOUTH = wxNewId();
const wxWindowID TMyDialogAlignTrim::ID_SPINCTRL_TRIMWEST = wxNewId();
const wxWindowID TMyDialogAlignTrim::ID_STATICTEXT_TRIM = wxNewId();

// Owns the shared dialog base (settings key, placement, focus handling). m_dialog is how the load
// and save closures reach CheckBoxHideSelectingFrame.
class TMyDialogAlignTrim::Impl {
public:
    explicit Impl(TMyDialogAlignTrim* dialog);

private:
    void LoadHideSelectingFrame(const long& hide);
    void SaveHideSelectingFrame(long& hide);

    TMyDialogImplBase m_base;
    TMyDialogAlignTrim* m_dialog;
};

namespace {

// Range 0 to 100 with a requested width of 75; CreateSpinCtrl starts the value at 0 and may widen
// the control.
wxSpinCtrl* CreateTrimSpin(wxWindow* parent, wxWindowID id, const char* name)
{
    return CreateSpinCtrl(parent, id, 0, 100, 75, name);
}

// Every alignment box is three-state. wxALIGN_RIGHT, given only to the East box, puts its label on
// the box's left, next to the East trim control.
wxCheckBox* CreateAlignCheckBox(wxWindow* parent, wxWindowID id, const wxString& label,
                                long extraStyle, const char* name)
{
    return new wxCheckBox(parent, id, label, wxDefaultPosition, wxDefaultSize,
                          wxCHK_3STATE | extraStyle, wxDefaultValidator, name);
}

// A 0 by 0 spacer that only occupies a grid slot, keeping the cross in its five columns.
void AddEmptyCell(wxFlexGridSizer* grid)
{
    grid->Add(0, 0, 0, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL);
}

// The 5-pixel border goes only on the sides named in borderFlags: the West box gets it on its
// left, the East box on its right, and every other cell gets none.
void AddCell(wxFlexGridSizer* grid, wxWindow* control, int borderFlags = 0)
{
    grid->Add(control, 0, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL | borderFlags,
              borderFlags ? 5 : 0);
}

} // namespace

// Impl must come after CreateLayout, because it reads CheckBoxHideSelectingFrame and its base
// positions the dialog with the size the layout fitted.
TMyDialogAlignTrim::TMyDialogAlignTrim(wxWindow* parent, wxWindowID, const wxPoint&, const wxSize&)
{
    Create(parent, wxID_ANY, _("Align and trim"), wxDefaultPosition, wxDefaultSize,
           wxDEFAULT_DIALOG_STYLE, "wxID_ANY");
    CreateLayout();
    impl = std::make_unique<Impl>(this);
}

// Impl goes first so the persisted values are written while the check box and the window still
// exist.
TMyDialogAlignTrim::~TMyDialogAlignTrim()
{
    impl.reset();
}

void TMyDialogAlignTrim::CreateLayout()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* boxSizer = new wxStaticBoxSizer(wxVERTICAL, this, _("Alignment and trimmed pixel on each side"));
    wxStaticBox* box = boxSizer->GetStaticBox();

    // A cross of controls: each side's check box outside its trim control.
    auto* grid = new wxFlexGridSizer(5, 5, 0, 0);
    // The controls are children of the static box. Their creation order is the tab order: North
    // box, North trim, West box, West trim, East trim, East box, South trim, South box.
    CheckBoxAlignNorth = CreateAlignCheckBox(box, ID_CHECKBOX_ALIGNNORTH, _("Top"), 0, "ID_CHECKBOX_ALIGNNORTH");
    SpinCtrlTrimNorth = CreateTrimSpin(box, ID_SPINCTRL_TRIMNORTH, "ID_SPINCTRL_TRIMNORTH");
    CheckBoxAlignWest = CreateAlignCheckBox(box, ID_CHECKBOX_ALIGNWEST, _("Left"), 0, "ID_CHECKBOX_ALIGNWEST");
    SpinCtrlTrimWest = CreateTrimSpin(box, ID_SPINCTRL_TRIMWEST, "ID_SPINCTRL_TRIMWEST");
    SpinCtrlTrimEast = CreateTrimSpin(box, ID_SPINCTRL_TRIMEAST, "ID_SPINCTRL_TRIMEAST");
    CheckBoxAlignEast = CreateAlignCheckBox(box, ID_CHECKBOX_ALIGNEAST, _("Right"), wxALIGN_RIGHT, "ID_CHECKBOX_ALIGNEAST");
    SpinCtrlTrimSouth = CreateTrimSpin(box, ID_SPINCTRL_TRIMSOUTH, "ID_SPINCTRL_TRIMSOUTH");
    CheckBoxAlignSouth = CreateAlignCheckBox(box, ID_CHECKBOX_ALIGNSOUTH, _("Bottom"), 0, "ID_CHECKBOX_ALIGNSOUTH");

    // The grid fills row by row, five cells per row; the middle row is split over two lines.
    // Adding or dropping one cell shifts every later control out of the cross.
    AddEmptyCell(grid); AddEmptyCell(grid); AddCell(grid, CheckBoxAlignNorth); AddEmptyCell(grid); AddEmptyCell(grid);
    AddEmptyCell(grid); AddEmptyCell(grid); AddCell(grid, SpinCtrlTrimNorth); AddEmptyCell(grid); AddEmptyCell(grid);
    AddCell(grid, CheckBoxAlignWest, wxLEFT); AddCell(grid, SpinCtrlTrimWest); AddEmptyCell(grid);
    AddCell(grid, SpinCtrlTrimEast); AddCell(grid, CheckBoxAlignEast, wxRIGHT);
    AddEmptyCell(grid); AddEmptyCell(grid); AddCell(grid, SpinCtrlTrimSouth); AddEmptyCell(grid); AddEmptyCell(grid);
    AddEmptyCell(grid); AddEmptyCell(grid); AddCell(grid, CheckBoxAlignSouth); AddEmptyCell(grid); AddEmptyCell(grid);
    boxSizer->Add(grid, 1, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL);

    auto* sliderRow = new wxBoxSizer(wxHORIZONTAL);
    // The label starts as "None" and the slider at 0 within 0 to 100. The stretching spacer before
    // them pushes the label, slider, 40-pixel gap and reset button to the right.
    StaticTextTrim = new wxStaticText(box, ID_STATICTEXT_TRIM, _("None"), wxDefaultPosition,
                                      wxDefaultSize, 0, "ID_STATICTEXT_TRIM");
    SliderTrim = new wxSlider(box, ID_SLIDER_SLIDERTRIM, 0, 0, 100, wxDefaultPosition, wxSize(160, -1),
                              wxSL_HORIZONTAL, wxDefaultValidator, "ID_SLIDER_SLIDERTRIM");
    BitmapButtonAlignTrimReset = CreateResetButton(box, ID_BITMAPBUTTON_ALIGNTRIMRESET,
                                                   "ID_BITMAPBUTTON_ALIGNTRIMRESET");
    sliderRow->Add(0, 0, 1, wxALL, 5);
    sliderRow->Add(StaticTextTrim, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    sliderRow->Add(SliderTrim, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    sliderRow->Add(40, 0, 0, wxALL, 5);
    sliderRow->Add(BitmapButtonAlignTrimReset, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    boxSizer->Add(sliderRow, 0, wxEXPAND);
    top->Add(boxSizer, 1, wxALL | wxEXPAND, 5);

    CheckBoxHideSelectingFrame = AddHideFrameAndButtons(this, top, ID_CHECKBOX_HIDESELECTINGFRAME);

    // Fit sizes the dialog to its layout and SetSizeHints makes that the minimum; this fitted size
    // is the one the stored placement keeps.
    SetSizer(top);
    top->Fit(this);
    top->SetSizeHints(this);
}

TMyDialogAlignTrim::Impl::Impl(TMyDialogAlignTrim* dialog)
    : m_base(dialog, GetAppStrings().RegKeyDialogAlignTrim), m_dialog(dialog)
{
    TMyRegValues::Initiator initiator(m_base.GetRegValues());
    // Registers the hide-frame value with default 0, so the box starts unchecked when nothing is
    // stored. The save and load closures call the two methods below on this Impl: a nonzero value
    // checks the box, and the box is stored as 1 or 0.
    initiator.Add(TMyRegValues::ValueSet(
        NMyCommonUtility::CreateClosure(&Impl::SaveHideSelectingFrame, this),
        NMyCommonUtility::CreateClosure(&Impl::LoadHideSelectingFrame, this),
        std::pair<wxString, long>(GetAppStrings().ValHideSelectingFrame, 0)));
}

void TMyDialogAlignTrim::Impl::LoadHideSelectingFrame(const long& hide)
{
    m_dialog->CheckBoxHideSelectingFrame->SetValue(hide != 0);
}

void TMyDialogAlignTrim::Impl::SaveHideSelectingFrame(long& hide)
{
    hide = m_dialog->CheckBoxHideSelectingFrame->GetValue() ? 1 : 0;
}
