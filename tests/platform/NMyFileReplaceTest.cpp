#include <gtest/gtest.h>
#include <wx/filename.h>

#include <csignal>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/NMyFileReplace.h"
#include "platform/SettingsTestSupport.h"

namespace {

// Writes `content`, then gives up when `writerGivesUp`, as an image handler
// that fails halfway does.
bool ReplaceWith(const wxString& target, const std::string& content, wxString& error, bool writerGivesUp = false)
{
    return NMyFileReplace::Replace(
        target,
        [&](wxOutputStream& out) { return out.WriteAll(content.data(), content.size()) && !writerGivesUp; },
        error);
}

struct stat StatusOf(const wxString& path)
{
    struct stat status{};
    EXPECT_EQ(::lstat(path.fn_str(), &status), 0) << path;
    return status;
}

std::string LinkText(const wxString& path)
{
    char text[4096];
    const ssize_t length = ::readlink(path.fn_str(), text, sizeof text);
    return length < 0 ? std::string() : std::string(text, static_cast<size_t>(length));
}

// Everything under `dir`: each name with its kind and, for a file, its bytes.
std::map<wxString, std::string> Snapshot(const wxString& dir)
{
    std::map<wxString, std::string> entries;
    for (const wxString& name : FilesIn(dir)) {
        const wxString path = wxFileName(dir, name).GetFullPath();
        const struct stat status = StatusOf(path);
        if (S_ISDIR(status.st_mode)) {
            entries[name + "/"] = "folder";
            for (const auto& [inner, what] : Snapshot(path))
                entries[name + "/" + inner] = what;
        } else if (S_ISLNK(status.st_mode)) {
            entries[name] = "link to " + LinkText(path);
        } else if (S_ISREG(status.st_mode)) {
            entries[name] = "file " + ReadFileBytes(path);
        } else {
            entries[name] = "other";
        }
    }
    return entries;
}

// A file size limit stands in for a full disk: writes past it fail (with
// the signal they raise ignored), for the lifetime of the scope.
class TMyScopedFileSizeLimit {
public:
    explicit TMyScopedFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_saved;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~TMyScopedFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    TMyScopedFileSizeLimit(const TMyScopedFileSizeLimit&) = delete;
    TMyScopedFileSizeLimit& operator=(const TMyScopedFileSizeLimit&) = delete;

private:
    rlimit m_saved{};
    void (*m_oldHandler)(int) = nullptr;
};

class FileReplaceTest : public ::testing::Test {
protected:
    wxString Path(const wxString& name) const { return m_dir.File(name); }

    TMyTempDir m_dir;
};

TEST_F(FileReplaceTest, NewFileGetsTheUsualPermissions)
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    wxString error;
    ASSERT_TRUE(ReplaceWith(Path("new.txt"), "content", error)) << error;
    EXPECT_EQ(ReadFileBytes(Path("new.txt")), "content");
    EXPECT_EQ(StatusOf(Path("new.txt")).st_mode & 07777, 0666u & ~mask);
    EXPECT_EQ(FilesIn(m_dir.Path()), std::vector<wxString>{"new.txt"});
}

// The temporary file's name must fit beside a target whose name is as long
// as a name can be.
TEST_F(FileReplaceTest, LongestNamesCanBeReplaced)
{
    const wxString target = Path(wxString('n', 255));
    WriteFileBytes(target, "old");
    wxString error;
    ASSERT_TRUE(ReplaceWith(target, "new", error)) << error;
    EXPECT_EQ(ReadFileBytes(target), "new");
    EXPECT_EQ(FilesIn(m_dir.Path()), std::vector<wxString>{wxString('n', 255)});
}

// A replaced file keeps its permissions and is a new file (a reader that
// opened the old one keeps reading it whole).
TEST_F(FileReplaceTest, ReplacedFileKeepsItsPermissions)
{
    for (const mode_t mode : {0600u, 0604u, 0640u, 0644u, 0755u, 0444u}) {
        SCOPED_TRACE(mode);
        const wxString target = Path("file.txt");
        WriteFileBytes(target, "old content");
        ASSERT_EQ(::chmod(target.fn_str(), mode), 0);
        std::ifstream oldReader(target.fn_str(), std::ios::binary);

        wxString error;
        ASSERT_TRUE(ReplaceWith(target, "new", error)) << error;

        EXPECT_EQ(StatusOf(target).st_mode & 07777, mode);
        EXPECT_EQ(ReadFileBytes(target), "new");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(oldReader), {}), "old content");
        EXPECT_EQ(FilesIn(m_dir.Path()), std::vector<wxString>{"file.txt"});
    }
}

