#pragma once

#include <wx/notebook.h>

// A notebook whose best size shows its whole tab row. GTK's notebook scrolls
// a tab row that is wider than its page, so a sizer that fits the notebook
// to its pages alone leaves tabs behind the scroll arrows.
class TMyNotebook : public wxNotebook {
public:
    TMyNotebook(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = wxNotebookNameStr);

    wxSize CalcSizeFromPage(const wxSize& sizePage) const override;

private:
    int TabRowWidth() const;
};
