#pragma once

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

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

// The group headers of a settings file's text that have no entry under them.
inline std::vector<std::string> EmptyGroups(const std::string& text)
{
    std::vector<std::string> empty;
    std::istringstream lines(text);
    std::string header;
    for (std::string line; std::getline(lines, line);) {
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == ';' || line[first] == '#')
            continue;
        if (line[first] == '[') {
            if (!header.empty())
                empty.push_back(header);
            header = line;
        } else {
            header.clear();
        }
    }
    if (!header.empty())
        empty.push_back(header);
    return empty;
}

// The names in a directory in sorted order, hidden ones included, so that a
// temporary file left behind shows.
inline std::vector<wxString> FilesIn(const wxString& dir)
{
    std::vector<wxString> names;
    wxDir listing(dir);
    wxString name;
    for (bool more = listing.IsOpened() && listing.GetFirst(&name); more; more = listing.GetNext(&name))
        names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

// Permission cases need an account that permissions apply to: as root, the
// scenario runs in a child process that has dropped to "nobody", to whom
// `workDir` is handed first.
template <class Scenario>
void RunUnprivileged(const wxString& workDir, Scenario scenario)
{
    constexpr unsigned Nobody = 65534;
    if (::geteuid() != 0) {
        scenario();
        return;
    }
    ASSERT_EQ(::chown(workDir.fn_str(), Nobody, Nobody), 0);
    EXPECT_EXIT(
        {
            if (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)
                ::_exit(3);
            scenario();
            ::_exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}
