#pragma once

#include <wx/dialog.h>

#include <memory>

class wxCheckBox;
class wxNotebook;
class wxPanel;
class wxRadioBox;
class wxSpinCtrl;
class wxStaticText;

// The "Option" dialog: the user's options on five notebook pages, the
// output formats' options on six pages of the "File output" page. Layout
// plus the little behaviour of its own controls (colour swatches, the red
// notes); the option bindings read and write the public controls.
class TMyDialogOption : public wxDialog {
public:
    // `id` and `pos` are accepted for the usual signature; the dialog is
    // always created with wxID_ANY, the default position and size.
    TMyDialogOption(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition);
    // Writes the dialog's placement and notebook pages, then destroys the window.
    ~TMyDialogOption() override;

    // Control identifiers, allocated once per process; each control also
    // carries its identifier's name as window name.
    static const wxWindowID ID_NOTEBOOK;
    static const wxWindowID ID_PANEL_APPEARANCE;
    static const wxWindowID ID_CHECKBOX_SHOWSPLASHWINDOW;
    static const wxWindowID ID_RADIOBOX_FOLDERPANELOCATION;
    static const wxWindowID ID_STATICTEXT_SPACINGCOLUMNS;
    static const wxWindowID ID_SPINCTRL_SPACINGCOLUMNS;
    static const wxWindowID ID_STATICTEXT_SPACINGROWS;
    static const wxWindowID ID_SPINCTRL_SPACINGROWS;
    static const wxWindowID ID_STATICTEXT_SPACINGMARGIN;
    static const wxWindowID ID_SPINCTRL_SPACINGMARGIN;
    static const wxWindowID ID_PANEL_COLOR;
    static const wxWindowID ID_STATICTEXT_BACKGROUNDCOLOR;
    static const wxWindowID ID_PANEL_BACKGROUNDCOLOR;
    static const wxWindowID ID_STATICTEXT_INVALIDIMAGECOLOR;
    static const wxWindowID ID_PANEL_INVALIDIMAGECOLOR;
    static const wxWindowID ID_PANEL_SYSTEM;
    static const wxWindowID ID_CHECKBOX_DROPFILEINHERITPROPERTY;
    static const wxWindowID ID_STATICTEXT_INHERITPROPERTY;
    static const wxWindowID ID_CHECKBOX_DROPFILEACCEPTFROMOTHERS;
    static const wxWindowID ID_CHECKBOX_USEEXIFORIENTATION;
    static const wxWindowID ID_STATICTEXT_USEEXIFORIENTATION;
    static const wxWindowID ID_STATICTEXT_UNDOREDOMAXIMUM;
    static const wxWindowID ID_SPINCTRL_UNDOREDOMAXIMUM;
    static const wxWindowID ID_PANEL_OUTPUT;
    static const wxWindowID ID_NOTEBOOK_OUTPUT;
    static const wxWindowID ID_PANEL_JPEG;
    static const wxWindowID ID_STATICTEXT_JPEGQUALITY;
    static const wxWindowID ID_SPINCTRL_JPEGQUALITY;
    static const wxWindowID ID_PANEL_BMP;
    static const wxWindowID ID_RADIOBOX_BMP_FORMAT;
    static const wxWindowID ID_PANEL_TIFF;
    static const wxWindowID ID_RADIOBOX_TIFFFORMAT;
    static const wxWindowID ID_RADIOBOX_TIFFCOMPRESSION;
    static const wxWindowID ID_PANEL_PNG;
    static const wxWindowID ID_RADIOBOX_PNGFORMAT;
    static const wxWindowID ID_STATICTEXT_PNGCOMPRESSIONLEVEL;
    static const wxWindowID ID_SPINCTRL_PNGCOMPRESSIONLEVEL;
    static const wxWindowID ID_PANEL_WEBP;
    static const wxWindowID ID_STATICTEXT_WEBPQUALITY;
    static const wxWindowID ID_SPINCTRL_WEBPQUALITY;
    static const wxWindowID ID_CHECKBOX_WEBPLOSSLESS;
    static const wxWindowID ID_PANEL_AVIF;
    static const wxWindowID ID_STATICTEXT_AVIFQUALITY;
    static const wxWindowID ID_SPINCTRL_AVIFQUALITY;
    static const wxWindowID ID_STATICTEXT_AVIFSPEED;
    static const wxWindowID ID_SPINCTRL_AVIFSPEED;
    static const wxWindowID ID_PANEL_ADVANCED;
    static const wxWindowID ID_STATICTEXT_THREADINTERVAL;
    static const wxWindowID ID_SPINCTRL_THREADINTERVAL;
    static const wxWindowID ID_STATICTEXT_IMAGECOUNTMAX;
    static const wxWindowID ID_SPINCTRL_GOTIMAGECOUNTMAX;

    wxNotebook* Notebook;
    wxNotebook* NotebookOutput;

    // "Appearance"
    wxCheckBox* CheckBoxShowSplashWindow;
    wxRadioBox* RadioBoxFolderPaneLocation;
    // The spacing of a new construct.
    wxSpinCtrl* SpinCtrlSpacingColumns;
    wxSpinCtrl* SpinCtrlSpacingRows;
    wxSpinCtrl* SpinCtrlSpacingMargin;
    // "Color": the swatches' background colour is the option's value.
    wxPanel* PanelBackgroundColor;
    wxPanel* PanelInvalidImageColor;
    // "System"
    wxCheckBox* CheckBoxDropFileInheritProperty;
    wxStaticText* StaticTextInheritProperty;
    wxCheckBox* CheckBoxDropFileAcceptFromOthers;
    wxCheckBox* CheckBoxUseExifOrientation;
    wxStaticText* StaticTextUseExifOrientation;
    wxSpinCtrl* SpinCtrlUndoRedoMaximum;
    // "File output"
    wxSpinCtrl* SpinCtrlJpegQuality;
    wxRadioBox* RadioBoxBmpFormat;
    wxRadioBox* RadioBoxTiffFormat;
    wxRadioBox* RadioBoxTiffCompression;
    wxRadioBox* RadioBoxPngFormat;
    wxSpinCtrl* SpinCtrlPngCompressionLevel;
    wxSpinCtrl* SpinCtrlWebpQuality;
    wxCheckBox* CheckBoxWebpLossless;
    wxSpinCtrl* SpinCtrlAvifQuality;
    wxSpinCtrl* SpinCtrlAvifSpeed;
    // "Advanced"
    wxSpinCtrl* SpinCtrlThreadInterval;
    wxSpinCtrl* SpinCtrlGotImageCountMax;

    class Impl;
    std::unique_ptr<Impl> impl;

private:
    void CreateLayout();
    void CreateAppearancePage(wxNotebook* book);
    void CreateColorPage(wxNotebook* book);
    void CreateSystemPage(wxNotebook* book);
    void CreateOutputPage(wxNotebook* book);
    void CreateJpegPage(wxNotebook* book);
    void CreateBmpPage(wxNotebook* book);
    void CreateTiffPage(wxNotebook* book);
    void CreatePngPage(wxNotebook* book);
    void CreateWebpPage(wxNotebook* book);
    void CreateAvifPage(wxNotebook* book);
    void CreateAdvancedPage(wxNotebook* book);
};
