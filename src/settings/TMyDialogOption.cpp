/*
 * Builds the options dialog: a notebook with Appearance, Color, System, File output and Advanced
 * pages, where the File output page holds a second notebook with one page per image format. Small
 * helpers in the anonymous namespace create each control, give it its parent and add it to a
 * sizer, so every page is built the same way. The dialog's constructor must run Create, then
 * CreateLayout, then make Impl, because Impl binds handlers to controls that must already exist
 * and fits the notes to widths the layout has already given them. Impl also keeps the two notebook
 * selections in the stored settings, opens a colour picker for the swatches and shows or hides the
 * red notes as checkbox states change.
 */
#include "settings/TMyDialogOption.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/colordlg.h>
#include <wx/dcclient.h>
#include <wx/intl.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textwrapper.h>

#include "base/NMyCommonUtility.h"
#include "base/TMyAppStrings.h"
#include "operations/TMyDialogControls.h"
#include "operations/TMyDialogImplBase.h"
#include "platform/TMyNotebook.h"
#include "settings/TMyOptionStore.h"
#include "settings/TMyRegValues.h"

// Each ID is taken from wxNewId while static objects are initialised, so each one differs from the
// others and from the IDs taken elsewhere during that run.
const wxWindowID TMyDialogOption::ID_NOTEBOOK = wxNewId();
const wxWindowID TMyDialogOption::ID_PANEL_APPEARANCE = wxNewId();
const wxWindowID TMyDialogOption::ID_CHECKBOX_SHOWSPLASHWINDOW = wxNewId();
const wxWindowID TMyDialogOption::ID_RADIOBOX_FOLDERPANELOCATION = wxNewId();
const wxWindowID TMyDialogOption::ID_STATICTEXT_SPACINGCOLUMNS = wxNewId();
const wxWindowID TMyDialogOption::ID_SPINCTRL_SPACINGCOLUMNS = wxNewId();
const wxWindowID TMyDialogOption::ID_STATICTEXT_SPACINGROWS = wxNewId();
const wxWindowID TMyDialogOption::ID_SPINCTRL_SPACINGROWS = wxNewId();
const wxWindowID TMyDialogOption::ID_STATICTEXT_SPACINGMARGIN = wxNewId();
const wxWindowID TMyDialogOption::ID_SPINCTRL_SPACINGMARGIN = wxNewId();
const wxWindowID TMyDialogOption::ID_PANEL_COLOR = wxNewId();
const wxWindowID TMyDialogOption::ID_STATICTEXT_BACKGROUNDCOLOR = wxNewId();
const wxWindowID TMyDialogOption::ID_PANEL_BACKGROUNDCOLOR = wxNewId();
const wxWindowID TMyDialogOption::ID_STATICTEXT_INVALIDIMAGECOLOR = wxNewId();
const wxWindowID TMyDialogOption::ID_PANEL_INVALIDIMAGECOLOR = wxNewId();
const wxWindowID TMyDialogOption::ID_PANEL_SYSTEM = wxNewId();
const wxWindowID TMyDialogOption::ID_CHECKBOX_DROPFILEINHERITPROPERTY = wxNewId();
const wxWindowID TMyDialogOption::ID_STATICTEXT_INHERITPROPERTY = wxNewId();
const wxWindowID TMyDialogOption::ID_CHECKBOX_DROPFILEACCEPTFROMOTHERS = wxNewId();
const wxWindowID TMyDialogOption::ID_CHECKBOX_USEEXIFORIENTATION = wxNewId();
const wxWindowID TMyDialogOption::ID_STATICTEXT_USEEXIFORIENTATION = wxNewId();
const wxWindowID TMyDialogOption::ID_STATICTEXT_UNDOREDOMAXIMUM = wxNewId();
const wxWindowID TMyDialogOption::ID_SPINCTRL_UNDOREDOMAXIMUM = wxNewId();
const wxWindowID TMyDialogOption::ID_PANEL_OUTPUT = wxNewId();
const wxWindowID TMyDialogOption::ID_NOTEBOOK_OUTPUT = wxNewId();
const wxWindowID TMyDialogOption::ID_PANEL_JPEG = wxNewId();
const wxWindowID TMyDialogOption::ID_STATICTEXT_JPEGQUALITY = wxNewId();
const wxWindowID TMyDialogOption::ID_SPINCTRL_JPEGQUALITY = wxNewId();
const wxWindowID TMyDialogOption::ID_PANEL_BMP = wxNewId();
const wxWindowID TMyDialogOption::ID_RADIOBOX_BMP_FORMAT = wxNewId();
const wxWindowID TMyDialogOption::ID_PANEL_TIFF = wxNewId();
const wxWindowID TMyDialogOption::ID_RADIOBOX_TIFFFORMAT = wxNewId();
const wxWindowID TMyDialogOption::ID_RADIOBOX_TIFFCOMPRESSION = wxNewId();
const wxWindowID TMyDialogOption::ID_PANEL_PNG = wxNewId();
const wxWindowID TMyDialogOption::ID_RADIOBOX_PNGFORMAT = wxNewId();
const wxWindowID TMyDialogOption::ID_STATICTEXT_PNGCOMPRESSIONLEVEL = wxNewId();
const wxWindowID TMyDialogOption::ID_SPINCTRL_PNGCOMPRESSIONLEVEL = wxNewId();
const wxWindowID TMyDialogOption::ID_PANEL_WEBP = wxNewId();
const wxWindowID TMyDialogOption::ID_STATICTEXT_WEBPQUALITY = wxNewId();
const wxWindowID TMyDialogOption::ID_SPINCTRL_WEBPQUALITY = wxNewId();
const wxWindowID TMyDialogOption::ID_CHECKBOX_WEBPLOSSLESS = wxNewId();
const wxWindowID TMyDialogOption::ID_PANEL_AVIF = wxNewId();
const wxWindowID TMyDialogOption::ID_STATICTEXT_AVIFQUALITY = wxNewId();
const wxWindowID TMyDialogOption::ID_SPINCTRL_AVIFQUALITY = wxNewId();
const wxWindowID TMyDialogOption::ID_STATICTEXT_AVIFSPEED = wxNewId();
const wxWindowID TMyDialogOption::ID_SPINCTRL_AVIFSPEED = wxNewId();
const wxWindowID TMyDialogOption::ID_PANEL_ADVANCED = wxNewId();
const wxWindowID TMyDialogOption::ID_STATICTEXT_THREADINTERVAL = wxNewId();
const wxWindowID TMyDialogOption::ID_SPINCTRL_THREADINTERVAL = wxNewId();
const wxWindowID TMyDialogOption::ID_STATICTEXT_IMAGECOUNTMAX = wxNewId();
const wxWindowID TMyDialogOption::ID_SPINCTRL_GOTIMAGECOUNTMAX = wxNewId();

