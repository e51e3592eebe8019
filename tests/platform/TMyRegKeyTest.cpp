/*
 * Tests TMyRegKey, a registry-style key backed by an INI settings file found through
 * XDG_CONFIG_HOME. A key is opened with Create, collects values with SetValue, and writes them
 * only on Close; values are read back through a fresh key, as a later program start would. The
 * fixture's TMyScopedConfigHome gives every test an empty configuration home. The tests pin the
 * round trip of each value type, the stored DWORD and binary layouts, and refusal of values of the
 * wrong type or shape. They also cover list decoding, environment expansion, where the file lives,
 * and merging with writes made by another instance.
 */
#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/utils.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "platform/SettingsTestSupport.h"
#include "platform/TMyRegKey.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Key paths use backslashes; the settings file stores each one as a slash-separated group.
const wxString FormMain = "Software\\Quellvane\\Mosaicor\\FormMain";
const wxString Option = "Software\\Quellvane\\Mosaicor\\Option";

class TMyRegKeyTest : public ::testing::Test {
protected:
    template <class T>
    void Store(const wxString& name, const T& value, const wxString& keyPath = FormMain)
    {
        // Each Store is a whole batch, Create through Close, so the value is on disk when it
        // returns.
        TMyRegKey key(TMyRegKey::HKCU, keyPath);
        key.Create();
        key.SetValue(name, value);
        ASSERT_TRUE(key.Close());
    }

    void StoreBinary(const wxString& name, const Bytes& bytes)
    {
        TMyRegKey key(TMyRegKey::HKCU, FormMain);
        key.Create();
        key.SetBinaryValue(name, bytes);
        ASSERT_TRUE(key.Close());
    }

    // A fresh key object, as the next start of the program reads it.
    template <class T>
    bool Query(const wxString& name, T& value, const wxString& keyPath = FormMain)
    {
        // A new key object is used, so the value must come from the file and not from another
        // key's unsaved batch; nothing is set here, so no Close is needed.
        TMyRegKey key(TMyRegKey::HKCU, keyPath);
        EXPECT_TRUE(key.Create());
        return key.QueryValue(name, value);
    }

    template <class T>
    T RoundTrip(const T& value)
    {
        Store("Value", value);
        // Value-initialised, so a failed query shows up as the type's default as well as through
        // the expectation.
        T read{};
        EXPECT_TRUE(Query("Value", read));
        return read;
    }

    Bytes StoredBytes(const wxString& name)
    {
        TMyRegKey key(TMyRegKey::HKCU, FormMain);
        key.Create();
        // The stored type is checked too, so a value that reads back correctly but is saved in the
        // wrong form still fails.
        EXPECT_EQ(key.GetValueType(name), TMyRegKey::TypeBinary);
        Bytes bytes;
        EXPECT_TRUE(key.QueryBinaryValue(name, bytes));
        return bytes;
    }

    long StoredDword(const wxString& name)
    {
        TMyRegKey key(TMyRegKey::HKCU, FormMain);
        key.Create();
        EXPECT_EQ(key.GetValueType(name), TMyRegKey::TypeDword);
        long value = 0;
        EXPECT_TRUE(key.QueryValue(name, value));
        return value;
    }

    // Constructed before each test body and destroyed after it, so every test starts with no
    // settings file and the environment is restored.
    TMyScopedConfigHome m_home;
};

// Every field differs from its default, and some positions are negative, so a lost or altered
// field is detected.
TMyWindowPlacement SomePlacement()
{
    TMyWindowPlacement p;
    p.flags = 2;
    p.showCmd = TMyWindowPlacement::ShowMaximized;
    p.minPosition = {-32000, -32000};
    p.maxPosition = {-8, -8};
    p.normalPosition = {-120, 40, 1800, 1050};
    return p;
}

TEST_F(TMyRegKeyTest, NumbersRoundTrip)
{
    // Long values are checked only within the 32-bit range.
    for (long value : {0L, 1L, -1L, 20L, long(INT32_MAX), long(INT32_MIN)})
        EXPECT_EQ(RoundTrip(value), value);
    for (int value : {0, 9, -300, INT_MAX, INT_MIN})
        EXPECT_EQ(RoundTrip(value), value);
    EXPECT_TRUE(RoundTrip(true));
    EXPECT_FALSE(RoundTrip(false));
}

TEST_F(TMyRegKeyTest, ColoursRoundTripOpaque)
{
    for (const wxColour& colour : {wxColour(230, 230, 230), wxColour(255, 175, 175), wxColour(0, 0, 0),
                                   wxColour(255, 255, 255), wxColour(1, 2, 3)})
        EXPECT_EQ(RoundTrip(colour), colour);
    // Alpha is not kept: any colour reads back opaque.
    EXPECT_EQ(RoundTrip(wxColour(10, 20, 30, 40)).Alpha(), wxALPHA_OPAQUE);
}

