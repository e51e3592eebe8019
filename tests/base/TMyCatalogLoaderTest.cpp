#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/ffile.h>
#include <wx/translation.h>
#include <wx/utils.h>

#include <map>
#include <string>

#include "base/TMyCatalogLoader.h"
#include "support/TestSupport.h"

namespace {

// The variables the toolkit reads the preferred languages from.
const char* const kLanguageVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

// Sets the language variables for the scope and puts back what was there.
class TMyLanguageEnvironment {
public:
    TMyLanguageEnvironment(const wxString& language, const wxString& lang)
    {
        for (const char* name : kLanguageVariables) {
            wxString value;
            if (wxGetEnv(name, &value))
                m_saved[name] = value;
            wxUnsetEnv(name);
        }
        if (!language.empty())
            wxSetEnv("LANGUAGE", language);
        wxSetEnv("LANG", lang);
    }

    ~TMyLanguageEnvironment()
    {
        for (const char* name : kLanguageVariables) {
            const auto saved = m_saved.find(name);
            if (saved == m_saved.end())
                wxUnsetEnv(name);
            else
                wxSetEnv(name, saved->second);
        }
    }

private:
    std::map<std::string, wxString> m_saved;
};

// The language the toolkit picks for `domain` with `loader` (which it takes over).
wxString BestTranslation(wxTranslationsLoader* loader, const wxString& domain)
{
    wxTranslations translations;
    translations.SetLoader(loader);
    return translations.GetBestTranslation(domain, wxLANGUAGE_ENGLISH_US);
}

void PutCatalog(const wxString& directory, const wxString& relativePath)
{
    const wxFileName file(directory + wxFILE_SEP_PATH + relativePath);
    ASSERT_TRUE(wxFileName::Mkdir(file.GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    ASSERT_TRUE(wxFFile(file.GetFullPath(), "w").IsOpened());
}

struct LanguageCase {
    const char* name;
    const char* language; // LANGUAGE, a list of preferences; empty: unset
    const char* lang;     // LANG
    const char* picked;   // the language picked for the program's catalog; empty: none
};

class TMyCatalogLoaderTest : public ::testing::TestWithParam<LanguageCase> {};

// The program's catalogs in both places the toolkit looks (LC_MESSAGES or
// not), with and without region; the toolkit's own catalog as the system has
// it. Whatever the user prefers, the same language is picked as with the
// toolkit's loader.
TEST_P(TMyCatalogLoaderTest, PicksTheLanguageTheToolkitsLoaderPicks)
{
    TMyTempDir catalogs;
    PutCatalog(catalogs.Path(), "de/LC_MESSAGES/Program.mo");
    PutCatalog(catalogs.Path(), "pt_BR/Program.mo");
    PutCatalog(catalogs.Path(), "fr_CA/LC_MESSAGES/Program.mo");
    PutCatalog(catalogs.Path(), "fr/Program.mo");
    TMyLanguageEnvironment environment(GetParam().language, GetParam().lang);
    EXPECT_EQ(BestTranslation(new TMyCatalogLoader(catalogs.Path()), "Program"), GetParam().picked);
    for (const wxString domain : {"Program", "wxstd-3.2", "Absent"}) {
        SCOPED_TRACE(domain);
        auto* ours = new TMyCatalogLoader(catalogs.Path());
        EXPECT_EQ(BestTranslation(ours, domain), BestTranslation(new wxFileTranslationsLoader, domain));
    }
}

INSTANTIATE_TEST_SUITE_P(Preferences, TMyCatalogLoaderTest, ::testing::Values(
    LanguageCase{"German", "", "de_DE.UTF-8", "de"},
    LanguageCase{"AustrianGerman", "", "de_AT.UTF-8", "de"},
    LanguageCase{"CanadianFrench", "", "fr_CA.UTF-8", "fr_CA"},
    LanguageCase{"BelgianFrench", "", "fr_BE.UTF-8", "fr"},
    LanguageCase{"BrazilianPortuguese", "", "pt_BR.UTF-8", "pt_BR"},
    LanguageCase{"Portuguese", "", "pt_PT.UTF-8", "pt_BR"},
    LanguageCase{"Italian", "", "it_IT.UTF-8", ""},
    LanguageCase{"English", "", "en_US.UTF-8", "en_US"},
    LanguageCase{"BritishEnglish", "", "en_GB.UTF-8", "en"},
    LanguageCase{"CLocale", "", "C.UTF-8", "en_US"},
    LanguageCase{"ItalianThenGerman", "it:de", "it_IT.UTF-8", "de"},
    LanguageCase{"EnglishThenGerman", "en:de", "de_DE.UTF-8", "de"},
    LanguageCase{"GermanOverCLocale", "de", "C.UTF-8", "de"},
    LanguageCase{"HyphenatedPreference", "pt-BR", "pt_BR.UTF-8", "pt_BR"}),
    [](const ::testing::TestParamInfo<LanguageCase>& info) { return std::string(info.param.name); });

// The catalog the toolkit picks is loaded: a German user of the program gets
// its German texts and the toolkit's.
TEST(TMyCatalogLoaderLoadTest, LoadsTheChosenCatalogs)
{
    TMyLanguageEnvironment environment("", "de_DE.UTF-8");
    wxTranslations translations;
    translations.SetLoader(new TMyCatalogLoader(MOSAICOR_LOCALE_DIR));
    ASSERT_TRUE(translations.AddCatalog("Mosaicor"));
    EXPECT_TRUE(translations.IsLoaded("Mosaicor"));
    const wxString* untitled = translations.GetTranslatedString("Untitled", "Mosaicor");
    ASSERT_TRUE(untitled);
    EXPECT_EQ(*untitled, "Unbenannt");
    ASSERT_TRUE(translations.AddStdCatalog());
    if (wxFileExists("/usr/share/locale/de/LC_MESSAGES/wxstd-3.2.mo")) {
        EXPECT_TRUE(translations.IsLoaded("wxstd-3.2"));
    }
}

} // namespace