namespace {

// Gap in pixels left on the given sides of nearly every control and box in its sizer.
constexpr int Border = 5;
// Left indent, in pixels, of a note under the control it explains, so that it reads as belonging
// to that control.
constexpr int NoteIndent = 20;
// Passed to CreateSpinCtrl as the width of each spin control, so that all spins share one width
// whatever their range.
constexpr int SpinWidth = 75;
// Fixed height of a colour swatch; its width follows the box through wxEXPAND.
constexpr int SwatchHeight = 25;

// The panel is a child of the notebook, but it is not a page until AddPage; wxTAB_TRAVERSAL lets
// Tab move between the panel's controls.
wxPanel* CreatePage(wxNotebook* book, wxWindowID id, const char* name)
{
    return new wxPanel(book, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, name);
}

// Gives the page its sizer and appends it to the notebook.
void AddPage(wxNotebook* book, wxPanel* page, wxSizer* sizer, const wxString& title)
{
    // Fit sizes the page to the sizer's minimum, and SetSizeHints makes that minimum the page's
    // own, so the notebook cannot shrink a page below its controls.
    page->SetSizer(sizer);
    sizer->Fit(page);
    sizer->SetSizeHints(page);
    // The page is added unselected. The order of AddPage calls sets the page indices that are
    // saved as the notebook selection.
    book->AddPage(page, title, false);
}

// The box grows with the page's width (wxEXPAND) but not its height (proportion 0). Controls
// placed in it must be children of its static box.
wxStaticBoxSizer* AddBox(wxWindow* page, wxSizer* pageSizer, const wxString& label)
{
    auto* box = new wxStaticBoxSizer(wxVERTICAL, page, label);
    pageSizer->Add(box, 0, wxALL | wxEXPAND, Border);
    return box;
}

wxCheckBox* AddCheckBox(wxStaticBoxSizer* box, wxWindowID id, const wxString& label, const char* name)
{
    // The checkbox is parented to the static box and not to the page, as wxStaticBoxSizer requires
    // for its contents.
    auto* check = new wxCheckBox(box->GetStaticBox(), id, label, wxDefaultPosition, wxDefaultSize, 0,
                                 wxDefaultValidator, name);
    box->Add(check, 0, wxALL | wxEXPAND, Border);
    return check;
}

wxRadioBox* AddRadioBox(wxWindow* page, wxSizer* pageSizer, wxWindowID id, const wxString& label,
                        const wxArrayString& choices, const char* name)
{
    // With a major dimension of 1 and wxRA_SPECIFY_COLS the choices stack in one column. The
    // selection index is the position of a choice in `choices`. The radio box draws its own
    // labelled frame, so it goes straight into the page sizer with no extra box.
    auto* radio = new wxRadioBox(page, id, label, wxDefaultPosition, wxDefaultSize, choices, 1,
                                 wxRA_SPECIFY_COLS, wxDefaultValidator, name);
    pageSizer->Add(radio, 0, wxALL | wxEXPAND, Border);
    return radio;
}

// Offers exactly the numbers the options store accepts from the settings for `option`.
wxSpinCtrl* CreateSpin(wxWindow* parent, wxWindowID id, const char* option, const char* name)
{
    // The accepted range comes from the options store for the settings key `option`, and its
    // limits are converted to int for the control. The bracketed ranges in some labels are fixed
    // text, so a change to a range needs the matching label changed too.
    const TMyOptionValue::Range range = TMyOptionStore::AcceptedRange(option);
    return CreateSpinCtrl(parent, id, static_cast<int>(range.min), static_cast<int>(range.max), SpinWidth, name);
}

// A label and the spin control of `option`, the label taking the spare width.
wxSpinCtrl* AddLabelledSpin(wxWindow* parent, wxFlexGridSizer* grid, wxWindowID labelId,
                            const wxString& label, const char* labelName, wxWindowID spinId, const char* option,
                            const char* spinName)
{
    auto* text = new wxStaticText(parent, labelId, label, wxDefaultPosition, wxDefaultSize, 0, labelName);
    auto* spin = CreateSpin(parent, spinId, option, spinName);
    // The label goes in column 0 and the spin in column 1, so labels and spins of one grid line up
    // in two columns.
    grid->Add(text, 0, wxALL | wxALIGN_CENTER_VERTICAL, Border);
    grid->Add(spin, 0, wxALL | wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL, Border);
    return spin;
}

wxFlexGridSizer* AddSpinGrid(wxStaticBoxSizer* box, int rows)
{
    // `rows` rows of label and spin pairs, two columns, with no gaps, because each cell already
    // has Border around it. Making column 0 growable gives all spare width to the labels and
    // leaves the spins at SpinWidth.
    auto* grid = new wxFlexGridSizer(rows, 2, 0, 0);
    grid->AddGrowableCol(0);
    box->Add(grid, 0, wxALL | wxEXPAND, Border);
    return grid;
}

// A red note indented under the control it explains. Created zero wide so
// that it takes the width the page gives it instead of widening the page.
wxStaticText* AddNote(wxStaticBoxSizer* box, wxWindowID id, const wxString& text, const char* name)
{
    // The note is a child of the static box like the box's other controls. It gets its real
    // minimum size later, from FitNoteToText.
    auto* note = new wxStaticText(box->GetStaticBox(), id, text, wxDefaultPosition, wxSize(0, -1), 0, name);
    note->SetForegroundColour(wxColour(255, 0, 0));
    // The extra vertical sizer carries the left indent, while Border on the outer sizer keeps the
    // note clear of the box's edges.
    auto* indent = new wxBoxSizer(wxVERTICAL);
    indent->Add(note, 0, wxLEFT | wxEXPAND, NoteIndent);
    box->Add(indent, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND, Border);
    return note;
}

wxPanel* AddSwatch(wxStaticBoxSizer* box, wxWindowID textId, const wxString& label, const char* textName,
                   wxWindowID panelId, const char* panelName)
{
    wxWindow* parent = box->GetStaticBox();
    // The label sits above its swatch, both at full box width.
    box->Add(new wxStaticText(parent, textId, label, wxDefaultPosition, wxDefaultSize, 0, textName), 0,
             wxALL | wxEXPAND, Border);
    // The swatch's background colour is the colour it stands for. Impl reads and changes it when
    // the swatch is clicked, and the sunken border marks it as a field.
    auto* swatch = new wxPanel(parent, panelId, wxDefaultPosition, wxSize(-1, SwatchHeight),
                               wxBORDER_SUNKEN | wxTAB_TRAVERSAL, panelName);
    box->Add(swatch, 0, wxALL | wxEXPAND, Border);
    return swatch;
}

// Copies the labels in order, so the first label becomes radio index 0.
wxArrayString Choices(std::initializer_list<wxString> labels)
{
    wxArrayString choices;
    for (const wxString& label : labels)
        choices.Add(label);
    return choices;
}

} // namespace