TEST_F(TMyRegKeyTest, TextsRoundTripUnchanged)
{
    // The texts include INI syntax characters, quotes, backslashes, control characters,
    // environment-variable syntax and a character outside the Basic Multilingual Plane, and all
    // must return unchanged.
    const std::vector<wxString> texts = {
        "", "/home/user/Pictures/", "  leading and trailing  ", "quote \" backslash \\ end\\",
        "a=b;c#d [group]", "line\nbreak\ttab", "$HOME and %HOME% stay as written",
        wxString::FromUTF8("Ünïcødé 日本語 \xF0\x9F\x98\x80")};
    for (const wxString& text : texts)
        EXPECT_EQ(RoundTrip(text), text);
}

TEST_F(TMyRegKeyTest, PlacementsPairsAndListsRoundTrip)
{
    EXPECT_EQ(RoundTrip(TMyWindowPlacement()), TMyWindowPlacement());
    EXPECT_EQ(RoundTrip(SomePlacement()), SomePlacement());
    for (const std::pair<int, int>& pair : {std::pair<int, int>(300, 300), {0, 0}, {-7, INT_MAX}, {INT_MIN, 1}})
        EXPECT_EQ(RoundTrip(pair), pair);
    wxArrayString list;
    EXPECT_EQ(RoundTrip(list), list);
    list.Add("/home/user/Pictures/");
    list.Add(wxString::FromUTF8("/tmp/ärger \xF0\x9F\x98\x80/"));
    list.Add("C:\\old\\windows\\path\\");
    EXPECT_EQ(RoundTrip(list), list);
}

TEST_F(TMyRegKeyTest, BinaryLayoutsAreLittleEndianRecords)
{
    Store("Sash", std::pair<int, int>(300, -1));
    // These exact bytes fix the stored binary layout, so any change to the encoding fails here.
    EXPECT_EQ(StoredBytes("Sash"), Bytes({0x2c, 0x01, 0, 0, 0xff, 0xff, 0xff, 0xff}));

    Store("Empty", wxArrayString());
    EXPECT_EQ(StoredBytes("Empty"), Bytes({0, 0}));

    wxArrayString list;
    list.Add("ab");
    list.Add(wxString::FromUTF8("\xC3\xA9\xF0\x9F\x98\x80"));  // U+00E9, U+1F600
    Store("List", list);
    EXPECT_EQ(StoredBytes("List"),
              Bytes({'a', 0, 'b', 0, 0, 0, 0xe9, 0, 0x3d, 0xd8, 0x00, 0xde, 0, 0, 0, 0}));

    Store("Placement", TMyWindowPlacement());
    const Bytes placement = StoredBytes("Placement");
    // A placement record is always 44 bytes; only its first 12 bytes are compared.
    ASSERT_EQ(placement.size(), 44u);
    EXPECT_EQ(Bytes(placement.begin(), placement.begin() + 12), Bytes({44, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}));
}

TEST_F(TMyRegKeyTest, ColoursAndFlagsAreStoredAsDwords)
{
    Store("Red", wxColour(255, 0, 0));
    // Red sits in the low byte, so (1,2,3) is stored as 0x030201.
    EXPECT_EQ(StoredDword("Red"), 255);
    Store("Mixed", wxColour(1, 2, 3));
    EXPECT_EQ(StoredDword("Mixed"), 0x030201);
    Store("Flag", true);
    EXPECT_EQ(StoredDword("Flag"), 1);

    // Read the other way, a DWORD of 0x00FF0000 decodes to pure blue.
    Store("Blue", 0x00FF0000L);
    wxColour blue;
    ASSERT_TRUE(Query("Blue", blue));
    EXPECT_EQ(blue, wxColour(0, 0, 255));
    // The top byte is ignored: 0xFF332211 reads as (0x11,0x22,0x33), opaque.
    Store("HighBits", long(0xFF000000u | 0x00332211u));
    wxColour high;
    ASSERT_TRUE(Query("HighBits", high));
    EXPECT_EQ(high, wxColour(0x11, 0x22, 0x33, 255));

    // Any nonzero DWORD reads as true, not just 1.
    Store("Seven", 7L);
    bool flag = false;
    ASSERT_TRUE(Query("Seven", flag));
    EXPECT_TRUE(flag);
}

