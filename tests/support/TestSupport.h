#pragma once

#include <wx/colour.h>
#include <wx/image.h>
#include <wx/string.h>

// A fresh directory under the system temp dir, removed with its content at scope end.
class TMyTempDir {
public:
    TMyTempDir();
    ~TMyTempDir();
    TMyTempDir(const TMyTempDir&) = delete;
    TMyTempDir& operator=(const TMyTempDir&) = delete;

    const wxString& Path() const { return m_path; }
    // Path of `name` inside the directory.
    wxString File(const wxString& name) const;

private:
    wxString m_path;
};

// Points HOME, XDG_CONFIG_HOME and XDG_STATE_HOME at a private temporary
// directory for the whole test process, so no test reads or writes the
// user's settings or recovery copies.
void IsolateUserDirectories();

// A picture whose colour changes every `stripe` pixels along its longer side
// (along the width for a square) and nowhere else; stripe k has StripeColour(k).
// Box-averaged by a whole number of stripes per pixel it becomes the striped
// picture of the scaled size with stripes of one pixel.
wxImage StripedPicture(const wxSize& size, int stripe);
// Distinct for the first 65536 stripes.
wxColour StripeColour(int stripe);

// The colour readers made by tests lay transparent pixels over: the
// program's default background colour, (230, 230, 230).
wxColour TestBackground();