class TMyDialogOption::Impl : public TMyDialogImplBase {
public:
    explicit Impl(TMyDialogOption* dialog);
    ~Impl();

private:
    void OnInitDialog(wxInitDialogEvent& event);
    void OnInheritCheckBox(wxCommandEvent& event);
    void UpdateNotes();
    void LoadNotebookSelections(const long& page, const long& outputPage);
    void SaveNotebookSelections(long& page, long& outputPage);
    void MakePanelForColor(wxPanel* panel);
    void OnColorPanelLeftUp(wxMouseEvent& event);

    TMyDialogOption* m_dialog;
};

// The window id and position passed in are not used: the dialog is always created with wxID_ANY at
// the default position. The order of the three calls matters. Create makes the window the controls
// need as their parent, and Impl needs both the controls and the fitted layout.
TMyDialogOption::TMyDialogOption(wxWindow* parent, wxWindowID, const wxPoint&)
{
    Create(parent, wxID_ANY, _("Option"), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "wxID_ANY");
    CreateLayout();
    impl = std::make_unique<Impl>(this);
}

TMyDialogOption::~TMyDialogOption()
{
    // Impl is destroyed here, while the child controls it unbinds from still exist.
    impl.reset();
}

void TMyDialogOption::CreateLayout()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    // TMyNotebook is given the wxNotebook arguments and is passed on as a wxNotebook, so the page
    // helpers work on both notebooks.
    Notebook = new TMyNotebook(this, ID_NOTEBOOK, wxDefaultPosition, wxDefaultSize, 0, "ID_NOTEBOOK");
    // Call order sets page indices: 0 Appearance, 1 Color, 2 System, 3 File output, 4 Advanced. A
    // stored selection of 3 therefore reopens File output, so reordering these calls changes what
    // stored values select.
    CreateAppearancePage(Notebook);
    CreateColorPage(Notebook);
    CreateSystemPage(Notebook);
    CreateOutputPage(Notebook);
    CreateAdvancedPage(Notebook);
    // Proportion 1 gives the notebook all extra height when the dialog is resized.
    top->Add(Notebook, 1, wxALL | wxEXPAND, Border);

    auto* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(new wxButton(this, wxID_OK, wxEmptyString));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, wxEmptyString));
    // Realize arranges OK and Cancel in the platform's usual order; without it the buttons would
    // not be laid out.
    buttons->Realize();
    top->Add(buttons, 0, wxALL | wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL, Border);

    SetSizer(top);
    // Fit sizes the dialog to its contents and SetSizeHints stops the user from shrinking it below
    // them.
    top->Fit(this);
    top->SetSizeHints(this);
}

