/*
 * Tests the recovery store that keeps a crashed program's layout. Each writer is named by process
 * id, process start and boot, joined by dashes, and writes a <writer>.mosaic layout and a
 * <writer>.info file into one directory. LeftBehind offers, newest first, the copies whose writer
 * is not this very process; these can be adopted under this process's name, deleted, or moved
 * aside into a damaged subdirectory. The fixture builds a small construct, writes copies under
 * made-up writer names and back-dates them through file times.
 */
#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "ConstructTestSupport.h"
#include "construct/TMyLayoutDocument.h"
#include "construct/TMyRecoveryStore.h"
#include "platform/SettingsTestSupport.h"

namespace {

using Key = TMyElementKey;

// Uses ASSERT, so it must return void; a failure ends only this helper, not the calling test.
void WriteText(const wxString& path, const std::string& text)
{
    wxFFile file(path, "wb");
    ASSERT_TRUE(file.IsOpened()) << path;
    ASSERT_EQ(text.size(), file.Write(text.data(), text.size()));
}

// This process's writer name in its three parts.
struct WriterParts {
    wxString pid;
    wxString start;
    wxString boot;
};

WriterParts CurrentParts()
{
    const wxString writer = TMyRecoveryStore::CurrentWriter();
    // Splits only at the first two dashes, so a boot part that itself holds dashes stays whole.
    return {writer.BeforeFirst('-'), writer.AfterFirst('-').BeforeFirst('-'),
            writer.AfterFirst('-').AfterFirst('-')};
}

wxString Writer(const wxString& pid, const wxString& start, const wxString& boot)
{
    return pid + "-" + start + "-" + boot;
}

// The name of this process's start one tick later: a process that reused the id.
wxString ReusedPidWriter()
{
    const WriterParts parts = CurrentParts();
    // Stays 0 if the start part does not parse, which gives a writer with start 1.
    unsigned long long start = 0;
    parts.start.ToULongLong(&start);
    // Same pid and boot with the start one higher, so IsRunning must compare the start too, not
    // only look up the pid.
    return Writer(parts.pid, wxString::Format("%llu", start + 1), parts.boot);
}

wxString OtherBootWriter()
{
    const WriterParts parts = CurrentParts();
    // Keeps pid and start and changes only the boot part, so a matching process from another boot
    // must not count as running.
    return Writer(parts.pid, parts.start, "00000000-0000-0000-0000-000000000000");
}

class RecoveryStoreTest : public ::testing::Test, protected TMyConstructFixtureBase {
protected:
    // The same suffix DefaultDirectory appends below the state directory, here placed under the
    // temporary directory.
    RecoveryStoreTest() : m_directory(m_dir.Path() + "/state/mosaicor/recovery") {}

    // Three pictures, one turned and trimmed.
    void Build()
    {
        Put(WritePattern(m_dir, "a.png", 30, 20, 1), Key(0, 0));
        // b.png carries align flags and trims and is turned below, so rotation, align and trims
        // all reach the copy.
        Put(WritePattern(m_dir, "b.png", 10, 40, 2), Key(1, 0), TMyAlignFlags(true, false, false, true),
            TMyTrims(2, -3, 0, 1));
        Put(WritePattern(m_dir, "c.png", 20, 20, 3), Key(0, 1));
        m_construct.RotateElement(Key(1, 0), true);
    }

    // Writes a copy under `writer`, last written `age` seconds ago.
    void WriteCopy(const wxString& writer, int age = 0, const TMyRecoveryInfo& info = {})
    {
        wxString error;
        const TMyRecoveryStore store(m_directory, writer);
        ASSERT_TRUE(store.Write(TMyLayoutDocument::FromConstruct(m_construct, 0.5), info, error)) << error;
        // Back-dates the .mosaic file's access and modification times; the ordering test relies on
        // LeftBehind sorting by them.
        const wxDateTime when = wxDateTime::Now() - wxTimeSpan::Seconds(age);
        ASSERT_TRUE(wxFileName(m_directory, writer, "mosaic").SetTimes(&when, &when, nullptr));
    }

    std::vector<wxString> Writers(const std::vector<TMyRecoveryCopy>& copies)
    {
        std::vector<wxString> writers;
        for (const TMyRecoveryCopy& copy : copies)
            writers.push_back(copy.writer);
        return writers;
    }

    // A store as a newly started program sees the directory.
    TMyRecoveryStore Viewer() const { return TMyRecoveryStore(m_directory, TMyRecoveryStore::CurrentWriter()); }

