/*
 * Creates one temporary home directory per process during static initialisation, points HOME and
 * XDG_DATA_HOME into it, and removes the whole tree at exit; PrivateTrashDir gives the trash path
 * inside it.
 */
#include "support/PrivateTrash.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

class PrivateDataHome {
public:
    PrivateDataHome()
    {
        std::string path = (std::filesystem::temp_directory_path() / "mosaicor-home-XXXXXX").string();
        // mkdtemp fills in the six X's in place, so the path must be a writable buffer.
        if (!mkdtemp(path.data()))
            throw std::runtime_error("cannot create a temporary home directory");
        m_home = path;
        setenv("HOME", m_home.c_str(), 1);
        setenv("XDG_DATA_HOME", (m_home / ".local/share").c_str(), 1);
    }

    ~PrivateDataHome()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_home, ignored);
    }

    std::filesystem::path TrashDir() const { return m_home / ".local/share/Trash"; }

private:
    std::filesystem::path m_home;
};

const PrivateDataHome& DataHome()
{
    // A function-local static: built on the first call, destroyed at program exit.
    static const PrivateDataHome home;
    return home;
}

// Before main, so before the toolkit starts.
const bool g_madeBeforeMain = (DataHome(), true);

} // namespace

wxString PrivateTrashDir()
{
    return wxString(DataHome().TrashDir().string());
}
