#pragma once

#include <wx/arrstr.h>
#include <wx/translation.h>

// Finds message catalogs where the toolkit's file loader finds them, but
// checks only the languages the user prefers: the toolkit's loader checks
// every language directory of every catalog directory for each catalog added
// (some 200 in /usr/share/locale, three file checks each), a noticeable part
// of the program's start. The toolkit picks a catalog only of a preferred
// language, in any of its regions, so it picks among the languages found
// here as among those its own loader finds.
class TMyCatalogLoader : public wxFileTranslationsLoader {
public:
    // Adds `programCatalogs`, the directory of the program's own catalogs, to
    // the toolkit's catalog directories.
    explicit TMyCatalogLoader(const wxString& programCatalogs);

    // The language directories with a catalog of `domain` whose language
    // (region, script and encoding aside) is one of the preferred languages
    // (wxUILocale::GetPreferredUILanguages), in the toolkit loader's order.
    wxArrayString GetAvailableTranslations(const wxString& domain) const override;

private:
    wxString m_programCatalogs;
};
