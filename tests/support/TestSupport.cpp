#include "support/TestSupport.h"

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <stdexcept>

TMyTempDir::TMyTempDir()
{
    wxString templ = wxFileName(wxFileName::GetTempDir(), "mosaicor-test-XXXXXX").GetFullPath();
    wxCharBuffer buffer = templ.fn_str();
    if (!mkdtemp(buffer.data()))
        throw std::runtime_error("cannot create a temporary directory");
    m_path = wxString(buffer.data(), wxConvFile);
}

TMyTempDir::~TMyTempDir()
{
    wxFileName::Rmdir(m_path, wxPATH_RMDIR_RECURSIVE);
}

wxString TMyTempDir::File(const wxString& name) const
{
    return wxFileName(m_path, name).GetFullPath();
}

void IsolateUserDirectories()
{
    static TMyTempDir home;
    wxSetEnv("HOME", home.Path());
    wxSetEnv("XDG_CONFIG_HOME", home.File(".config"));
}