void TMyDialogOption::CreateAppearancePage(wxNotebook* book)
{
    wxPanel* page = CreatePage(book, ID_PANEL_APPEARANCE, "ID_PANEL_APPEARANCE");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    wxStaticBoxSizer* startup = AddBox(page, sizer, _("Startup"));
    CheckBoxShowSplashWindow = AddCheckBox(startup, ID_CHECKBOX_SHOWSPLASHWINDOW, _("Show splash window"),
                                           "ID_CHECKBOX_SHOWSPLASHWINDOW");
    // Choice order sets the selected index: 0 top, 1 right, 2 bottom, 3 left.
    RadioBoxFolderPaneLocation = AddRadioBox(page, sizer, ID_RADIOBOX_FOLDERPANELOCATION, _("Folder pane location"),
                                             Choices({_("Top"), _("Right"), _("Bottom"), _("Left")}),
                                             "ID_RADIOBOX_FOLDERPANELOCATION");
    wxStaticBoxSizer* spacing = AddBox(page, sizer, _("Spacing"));
    // Three rows, one for each spin added below.
    wxFlexGridSizer* grid = AddSpinGrid(spacing, 3);
    // Labels and spins in a box are children of its static box, as the checkboxes are.
    wxWindow* parent = spacing->GetStaticBox();
    const TMyAppStrings& strings = GetAppStrings();
    // The settings key passed here chooses which accepted range the spin offers.
    SpinCtrlSpacingColumns = AddLabelledSpin(
        parent, grid, ID_STATICTEXT_SPACINGCOLUMNS, _("Column gutter [pixels]"), "ID_STATICTEXT_SPACINGCOLUMNS",
        ID_SPINCTRL_SPACINGCOLUMNS, strings.ValSpacingColumns, "ID_SPINCTRL_SPACINGCOLUMNS");
    SpinCtrlSpacingRows = AddLabelledSpin(parent, grid, ID_STATICTEXT_SPACINGROWS, _("Row gutter [pixels]"),
                                          "ID_STATICTEXT_SPACINGROWS", ID_SPINCTRL_SPACINGROWS,
                                          strings.ValSpacingRows, "ID_SPINCTRL_SPACINGROWS");
    SpinCtrlSpacingMargin = AddLabelledSpin(parent, grid, ID_STATICTEXT_SPACINGMARGIN, _("Margin [pixels]"),
                                            "ID_STATICTEXT_SPACINGMARGIN", ID_SPINCTRL_SPACINGMARGIN,
                                            strings.ValSpacingMargin, "ID_SPINCTRL_SPACINGMARGIN");
    AddPage(book, page, sizer, _("Appearance"));
}

