#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/notebook.h>
#include <wx/translation.h>
#include <wx/utils.h>

#include <memory>
#include <ostream>
#include <string>

#include "operations/DialogTestFixture.h"
#include "settings/NotebookTabs.h"
#include "settings/TMyDialogOption.h"

// Every tab of the options dialog shows at once, in English and in German
// (whose labels are longer): GTK's notebook scrolls a tab row that is wider
// than its page, and a tab scrolled away cannot be clicked.
namespace {

using DO = TMyDialogOption;

// The "Mosaicor" catalog of `language` for the texts of the windows created
// while it lives. The test program starts without a locale, so afterwards
// every text is its English source again.
class CatalogScope {
public:
    explicit CatalogScope(const wxString& language)
    {
        if (language.empty())
            return;
        wxFileTranslationsLoader::AddCatalogLookupPathPrefix(MOSAICOR_LOCALE_DIR);
        auto* translations = new wxTranslations;
        translations->SetLanguage(language);
        translations->AddCatalog("Mosaicor");
        wxTranslations::Set(translations);
    }
    ~CatalogScope() { wxTranslations::Set(nullptr); }
};

// The dialog as the screen shows it, kept in the build directory for review.
void KeepScreenshot(wxWindow* dialog, const wxString& name)
{
    const wxRect rect = dialog->GetScreenRect();
    const wxString file = wxFileName(MOSAICOR_SCREENSHOT_DIR, name + ".png").GetFullPath();
    const wxString command = wxString::Format("import -window root -crop %dx%d+%d+%d +repage png:%s", rect.width,
                                              rect.height, rect.x, rect.y, file);
    EXPECT_EQ(wxExecute(command, wxEXEC_SYNC), 0) << command;
}

struct LanguageCase {
    const char* language;  // empty: the English source texts
    const char* name;
    const char* advancedTab;
};

void PrintTo(const LanguageCase& c, std::ostream* os)
{
    *os << c.name;
}

const LanguageCase kLanguages[] = {
    {"", "en", "Advanced"},
    {"de", "de", "Erweitert"},
};

class DialogOptionTabsTest : public DialogTest, public ::testing::WithParamInterface<LanguageCase> {};

} // namespace

TEST_P(DialogOptionTabsTest, EveryTabShowsOnEveryPage)
{
    const LanguageCase& c = GetParam();
    CatalogScope catalog(c.language);
    DO dialog(MainFrame());
    ASSERT_EQ(dialog.Notebook->GetPageText(4), c.advancedTab);
    dialog.Show();
    Settle();
    for (size_t page = 0; page < dialog.Notebook->GetPageCount(); ++page) {
        SCOPED_TRACE(dialog.Notebook->GetPageText(page));
        dialog.Notebook->SetSelection(page);
        Settle();
        ExpectEveryTabShows(dialog.Notebook);
        if (dialog.Notebook->GetPage(page)->IsDescendant(dialog.NotebookOutput))
            ExpectEveryTabShows(dialog.NotebookOutput);
        KeepScreenshot(&dialog, wxString::Format("options_%s_%zu", c.name, page));
    }
}

// However the user narrows the dialog, it keeps its tab row whole.
TEST_P(DialogOptionTabsTest, NarrowingTheDialogKeepsEveryTab)
{
    CatalogScope catalog(GetParam().language);
    DO dialog(MainFrame());
    dialog.Show();
    dialog.Notebook->SetSelection(dialog.Notebook->GetPageCount() - 1);
    Settle();
    dialog.SetSize(wxSize(50, dialog.GetSize().y));
    Settle();
    ExpectEveryTabShows(dialog.Notebook);
}

INSTANTIATE_TEST_SUITE_P(Languages, DialogOptionTabsTest, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<LanguageCase>& info) {
                             return std::string(info.param.name);
                         });
