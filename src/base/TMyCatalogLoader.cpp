#include "base/TMyCatalogLoader.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/uilocale.h>
#include <wx/utils.h>

#include <filesystem>
#include <set>
#include <system_error>

namespace {

// "pt" of "pt_BR", "pt-BR", "sr@latin" or "de.UTF-8".
wxString LanguageOf(const wxString& name)
{
    return name.substr(0, name.find_first_of("_-@."));
}

std::set<wxString> PreferredLanguages()
{
    std::set<wxString> languages;
    for (const wxString& preferred : wxUILocale::GetPreferredUILanguages())
        languages.insert(LanguageOf(preferred));
    return languages;
}

// The directories the toolkit's file loader looks in, in its order: the
// program's, the resources directory, share/locale of the installation and
// of the toolkit, and the one $LC_PATH names.
wxArrayString CatalogDirectories(const wxString& programCatalogs)
{
    const wxStandardPaths& paths = wxStandardPaths::Get();
    wxArrayString directories;
    directories.Add(programCatalogs);
    directories.Add(paths.GetResourcesDir());
    directories.Add(paths.GetInstallPrefix() + "/share/locale");
    wxString lcPath;
    if (wxGetEnv("LC_PATH", &lcPath))
        directories.Add(lcPath);
    directories.Add(wxString(wxGetInstallPrefix()) + "/share/locale");
    return directories;
}

// Where the toolkit's loader looks for a catalog in a language directory.
bool HasCatalog(const wxString& languageDir, const wxString& domain)
{
    return wxFileName(languageDir, domain, "mo").FileExists() ||
           wxFileName(languageDir + wxFILE_SEP_PATH + "LC_MESSAGES", domain, "mo").FileExists();
}

} // namespace

TMyCatalogLoader::TMyCatalogLoader(const wxString& programCatalogs) : m_programCatalogs(programCatalogs)
{
    AddCatalogLookupPathPrefix(programCatalogs);
}

// The directories are listed without a file check per entry; only the
// entries of a preferred language are checked for the catalog.
wxArrayString TMyCatalogLoader::GetAvailableTranslations(const wxString& domain) const
{
    const std::set<wxString> preferred = PreferredLanguages();
    wxArrayString available;
    for (const wxString& directory : CatalogDirectories(m_programCatalogs)) {
        // A directory that is missing or cannot be read holds no catalog.
        std::error_code error;
        const std::filesystem::directory_iterator end;
        for (std::filesystem::directory_iterator entry(directory.fn_str().data(), error); !error && entry != end;
             entry.increment(error)) {
            const wxString name(entry->path().filename().c_str());
            if (preferred.count(LanguageOf(name)) != 0 &&
                HasCatalog(wxFileName(directory, name).GetFullPath(), domain))
                available.Add(name);
        }
    }
    return available;
}
