/*
 * Checks TMyRegValues, which binds groups of named settings values to an owner's members through
 * value sets. Each value set has a fill closure that copies the owner's state into the values to
 * be written and an apply closure that hands the values read back to the owner, plus one named
 * default per value. Values added through an Initiator are read and applied in the order they were
 * added, once the Initiator goes out of scope; the TMyRegValues destructor calls each fill and
 * writes the results. The tests cover defaults, values of the wrong type, values another writer
 * stored in the meantime, and fills or applies that throw.
 */
#include <gtest/gtest.h>
#include <wx/filename.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "base/NMyCommonUtility.h"
#include "platform/SettingsTestSupport.h"
#include "settings/TMyRegValues.h"

namespace {

using NMyCommonUtility::CreateClosure;

const wxString KeyPath = "Software\\Quellvane\\Mosaicor\\DialogSplit";

// The type of the default decides what type the value is read and written as.
template <class T>
std::pair<wxString, T> Entry(const char* name, T defaultValue)
{
    return std::pair<wxString, T>(name, defaultValue);
}

// An owner of persistent values as the program's windows are: members that
// the value sets read into and write from, and a record of the calls.
class Owner {
public:
    explicit Owner(TMyRegKey& key) : m_values(key) {}

    // The Initiator lives until the end of this function, so every apply runs after the push of
    // "all added".
    void Register()
    {
        TMyRegValues::Initiator initiator(m_values);
        initiator.Add(TMyRegValues::ValueSet(CreateClosure(&Owner::FillHide, this),
                                             CreateClosure(&Owner::ApplyHide, this),
                                             Entry("HideSelectingFrame", 0L)));
        initiator.Add(TMyRegValues::ValueSet(CreateClosure(&Owner::FillSplit, this),
                                             CreateClosure(&Owner::ApplySplit, this),
                                             Entry("SplitVertical", 1L), Entry("SplitHorizontal", 1L)));
        initiator.Add(TMyRegValues::ValueSet(CreateClosure(&Owner::FillDirs, this),
                                             CreateClosure(&Owner::ApplyDirs, this),
                                             Entry("Source", wxString("/default/")),
                                             Entry("History", wxArrayString())));
        calls.push_back("all added");
    }

    // -1 marks a member that no apply has set yet.
    long hide = -1;
    long vertical = -1;
    long horizontal = -1;
    wxString source;
    wxArrayString history;
    std::vector<std::string> calls;
    // When false, FillSplit leaves the horizontal value alone, so the writer keeps whatever it
    // started with.
    bool fillSplitTouchesHorizontal = true;

private:
    void FillHide(long& value) { value = hide; }
    void ApplyHide(const long& value)
    {
        hide = value;
        calls.push_back("hide");
    }
    void FillSplit(long& v, long& h)
    {
        v = vertical;
        if (fillSplitTouchesHorizontal)
            h = horizontal;
    }
    void ApplySplit(const long& v, const long& h)
    {
        vertical = v;
        horizontal = h;
        calls.push_back("split");
    }
    void FillDirs(wxString& s, wxArrayString& list)
    {
        s = source;
        list = history;
    }
    void ApplyDirs(const wxString& s, const wxArrayString& list)
    {
        source = s;
        history = list;
        calls.push_back("dirs");
    }

    // Declared last, so it is destroyed first, and its writing fills still read live members
    // through this.
    TMyRegValues m_values;
};

class TMyRegValuesTest : public ::testing::Test {
protected:
    template <class T>
    T Stored(const char* name, T value)
    {
        TMyRegKey key(TMyRegKey::HKCU, KeyPath);
        key.Create();
        EXPECT_TRUE(key.QueryValue(name, value)) << name;
        return value;
    }

    template <class T>
    void Store(const char* name, const T& value)
    {
        TMyRegKey key(TMyRegKey::HKCU, KeyPath);
        key.Create();
        key.SetValue(name, value);
        ASSERT_TRUE(key.Close());
    }

    TMyScopedConfigHome m_home;
    TMyRegKey m_key{TMyRegKey::HKCU, KeyPath};
};

TEST_F(TMyRegValuesTest, EmptySettingsGiveDefaultsAtTheEndOfRegistration)
{
    Owner owner(m_key);
    owner.Register();
    // Applies run in the order the value sets were added, and only once registration ends.
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"all added", "hide", "split", "dirs"}));
    EXPECT_EQ(owner.hide, 0);
    EXPECT_EQ(owner.vertical, 1);
    EXPECT_EQ(owner.horizontal, 1);
    EXPECT_EQ(owner.source, "/default/");
    EXPECT_TRUE(owner.history.empty());
    // Reading writes nothing.
    EXPECT_FALSE(wxFileName::Exists(m_home.SettingsFile()));
}

