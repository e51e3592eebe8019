/*
 * Builds a modeless dialog of read-only file facts in a two-column label/value grid. The file is
 * stat-ed and its picture decoded once, in the constructor, and each helper below turns one fact
 * into display text. A fact that cannot be read becomes an empty or "unknown" text instead of an
 * error. The close button and the window's close box both lead to OnClose, which destroys the
 * dialog.
 */
#include "platform/TMyFilePropertiesDialog.h"

#include <wx/filename.h>
#include <wx/numformatter.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "base/TMyAppStrings.h"
#include "image/NMyImageTypes.h"
#include "image/TMyImageRead.h"

namespace {

// An unreadable size gives an empty field. Otherwise the count gets the locale's thousands
// separators, e.g. 1234567 becomes "1,234,567" with a comma separator, and is put into the
// properties format.
wxString ByteCountText(const wxString& path)
{
    const wxULongLong bytes = wxFileName::GetSize(path);
    if (bytes == wxInvalidSize)
        return wxString();
    return wxString::Format(GetAppStrings().PropertiesBytesFormat,
                            wxNumberFormatter::ToString(static_cast<wxULongLong_t>(bytes.GetValue()),
                                                        wxNumberFormatter::Style_WithThousandsSep));
}

wxString ModificationText(const wxString& path)
{
    // An invalid time (file missing or unreadable) leaves the field empty instead of showing a
    // bogus date.
    const wxDateTime time = wxFileName(path).GetModificationTime();
    return time.IsValid() ? time.Format() : wxString();
}

wxString PictureSizeText(const TMyImageRead& picture)
{
    const TMyAppStrings& s = GetAppStrings();
    // A picture that failed to decode gets the "unknown size" text instead of 0 x 0.
    if (!picture.IsOk())
        return s.UnknownSizeText;
    return wxString::Format(s.PictureSizeFormat, picture.GetSize().x, picture.GetSize().y);
}

// The name the toolkit's handler gives its format, or ours for the formats
// the toolkit does not read.
wxString FormatText(const TMyImageRead& picture)
{
    if (!picture.IsOk())
        return GetAppStrings().PropertiesUnknownFormat;
    // The program's own name for the type is checked first; a toolkit handler that is registered
    // for that type is used only as the fallback.
    if (const char* own = NMyImageTypes::NameOf(picture.GetType()))
        return own;
    const wxImageHandler* handler = wxImage::FindHandler(picture.GetType());
    return handler ? handler->GetName() : GetAppStrings().PropertiesUnknownFormat;
}

} // namespace

TMyFilePropertiesDialog::TMyFilePropertiesDialog(wxWindow* parent, const wxString& path)
    : wxDialog(parent, wxID_ANY, wxString::Format(GetAppStrings().PropertiesTitleFormat, wxFileName(path).GetFullName()),
               wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "filePropertiesDialog")
{
    const TMyAppStrings& s = GetAppStrings();
    const wxFileName file(path);
    // Decoded once here and shared by the size and format fields.
    const TMyImageRead picture(path);
    // Two columns with 12 px between columns and 6 px between rows; only the value column (1)
    // grows when the dialog is widened.
    auto* grid = new wxFlexGridSizer(2, wxSize(12, 6));
    grid->AddGrowableCol(1);
    name = AddField(grid, s.PropertiesNameLabel, file.GetFullName());
    folder = AddField(grid, s.PropertiesFolderLabel, file.GetPath(wxPATH_GET_SEPARATOR));
    size = AddField(grid, s.PropertiesSizeLabel, ByteCountText(path));
    modified = AddField(grid, s.PropertiesModifiedLabel, ModificationText(path));
    pictureSize = AddField(grid, s.PropertiesPictureSizeLabel, PictureSizeText(picture));
    format = AddField(grid, s.PropertiesFormatLabel, FormatText(picture));
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 1, wxEXPAND | wxALL, 12);
    top->Add(CreateSeparatedButtonSizer(wxCLOSE), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
    SetSizerAndFit(top);
    // Escape acts like the Close button, so both go through Close and the close event.
    SetEscapeId(wxID_CLOSE);
    Bind(wxEVT_BUTTON, &TMyFilePropertiesDialog::OnCloseButton, this, wxID_CLOSE);
    // Destroying on the close event is what lets the dialog live without a caller holding it.
    Bind(wxEVT_CLOSE_WINDOW, &TMyFilePropertiesDialog::OnClose, this);
}

// The label is centred beside its value. The value ellipsizes in the middle, so a long folder path
// keeps its start and end when the dialog is narrow. Returns the value control for the public
// members.
wxStaticText* TMyFilePropertiesDialog::AddField(wxSizer* grid, const wxString& label, const wxString& value)
{
    grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
    auto* text = new wxStaticText(this, wxID_ANY, value, wxDefaultPosition, wxDefaultSize, wxST_ELLIPSIZE_MIDDLE);
    grid->Add(text, 1, wxEXPAND);
    return text;
}

void TMyFilePropertiesDialog::OnCloseButton(wxCommandEvent&)
{
    // Raises wxEVT_CLOSE_WINDOW, which OnClose handles.
    Close();
}

void TMyFilePropertiesDialog::OnClose(wxCloseEvent&)
{
    Destroy();
}