void TMyDialogOption::CreateColorPage(wxNotebook* book)
{
    wxPanel* page = CreatePage(book, ID_PANEL_COLOR, "ID_PANEL_COLOR");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    wxStaticBoxSizer* fill = AddBox(page, sizer, _("Fill color"));
    // Both swatches share the one "Fill color" box, each with its label above it.
    PanelBackgroundColor = AddSwatch(fill, ID_STATICTEXT_BACKGROUNDCOLOR, _("Background"),
                                     "ID_STATICTEXT_BACKGROUNDCOLOR", ID_PANEL_BACKGROUNDCOLOR,
                                     "ID_PANEL_BACKGROUNDCOLOR");
    PanelInvalidImageColor = AddSwatch(fill, ID_STATICTEXT_INVALIDIMAGECOLOR, _("Invalid image"),
                                       "ID_STATICTEXT_INVALIDIMAGECOLOR", ID_PANEL_INVALIDIMAGECOLOR,
                                       "ID_PANEL_INVALIDIMAGECOLOR");
    AddPage(book, page, sizer, _("Color"));
}

void TMyDialogOption::CreateSystemPage(wxNotebook* book)
{
    wxPanel* page = CreatePage(book, ID_PANEL_SYSTEM, "ID_PANEL_SYSTEM");
    auto* sizer = new wxBoxSizer(wxVERTICAL);

    wxStaticBoxSizer* drop = AddBox(page, sizer, _("File drop operation"));
    CheckBoxDropFileInheritProperty = AddCheckBox(drop, ID_CHECKBOX_DROPFILEINHERITPROPERTY,
                                                  _("Inherit overwritten element property if exists"),
                                                  "ID_CHECKBOX_DROPFILEINHERITPROPERTY");
    // Shown only while the checkbox above is checked; UpdateNotes switches it.
    StaticTextInheritProperty = AddNote(drop, ID_STATICTEXT_INHERITPROPERTY,
                                        _("If image size of a dropped file is not enough to have trimmed pixels "
                                          "which an overwritten element has, the operation will fail."),
                                        "ID_STATICTEXT_INHERITPROPERTY");
    CheckBoxDropFileAcceptFromOthers = AddCheckBox(drop, ID_CHECKBOX_DROPFILEACCEPTFROMOTHERS,
                                                   _("Accept from other applications"),
                                                   "ID_CHECKBOX_DROPFILEACCEPTFROMOTHERS");

    wxStaticBoxSizer* exif = AddBox(page, sizer, _("Exif metadata"));
    CheckBoxUseExifOrientation = AddCheckBox(exif, ID_CHECKBOX_USEEXIFORIENTATION,
                                             _("Use Exif orientation if available"),
                                             "ID_CHECKBOX_USEEXIFORIENTATION");
    // Shown only while the Exif checkbox is disabled, whatever code disables it.
    StaticTextUseExifOrientation = AddNote(exif, ID_STATICTEXT_USEEXIFORIENTATION,
                                           _("Cannot be changed if construct is not empty."),
                                           "ID_STATICTEXT_USEEXIFORIENTATION");

    wxStaticBoxSizer* undo = AddBox(page, sizer, _("Undo/redo operations"));
    // A one-row grid is made inline, since this box holds a single spin.
    SpinCtrlUndoRedoMaximum = AddLabelledSpin(undo->GetStaticBox(), AddSpinGrid(undo, 1),
                                              ID_STATICTEXT_UNDOREDOMAXIMUM, _("Maximum level"),
                                              "ID_STATICTEXT_UNDOREDOMAXIMUM", ID_SPINCTRL_UNDOREDOMAXIMUM,
                                              GetAppStrings().ValUndoRedoMaximum,
                                              "ID_SPINCTRL_UNDOREDOMAXIMUM");
    AddPage(book, page, sizer, _("System"));
}

void TMyDialogOption::CreateOutputPage(wxNotebook* book)
{
    wxPanel* page = CreatePage(book, ID_PANEL_OUTPUT, "ID_PANEL_OUTPUT");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // The nested notebook is a child of the File output page, and proportion 1 lets it fill that
    // page.
    NotebookOutput = new TMyNotebook(page, ID_NOTEBOOK_OUTPUT, wxDefaultPosition, wxDefaultSize, 0,
                                    "ID_NOTEBOOK_OUTPUT");
    // Call order sets indices: 0 JPEG, 1 BMP, 2 TIFF, 3 PNG, 4 WebP, 5 AVIF. These are the values
    // stored as the output notebook's selection.
    CreateJpegPage(NotebookOutput);
    CreateBmpPage(NotebookOutput);
    CreateTiffPage(NotebookOutput);
    CreatePngPage(NotebookOutput);
    CreateWebpPage(NotebookOutput);
    CreateAvifPage(NotebookOutput);
    sizer->Add(NotebookOutput, 1, wxALL | wxEXPAND, Border);
    AddPage(book, page, sizer, _("File output"));
}