TEST_F(TMyRegValuesTest, StoredValuesAreAppliedAndUnacceptableOnesTakeDefaults)
{
    Store("HideSelectingFrame", 1L);
    Store("SplitVertical", 0L);
    // A string where a number is expected, and a number where a string is expected (Source), each
    // read as the default.
    Store("SplitHorizontal", wxString("not a number"));
    Store("Source", 5L);
    wxArrayString history;
    history.Add("/a/");
    history.Add("/b/");
    Store("History", history);

    Owner owner(m_key);
    owner.Register();
    EXPECT_EQ(owner.hide, 1);
    EXPECT_EQ(owner.vertical, 0);
    EXPECT_EQ(owner.horizontal, 1);
    EXPECT_EQ(owner.source, "/default/");
    EXPECT_EQ(owner.history, history);
}

TEST_F(TMyRegValuesTest, DestructionWritesWhatTheOwnerHolds)
{
    {
        Owner owner(m_key);
        owner.Register();
        // Changed after registration; only the fill closures called from the destructor carry
        // these values into the file.
        owner.hide = 1;
        owner.vertical = 0;
        owner.horizontal = 0;
        owner.source = "/pictures/";
        owner.history.Add("/pictures/");
        // Nothing is written before the owner goes.
        EXPECT_FALSE(wxFileName::Exists(m_home.SettingsFile()));
    }
    EXPECT_EQ(Stored("HideSelectingFrame", 0L), 1);
    EXPECT_EQ(Stored("SplitVertical", 1L), 0);
    EXPECT_EQ(Stored("SplitHorizontal", 1L), 0);
    EXPECT_EQ(Stored("Source", wxString()), "/pictures/");
    wxArrayString history;
    history.Add("/pictures/");
    EXPECT_EQ(Stored("History", wxArrayString()), history);
}

// The writer starts from the stored value (or the default), so a value the
// fill closure leaves alone keeps what another instance stored meanwhile.
TEST_F(TMyRegValuesTest, UntouchedValuesKeepTheStoredValueOrDefault)
{
    {
        Owner owner(m_key);
        owner.Register();
        owner.fillSplitTouchesHorizontal = false;
        // Another writer stores 7 while the owner is alive; since FillSplit no longer touches
        // horizontal, the destructor writes that 7 back.
        Store("SplitHorizontal", 7L);
    }
    EXPECT_EQ(Stored("SplitHorizontal", 0L), 7);

    // Under a second, empty config home nothing is stored, so the untouched value is written as
    // its default 1 even though owner.horizontal is 0.
    TMyScopedConfigHome emptyHome;
    TMyRegKey key(TMyRegKey::HKCU, KeyPath);
    {
        Owner owner(key);
        owner.Register();
        owner.fillSplitTouchesHorizontal = false;
        owner.horizontal = 0;
    }
    EXPECT_EQ(Stored("SplitHorizontal", 0L), 1);
}

TEST_F(TMyRegValuesTest, FailingFillStillWritesItsValuesAndTheOthers)
{
    struct Thrower {
        // Holds only the values, without the closures Owner uses, so the test can add throwing
        // value sets directly.
        explicit Thrower(TMyRegKey& key) : values(key) {}
        TMyRegValues values;
    };
    {
        Thrower owner(m_key);
        TMyRegValues::Initiator initiator(owner.values);
        initiator.Add(TMyRegValues::ValueSet(
            [](long& first, long&) {
                first = 42;
                // Throws after setting First: First is written as 42, Second keeps its default 2,
                // and the next set is still written.
                throw std::runtime_error("fill failed");
            },
            [](long, long) {}, Entry("First", 1L), Entry("Second", 2L)));
        initiator.Add(TMyRegValues::ValueSet([](wxString& text) { text = "after"; }, [](const wxString&) {},
                                             Entry("Third", wxString("default"))));
    }
    // Reaching here means no exception left the destructor.
    EXPECT_EQ(Stored("First", 0L), 42);
    EXPECT_EQ(Stored("Second", 0L), 2);
    EXPECT_EQ(Stored("Third", wxString()), "after");
}

TEST_F(TMyRegValuesTest, FailingApplyDoesNotStopTheOtherReaders)
{
    wxString applied;
    TMyRegValues values(m_key);
    {
        TMyRegValues::Initiator initiator(values);
        // This apply throws an int, yet the next value set is still read and applied with its
        // default.
        initiator.Add(TMyRegValues::ValueSet([](long&) {}, [](long) { throw 1; }, Entry("First", 1L)));
        initiator.Add(TMyRegValues::ValueSet([](wxString&) {}, [&applied](const wxString& text) { applied = text; },
                                             Entry("Second", wxString("default"))));
    }
    EXPECT_EQ(applied, "default");
}

TEST_F(TMyRegValuesTest, NoValueSetsNoFile)
{
    {
        TMyRegValues values(m_key);
        // With no value sets added, neither registration nor destruction creates a settings file.
        TMyRegValues::Initiator initiator(values);
    }
    EXPECT_FALSE(wxFileName::Exists(m_home.SettingsFile()));
}

} // namespace
