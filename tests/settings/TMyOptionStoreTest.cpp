/*
 * Checks how TMyOptionStore reads options from the settings store, falls back to each option's
 * default, and writes every option back when the store is destroyed. Each test writes raw values
 * under OptionKey with TMyRegKey, builds a store, and checks its typed accessors or the options
 * listed by GetOptions. FakeControls sits in for the dialog, so SetToDialog and GetFromDialog can
 * be driven and their change flags checked. The global store from GetOptionStore is covered too:
 * ReleaseOptionStore writes it, and the next call reads it again from the settings file.
 */
#include <gtest/gtest.h>
#include <wx/filename.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/TMyAppStrings.h"
#include "platform/SettingsTestSupport.h"
#include "settings/TMyOptionStore.h"

namespace {

// The key the store keeps its options under; a written file shows it as the group
// "[Software/Quellvane/Mosaicor/Option]".
const wxString OptionKey = "Software\\Quellvane\\Mosaicor\\Option";

// Stands in for the options dialog: one value per option name.
class FakeControls : public TMyOptionControls {
public:
    // std::map::at throws std::out_of_range for a name that was never set, so reading from a
    // FakeControls that SetToDialog has not filled fails loudly.
    long GetLongControl(const char* valueName) const override { return numbers.at(valueName); }
    void SetLongControl(const char* valueName, long value) override { numbers[valueName] = value; }
    wxColour GetColourControl(const char* valueName) const override { return colours.at(valueName); }
    void SetColourControl(const char* valueName, const wxColour& value) override { colours[valueName] = value; }

    // The option value name is the map key; after one SetToDialog call the sizes give how many
    // options went to each kind of control.
    std::map<std::string, long> numbers;
    std::map<std::string, wxColour> colours;
};

class TMyOptionStoreTest : public ::testing::Test {
protected:
    // Close must succeed so the value is in the settings file before a store is built; ASSERT_TRUE
    // in a void helper only returns from the helper, not from the test.
    template <class T>
    void Store(const char* name, const T& value)
    {
        TMyRegKey key(TMyRegKey::HKCU, OptionKey);
        key.Create();
        key.SetValue(name, value);
        ASSERT_TRUE(key.Close());
    }

    template <class T>
    T Stored(const char* name, T value)
    {
        TMyRegKey key(TMyRegKey::HKCU, OptionKey);
        key.Create();
        EXPECT_TRUE(key.QueryValue(name, value)) << name;
        return value;
    }

