#pragma once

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

// Points HOME and XDG_CONFIG_HOME at a private temporary directory for the
// whole test process, so no test reads or writes the user's settings.
void IsolateUserDirectories();