    wxString m_directory;
};

TEST(RecoveryWriterNameTest, OnlyThisVeryProcessCountsAsRunning)
{
    EXPECT_TRUE(TMyRecoveryStore::IsRunning(TMyRecoveryStore::CurrentWriter()));
    const WriterParts parts = CurrentParts();
    EXPECT_FALSE(parts.boot.empty());
    // A reused pid, another boot, an unknown pid, and names that are malformed or made up all
    // count as not running.
    for (const wxString& writer :
         {ReusedPidWriter(), OtherBootWriter(), Writer("999999999", parts.start, parts.boot), wxString("notes"),
          wxString("--"), wxString("0-0-x"), parts.pid + "-x-" + parts.boot})
        EXPECT_FALSE(TMyRecoveryStore::IsRunning(writer)) << writer;
}

TEST(RecoveryDirectoryTest, FollowsXdgStateHomeWhenItIsAbsolute)
{
    wxString home;
    wxString state;
    const bool hadState = wxGetEnv("XDG_STATE_HOME", &state);
    ASSERT_TRUE(wxGetEnv("HOME", &home));
    // GetPath drops a trailing separator from HOME, so the fallback never holds a doubled slash.
    const wxString fallback = wxFileName(home, wxEmptyString).GetPath() + "/.local/state/mosaicor/recovery";
    // A trailing slash is dropped; a relative, empty or unset value falls back to
    // HOME/.local/state.
    const struct {
        const char* value;
        wxString expected;
    } cases[] = {{"/srv/state", "/srv/state/mosaicor/recovery"},
                 {"/srv/state/", "/srv/state/mosaicor/recovery"},
                 {"relative/state", fallback},
                 {"", fallback},
                 {nullptr, fallback}};
    for (const auto& c : cases) {
        if (c.value)
            wxSetEnv("XDG_STATE_HOME", c.value);
        else
            wxUnsetEnv("XDG_STATE_HOME");
        EXPECT_EQ(c.expected, TMyRecoveryStore::DefaultDirectory()) << (c.value ? c.value : "(unset)");
    }
    // Restores the variable as it was, so later tests see the environment unchanged.
    if (hadState)
        wxSetEnv("XDG_STATE_HOME", state);
    else
        wxUnsetEnv("XDG_STATE_HOME");
}

// The copy is a layout the document's own reader takes back, element for
// element, and its info comes back as written.
TEST_F(RecoveryStoreTest, ACopyHoldsTheLayoutAndTheInfo)
{
    Build();
    // The output name holds a non-ASCII letter, quotes and <&>, which the XML info must carry
    // through escaping unchanged.
    const TMyRecoveryInfo info{m_dir.Path() + "/out/Ölbild \"1\" <&>.png", {Key(1, 0), Key(0, 1)}};
    WriteCopy(ReusedPidWriter(), 0, info);
    EXPECT_EQ((std::vector<wxString>{ReusedPidWriter() + ".info", ReusedPidWriter() + ".mosaic"}),
              FilesIn(m_directory));

    // The copy was written under a reused pid's name, so this process's own store sees it as left
    // behind.
    const std::vector<TMyRecoveryCopy> copies = Viewer().LeftBehind();
    ASSERT_EQ(1u, copies.size());
    TMyLayoutDocument document;
    wxString error;
    ASSERT_TRUE(document.Load(copies[0].layoutPath, error)) << error;
    // The layout built again from the same construct and zoom is what each loaded entry must
    // match.
    const TMyLayoutDocument expected = TMyLayoutDocument::FromConstruct(m_construct, 0.5);
    EXPECT_DOUBLE_EQ(0.5, document.GetZoom());
    ASSERT_EQ(expected.GetEntries().size(), document.GetEntries().size());
    for (size_t i = 0; i < expected.GetEntries().size(); ++i) {
        const TMyLayoutEntry& want = expected.GetEntries()[i];
        const TMyLayoutEntry& got = document.GetEntries()[i];
        EXPECT_EQ(want.key, got.key);
        EXPECT_EQ(want.path, got.path);
        EXPECT_EQ(want.rotation, got.rotation);
        EXPECT_EQ(want.align, got.align);
        EXPECT_EQ(want.trims, got.trims);
        EXPECT_EQ(want.size, got.size);
    }
    const TMyRecoveryInfo read = TMyRecoveryStore::ReadInfo(copies[0]);
    EXPECT_EQ(info.outputName, read.outputName);
    EXPECT_EQ(info.selection, read.selection);
}

TEST_F(RecoveryStoreTest, OnlyCopiesOfEndedProgramsAreLeftBehindTheNewestFirst)
{
    Build();
    // Four copies aged 0, 300, 60 and 7200 seconds; the one of this process is still running and
    // must not be offered.
    WriteCopy(TMyRecoveryStore::CurrentWriter(), 0);
    WriteCopy(ReusedPidWriter(), 300);
    WriteCopy(OtherBootWriter(), 60);
    WriteCopy(Writer("1", "5", "an-old-boot"), 7200);
    // Not copies: another name, a directory with a copy's name.
    WriteText(wxFileName(m_directory, "notes.mosaic").GetFullPath(), "<mosaic/>");
    ASSERT_TRUE(
        wxFileName::Mkdir(wxFileName(m_directory, Writer("2", "5", "an-old-boot") + ".mosaic").GetFullPath()));

    // Another program of this one's sees this one running.
    const TMyRecoveryStore other(m_directory, Writer("3", "5", "an-old-boot"));
    // Ordered by age 60, 300, 7200, newest first, with the running process's copy left out even
    // for a store of another writer.
    EXPECT_EQ((std::vector<wxString>{OtherBootWriter(), ReusedPidWriter(), Writer("1", "5", "an-old-boot")}),
              Writers(other.LeftBehind()));
    const std::vector<TMyRecoveryCopy> copies = other.LeftBehind();
    EXPECT_TRUE(copies[0].written.IsLaterThan(copies[1].written));
    EXPECT_EQ(wxFileName(m_directory, OtherBootWriter(), "info").GetFullPath(), copies[0].infoPath);
}

TEST_F(RecoveryStoreTest, NoDirectoryNoCopies)
{
    // The directory is never created here, so listing finds nothing and removing still counts as
    // success.
    EXPECT_TRUE(Viewer().LeftBehind().empty());
    wxString error;
    EXPECT_TRUE(Viewer().Remove(error)) << error;
}

TEST_F(RecoveryStoreTest, RemovingTheOwnCopyLeavesTheOthers)
{
    Build();
    WriteCopy(TMyRecoveryStore::CurrentWriter());
    WriteCopy(ReusedPidWriter());
    wxString error;
    // Remove deletes only the files named after the store's own writer.
    EXPECT_TRUE(Viewer().Remove(error)) << error;
    EXPECT_EQ((std::vector<wxString>{ReusedPidWriter() + ".info", ReusedPidWriter() + ".mosaic"}),
              FilesIn(m_directory));
    EXPECT_TRUE(Viewer().Remove(error)) << "nothing left to remove is no failure: " << error;
}

// Adopted, the copy is this program's: its files carry this writer's name
// and nothing of the old one is left to be offered again.
TEST_F(RecoveryStoreTest, AnAdoptedCopyBecomesTheProgramsOwn)
{
    Build();
    WriteCopy(ReusedPidWriter(), 0, {"/out/x.png", {Key(0, 0)}});
    // The layout bytes before adoption, to show that Adopt keeps them unchanged under the new
    // name.
    const std::vector<unsigned char> layout = ReadBytes(
        wxFileName(m_directory, ReusedPidWriter(), "mosaic").GetFullPath());
    const TMyRecoveryStore store = Viewer();
    wxString error;
    ASSERT_TRUE(store.Adopt(store.LeftBehind().at(0), error)) << error;
    const wxString own = TMyRecoveryStore::CurrentWriter();
    EXPECT_EQ((std::vector<wxString>{own + ".info", own + ".mosaic"}), FilesIn(m_directory));
    EXPECT_EQ(layout, ReadBytes(wxFileName(m_directory, own, "mosaic").GetFullPath()));
    // Once renamed to this running process's name, the copy no longer counts as left behind.
    EXPECT_TRUE(store.LeftBehind().empty());
}

TEST_F(RecoveryStoreTest, ACopyWithoutInfoIsAdoptedAndDeletedAllTheSame)
{
    Build();
    WriteCopy(ReusedPidWriter());
    WriteCopy(OtherBootWriter());
    ASSERT_TRUE(wxRemoveFile(wxFileName(m_directory, ReusedPidWriter(), "info").GetFullPath()));
    ASSERT_TRUE(wxRemoveFile(wxFileName(m_directory, OtherBootWriter(), "info").GetFullPath()));
    const TMyRecoveryStore store = Viewer();
    std::vector<TMyRecoveryCopy> copies = store.LeftBehind();
    ASSERT_EQ(2u, copies.size());
    // A missing info reads as an empty one.
    EXPECT_TRUE(TMyRecoveryStore::ReadInfo(copies[0]).outputName.empty());
    wxString error;
    EXPECT_TRUE(store.Delete(copies[0], error)) << error;
    EXPECT_TRUE(store.Adopt(copies[1], error)) << error;
    // Adopting a copy without info leaves only the renamed layout; no info file appears for it.
    EXPECT_EQ(std::vector<wxString>{TMyRecoveryStore::CurrentWriter() + ".mosaic"}, FilesIn(m_directory));
}

// A copy kept aside keeps its bytes, and a second one of the same writer
// takes a name of its own instead of replacing the first.
TEST_F(RecoveryStoreTest, DamagedCopiesAreKeptAsideUnderNamesOfTheirOwn)
{
    Build();
    const wxString damaged = wxFileName(m_directory, "damaged").GetFullPath();
    const TMyRecoveryStore store = Viewer();
    std::vector<wxString> kept;
    // Two rounds write a copy under the same writer and move it aside, so the second one meets a
    // name already taken.
    for (int round = 0; round < 2; ++round) {
        WriteCopy(ReusedPidWriter(), 0, {"/out/x.png", {}});
        const std::vector<unsigned char> bytes = ReadBytes(
            wxFileName(m_directory, ReusedPidWriter(), "mosaic").GetFullPath());
        wxString path;
        wxString error;
        ASSERT_TRUE(store.MoveToDamaged(store.LeftBehind().at(0), path, error)) << error;
        EXPECT_EQ(bytes, ReadBytes(path));
        kept.push_back(wxFileName(path).GetFullName());
    }
    EXPECT_EQ(ReusedPidWriter() + ".mosaic", kept[0]);
    // The second copy gets -2 before the extension, and its info file is moved with the same
    // suffix.
    EXPECT_EQ(ReusedPidWriter() + "-2.mosaic", kept[1]);
    EXPECT_EQ((std::vector<wxString>{ReusedPidWriter() + "-2.info", ReusedPidWriter() + "-2.mosaic",
                                     ReusedPidWriter() + ".info", ReusedPidWriter() + ".mosaic"}),
              FilesIn(damaged));
    EXPECT_EQ(std::vector<wxString>{"damaged"}, FilesIn(m_directory));
    EXPECT_TRUE(store.LeftBehind().empty());
}

// Whatever sits where the info should be, the copy's construct stays usable:
// the info is simply empty.
TEST_F(RecoveryStoreTest, AnUnreadableInfoIsAnEmptyOne)
{
    Build();
    WriteCopy(ReusedPidWriter(), 0, {"/out/x.png", {Key(0, 0)}});
    const wxString info = wxFileName(m_directory, ReusedPidWriter(), "info").GetFullPath();
    // Every case must read as wholly empty, both output name and selection, even where a readable
    // output attribute comes before the damage. The large case is 2 << 20 = 2097152 spaces inside
    // the element.
    const struct {
        const char* what;
        std::string content;
    } cases[] = {{"empty", ""},
                 {"not XML", "output=/x.png"},
                 {"another root", "<mosaic output=\"/x.png\"/>"},
                 {"a relative output name", "<recovery output=\"x.png\"/>"},
                 {"cut short", "<recovery output=\"/x.png\"><selected column=\"0\" row="},
                 {"too large", "<recovery output=\"/x.png\">" + std::string(2 << 20, ' ') + "</recovery>"}};
    for (const auto& c : cases) {
        WriteText(info, c.content);
        const TMyRecoveryInfo read = TMyRecoveryStore::ReadInfo(Viewer().LeftBehind().at(0));
        EXPECT_TRUE(read.outputName.empty()) << c.what;
        EXPECT_TRUE(read.selection.empty()) << c.what;
    }
    // Keys that are not numbers are left out, the rest is read.
    WriteText(info, "<recovery output=\"/x.png\"><selected column=\"a\" row=\"1\"/>"
                    "<selected column=\"2\" row=\"3\"/><other/></recovery>");
    const TMyRecoveryInfo read = TMyRecoveryStore::ReadInfo(Viewer().LeftBehind().at(0));
    EXPECT_EQ("/x.png", read.outputName);
    // Column a is no number, so that entry is dropped; the <other/> element is ignored and the (2,
    // 3) entry is kept.
    EXPECT_EQ(std::set<Key>{Key(2, 3)}, read.selection);
}

// A directory that cannot be made (a file stands in its path) fails the
// write with a reason and leaves nothing behind.
TEST_F(RecoveryStoreTest, AWriteThatCannotBeDoneSaysWhy)
{
    Build();
    // A plain file named state sits where the first parent of the recovery directory must be
    // created.
    const wxString blocker = m_dir.File("state");
    WriteText(blocker, "not a directory");
    const TMyRecoveryStore store(m_directory, TMyRecoveryStore::CurrentWriter());
    wxString error;
    EXPECT_FALSE(store.Write(TMyLayoutDocument::FromConstruct(m_construct, 1.0), {}, error));
    // The reason names the path that stands in the way.
    EXPECT_TRUE(error.Contains(m_dir.File("state"))) << error;
    const std::vector<unsigned char> left = ReadBytes(blocker);
    // The blocking file keeps its content, so the failed write did not replace it.
    EXPECT_EQ("not a directory", std::string(left.begin(), left.end()));
}

} // namespace