TEST_F(FileReplaceTest, OwnerAndGroupAreKept)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another owner";
    const wxString target = Path("file.txt");
    WriteFileBytes(target, "old");
    ASSERT_EQ(::chown(target.fn_str(), 12345, 23456), 0);
    ASSERT_EQ(::chmod(target.fn_str(), 02750), 0);

    wxString error;
    ASSERT_TRUE(ReplaceWith(target, "new", error)) << error;

    const struct stat status = StatusOf(target);
    EXPECT_EQ(status.st_uid, 12345u);
    EXPECT_EQ(status.st_gid, 23456u);
    EXPECT_EQ(status.st_mode & 07777, 02750u);
    EXPECT_EQ(ReadFileBytes(target), "new");
}

// A user may replace a file of someone else's in his own folder; the new file
// is then his, which is no failure.
TEST_F(FileReplaceTest, OwnerThatCannotBeKeptIsNoFailure)
{
    const wxString target = Path("file.txt");
    WriteFileBytes(target, "old");
    ASSERT_EQ(::chmod(target.fn_str(), 0644), 0);
    RunUnprivileged(m_dir.Path(), [&] {
        wxString error;
        EXPECT_TRUE(ReplaceWith(target, "new", error)) << error;
        EXPECT_EQ(ReadFileBytes(target), "new");
        EXPECT_EQ(StatusOf(target).st_uid, ::geteuid());
        EXPECT_EQ(StatusOf(target).st_mode & 07777, 0644u);
        EXPECT_EQ(FilesIn(m_dir.Path()), std::vector<wxString>{"file.txt"});
    });
}

