/*
 * Checks that settings read and written through TMyRegKey under HKCU end up in a settings file
 * inside a scoped configuration home. It also checks that the file survives damage, odd file
 * system states and concurrent readers. Key paths use backslashes, while the file holds one
 * bracketed group per key, with slashes, and name=type:value lines. A key is opened with Create,
 * values are read with QueryValue and set with SetValue, and Close reports whether the write
 * reached the file. Reads fill in defaults first, so a value that is missing, damaged or of the
 * wrong type keeps its default.
 */
#include <gtest/gtest.h>
#include <wx/filename.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/SettingsTestSupport.h"
#include "platform/TMyRegKey.h"

namespace {

// Key paths are given with backslashes; the file stores each one as a bracketed group with slashes
// instead, as GoodFile shows.
const wxString FormMain = "Software\\Quellvane\\Mosaicor\\FormMain";
const wxString Option = "Software\\Quellvane\\Mosaicor\\Option";

// A good settings file as an earlier run left it: two keys, several values.
std::string GoodFile()
{
    // Holds the values the read tests expect: the source folder, a window placement whose normal
    // position is {100, 100, 600, 600}, and a JpegQuality that reads back as 55.
    return "[Software/Quellvane/Mosaicor/FormMain]\n"
           "SashPosition=hex:2c,01,00,00,2c,01,00,00\n"
           "DirNameSource=sz:/home/user/Pictures/\n"
           "WindowPlacement=hex:2c,00,00,00,00,00,00,00,01,00,00,00,00,00,00,00,00,00,00,00,"
           "00,00,00,00,00,00,00,00,64,00,00,00,64,00,00,00,58,02,00,00,58,02,00,00\n"
           "[Software/Quellvane/Mosaicor/Option]\n"
           "JpegQuality=dword:00000037\n";
}

// Each test gets its own configuration home from m_home, so files written by one test never reach
// another; loops that reuse the home clear their own leftovers.
class TMySettingsFileTest : public ::testing::Test {
protected:
    // Reads the frame's values the way the program does at start.
    struct FrameValues {
        // These initialisers are the defaults a test expects whenever a value is missing or
        // unusable; readable stays false unless Create succeeds.
        bool readable = false;
        std::pair<int, int> sash{300, 300};
        wxString source = "default";
        wxString output = "default";
        TMyWindowPlacement placement;
        long quality = 90;
        long pngLevel = 9;
    };

    // Opens both keys with Create and queries each value into a field that already holds its
    // default, so a failed query leaves the default in place; Close is not checked because nothing
    // is written.
    FrameValues ReadValues()
    {
        FrameValues values;
        TMyRegKey frame(TMyRegKey::HKCU, FormMain);
        values.readable = frame.Create();
        frame.QueryValue("SashPosition", values.sash);
        frame.QueryValue("DirNameSource", values.source);
        frame.QueryValue("DirNameOutput", values.output);
        frame.QueryValue("WindowPlacement", values.placement);
        frame.Close();
        TMyRegKey option(TMyRegKey::HKCU, Option);
        option.Create();
        option.QueryValue("JpegQuality", values.quality);
        option.QueryValue("PngCompressionLevel", values.pngLevel);
        option.Close();
        return values;
    }

    // Only the result of Close is returned; Create and SetValue go unchecked, so a false return
    // covers any failure on the way to the file.
    bool WriteSash(const std::pair<int, int>& sash)
    {
        TMyRegKey frame(TMyRegKey::HKCU, FormMain);
        frame.Create();
        frame.SetValue("SashPosition", sash);
        return frame.Close();
    }

    wxString File() const { return m_home.SettingsFile(); }