void TMyDialogOption::CreateJpegPage(wxNotebook* book)
{
    wxPanel* page = CreatePage(book, ID_PANEL_JPEG, "ID_PANEL_JPEG");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    wxStaticBoxSizer* quality = AddBox(page, sizer, _("Quality"));
    SpinCtrlJpegQuality = AddLabelledSpin(quality->GetStaticBox(), AddSpinGrid(quality, 1),
                                          ID_STATICTEXT_JPEGQUALITY, _("Level [0-100]"),
                                          "ID_STATICTEXT_JPEGQUALITY", ID_SPINCTRL_JPEGQUALITY,
                                          GetAppStrings().ValJpegQuality,
                                          "ID_SPINCTRL_JPEGQUALITY");
    AddPage(book, page, sizer, _("JPEG"));
}

void TMyDialogOption::CreateBmpPage(wxNotebook* book)
{
    wxPanel* page = CreatePage(book, ID_PANEL_BMP, "ID_PANEL_BMP");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // Choice order sets indices 0 to 5, from "24 bit color" at 0 to the black and white binary at
    // 5.
    RadioBoxBmpFormat = AddRadioBox(page, sizer, ID_RADIOBOX_BMP_FORMAT, _("Format"),
                                    Choices({_("24 bit color"), _("8 bit color with palette"),
                                             _("8 bit gray scale"), _("8 bit gray scale by red element"),
                                             _("4 bit color with palette"),
                                             _("Black and white binary by red element")}),
                                    "ID_RADIOBOX_BMP_FORMAT");
    AddPage(book, page, sizer, _("BMP"));
}

void TMyDialogOption::CreateTiffPage(wxNotebook* book)
{
    wxPanel* page = CreatePage(book, ID_PANEL_TIFF, "ID_PANEL_TIFF");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // Format indices: 0 color, 1 gray scale, 2 black and white binary.
    RadioBoxTiffFormat = AddRadioBox(page, sizer, ID_RADIOBOX_TIFFFORMAT, _("Format"),
                                     Choices({_("Color"), _("Gray scale"), _("Black and white binary")}),
                                     "ID_RADIOBOX_TIFFFORMAT");
    // Compression indices: 0 none, 1 LZW, 2 JPEG.
    RadioBoxTiffCompression = AddRadioBox(page, sizer, ID_RADIOBOX_TIFFCOMPRESSION, _("Compression"),
                                          Choices({_("None"), _("LZW"), _("JPEG")}),
                                          "ID_RADIOBOX_TIFFCOMPRESSION");
    AddPage(book, page, sizer, _("TIFF"));
}

void TMyDialogOption::CreatePngPage(wxNotebook* book)
{
    wxPanel* page = CreatePage(book, ID_PANEL_PNG, "ID_PANEL_PNG");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // Format indices: 0 color, 1 palette, 2 gray scale, 3 gray scale by red element.
    RadioBoxPngFormat = AddRadioBox(page, sizer, ID_RADIOBOX_PNGFORMAT, _("Format"),
                                    Choices({_("Color"), _("Color with palette (ineffective at more than 256 colors)"),
                                             _("Gray scale"), _("Gray scale by red element")}),
                                    "ID_RADIOBOX_PNGFORMAT");
    wxStaticBoxSizer* compression = AddBox(page, sizer, _("Compression"));
    SpinCtrlPngCompressionLevel = AddLabelledSpin(compression->GetStaticBox(), AddSpinGrid(compression, 1),
                                                  ID_STATICTEXT_PNGCOMPRESSIONLEVEL, _("Level [0-9]"),
                                                  "ID_STATICTEXT_PNGCOMPRESSIONLEVEL",
                                                  ID_SPINCTRL_PNGCOMPRESSIONLEVEL,
                                                  GetAppStrings().ValPngCompressionLevel,
                                                  "ID_SPINCTRL_PNGCOMPRESSIONLEVEL");
    AddPage(book, page, sizer, _("PNG"));
}

void TMyDialogOption::CreateWebpPage(wxNotebook* book)
{
    wxPanel* page = CreatePage(book, ID_PANEL_WEBP, "ID_PANEL_WEBP");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    wxStaticBoxSizer* quality = AddBox(page, sizer, _("Quality"));
    SpinCtrlWebpQuality = AddLabelledSpin(quality->GetStaticBox(), AddSpinGrid(quality, 1),
                                          ID_STATICTEXT_WEBPQUALITY, _("Level [1-100]"),
                                          "ID_STATICTEXT_WEBPQUALITY", ID_SPINCTRL_WEBPQUALITY,
                                          GetAppStrings().ValWebpQuality, "ID_SPINCTRL_WEBPQUALITY");
    wxStaticBoxSizer* compression = AddBox(page, sizer, _("Compression"));
    CheckBoxWebpLossless = AddCheckBox(compression, ID_CHECKBOX_WEBPLOSSLESS, _("Lossless"),
                                       "ID_CHECKBOX_WEBPLOSSLESS");
    AddPage(book, page, sizer, _("WebP"));
}

