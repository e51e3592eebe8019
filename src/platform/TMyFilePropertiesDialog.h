#pragma once

#include <wx/dialog.h>
#include <wx/string.h>

class wxStaticText;

// What the desktop's property sheet of a file would show that matters here:
// name, folder, size in bytes, modification time, and the picture's size
// (upright, after its Exif orientation) and format. Modeless: the dialog
// destroys itself when it is closed, so several can stay open side by side.
class TMyFilePropertiesDialog : public wxDialog {
public:
    // Reads the file (decoding the picture) and lays the dialog out over
    // `parent`; the caller shows it.
    TMyFilePropertiesDialog(wxWindow* parent, const wxString& path);

    // The values, in the order shown.
    wxStaticText* name;
    wxStaticText* folder;
    wxStaticText* size;
    wxStaticText* modified;
    wxStaticText* pictureSize;
    wxStaticText* format;

private:
    wxStaticText* AddField(wxSizer* grid, const wxString& label, const wxString& value);
    void OnCloseButton(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
};