    // Supplies the option value names (ValXxx) that the tests pass to Store, SetOption, IsChanged
    // and FindOption.
    const TMyAppStrings& s = GetAppStrings();
    TMyScopedConfigHome m_home;
};

TEST_F(TMyOptionStoreTest, FirstStartGivesTheDefaults)
{
    TMyOptionStore store;
    EXPECT_TRUE(store.ShowSplashScreen());
    EXPECT_EQ(store.FolderPaneLocation(), 1);
    EXPECT_EQ(store.BackgroundColor(), wxColour(230, 230, 230));
    EXPECT_EQ(store.InvalidImageColor(), wxColour(255, 175, 175));
    EXPECT_FALSE(store.DropFileInheritProperty());
    EXPECT_FALSE(store.DropFileAcceptFromOthers());
    EXPECT_TRUE(store.UseExifOrientation());
    EXPECT_EQ(store.UndoRedoMaximum(), 20);
    EXPECT_EQ(store.ThreadInterval(), 100);
    EXPECT_EQ(store.GotImageCountMax(), 1);
    EXPECT_EQ(store.JpegQuality(), 90);
    EXPECT_EQ(store.BmpFormat(), 24);
    EXPECT_EQ(store.TiffFormat().photometric, 2);
    EXPECT_EQ(store.TiffFormat().bitsPerSample, 8);
    EXPECT_EQ(store.TiffCompression(), 1);
    EXPECT_EQ(store.PngFormat(), 0);
    EXPECT_EQ(store.PngCompressionLevel(), 9);
    EXPECT_EQ(store.SpacingColumns(), 0);
    EXPECT_EQ(store.SpacingRows(), 0);
    EXPECT_EQ(store.SpacingMargin(), 0);
    EXPECT_EQ(store.WebpQuality(), 90);
    EXPECT_FALSE(store.WebpLossless());
    EXPECT_EQ(store.AvifQuality(), 70);
    EXPECT_EQ(store.AvifSpeed(), 6);
    // These six options store a choice index of 0 by default, while the accessors above return
    // what that index maps to (BmpFormat 24, TiffCompression 1) or false.
    for (const char* name : {s.ValBmpFormat, s.ValTiffFormat, s.ValTiffCompression, s.ValPngFormat,
                             s.ValDropFileInheritProperty, s.ValDropFileAcceptFromOthers})
        EXPECT_EQ(store.FindOption(name)->GetValue().As<long>(), 0) << name;
}

TEST_F(TMyOptionStoreTest, OptionsAreRegisteredInDialogOrderWithTheirControls)
{
    using Kind = TMyOptionValue::ControlKind;
    // Compared as a whole vector, so both the order of registration and each option's control kind
    // must match.
    const std::vector<std::pair<std::string, Kind>> expected = {
        {"ShowSplashScreen", Kind::CheckBox},         {"FolderPaneLocation", Kind::RadioBox},
        {"BackgroundColor", Kind::ColourPanel},       {"InvalidImageColor", Kind::ColourPanel},
        {"DropFileInheritProperty", Kind::CheckBox},  {"DropFileAcceptFromOthers", Kind::CheckBox},
        {"UseExifOrientation", Kind::CheckBox},       {"UndoRedoMaximum", Kind::SpinCtrl},
        {"JpegQuality", Kind::SpinCtrl},              {"BmpFormat", Kind::RadioBox},
        {"TiffFormat", Kind::RadioBox},               {"TiffCompression", Kind::RadioBox},
        {"PngFormat", Kind::RadioBox},                {"PngCompressionLevel", Kind::SpinCtrl},
        {"ThreadInterval", Kind::SpinCtrl},           {"GotImageCountMax", Kind::SpinCtrl},
        {"SpacingColumns", Kind::SpinCtrl},           {"SpacingRows", Kind::SpinCtrl},
        {"SpacingMargin", Kind::SpinCtrl},
        {"WebpQuality", Kind::SpinCtrl},              {"WebpLossless", Kind::CheckBox},
        {"AvifQuality", Kind::SpinCtrl},              {"AvifSpeed", Kind::SpinCtrl},
    };
    TMyOptionStore store;
    std::vector<std::pair<std::string, Kind>> actual;
    for (const auto& option : store.GetOptions())
        actual.emplace_back(option->GetName(), option->GetControlKind());
    EXPECT_EQ(actual, expected);
}

TEST_F(TMyOptionStoreTest, EveryOptionCountsAsChangedAfterStart)
{
    // A stored value other than the default; the changed flag must still be set for every option.
    Store(s.ValFolderPaneLocation, 2L);
    TMyOptionStore store;
    EXPECT_EQ(store.FolderPaneLocation(), 2);
    for (const auto& option : store.GetOptions())
        EXPECT_TRUE(store.IsChanged(option->GetName())) << option->GetName();
    // By content, not by pointer.
    EXPECT_TRUE(store.IsChanged(std::string("ThreadInterval").c_str()));
    EXPECT_FALSE(store.IsChanged("NoSuchOption"));
    // An unknown name or a null pointer gives false and does not crash.
    EXPECT_FALSE(store.IsChanged(nullptr));
}

TEST_F(TMyOptionStoreTest, StoredValuesAreReadAndBadOnesTakeDefaults)
{
    Store(s.ValShowSplashScreen, 0L);
    // Colours are stored with red in the low byte, so 0x00FF0000 is red 0, green 0, blue 255.
    Store(s.ValBackgroundColor, 0x00FF0000L);
    // A string where a colour number is expected reads as the default colour.
    Store(s.ValInvalidImageColor, wxString("pink"));
    Store(s.ValUndoRedoMaximum, 55L);
    // A value of the wrong type reads as the default, so ThreadInterval stays at 100.
    Store(s.ValThreadInterval, std::make_pair(1, 2));
    Store(s.ValGotImageCountMax, 3L);
    TMyOptionStore store;
    EXPECT_FALSE(store.ShowSplashScreen());
    EXPECT_EQ(store.BackgroundColor(), wxColour(0, 0, 255));
    EXPECT_EQ(store.InvalidImageColor(), wxColour(255, 175, 175));
    EXPECT_EQ(store.UndoRedoMaximum(), 55);
    EXPECT_EQ(store.ThreadInterval(), 100);
    EXPECT_EQ(store.GotImageCountMax(), 3);
}

// Every number read from the settings file must be one the options dialog
// offers for it; anything else (a hand-edited or damaged file) reads as the
// option's default.
TEST_F(TMyOptionStoreTest, StoredNumbersOutsideTheDialogsRangeReadAsTheDefault)
{
    // min and max bound what the dialog offers for the option; fallback is the option's default.
    struct Case {
        const char* name;
        long min;
        long max;
        long fallback;
    };
    const std::vector<Case> cases = {
        {s.ValShowSplashScreen, 0, 1, 1},       {s.ValFolderPaneLocation, 0, 3, 1},
        {s.ValDropFileInheritProperty, 0, 1, 0}, {s.ValDropFileAcceptFromOthers, 0, 1, 0},
        {s.ValUseExifOrientation, 0, 1, 1},     {s.ValUndoRedoMaximum, 0, 100, 20},
        {s.ValJpegQuality, 0, 100, 90},         {s.ValBmpFormat, 0, 5, 0},
        {s.ValTiffFormat, 0, 2, 0},             {s.ValTiffCompression, 0, 2, 0},
        {s.ValPngFormat, 0, 3, 0},              {s.ValPngCompressionLevel, 0, 9, 9},
        {s.ValThreadInterval, 1, 1000, 100},    {s.ValGotImageCountMax, 1, 10, 1},
        {s.ValSpacingColumns, 0, 10000, 0},     {s.ValSpacingRows, 0, 10000, 0},
        {s.ValSpacingMargin, 0, 10000, 0},
        {s.ValWebpQuality, 1, 100, 90},         {s.ValWebpLossless, 0, 1, 0},
        {s.ValAvifQuality, 1, 100, 70},         {s.ValAvifSpeed, 0, 9, 6},
    };
    for (const Case& c : cases) {
        // Both bounds read back unchanged; one step past either bound and the 32-bit extremes read
        // as the fallback. ThreadInterval stored as 0 reads as 100.
        const std::vector<std::pair<long, long>> storedAndRead = {
            {c.min, c.min},           {c.max, c.max},           {c.min - 1, c.fallback},
            {c.max + 1, c.fallback},  {INT32_MIN, c.fallback},  {INT32_MAX, c.fallback},
        };
        for (const auto& [stored, read] : storedAndRead) {
            SCOPED_TRACE(testing::Message() << c.name << " stored as " << stored);
            Store(c.name, stored);
            // A new store per stored value, so every read comes from the settings file.
            TMyOptionStore store;
            EXPECT_EQ(store.FindOption(c.name)->GetValue().As<long>(), read);
            // The default stays put whatever value was read.
            EXPECT_EQ(store.FindOption(c.name)->GetDefault().As<long>(), c.fallback);
        }
    }
}

TEST_F(TMyOptionStoreTest, FormatChoicesGiveImageHandlerValues)
{
    // One dialog choice index and the image-handler values it maps to for each format. Choice 1
    // gives BMP 8, TIFF photometric 0 with 8 bits, TIFF compression 5 and PNG 4.
    struct Case { long choice; int bmp; int photometric; int bits; int compression; int png; };
    const std::vector<Case> cases = {
        {0, 24, 2, 8, 1, 0}, {1, 8, 0, 8, 5, 4}, {2, 9, 0, 1, 7, 2}, {3, 10, 2, 8, 1, 3},
        {4, 4, 2, 8, 1, 0},  {5, 2, 2, 8, 1, 0}, {6, 24, 2, 8, 1, 0}, {-1, 24, 2, 8, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        TMyOptionStore store;
        for (const char* name : {s.ValBmpFormat, s.ValTiffFormat, s.ValTiffCompression, s.ValPngFormat})
            ASSERT_TRUE(store.SetOption(name, c.choice));
        EXPECT_EQ(store.BmpFormat(), c.bmp);
        EXPECT_EQ(store.TiffFormat().photometric, c.photometric);
        EXPECT_EQ(store.TiffFormat().bitsPerSample, c.bits);
        EXPECT_EQ(store.TiffCompression(), c.compression);
        EXPECT_EQ(store.PngFormat(), c.png);
    }
}

TEST_F(TMyOptionStoreTest, OptionsAreWrittenWhenTheStoreGoes)
{
    {
        TMyOptionStore store;
        ASSERT_TRUE(store.SetOption(s.ValJpegQuality, 55L));
        ASSERT_TRUE(store.SetOption(s.ValBackgroundColor, wxColour(255, 0, 0)));
        // A second instance started now still reads the old value.
        TMyOptionStore second;
        // Values are only written when a store is destroyed, so a store built now still finds the
        // old stored value and no file yet.
        EXPECT_EQ(second.JpegQuality(), 90);
        EXPECT_FALSE(wxFileName::Exists(m_home.SettingsFile()));
    }
    EXPECT_EQ(Stored(s.ValJpegQuality, 0L), 55);
    // Red (255, 0, 0) is stored as 255 because red takes the low byte.
    EXPECT_EQ(Stored(s.ValBackgroundColor, 0L), 255);
    // All nineteen are written, defaults included.
    EXPECT_EQ(Stored(s.ValShowSplashScreen, 0L), 1);
    EXPECT_EQ(Stored(s.ValInvalidImageColor, 0L), 255 + 175 * 256 + 175 * 65536);
    EXPECT_EQ(Stored(s.ValGotImageCountMax, 0L), 1);
    // Starting from -1 means a read that went wrong cannot pass for the stored 0.
    EXPECT_EQ(Stored(s.ValSpacingMargin, -1L), 0);
    TMyOptionStore next;
    EXPECT_EQ(next.JpegQuality(), 55);
    EXPECT_EQ(next.BackgroundColor(), wxColour(255, 0, 0));
}

// The groups above the keys ("[Software]", "[Software/Quellvane]", ...) would
// stand empty; an older file that has them is read all the same.
TEST_F(TMyOptionStoreTest, WrittenFileHoldsOnlyGroupsWithEntries)
{
    // before is the file's text before the store starts; threadInterval is what ThreadInterval
    // must read as afterwards.
    struct Case { const char* what; std::string before; long threadInterval; };
    const std::vector<Case> cases = {
        {"first start", "", 100},
        {"older file with empty groups",
         "[Software]\n[Software/Quellvane]\n[Software/Quellvane/Mosaicor]\n"
         "[Software/Quellvane/Mosaicor/Option]\nThreadInterval=dword:000000fa\nJpegQuality=dword:00000050\n",
         250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the file the previous case wrote, so the first-start case begins with no file.
        if (wxFileName::FileExists(m_home.SettingsFile()))
            wxRemoveFile(m_home.SettingsFile());
        if (!c.before.empty())
            WriteFileBytes(m_home.SettingsFile(), c.before);
        {
            TMyOptionStore store;
            EXPECT_EQ(store.ThreadInterval(), c.threadInterval);
            ASSERT_TRUE(store.SetOption(s.ValJpegQuality, 55L));
            ASSERT_TRUE(store.SetOption(s.ValBackgroundColor, wxColour(255, 0, 0)));
        }
        const std::string written = ReadFileBytes(m_home.SettingsFile());
        // EmptyGroups lists groups that have no entries; any such group, including the ones from
        // the older file, fails the check.
        EXPECT_EQ(EmptyGroups(written), std::vector<std::string>()) << written;
        TMyOptionStore next;
        EXPECT_EQ(next.JpegQuality(), 55);
        EXPECT_EQ(next.BackgroundColor(), wxColour(255, 0, 0));
        EXPECT_EQ(next.ThreadInterval(), c.threadInterval);
        // An option not set here keeps its default of 9 through the rewrite.
        EXPECT_EQ(next.PngCompressionLevel(), 9);
    }
}

TEST_F(TMyOptionStoreTest, SetOptionMarksOnlyRealChanges)
{
    TMyOptionStore store;
    FakeControls dialog;
    // Putting the values into the dialog clears every changed flag.
    store.SetToDialog(dialog);
    for (const auto& option : store.GetOptions())
        EXPECT_FALSE(option->IsChanged()) << option->GetName();

    // Setting the same value succeeds but leaves the option unflagged; only a different value sets
    // the flag.
    EXPECT_TRUE(store.SetOption(s.ValUndoRedoMaximum, 20L));
    EXPECT_FALSE(store.IsChanged(s.ValUndoRedoMaximum));
    EXPECT_TRUE(store.SetOption(s.ValUndoRedoMaximum, 30L));
    EXPECT_TRUE(store.IsChanged(s.ValUndoRedoMaximum));
    EXPECT_EQ(store.UndoRedoMaximum(), 30);

    // A value of the wrong type for the option, or an unknown name, gives false and changes
    // neither the value nor the flag.
    EXPECT_FALSE(store.SetOption(s.ValBackgroundColor, 5L));
    EXPECT_FALSE(store.SetOption(s.ValJpegQuality, wxColour(1, 2, 3)));
    EXPECT_FALSE(store.SetOption("NoSuchOption", 1L));
    EXPECT_FALSE(store.IsChanged(s.ValBackgroundColor));
    EXPECT_EQ(store.JpegQuality(), 90);
}

// The dialog round trip: showing clears every flag; reading back flags
// exactly the options whose controls the user changed.
TEST_F(TMyOptionStoreTest, DialogTransferFlagsWhatTheUserChanged)
{
    TMyOptionStore store;
    FakeControls dialog;
    store.SetToDialog(dialog);
    // 21 number controls and 2 colour controls: every option goes to the dialog by its control
    // kind.
    EXPECT_EQ(dialog.numbers.size(), 21u);
    EXPECT_EQ(dialog.colours.size(), 2u);
    EXPECT_EQ(dialog.numbers.at("FolderPaneLocation"), 1);
    EXPECT_EQ(dialog.numbers.at("PngCompressionLevel"), 9);
    EXPECT_EQ(dialog.colours.at("InvalidImageColor"), wxColour(255, 175, 175));

    // Reading back controls the user left alone sets no flags.
    store.GetFromDialog(dialog);
    for (const auto& option : store.GetOptions())
        EXPECT_FALSE(option->IsChanged()) << option->GetName();

    dialog.numbers["FolderPaneLocation"] = 3;
    dialog.colours["BackgroundColor"] = wxColour(10, 20, 30);
    store.GetFromDialog(dialog);
    for (const auto& option : store.GetOptions()) {
        const std::string name = option->GetName();
        EXPECT_EQ(option->IsChanged(), name == "FolderPaneLocation" || name == "BackgroundColor") << name;
    }
    EXPECT_EQ(store.FolderPaneLocation(), 3);
    EXPECT_EQ(store.BackgroundColor(), wxColour(10, 20, 30));
    // Changing the value through the dialog leaves the default as it was.
    EXPECT_EQ(store.FindOption(s.ValBackgroundColor)->GetDefault().As<wxColour>(), wxColour(230, 230, 230));
}

TEST_F(TMyOptionStoreTest, ReleaseWritesAndTheNextStoreReadsAfresh)
{
    // Releases any global store left from before, so the first call below builds and reads a new
    // one.
    ReleaseOptionStore();
    TMyOptionStore& first = GetOptionStore();
    EXPECT_EQ(&first, &GetOptionStore());
    ASSERT_TRUE(first.SetOption(s.ValThreadInterval, 250L));
    // Releasing writes the global store, and the next GetOptionStore builds a new one that reads
    // 250 from the file.
    ReleaseOptionStore();
    EXPECT_EQ(Stored(s.ValThreadInterval, 0L), 250);
    EXPECT_EQ(GetOptionStore().ThreadInterval(), 250);
    // A freshly built store flags every option as changed, as in
    // EveryOptionCountsAsChangedAfterStart.
    EXPECT_TRUE(GetOptionStore().IsChanged(s.ValThreadInterval));
    // Leaves no global store behind for later tests.
    ReleaseOptionStore();
}

} // namespace