void TMyDialogOption::CreateAvifPage(wxNotebook* book)
{
    wxPanel* page = CreatePage(book, ID_PANEL_AVIF, "ID_PANEL_AVIF");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    wxStaticBoxSizer* quality = AddBox(page, sizer, _("Quality"));
    // Two rows, for quality and speed.
    wxFlexGridSizer* grid = AddSpinGrid(quality, 2);
    wxWindow* parent = quality->GetStaticBox();
    SpinCtrlAvifQuality = AddLabelledSpin(parent, grid, ID_STATICTEXT_AVIFQUALITY, _("Level [1-100]"),
                                          "ID_STATICTEXT_AVIFQUALITY", ID_SPINCTRL_AVIFQUALITY,
                                          GetAppStrings().ValAvifQuality, "ID_SPINCTRL_AVIFQUALITY");
    SpinCtrlAvifSpeed = AddLabelledSpin(parent, grid, ID_STATICTEXT_AVIFSPEED,
                                        _("Encoder speed [0 slowest - 9 fastest]"), "ID_STATICTEXT_AVIFSPEED",
                                        ID_SPINCTRL_AVIFSPEED, GetAppStrings().ValAvifSpeed,
                                        "ID_SPINCTRL_AVIFSPEED");
    AddPage(book, page, sizer, _("AVIF"));
}

void TMyDialogOption::CreateAdvancedPage(wxNotebook* book)
{
    wxPanel* page = CreatePage(book, ID_PANEL_ADVANCED, "ID_PANEL_ADVANCED");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    wxStaticBoxSizer* thread = AddBox(page, sizer, _("Folder watch thread"));
    // Two rows, for the watch cycle and the image count.
    wxFlexGridSizer* grid = AddSpinGrid(thread, 2);
    wxWindow* parent = thread->GetStaticBox();
    SpinCtrlThreadInterval = AddLabelledSpin(parent, grid, ID_STATICTEXT_THREADINTERVAL, _("Watch cycle [msec]"),
                                             "ID_STATICTEXT_THREADINTERVAL", ID_SPINCTRL_THREADINTERVAL,
                                             GetAppStrings().ValThreadInterval,
                                             "ID_SPINCTRL_THREADINTERVAL");
    SpinCtrlGotImageCountMax = AddLabelledSpin(parent, grid, ID_STATICTEXT_IMAGECOUNTMAX,
                                               _("Images obtained in a cycle"), "ID_STATICTEXT_IMAGECOUNTMAX",
                                               ID_SPINCTRL_GOTIMAGECOUNTMAX, GetAppStrings().ValGotImageCountMax,
                                               "ID_SPINCTRL_GOTIMAGECOUNTMAX");
    AddPage(book, page, sizer, _("Advanced"));
}

namespace {

// `text` broken into lines no wider than `width` where `window` draws it.
wxString WrapText(wxWindow* window, const wxString& text, int width)
{
    // wxTextWrapper calls OnOutputLine for each wrapped line and OnNewLine between lines.
    // Collecting both rebuilds the text with a '\n' at each break.
    class Collector : public wxTextWrapper {
    public:
        wxString lines;

    protected:
        void OnOutputLine(const wxString& line) override { lines += line; }
        void OnNewLine() override { lines += '\n'; }
    };
    Collector collector;
    collector.Wrap(window, text, width);
    return collector.lines;
}

// A note's minimum size becomes that of its text wrapped at its current
// width, so the sizer keeps room for every line.
void FitNoteToText(wxStaticText* note)
{
    wxClientDC dc(note);
    dc.SetFont(note->GetFont());
    // The DC uses the note's own font so the measure matches what is drawn. GetMultiLineTextExtent
    // returns the widest line and the summed height, so a note 300 pixels wide whose text wraps to
    // three lines of 15 pixels gets a minimum height of 45. The width is read from the note's
    // current client size, so this must run after the layout has given the note its width.
    note->SetMinSize(dc.GetMultiLineTextExtent(WrapText(note, note->GetLabelText(), note->GetClientSize().x)));
}

// A stored page index that no longer names a page leaves the first page.
void SelectStoredPage(wxNotebook* book, long page)
{
    // A stored -1, which GetSelection returns when no page is selected, or an index at or past the
    // page count, changes nothing. For example, 7 on the five-page notebook is ignored.
    // ChangeSelection switches page without sending page-changing events.
    if (page >= 0 && static_cast<size_t>(page) < book->GetPageCount())
        book->ChangeSelection(static_cast<size_t>(page));
}

} // namespace

