/*
 * Checks the German message catalog as a German user gets it and the English texts that the C
 * locale keeps. The catalog is loaded the way the program loads it. TableFor builds a fresh table
 * from a cleaned environment in which only LANG is set. SourceTable gives the untranslated table
 * that every comparison uses as its reference. kTexts pairs each checked text member with whether
 * German keeps it unchanged. The fixture puts LANG back after each test, so the tests do not
 * depend on their order.
 */
#include <gtest/gtest.h>
#include <wx/intl.h>
#include <wx/translation.h>
#include <wx/utils.h>

#include <cctype>
#include <memory>
#include <set>

#include "base/TMyAppStrings.h"
#include "base/TMyCatalogLoader.h"

// The string table built the way the program builds it (a wxLocale for the
// user's language, then the "Mosaicor" catalog from the staged data directory
// through the program's catalog loader), with the German catalog compiled by
// the build.
namespace {

// Builds the string table for a user whose environment names the language.
TMyAppStrings TableFor(const wxString& lang)
{
    // These variables would override LANG when the language is chosen, so clearing them leaves
    // LANG as the only thing that decides it.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        wxUnsetEnv(name);
    wxSetEnv("LANG", lang);
    // The locale lives only until the function returns, but the table is constructed and copied
    // out before then, so the translated strings it holds outlive the locale.
    wxLocale locale;
    locale.Init(wxLANGUAGE_DEFAULT, 0);
    // wxTranslations takes ownership of the loader. It has to be installed before AddCatalog so
    // that "Mosaicor" is looked up in the staged data directory.
    wxTranslations::Get()->SetLoader(new TMyCatalogLoader(MOSAICOR_LOCALE_DIR));
    locale.AddCatalog("Mosaicor");
    return TMyAppStrings(TMyAppStrings::Headless{});
}

// The table the test main built before any locale existed: every text is its
// English source.
const TMyAppStrings& SourceTable()
{
    return GetAppStrings();
}

// One checked text: its member name for failure traces, a pointer to the member, and whether
// German must equal English (names, versions, and formats made only of placeholders) or must
// differ from it.
struct TextMember {
    const char* name;
    wxString TMyAppStrings::*member;
    bool sameInGerman;
};

// #member turns the member name into the trace string, and the same token forms the pointer to
// member, so the two cannot drift apart.
#define TEXT(member, same) TextMember{#member, &TMyAppStrings::member, same}
// Only the members listed here get the per-text checks. Commands and SideNames are arrays and are
// checked separately in each test.
const TextMember kTexts[] = {
    TEXT(ProgramName, true), TEXT(Description, false), TEXT(OwnerNotice, true), TEXT(Platform, false),
    TEXT(Version, true), TEXT(ReleaseDate, true), TEXT(HelpFileName, true),
    TEXT(CaptionError, false), TEXT(CaptionWarning, false), TEXT(CaptionConfirm, false),
    TEXT(CaptionVersionInfo, false), TEXT(TitleSaveDialog, false), TEXT(TitleSourceDirDialog, false),
    TEXT(MsgFailedOutputFile, false), TEXT(MsgFailedFindFile, false), TEXT(MsgFailedGetImage, false),
    TEXT(MsgThreadDied, false), TEXT(MsgFailedCreateThread, false), TEXT(MsgFailedRunThread, false),
    TEXT(MsgThreadException, false), TEXT(MsgUnknownException, false), TEXT(MsgCantTerminate, false),
    TEXT(MsgSkippedInvalidExtension, false), TEXT(MsgConstructNotSaved, false),
    TEXT(MsgFilesWillBeDeleted, false), TEXT(MsgFailedOpenDirectory, false),
    TEXT(TitleFormat, true), TEXT(TitleFormatModified, true), TEXT(UntitledName, false),
    TEXT(StatusElementFormat, false), TEXT(CorruptedMarker, false), TEXT(StatusSelectionCountFormat, false),
    TEXT(GridTotalSizeFormat, false), TEXT(GridColumnWidthFormat, true), TEXT(GridRowHeightFormat, true),
    TEXT(SaveWildcard, false), TEXT(DefaultFileNameFormat, true),
    TEXT(HistoryItemHelp, false), TEXT(LatestOutputLabel, false), TEXT(LatestOutputHelp, false),
    TEXT(MenuCopyHere, false), TEXT(MenuMoveHere, false), TEXT(MenuCancel, false),
    TEXT(UnknownSizeText, false), TEXT(PictureSizeFormat, false), TEXT(PropertiesTitleFormat, false),
    TEXT(PropertiesNameLabel, true), TEXT(PropertiesFolderLabel, false), TEXT(PropertiesSizeLabel, false),
    TEXT(PropertiesModifiedLabel, false), TEXT(PropertiesPictureSizeLabel, false),
    TEXT(PropertiesFormatLabel, true), TEXT(PropertiesBytesFormat, false), TEXT(PropertiesUnknownFormat, false),
    TEXT(SourceOnlyWildcard, false), TEXT(MsgWebpTooLarge, false),
};
#undef TEXT

class GermanCatalogTest : public ::testing::Test {
protected:
    // An unset LANG is saved as "C", so TearDown always sets LANG; a run that started without LANG
    // ends with LANG=C.
    void SetUp() override { m_savedLang = wxGetenv("LANG") ? wxString(wxGetenv("LANG")) : wxString("C"); }
    void TearDown() override { wxSetEnv("LANG", m_savedLang); }

private:
    wxString m_savedLang;
};

TEST_F(GermanCatalogTest, EveryTextOfAGermanUserIsTranslatedAndNoOtherChanges)
{
    const TMyAppStrings german = TableFor("de_DE.UTF-8");
    const TMyAppStrings& english = SourceTable();
    for (const TextMember& text : kTexts) {
        SCOPED_TRACE(text.name);
        // Empty is rejected even for texts that must equal English, because an empty translation
        // would otherwise pass the inequality check.
        EXPECT_FALSE((german.*text.member).empty());
        if (text.sameInGerman)
            EXPECT_EQ(german.*text.member, english.*text.member);
        else
            EXPECT_NE(german.*text.member, english.*text.member);
    }
    for (size_t i = 0; i < CmdCount; ++i) {
        SCOPED_TRACE(english.Commands[i].label);
        EXPECT_NE(german.Commands[i].label, english.Commands[i].label);
        EXPECT_NE(german.Commands[i].help, english.Commands[i].help);
    }
    // This is an ASSERT, so a German table with fewer side names stops here instead of being
    // indexed past its end below.
    ASSERT_EQ(german.SideNames.size(), english.SideNames.size());
    for (size_t i = 0; i < english.SideNames.size(); ++i)
        EXPECT_NE(german.SideNames[i], english.SideNames[i]) << english.SideNames[i];
}

TEST_F(GermanCatalogTest, UnderTheCLocaleEveryTextIsItsEnglishSource)
{
    const TMyAppStrings& english = SourceTable();
    // Both spellings of the C locale are tried, each through a fresh table.
    for (const wxString lang : {"C", "C.UTF-8"}) {
        SCOPED_TRACE(lang);
        const TMyAppStrings table = TableFor(lang);
        for (const TextMember& text : kTexts)
            EXPECT_EQ(table.*text.member, english.*text.member) << text.name;
        for (size_t i = 0; i < CmdCount; ++i) {
            EXPECT_EQ(table.Commands[i].label, english.Commands[i].label);
            EXPECT_EQ(table.Commands[i].help, english.Commands[i].help);
        }
        EXPECT_EQ(table.SideNames, english.SideNames);
    }
}

TEST_F(GermanCatalogTest, GermanLabelsReadAsGerman)
{
    const TMyAppStrings s = TableFor("de_DE.UTF-8");
    EXPECT_EQ(s.UntitledName, "Unbenannt");
    EXPECT_EQ(s.CaptionError, "Fehler");
    EXPECT_EQ(s.Commands[CmdNew].label, "&Neu");
    EXPECT_EQ(s.Commands[CmdSave].help, "Mosaik in Datei speichern");
    EXPECT_EQ(s.Commands[CmdExit].label, "&Beenden");
    EXPECT_EQ(s.Commands[CmdSelectAllFiles].label, s.Commands[CmdSelectAllElements].label);
    EXPECT_EQ(s.MsgConstructNotSaved,
              wxString::FromUTF8("Das Mosaik wurde seit der letzten Änderung nicht gespeichert.\nTrotzdem fortfahren?"));
    EXPECT_EQ(s.MenuMoveHere, "Hierher verschieben");
}

// Each context menu (image pane, folder pane) needs one mnemonic per item,
// and no two items of a menu may share a key.
TEST_F(GermanCatalogTest, ContextMenuLabelsHaveOneDistinctMnemonicEach)
{
    // Each menu is an inclusive range of command indices, from first to last, so it relies on the
    // items of a menu lying next to each other in the command order.
    const struct { const char* menu; size_t first, last; } menus[] = {
        {"image pane", CmdUndo, CmdShowGrid},
        {"folder pane", CmdEditFile, CmdSelectAllFiles},
    };
    // "C" is included so that the English labels are held to the same mnemonic rules.
    for (const wxString lang : {"de_DE.UTF-8", "C"}) {
        const TMyAppStrings s = TableFor(lang);
        for (const auto& menu : menus) {
            // The key set starts empty for each menu, so two different menus may reuse a letter.
            std::set<wxUniChar> keys;
            for (size_t i = menu.first; i <= menu.last; ++i) {
                const wxString& label = s.Commands[i].label;
                SCOPED_TRACE(lang + " " + menu.menu + ": " + label);
                // The first '&' is compared with the last one (a search from the end); if they are
                // equal there is exactly one. For "&Neu", amp is 0 and the key is 'n'.
                const int amp = label.Find('&');
                ASSERT_NE(amp, wxNOT_FOUND);
                EXPECT_EQ(label.Find('&', true), amp) << "more than one mnemonic";
                // This makes sure a character follows the '&' before label[amp + 1] is read.
                ASSERT_LT(size_t(amp) + 1, label.length());
                // The key is lower-cased so that "&Neu" and "&neu" count as the same key.
                const wxString key = wxString(label[amp + 1]).Lower();
                EXPECT_TRUE(wxIsalpha(key[0]));
                EXPECT_TRUE(keys.insert(key[0]).second) << "mnemonic used twice";
            }
        }
    }
}

TEST_F(GermanCatalogTest, GermanFormatsTakeTheSameArguments)
{
    const TMyAppStrings s = TableFor("de_DE.UTF-8");
    // The German format must consume these arguments in this order and with these types: two
    // size_t values, a wchar_t, a string, six ints and a path.
    EXPECT_EQ(wxString::Format(s.StatusElementFormat, size_t(1), size_t(2), size_t(30), size_t(40), wchar_t('E'),
                               "NW", 30, -1, 2, 40, 0, -3, "/a.png"),
              "[1,2]:30Bx40H | E:NW:(30B-1+2)x(40H+0-3) | /a.png");
    EXPECT_EQ(wxString::Format(s.StatusSelectionCountFormat, size_t(5)), wxString::FromUTF8("5 Elemente ausgewählt"));
    EXPECT_EQ(wxString::Format(s.GridTotalSizeFormat, 300, 200), "300Bx200H");
    EXPECT_EQ(wxString::Format(s.PictureSizeFormat, 64, 48), "64Bx48H");
    EXPECT_EQ(wxString::Format(s.PropertiesTitleFormat, "a.png"), "Eigenschaften von a.png");
    // The number is passed already grouped as a string, so only the surrounding words are tested.
    EXPECT_EQ(wxString::Format(s.PropertiesBytesFormat, "1.024"), "1.024 Bytes");
}

// The translated save wildcard also decides which dropped files the folder
// pane accepts: a German user must be offered and accept the same files.
TEST_F(GermanCatalogTest, GermanWildcardKeepsTheFilterOrderAndExtensions)
{
    const TMyAppStrings german = TableFor("de_DE.UTF-8");
    const TMyAppStrings& english = SourceTable();
    EXPECT_EQ(german.ImageExtensions, english.ImageExtensions);
    // Passing '\0' as the escape character turns off escaping, so '|' always splits. The parts
    // alternate description and pattern, so odd indices hold the patterns, which must match
    // exactly, while the descriptions may be translated.
    const wxArrayString germanParts = wxSplit(german.SaveWildcard, '|', '\0');
    const wxArrayString englishParts = wxSplit(english.SaveWildcard, '|', '\0');
    ASSERT_EQ(germanParts.size(), englishParts.size());
    for (size_t i = 1; i < englishParts.size(); i += 2)
        EXPECT_EQ(germanParts[i], englishParts[i]);
    const wxArrayString germanSources = wxSplit(german.SourceOnlyWildcard, '|', '\0');
    const wxArrayString englishSources = wxSplit(english.SourceOnlyWildcard, '|', '\0');
    ASSERT_EQ(germanSources.size(), englishSources.size());
    for (size_t i = 1; i < englishSources.size(); i += 2)
        EXPECT_EQ(germanSources[i], englishSources[i]);
}

} // namespace