// The file a link ends in gets the new content; every link stays as it was,
// and no temporary file is left in either folder.
TEST_F(FileReplaceTest, SymbolicLinksAreFollowedAndKept)
{
    struct Case {
        const char* what;
        std::vector<std::pair<wxString, std::string>> links;  // name in "links", link text ("@" the absolute target)
        bool targetExists;
    };
    const std::vector<Case> cases = {
        {"absolute link", {{"settings.ini", "@"}}, true},
        {"relative link", {{"settings.ini", "../real/file.txt"}}, true},
        {"link to a link", {{"settings.ini", "middle"}, {"middle", "../real/file.txt"}}, true},
        {"link to a file not there yet", {{"settings.ini", "../real/file.txt"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TMyTempDir place;
        const wxString links = place.File("links");
        const wxString real = place.File("real");
        const wxString realFile = wxFileName(real, "file.txt").GetFullPath();
        ASSERT_TRUE(wxFileName::Mkdir(links) && wxFileName::Mkdir(real));
        if (c.targetExists)
            WriteFileBytes(realFile, "old");
        std::vector<wxString> linkNames;
        for (const auto& [name, text] : c.links) {
            const std::string linkText = text == "@" ? std::string(realFile.fn_str()) : text;
            ASSERT_EQ(::symlink(linkText.c_str(), wxFileName(links, name).GetFullPath().fn_str()), 0);
            linkNames.push_back(name);
        }
        const std::map<wxString, std::string> linksBefore = Snapshot(links);

        wxString error;
        ASSERT_TRUE(ReplaceWith(wxFileName(links, "settings.ini").GetFullPath(), "new content", error)) << error;

        EXPECT_EQ(ReadFileBytes(realFile), "new content");
        EXPECT_EQ(Snapshot(links), linksBefore);
        EXPECT_EQ(FilesIn(real), std::vector<wxString>{"file.txt"});
    }
}

// The temporary file is made beside the file the link ends in: renaming it
// from the link's folder could not cross into another file system.
TEST_F(FileReplaceTest, LinkIntoAnotherFileSystemIsFollowed)
{
    wxString oldTempDir;
    const bool hadTempDir = wxGetEnv("TMPDIR", &oldTempDir);
    wxSetEnv("TMPDIR", "/dev/shm");
    const TMyTempDir elsewhere;
    if (hadTempDir)
        wxSetEnv("TMPDIR", oldTempDir);
    else
        wxUnsetEnv("TMPDIR");
    if (StatusOf(elsewhere.Path()).st_dev == StatusOf(m_dir.Path()).st_dev)
        GTEST_SKIP() << "/dev/shm is on the same file system as " << m_dir.Path();

    const wxString realFile = elsewhere.File("file.txt");
    WriteFileBytes(realFile, "old");
    ASSERT_EQ(::symlink(realFile.fn_str(), Path("link.txt").fn_str()), 0);

    wxString error;
    ASSERT_TRUE(ReplaceWith(Path("link.txt"), "new", error)) << error;

    EXPECT_EQ(ReadFileBytes(realFile), "new");
    EXPECT_TRUE(S_ISLNK(StatusOf(Path("link.txt")).st_mode));
    EXPECT_EQ(FilesIn(m_dir.Path()), std::vector<wxString>{"link.txt"});
    EXPECT_EQ(FilesIn(elsewhere.Path()), std::vector<wxString>{"file.txt"});
}

// Every name of a file with several names shows the new content: the file
// itself is rewritten, shorter or longer than before (longer than one copy
// buffer too).
TEST_F(FileReplaceTest, AllNamesOfAHardLinkedFileShowTheNewContent)
{
    const std::string longContent(300 * 1024 + 7, 'x');
    for (const std::string& content : {std::string("short"), longContent}) {
        SCOPED_TRACE(content.size());
        const TMyTempDir place;
        const wxString first = place.File("first.txt");
        const wxString second = place.File("second.txt");
        WriteFileBytes(first, std::string(1000, 'o'));
        ASSERT_EQ(::chmod(first.fn_str(), 0640), 0);
        ASSERT_EQ(::link(first.fn_str(), second.fn_str()), 0);
        const ino_t inode = StatusOf(first).st_ino;

        wxString error;
        ASSERT_TRUE(ReplaceWith(first, content, error)) << error;

        EXPECT_EQ(ReadFileBytes(first), content);
        EXPECT_EQ(ReadFileBytes(second), content);
        EXPECT_EQ(StatusOf(first).st_ino, inode);
        EXPECT_EQ(StatusOf(first).st_nlink, 2u);
        EXPECT_EQ(StatusOf(first).st_mode & 07777, 0640u);
        EXPECT_EQ(FilesIn(place.Path()), std::vector<wxString>({"first.txt", "second.txt"}));
    }
}

// Whatever step fails, the call says so, every file stays as it was and no
// temporary file is left behind.
TEST_F(FileReplaceTest, FailuresLeaveEverythingAsItWas)
{
    const std::string bigContent(64 * 1024, 'n');
    struct Case {
        const char* what;
        std::function<wxString(const TMyTempDir&)> prepare;  // the target
        std::string content;
        bool writerGivesUp;
        rlim_t sizeLimit;  // 0: none
    };
    const auto oldFile = [](const TMyTempDir& place) {
        WriteFileBytes(place.File("file.txt"), "old");
        return place.File("file.txt");
    };
    const auto hardLinkedFile = [&](const TMyTempDir& place) {
        const wxString target = oldFile(place);
        EXPECT_EQ(::link(target.fn_str(), place.File("second.txt").fn_str()), 0);
        return target;
    };
    const std::vector<Case> cases = {
        {"the writer gives up", oldFile, "partial", true, 0},
        {"the disk is full", oldFile, bigContent, false, 16 * 1024},
        {"the disk is full under a file with two names", hardLinkedFile, bigContent, false, 16 * 1024},
        {"the writer gives up on a file with two names", hardLinkedFile, "partial", true, 0},
        {"the folder does not exist", [](const TMyTempDir& place) { return place.Path() + "/missing/file.txt"; },
         "new", false, 0},
        {"a folder in the file's place",
         [](const TMyTempDir& place) {
             WriteFileBytes(place.Path() + "/folder/inside.txt", "user data");
             return place.File("folder");
         },
         "new", false, 0},
        {"a pipe in the file's place",
         [](const TMyTempDir& place) {
             EXPECT_EQ(::mkfifo(place.File("pipe").fn_str(), 0600), 0);
             return place.File("pipe");
         },
         "new", false, 0},
        {"a loop of links",
         [](const TMyTempDir& place) {
             EXPECT_EQ(::symlink("b", place.File("a").fn_str()), 0);
             EXPECT_EQ(::symlink("a", place.File("b").fn_str()), 0);
             return place.File("a");
         },
         "new", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TMyTempDir place;
        const wxString target = c.prepare(place);
        const std::map<wxString, std::string> before = Snapshot(place.Path());

        wxString error;
        bool replaced = false;
        if (c.sizeLimit != 0) {
            const TMyScopedFileSizeLimit limit(c.sizeLimit);
            replaced = ReplaceWith(target, c.content, error, c.writerGivesUp);
        } else {
            replaced = ReplaceWith(target, c.content, error, c.writerGivesUp);
        }

        EXPECT_FALSE(replaced);
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(Snapshot(place.Path()), before);
    }
}

// A file with two names that the user may not write cannot be rewritten in
// place: the finished temporary file is removed and both names keep the old
// content.
TEST_F(FileReplaceTest, ReadOnlyFileWithTwoNamesFailsCleanly)
{
    const wxString first = Path("first.txt");
    const wxString second = Path("second.txt");
    WriteFileBytes(first, "old");
    ASSERT_EQ(::chmod(first.fn_str(), 0444), 0);
    ASSERT_EQ(::link(first.fn_str(), second.fn_str()), 0);
    RunUnprivileged(m_dir.Path(), [&] {
        wxString error;
        EXPECT_FALSE(ReplaceWith(first, "new", error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(ReadFileBytes(first), "old");
        EXPECT_EQ(ReadFileBytes(second), "old");
        EXPECT_EQ(FilesIn(m_dir.Path()), std::vector<wxString>({"first.txt", "second.txt"}));
    });
}

} // namespace
