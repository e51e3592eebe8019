#pragma once

#include <wx/filename.h>
#include <wx/utils.h>

#include <fstream>
#include <iterator>
#include <string>

#include "support/TestSupport.h"

// Points XDG_CONFIG_HOME at a fresh temporary directory for the lifetime of
// one test, so that every test starts with no settings file.
class TMyScopedConfigHome {
public:
    TMyScopedConfigHome()
    {
        m_hadOld = wxGetEnv("XDG_CONFIG_HOME", &m_old);
        wxSetEnv("XDG_CONFIG_HOME", m_home.Path());
    }
    ~TMyScopedConfigHome()
    {
        if (m_hadOld)
            wxSetEnv("XDG_CONFIG_HOME", m_old);
        else
            wxUnsetEnv("XDG_CONFIG_HOME");
    }
    TMyScopedConfigHome(const TMyScopedConfigHome&) = delete;
    TMyScopedConfigHome& operator=(const TMyScopedConfigHome&) = delete;

    const wxString& Home() const { return m_home.Path(); }
    wxString SettingsDir() const { return m_home.File("Mosaicor"); }
    wxString SettingsFile() const { return wxFileName(SettingsDir(), "settings.ini").GetFullPath(); }

private:
    TMyTempDir m_home;
    wxString m_old;
    bool m_hadOld = false;
};

inline std::string ReadFileBytes(const wxString& path)
{
    std::ifstream in(path.fn_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const wxString& path, const std::string& bytes)
{
    wxFileName::Mkdir(wxFileName(path).GetPath(), 0700, wxPATH_MKDIR_FULL);
    std::ofstream out(path.fn_str(), std::ios::binary | std::ios::trunc);
    out << bytes;
}