    TMyScopedConfigHome m_home;
};

// Every value present in GoodFile comes back as written, and the frame key reports itself
// readable.
TEST_F(TMySettingsFileTest, GoodFileIsReadWhole)
{
    WriteFileBytes(File(), GoodFile());
    const FrameValues values = ReadValues();
    EXPECT_TRUE(values.readable);
    EXPECT_EQ(values.sash, std::make_pair(300, 300));
    EXPECT_EQ(values.source, "/home/user/Pictures/");
    TMyWindowPlacement expected;
    expected.normalPosition = {100, 100, 600, 600};
    EXPECT_EQ(values.placement, expected);
    EXPECT_EQ(values.quality, 55);
}

// Keys are written as the program writes them at exit; the groups above the
// keys ("[Software]", ...) would stand with nothing in them. An older file
// that has such groups, or a comment in one, is read all the same.
TEST_F(TMySettingsFileTest, WrittenFileHoldsOnlyGroupsWithEntries)
{
    // Headers for the parent groups of the keys, with no entries, as an older writer would leave
    // them.
    const std::string oldHeaders = "[Software]\n[Software/Quellvane]\n[Software/Quellvane/Mosaicor]\n";
    struct Case { const char* what; std::string before; wxString source; };
    const std::vector<Case> cases = {
        {"first start", "", "default"},
        {"good file", GoodFile(), "/home/user/Pictures/"},
        {"older file with empty groups", oldHeaders + GoodFile(), "/home/user/Pictures/"},
        {"empty groups between and after keys",
         "[Software]\n\n[Software/Quellvane/Mosaicor/FormMain]\nDirNameSource=sz:/p/\n[Software/Quellvane]\n"
         "[Software/Quellvane/Mosaicor/Option]\nJpegQuality=dword:00000037\n[Software/Quellvane/Mosaicor]\n",
         "/p/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture's home is shared by all cases, so the previous case's file is removed first;
        // a case with an empty before then starts with no file at all.
        if (wxFileName::FileExists(File()))
            wxRemoveFile(File());
        if (!c.before.empty())
            WriteFileBytes(File(), c.before);
        EXPECT_EQ(ReadValues().source, c.source);

        // Three keys are written, and DialogOption is in no starting file, so the rewrite must add
        // a new group as well as update existing ones.
        ASSERT_TRUE(WriteSash({120, 340}));
        TMyRegKey option(TMyRegKey::HKCU, Option);
        option.Create();
        option.SetValue("PngCompressionLevel", 4L);
        ASSERT_TRUE(option.Close());
        TMyRegKey dialog(TMyRegKey::HKCU, "Software\\Quellvane\\Mosaicor\\DialogOption");
        dialog.Create();
        dialog.SetValue("NotebookSelection", 2L);
        ASSERT_TRUE(dialog.Close());

        const std::string written = ReadFileBytes(File());
        // EmptyGroups is given the written text and must return nothing; on failure the whole file
        // is printed.
        EXPECT_EQ(EmptyGroups(written), std::vector<std::string>()) << written;
        const FrameValues values = ReadValues();
        EXPECT_EQ(values.sash, std::make_pair(120, 340));
        EXPECT_EQ(values.source, c.source);
        EXPECT_EQ(values.pngLevel, 4);
        // With no starting file, JpegQuality keeps its default of 90; every other case carries 55
        // from its Option group.
        EXPECT_EQ(values.quality, c.before.empty() ? 90 : 55);
        // dialog was closed after writing, so it is opened again before its value is queried.
        dialog.Create();
        long page = 0;
        EXPECT_TRUE(dialog.QueryValue("NotebookSelection", page));
        EXPECT_EQ(page, 2);
    }
}

// A comment is the user's: its group keeps its header.
TEST_F(TMySettingsFileTest, GroupWithOnlyACommentKeepsItsHeader)
{
    // A comment line sits directly under a group with no entries; the rewrite must keep both lines
    // together.
    WriteFileBytes(File(), "[Software]\n; written by hand\n" + GoodFile());
    ASSERT_TRUE(WriteSash({120, 340}));
    const std::string written = ReadFileBytes(File());
    EXPECT_NE(written.find("[Software]\n; written by hand\n"), std::string::npos) << written;
    EXPECT_EQ(ReadValues().quality, 55);
}

// Damaged files: whatever can still be understood is used, the rest takes
// defaults; the next write produces a good file and keeps the damaged one
// beside it.
TEST_F(TMySettingsFileTest, DamagedFilesGiveDefaultsAndAreReplacedByAGoodFile)
{
    const std::string good = GoodFile();
    struct Case {
        const char* what;
        std::string bytes;
        bool keepsSource;
        bool keptAsBad;
    };
    // A file cut off partway through its last value, and values of the wrong type, are rewritten
    // without a backup; binary noise, invalid UTF-8, NUL bytes and unreadable lines are kept as
    // bad.
    const std::vector<Case> cases = {
        {"random bytes", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 19), false, true},
        {"invalid UTF-8", "[Software/Quellvane/Mosaicor/FormMain]\nDirNameSource=sz:\xc3\x28\n", false, true},
        {"zero-filled tail after a crash", good.substr(0, 120) + std::string(64, '\0'), true, true},
        {"truncated inside a value", good.substr(0, good.find("58,02,00,00\n") + 5), true, false},
        {"lines of noise", "[Software/Quellvane/Mosaicor/FormMain]\nDirNameSource=sz:/home/user/Pictures/\n"
                           "this is not a settings line\n[unterminated\n", true, true},
        {"wrong types", "[Software/Quellvane/Mosaicor/FormMain]\nSashPosition=dword:00000001\n"
                        "DirNameSource=sz:/home/user/Pictures/\nWindowPlacement=sz:maximised\n"
                        "[Software/Quellvane/Mosaicor/Option]\nJpegQuality=hex:zz\n", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Any .bad file left by the previous case is removed, so the check after the write
        // reflects only this case.
        if (wxFileName::Exists(File() + ".bad"))
            wxRemoveFile(File() + ".bad");
        WriteFileBytes(File(), c.bytes);

        const FrameValues values = ReadValues();
        // In every case the sash, placement and quality must equal their defaults; only the source
        // folder may be recovered.
        EXPECT_EQ(values.sash, std::make_pair(300, 300));
        EXPECT_EQ(values.placement, TMyWindowPlacement());
        EXPECT_EQ(values.quality, 90);
        EXPECT_EQ(values.source, c.keepsSource ? wxString("/home/user/Pictures/") : wxString("default"));

        // This write replaces the damaged file and, where keptAsBad holds, leaves the original
        // bytes in settings.ini.bad, compared byte for byte below.
        ASSERT_TRUE(WriteSash({250, 260}));
        const FrameValues after = ReadValues();
        EXPECT_EQ(after.sash, std::make_pair(250, 260));
        EXPECT_EQ(after.source, values.source);
        const std::string rewritten = ReadFileBytes(File());
        // The rewritten file carries no NUL byte from the zero-filled tail and no noise line.
        EXPECT_EQ(rewritten.find('\0'), std::string::npos);
        EXPECT_EQ(rewritten.find("this is not"), std::string::npos);
        EXPECT_EQ(wxFileName::Exists(File() + ".bad"), c.keptAsBad);
        if (c.keptAsBad) {
            EXPECT_EQ(ReadFileBytes(File() + ".bad"), c.bytes);
        }
    }
}

// An editor that saved the file in Latin-1, or a bad sector, leaves lines
// that are not UTF-8. Only those lines are lost: the user is told once which
// ones, and the next write keeps the file as it was as "settings.ini.bad".
TEST_F(TMySettingsFileTest, LinesThatAreNotUtf8AreLeftOutAndTheRestKept)
{
    // Seven good lines; each case either replaces one of them or appends an eighth with bytes that
    // are not valid UTF-8.
    const std::vector<std::string> good = {
        "[Software/Quellvane/Mosaicor/FormMain]",
        "SashPosition=hex:fa,00,00,00,04,01,00,00",
        "DirNameSource=sz:/home/user/Pictures/",
        "DirNameOutput=sz:/home/user/Out/",
        "[Software/Quellvane/Mosaicor/Option]",
        "JpegQuality=dword:00000037",
        "PngCompressionLevel=dword:00000003",
    };
    struct Case {
        const char* what;
        size_t line;       // 1-based line to replace, or past the end to append (with no newline, as a cut write leaves it)
        std::string bytes;
        wxString dropped;  // the lines the user is told about
        bool keepsSource, keepsOutput, keepsOptions;
    };
    // For a bad group header, all three lines of that group are named and dropped, so the Option
    // values fall back to 9 and 90.
    const std::vector<Case> cases = {
        {"Latin-1 in a value", 4, "DirNameOutput=sz:/home/user/\xc9t\xe9/", "Line 4", true, false, true},
        {"Latin-1 in a name", 3, "DirNameSourc\xe9=sz:/elsewhere/", "Line 3", false, true, true},
        // The group's own lines go with it rather than into the group above.
        {"bad byte in a group line", 5, "[Software/Quellvane/Mosaicor/Opti\xf6n]", "Lines 5-7", true, true, false},
        {"a garbled line of its own", 8, "\xff\xfe\x80Name=\x81", "Line 8", true, true, true},
        {"a cut multi-byte character at the end", 8, "\xe2\x82", "Line 8", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh home, so no .bad file or earlier report carries over from another
        // case.
        const TMyScopedConfigHome home;
        std::vector<std::string> lines = good;
        if (c.line > lines.size())
            lines.push_back(c.bytes);
        else
            lines[c.line - 1] = c.bytes;
        std::string original;
        for (const std::string& line : lines)
            original += line + "\n";
        if (c.line > good.size())
            original.pop_back();
        WriteFileBytes(home.SettingsFile(), original);

        ::testing::internal::CaptureStderr();
        const FrameValues values = ReadValues();
        // The file is read twice but must be reported once: the check below holds only when the
        // first and last occurrences of the phrase are the same.
        const FrameValues again = ReadValues();
        const std::string told = ::testing::internal::GetCapturedStderr();
        const wxString naming = c.dropped + " of \"" + home.SettingsFile() + "\"";
        EXPECT_NE(told.find(std::string(naming.utf8_str())), std::string::npos) << told;
        EXPECT_EQ(told.find("cannot be read"), told.rfind("cannot be read")) << "told more than once: " << told;

        for (const FrameValues& v : {values, again}) {
            EXPECT_EQ(v.sash, std::make_pair(250, 260));
            EXPECT_EQ(v.source, c.keepsSource ? wxString("/home/user/Pictures/") : wxString("default"));
            EXPECT_EQ(v.output, c.keepsOutput ? wxString("/home/user/Out/") : wxString("default"));
            EXPECT_EQ(v.quality, c.keepsOptions ? 55 : 90);
            EXPECT_EQ(v.pngLevel, c.keepsOptions ? 3 : 9);
        }
        // Dropping a group header must not move that group's entries into the group above it,
        // FormMain.
        TMyRegKey frame(TMyRegKey::HKCU, FormMain);
        frame.Create();
        EXPECT_FALSE(frame.HasValue("JpegQuality"));
        EXPECT_FALSE(frame.HasValue("PngCompressionLevel"));

        ::testing::internal::CaptureStderr();
        // The first write after a bad read saves the original bytes as settings.ini.bad and
        // produces a file that reads back with no report.
        ASSERT_TRUE(WriteSash({1, 2}));
        const FrameValues after = ReadValues();
        EXPECT_EQ(::testing::internal::GetCapturedStderr().find("cannot be read"), std::string::npos);
        EXPECT_EQ(ReadFileBytes(home.SettingsFile() + ".bad"), original);
        const std::string rewritten = ReadFileBytes(home.SettingsFile());
        // The length stays the same only if the rewritten bytes convert to UTF-8 and back
        // unchanged.
        EXPECT_EQ(wxString::FromUTF8(rewritten.data(), rewritten.size()).utf8_str().length(), rewritten.size());
        EXPECT_EQ(after.sash, std::make_pair(1, 2));
        EXPECT_EQ(after.source, values.source);
        EXPECT_EQ(after.output, values.output);
        EXPECT_EQ(after.quality, values.quality);
        EXPECT_EQ(after.pngLevel, values.pngLevel);
    }
}

// Bytes with no settings structure, including a NUL, are backed up before the first replacing
// write; once the file is good, a later write makes no new backup.
TEST_F(TMySettingsFileTest, NoiseIsKeptAsBadFileBeforeReplacing)
{
    const std::string noise = std::string("\x01\x02garbage\0\xff", 12);
    WriteFileBytes(File(), noise);
    ASSERT_TRUE(WriteSash({1, 2}));
    EXPECT_EQ(ReadFileBytes(File() + ".bad"), noise);
    // A good file is not backed up again.
    wxRemoveFile(File() + ".bad");
    ASSERT_TRUE(WriteSash({3, 4}));
    EXPECT_FALSE(wxFileName::Exists(File() + ".bad"));
}

TEST_F(TMySettingsFileTest, DirectoryInPlaceOfTheFileIsLeftAlone)
{
    // A folder holding user data sits at the settings file's path; neither reading nor writing may
    // touch it.
    ASSERT_TRUE(wxFileName::Mkdir(File(), 0700, wxPATH_MKDIR_FULL));
    WriteFileBytes(File() + "/inside.txt", "user data");

    const FrameValues values = ReadValues();
    EXPECT_FALSE(values.readable);
    EXPECT_EQ(values.sash, std::make_pair(300, 300));
    EXPECT_EQ(values.quality, 90);

    EXPECT_FALSE(WriteSash({1, 2}));
    EXPECT_TRUE(wxFileName::DirExists(File()));
    EXPECT_EQ(ReadFileBytes(File() + "/inside.txt"), "user data");
    // No temporary file or backup may be left in the settings folder.
    EXPECT_EQ(FilesIn(m_home.SettingsDir()), std::vector<wxString>{"settings.ini"});
}

// A plain file occupies the settings folder's path, so no folder can be made there; reading gives
// defaults and the write fails with that file unchanged.
TEST_F(TMySettingsFileTest, ConfigFolderThatCannotBeCreatedFailsCleanly)
{
    // A file where the program's settings folder should be.
    WriteFileBytes(m_home.SettingsDir(), "not a folder");
    EXPECT_EQ(ReadValues().sash, std::make_pair(300, 300));
    EXPECT_FALSE(WriteSash({1, 2}));
    EXPECT_EQ(ReadFileBytes(m_home.SettingsDir()), "not a folder");
}

class TMySettingsPermissionTest : public TMySettingsFileTest {
protected:
    // Forwards to the free RunUnprivileged with the fixture's home; a privileged process ignores
    // the mode bits the tests below set.
    template <class Scenario>
    void RunUnprivileged(Scenario scenario)
    {
        ::RunUnprivileged(m_home.Home(), scenario);
    }
};

TEST_F(TMySettingsPermissionTest, UnwritableConfigFolderKeepsTheOldFile)
{
    RunUnprivileged([this] {
        WriteFileBytes(File(), GoodFile());
        // Mode 0500 lets the folder be read and entered but not written, so no new file can be
        // created or renamed into it, while the old file stays readable.
        ASSERT_EQ(::chmod(std::string(m_home.SettingsDir().fn_str()).c_str(), 0500), 0);

        const FrameValues values = ReadValues();
        EXPECT_TRUE(values.readable);
        EXPECT_EQ(values.quality, 55);
        EXPECT_FALSE(WriteSash({1, 2}));
        EXPECT_EQ(ReadFileBytes(File()), GoodFile());
        EXPECT_EQ(FilesIn(m_home.SettingsDir()), std::vector<wxString>{"settings.ini"});
        ::chmod(std::string(m_home.SettingsDir().fn_str()).c_str(), 0700);
    });
}

TEST_F(TMySettingsPermissionTest, UnreadableFileIsNeverReplaced)
{
    RunUnprivileged([this] {
        WriteFileBytes(File(), GoodFile());
        // Mode 0200 leaves the file writable but not readable, so Create reports it as unreadable.
        ASSERT_EQ(::chmod(std::string(File().fn_str()).c_str(), 0200), 0);

        const FrameValues values = ReadValues();
        EXPECT_FALSE(values.readable);
        EXPECT_EQ(values.quality, 90);
        // Writing would lose the values that could not be read.
        EXPECT_FALSE(WriteSash({1, 2}));
        ::chmod(std::string(File().fn_str()).c_str(), 0600);
        // The mode was restored just above so that this check can read the file.
        EXPECT_EQ(ReadFileBytes(File()), GoodFile());
        EXPECT_EQ(FilesIn(m_home.SettingsDir()), std::vector<wxString>{"settings.ini"});
    });
}

// A file with one name is replaced, never rewritten in place: a reader that
// opened the old file keeps reading it whole, and no temporary file stays behind.
TEST_F(TMySettingsFileTest, WriteReplacesTheFileByRename)
{
    WriteFileBytes(File(), GoodFile());
    // The reader is opened before the write and read only after it, so it shows which file the
    // open stream is bound to.
    std::ifstream oldReader(File().fn_str(), std::ios::binary);
    struct stat before;
    ASSERT_EQ(::stat(File().fn_str(), &before), 0);

    ASSERT_TRUE(WriteSash({7, 8}));

    struct stat after;
    ASSERT_EQ(::stat(File().fn_str(), &after), 0);
    // A different inode shows that the path now names a new file rather than the old one
    // rewritten.
    EXPECT_NE(before.st_ino, after.st_ino);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(oldReader), std::istreambuf_iterator<char>()), GoodFile());
    EXPECT_EQ(FilesIn(m_home.SettingsDir()), std::vector<wxString>{"settings.ini"});
    EXPECT_EQ(ReadValues().sash, std::make_pair(7, 8));
}

// Dotfile managers keep the settings file elsewhere and link it into place:
// a write changes the linked file and leaves the link as it was.
TEST_F(TMySettingsFileTest, WriteThroughASymbolicLinkKeepsTheLink)
{
    // The link text is relative and resolves against the link's own folder, so it reaches this
    // dotfiles folder only when the settings folder sits directly inside the home.
    const wxString dotfiles = wxFileName(m_home.Home(), "dotfiles").GetFullPath();
    const wxString linked = wxFileName(dotfiles, "mosaicor.ini").GetFullPath();
    const std::string linkText = "../dotfiles/mosaicor.ini";
    WriteFileBytes(linked, GoodFile());
    ASSERT_TRUE(wxFileName::Mkdir(m_home.SettingsDir(), 0700, wxPATH_MKDIR_FULL));
    ASSERT_EQ(::symlink(linkText.c_str(), File().fn_str()), 0);

    ASSERT_TRUE(WriteSash({7, 8}));

    struct stat status;
    ASSERT_EQ(::lstat(File().fn_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    char text[256] = {};
    // readlink does not terminate its result, so the buffer starts zeroed and one byte is held
    // back for the terminator.
    EXPECT_EQ(::readlink(File().fn_str(), text, sizeof text - 1), ssize_t(linkText.size()));
    EXPECT_EQ(std::string(text), linkText);
    // The pair (7, 8) is stored as eight bytes, each number taking four bytes with its low byte
    // first.
    EXPECT_NE(ReadFileBytes(linked).find("SashPosition=hex:07,00,00,00,08,00,00,00"), std::string::npos);
    const FrameValues values = ReadValues();
    EXPECT_EQ(values.sash, std::make_pair(7, 8));
    EXPECT_EQ(values.quality, 55);
    EXPECT_EQ(FilesIn(m_home.SettingsDir()), std::vector<wxString>{"settings.ini"});
    EXPECT_EQ(FilesIn(dotfiles), std::vector<wxString>{"mosaicor.ini"});
}

// While one instance writes again and again, another that reads the file
// always finds it, and always whole.
TEST_F(TMySettingsFileTest, ReadersNeverSeeAMissingOrPartialFile)
{
    // A first write makes sure the file exists before the reader starts, so any later empty read
    // counts as missing.
    ASSERT_TRUE(WriteSash({0, 0}));
    const std::string path(File().fn_str());
    std::atomic<bool> done{false};
    std::atomic<int> missing{0};
    std::atomic<int> partial{0};
    std::thread reader([&] {
        while (!done) {
            const std::string bytes = ReadFileBytes(path);
            // An empty result counts as missing; a result without a final newline or without
            // SashPosition counts as partial.
            if (bytes.empty())
                ++missing;
            else if (bytes.back() != '\n' || bytes.find("SashPosition=") == std::string::npos)
                ++partial;
        }
    });
    // Forty writes, each with a Filler value of 8000 + i bytes, so the file is large and its size
    // changes every round.
    for (int i = 1; i <= 40; ++i) {
        TMyRegKey frame(TMyRegKey::HKCU, FormMain);
        frame.Create();
        frame.SetValue("SashPosition", std::make_pair(i, i));
        frame.SetBinaryValue("Filler", std::vector<unsigned char>(8000 + i, static_cast<unsigned char>(i)));
        ASSERT_TRUE(frame.Close());
    }
    // The reader is stopped only after the last write has been closed.
    done = true;
    reader.join();
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(partial, 0);
    EXPECT_EQ(ReadValues().sash, std::make_pair(40, 40));
}

} // namespace