// The base class is given the dialog and the settings key under which this dialog's values are
// kept.
TMyDialogOption::Impl::Impl(TMyDialogOption* dialog)
    : TMyDialogImplBase(dialog, GetAppStrings().RegKeyDialogOption), m_dialog(dialog)
{
    m_dialog->Bind(wxEVT_INIT_DIALOG, &Impl::OnInitDialog, this);
    // Re-checks the notes each time the inherit checkbox is toggled.
    m_dialog->CheckBoxDropFileInheritProperty->Bind(wxEVT_CHECKBOX, &Impl::OnInheritCheckBox, this);

    const TMyAppStrings& strings = GetAppStrings();
    TMyRegValues::Initiator initiator(GetRegValues());
    // Registers the save and load closures with the two selection values. Each value defaults to
    // 0, the first page, and the two values are passed to the closures in the order listed.
    initiator.Add(TMyRegValues::ValueSet(
        NMyCommonUtility::CreateClosure(&Impl::SaveNotebookSelections, this),
        NMyCommonUtility::CreateClosure(&Impl::LoadNotebookSelections, this),
        std::pair<wxString, long>(strings.ValNotebookSelection, 0),
        std::pair<wxString, long>(strings.ValNotebookOutputSelection, 0)));

    MakePanelForColor(m_dialog->PanelBackgroundColor);
    MakePanelForColor(m_dialog->PanelInvalidImageColor);
    // The notes are fitted only now, because the layout built in CreateLayout gave them their
    // widths.
    FitNoteToText(m_dialog->StaticTextInheritProperty);
    FitNoteToText(m_dialog->StaticTextUseExifOrientation);
    // Refits the dialog so its size takes in the notes' new minimum heights.
    m_dialog->GetSizer()->Fit(m_dialog);
}

TMyDialogOption::Impl::~Impl()
{
    // Removes every handler bound in the constructor and in MakePanelForColor, so none runs on
    // this Impl after it is gone.
    for (wxPanel* panel : {m_dialog->PanelBackgroundColor, m_dialog->PanelInvalidImageColor})
        panel->Unbind(wxEVT_LEFT_UP, &Impl::OnColorPanelLeftUp, this);
    m_dialog->CheckBoxDropFileInheritProperty->Unbind(wxEVT_CHECKBOX, &Impl::OnInheritCheckBox, this);
    m_dialog->Unbind(wxEVT_INIT_DIALOG, &Impl::OnInitDialog, this);
}

void TMyDialogOption::Impl::OnInitDialog(wxInitDialogEvent& event)
{
    UpdateNotes();
    // Skip lets other handlers of the init event, the dialog's own among them, still run.
    event.Skip();
}

void TMyDialogOption::Impl::OnInheritCheckBox(wxCommandEvent& event)
{
    UpdateNotes();
    event.Skip();
}

// Each note shows only while what it warns about applies.
void TMyDialogOption::Impl::UpdateNotes()
{
    // A hidden window takes no room in its sizer, so hiding a note closes its gap.
    m_dialog->StaticTextInheritProperty->Show(m_dialog->CheckBoxDropFileInheritProperty->GetValue());
    m_dialog->StaticTextUseExifOrientation->Show(!m_dialog->CheckBoxUseExifOrientation->IsEnabled());
    // Lays out the System page again so the space opens or closes to match the notes just shown or
    // hidden.
    m_dialog->FindWindow(ID_PANEL_SYSTEM)->Layout();
}

void TMyDialogOption::Impl::LoadNotebookSelections(const long& page, const long& outputPage)
{
    SelectStoredPage(m_dialog->Notebook, page);
    SelectStoredPage(m_dialog->NotebookOutput, outputPage);
}

void TMyDialogOption::Impl::SaveNotebookSelections(long& page, long& outputPage)
{
    // GetSelection returns -1 when no page is selected. That value is stored as it is and ignored
    // on load by SelectStoredPage.
    page = m_dialog->Notebook->GetSelection();
    outputPage = m_dialog->NotebookOutput->GetSelection();
}

void TMyDialogOption::Impl::MakePanelForColor(wxPanel* panel)
{
    // Only swatches are bound to this handler, so OnColorPanelLeftUp can treat its event object as
    // a panel.
    panel->Bind(wxEVT_LEFT_UP, &Impl::OnColorPanelLeftUp, this);
}

// A click on a swatch lets the user pick its colour; a cancelled colour
// dialog leaves the swatch as it was.
void TMyDialogOption::Impl::OnColorPanelLeftUp(wxMouseEvent& event)
{
    // The event object is the clicked swatch, the only kind of window bound to this handler.
    auto* panel = static_cast<wxPanel*>(event.GetEventObject());
    wxColourData data;
    // Opens the picker on the swatch's current colour.
    data.SetColour(panel->GetBackgroundColour());
    wxColourDialog dialog(panel, &data);
    if (dialog.ShowModal() == wxID_OK) {
        // Refresh repaints the swatch at once in its new colour.
        panel->SetBackgroundColour(dialog.GetColourData().GetColour());
        panel->Refresh();
    }
    // Skip lets the mouse-up event go on to any other handler.
    event.Skip();
}