// Every query of an unacceptable value fails and leaves the output alone.
TEST_F(TMyRegKeyTest, UnacceptableValuesAreRefused)
{
    TMyWindowPlacement shortPlacement = SomePlacement();
    Bytes placement40 = shortPlacement.Encode();
    placement40.resize(40);
    Bytes wrongLength = shortPlacement.Encode();
    // The first byte is the record's length field, so this record keeps 44 bytes but claims 40.
    wrongLength[0] = 40;
    Bytes placement48 = shortPlacement.Encode();
    placement48.resize(48);
    StoreBinary("Placement40", placement40);
    StoreBinary("PlacementWrongLength", wrongLength);
    StoreBinary("Placement48", placement48);
    StoreBinary("Bytes7", Bytes(7, 1));
    StoreBinary("Bytes9", Bytes(9, 1));
    StoreBinary("Bytes0", Bytes());
    Store("Dword", 44L);
    Store("Text", wxString("12"));

    // A placement needs a well-formed 44-byte binary value; shorter, longer, mislabelled, empty,
    // non-binary and missing values are all refused.
    for (const char* name : {"Placement40", "PlacementWrongLength", "Placement48", "Bytes0", "Dword", "Text", "Missing"}) {
        TMyWindowPlacement placement = SomePlacement();
        EXPECT_FALSE(Query(name, placement)) << name;
        EXPECT_EQ(placement, SomePlacement()) << name;
    }
    // A pair needs exactly 8 bytes, so 7, 9, 0 and 40 bytes are refused, as are a DWORD and a
    // text.
    for (const char* name : {"Bytes7", "Bytes9", "Bytes0", "Placement40", "Dword", "Text"}) {
        std::pair<int, int> pair(5, 6);
        EXPECT_FALSE(Query(name, pair)) << name;
        EXPECT_EQ(pair, std::make_pair(5, 6)) << name;
    }
    for (const char* name : {"Dword", "Bytes7", "Missing"}) {
        wxString text = "unchanged";
        EXPECT_FALSE(Query(name, text)) << name;
        EXPECT_EQ(text, "unchanged") << name;
    }
    for (const char* name : {"Text", "Bytes7"}) {
        long number = 3;
        int small = 4;
        bool flag = true;
        wxColour colour(9, 9, 9);
        // The queries short-circuit, but the expectation still fails if any one of them succeeds.
        EXPECT_FALSE(Query(name, number) || Query(name, small) || Query(name, flag) || Query(name, colour)) << name;
        EXPECT_EQ(number, 3);
        EXPECT_EQ(small, 4);
        EXPECT_TRUE(flag);
        EXPECT_EQ(colour, wxColour(9, 9, 9));
    }
    for (const char* name : {"Dword", "Text"}) {
        wxArrayString list;
        list.Add("unchanged");
        EXPECT_FALSE(Query(name, list)) << name;
        EXPECT_EQ(list.size(), 1u);
    }
}

TEST_F(TMyRegKeyTest, ListsDecodeLeniently)
{
    struct Case { Bytes bytes; std::vector<wxString> expected; };
    const std::vector<Case> cases = {
        {{'a', 0, 'b', 0}, {"ab"}},                                   // no terminator at all
        {{'a', 0, 'b'}, {"ab"}},                                      // odd length
        {{'a', 0, 0, 0, 'b', 0, 0, 0}, {"a", "b"}},                   // list terminator missing
        {{'a', 0, 0, 0, 0, 0, 'c', 0, 0, 0, 0, 0}, {"a"}},            // an empty string ends the list
        {{0, 0, 'x', 0, 0, 0}, {}},
        {{}, {}},
        {{0x3d, 0xd8, 'a', 0, 0, 0, 0, 0}, {wxString(wxUniChar(0xFFFD)) + "a"}},  // lone surrogate
    };
    // A successful read replaces the list's old contents, so "old" must not survive.
    for (const Case& c : cases) {
        StoreBinary("List", c.bytes);
        wxArrayString list;
        list.Add("old");
        ASSERT_TRUE(Query("List", list));
        EXPECT_EQ(std::vector<wxString>(list.begin(), list.end()), c.expected);
    }
}

TEST_F(TMyRegKeyTest, ExpandableTextsExpandEnvironmentVariables)
{
    wxSetEnv("MOSAICOR_TEST_DIR", "/data/pictures");
    wxUnsetEnv("MOSAICOR_TEST_UNSET");
    // Expansion accepts %VAR%, $VAR and ${VAR}; unset variables and a bare % or $ stay as written.
    const wxString raw = "%MOSAICOR_TEST_DIR%/a:$MOSAICOR_TEST_DIR/b:${MOSAICOR_TEST_DIR}c:"
                         "%MOSAICOR_TEST_UNSET%:$MOSAICOR_TEST_UNSET:100% $";
    {
        TMyRegKey key(TMyRegKey::HKCU, FormMain);
        key.Create();
        key.SetExpandStringValue("Expand", raw);
        key.SetValue("Plain", raw);
        ASSERT_TRUE(key.Close());
    }
    wxString expanded;
    ASSERT_TRUE(Query("Expand", expanded));
    EXPECT_EQ(expanded, "/data/pictures/a:/data/pictures/b:/data/picturesc:"
                        "%MOSAICOR_TEST_UNSET%:$MOSAICOR_TEST_UNSET:100% $");
    wxString plain;
    ASSERT_TRUE(Query("Plain", plain));
    // A value stored as plain text is never expanded.
    EXPECT_EQ(plain, raw);
}

TEST_F(TMyRegKeyTest, QueriesSeeValuesSetInTheSameBatch)
{
    TMyRegKey key(TMyRegKey::HKCU, FormMain);
    key.Create();
    // Values set in an open batch are visible to the same key's queries before Close.
    EXPECT_FALSE(key.HasValue("Value"));
    key.SetValue("Value", 5L);
    long value = 0;
    EXPECT_TRUE(key.QueryValue("Value", value));
    EXPECT_EQ(value, 5);
    EXPECT_TRUE(key.HasValue("Value"));
}

TEST_F(TMyRegKeyTest, SettingsFileFollowsXdgConfigHome)
{
    // The settings path follows XDG_CONFIG_HOME, which the fixture has pointed at its temporary
    // home.
    EXPECT_EQ(TMyRegKey::GetSettingsFilePath(), m_home.SettingsFile());
    Store("Value", 1L);
    EXPECT_TRUE(wxFileName::FileExists(m_home.SettingsFile()));

    // Each key path is one group of the file.
    wxFileConfig config(wxEmptyString, wxEmptyString, m_home.SettingsFile(), wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
    EXPECT_TRUE(config.HasGroup("/Software/Quellvane/Mosaicor/FormMain"));
    EXPECT_TRUE(config.HasEntry("/Software/Quellvane/Mosaicor/FormMain/Value"));
}

TEST_F(TMyRegKeyTest, SettingsFileFallsBackToHomeConfig)
{
    wxString home;
    wxGetEnv("HOME", &home);
    const wxString expected = wxFileName(home + "/.config/Mosaicor", "settings.ini").GetFullPath();
    // Both an empty and a relative XDG_CONFIG_HOME are ignored, like an unset one, so the path
    // falls back to $HOME/.config.
    for (const char* xdg : {"", "relative/config"}) {
        wxSetEnv("XDG_CONFIG_HOME", xdg);
        EXPECT_EQ(TMyRegKey::GetSettingsFilePath(), expected) << xdg;
    }
    wxUnsetEnv("XDG_CONFIG_HOME");
    EXPECT_EQ(TMyRegKey::GetSettingsFilePath(), expected);
}

TEST_F(TMyRegKeyTest, ABatchWritesOnlyWhenSomethingWasSet)
{
    TMyRegKey key(TMyRegKey::HKCU, FormMain);
    // A batch with nothing set writes nothing, not even an empty file.
    EXPECT_TRUE(key.Create());
    EXPECT_TRUE(key.Close());
    EXPECT_FALSE(wxFileName::Exists(m_home.SettingsFile()));

    key.Create();
    key.SetValue("Value", 1L);
    // Not written before Close.
    EXPECT_FALSE(wxFileName::Exists(m_home.SettingsFile()));
    EXPECT_TRUE(key.Close());
    long value = 0;
    EXPECT_TRUE(Query("Value", value));
}

// Another instance writes between this batch's Create and Close: its values,
// in other keys and in the same key, survive this batch's write.
TEST_F(TMyRegKeyTest, ValuesWrittenMeanwhileByAnotherInstanceSurvive)
{
    Store("Mine", 1L);
    TMyRegKey mine(TMyRegKey::HKCU, FormMain);
    mine.Create();

    TMyRegKey otherOption(TMyRegKey::HKCU, Option);
    otherOption.Create();
    otherOption.SetValue("JpegQuality", 55L);
    ASSERT_TRUE(otherOption.Close());
    TMyRegKey otherFrame(TMyRegKey::HKCU, FormMain);
    otherFrame.Create();
    otherFrame.SetValue("Theirs", wxString("kept"));
    ASSERT_TRUE(otherFrame.Close());

    // Close must merge its changes into the file as it is now; writing back what was read at
    // Create would lose the other instance's values.
    mine.SetValue("Mine", 2L);
    ASSERT_TRUE(mine.Close());

    long quality = 0;
    EXPECT_TRUE(Query("JpegQuality", quality, Option));
    EXPECT_EQ(quality, 55);
    wxString theirs;
    EXPECT_TRUE(Query("Theirs", theirs));
    EXPECT_EQ(theirs, "kept");
    long value = 0;
    EXPECT_TRUE(Query("Mine", value));
    EXPECT_EQ(value, 2);
}

TEST_F(TMyRegKeyTest, KeysDoNotSeeEachOthersValues)
{
    Store("Shared", 1L, FormMain);
    long value = 0;
    // The same value name under another key path is not found.
    EXPECT_FALSE(Query("Shared", value, Option));
}

} // namespace
