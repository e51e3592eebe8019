/*
 * Exercises the shell file operations against real temporary directories: trashing into a private
 * trash, choosing numbered free names, copying and moving into a folder, and renaming in place.
 * Each test creates a TMyMessageBoxRecorder, so the error boxes the operations raise are collected
 * and inspected through Boxes(). The checks cover the return value, the files left on disk, and
 * the number, captions and text of the recorded boxes.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/NMyShellFileOperations.h"
#include "support/MessageBoxRecorder.h"
#include "support/PrivateTrash.h"
#include "support/TestSupport.h"

using namespace NMyShellFileOperations;

namespace {

void WriteText(const wxString& path, const std::string& text)
{
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the code under test runs.
    std::ofstream(path.fn_str().data(), std::ios::binary) << text;
}

std::string ReadText(const wxString& path)
{
    std::ifstream in(path.fn_str().data(), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool Exists(const wxString& path)
{
    struct stat status;
    // lstat rather than stat, so a dangling symbolic link still counts as existing.
    return lstat(path.fn_str(), &status) == 0;
}

// The names in `directory`, sorted, hidden ones included.
std::vector<wxString> Names(const wxString& directory)
{
    wxArrayString found;
    // Without wxDIR_DIRS nothing recurses into subdirectories, and directory names are not listed,
    // so a "sub" folder made by a test never shows up here.
    wxDir::GetAllFiles(directory, &found, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
    std::vector<wxString> names;
    for (const wxString& path : found)
        names.push_back(wxFileName(path).GetFullName());
    // Sorting makes the comparisons independent of the order the directory is read in.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ShellTrash, FilesGoToThePrivateTrashWithTheirOriginalPath)
{
    TMyTempDir dir;
    WriteText(dir.File("a.jpg"), "first");
    WriteText(dir.File("b c.png"), "second");
    WriteText(dir.File("keep.jpg"), "kept");
    TMyMessageBoxRecorder boxes;

    EXPECT_TRUE(TrashFiles({dir.File("a.jpg"), dir.File("b c.png")}));

    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(Names(dir.Path()), std::vector<wxString>{"keep.jpg"});
    // The trash follows the freedesktop layout: contents under files/ and a matching .trashinfo
    // record under info/.
    const wxString trash = PrivateTrashDir();
    EXPECT_EQ(ReadText(trash + "/files/a.jpg"), "first");
    EXPECT_EQ(ReadText(trash + "/files/b c.png"), "second");
    const std::string info = ReadText(trash + "/info/b c.png.trashinfo");
    // The recorded Path is URL-encoded, so the space in "b c.png" must appear as %20 after the
    // absolute directory.
    EXPECT_NE(info.find("Path=" + wxFileName(dir.Path()).GetFullPath().ToStdString() + "/b%20c.png"),
              std::string::npos)
        << info;
}

TEST(ShellTrash, AMissingFileIsReportedAndTheOthersStillGo)
{
    TMyTempDir dir;
    WriteText(dir.File("there.jpg"), "x");
    TMyMessageBoxRecorder boxes;

    // The missing file comes first, so this proves that one failure does not stop the later files,
    // while the overall result is still false.
    EXPECT_FALSE(TrashFiles({dir.File("gone.jpg"), dir.File("there.jpg")}));

    EXPECT_FALSE(Exists(dir.File("there.jpg")));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Error");
    // The message names the file without its directory, followed by ": " and the reason.
    EXPECT_TRUE(boxes.Boxes()[0].message.StartsWith("gone.jpg: ")) << boxes.Boxes()[0].message;
}

TEST(ShellNextFreeName, CountsUpFromTwoBeforeTheExtension)
{
    struct Case {
        wxString name;
        std::vector<wxString> taken;
        wxString expected;
    };
    // The lowest unused number from 2 upward wins, so the gap at 4 is filled. Only the last
    // extension is split off. A name without an extension gets the suffix at its end. Matching is
    // case-sensitive, so "a (2).jpg" does not block "A (2).JPG".
    const std::vector<Case> cases = {
        {"a.jpg", {}, "a (2).jpg"},
        {"a.jpg", {"a (2).jpg"}, "a (3).jpg"},
        {"a.jpg", {"a (2).jpg", "a (3).jpg", "a (5).jpg"}, "a (4).jpg"},
        {"x.tar.png", {}, "x.tar (2).png"},
        {"plain", {}, "plain (2)"},
        {"A.JPG", {"a (2).jpg"}, "A (2).JPG"},
    };
    for (const Case& c : cases) {
        // Each case gets its own scratch directory, so names taken by earlier cases cannot leak
        // into later ones.
        TMyTempDir scratch;
        for (const wxString& name : c.taken)
            WriteText(scratch.File(name), "");
        EXPECT_EQ(NextFreeName(scratch.File(c.name)), scratch.File(c.expected)) << c.name;
    }
}

TEST(ShellNextFreeName, ADanglingLinkTakesItsName)
{
    TMyTempDir dir;
    ASSERT_EQ(symlink("/nonexistent/target", dir.File("a (2).jpg").fn_str()), 0);
    // The link's target does not exist, yet its name is still taken, so the search moves on to 3.
    EXPECT_EQ(NextFreeName(dir.File("a.jpg")), dir.File("a (3).jpg"));
}

// Each test gets fresh source and target directories and its own recorder of message boxes.
class ShellTransfer : public ::testing::Test {
protected:
    TMyTempDir from;
    TMyTempDir to;
    TMyMessageBoxRecorder boxes;
};

TEST_F(ShellTransfer, CopyLeavesTheSourceAndKeepsTheModificationTime)
{
    WriteText(from.File("a.jpg"), "picture");
    const wxDateTime old(1, wxDateTime::Jan, 2001, 12, 0, 0);
    ASSERT_TRUE(wxFileName(from.File("a.jpg")).SetTimes(nullptr, &old, nullptr));

    EXPECT_TRUE(TransferFiles(Transfer::Copy, {from.File("a.jpg")}, to.Path()));

    EXPECT_EQ(ReadText(from.File("a.jpg")), "picture");
    EXPECT_EQ(ReadText(to.File("a.jpg")), "picture");
    // A copy must keep the source's modification time rather than take the time of the copy.
    EXPECT_EQ(wxFileName(to.File("a.jpg")).GetModificationTime(), old);
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(ShellTransfer, MoveTakesTheFileAway)
{
    WriteText(from.File("a.jpg"), "picture");
    // A target given with a trailing slash is accepted the same as one without.
    EXPECT_TRUE(TransferFiles(Transfer::Move, {from.File("a.jpg")}, to.Path() + "/"));
    EXPECT_FALSE(Exists(from.File("a.jpg")));
    EXPECT_EQ(ReadText(to.File("a.jpg")), "picture");
}

// Whatever the operation, a name that is taken never loses its file.
TEST_F(ShellTransfer, ATakenNameKeepsBothFiles)
{
    for (Transfer transfer : {Transfer::Copy, Transfer::Move}) {
        TMyTempDir source;
        TMyTempDir target;
        WriteText(source.File("a.jpg"), "new");
        WriteText(target.File("a.jpg"), "old");
        WriteText(target.File("a (2).jpg"), "older");

        // Both "a.jpg" and "a (2).jpg" are occupied, so the incoming file must land as "a
        // (3).jpg"; neither existing file is overwritten.
        EXPECT_TRUE(TransferFiles(transfer, {source.File("a.jpg")}, target.Path()));

        EXPECT_EQ(ReadText(target.File("a.jpg")), "old");
        EXPECT_EQ(ReadText(target.File("a (2).jpg")), "older");
        EXPECT_EQ(ReadText(target.File("a (3).jpg")), "new");
        // Only a move removes the source.
        EXPECT_EQ(Exists(source.File("a.jpg")), transfer == Transfer::Copy);
    }
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(ShellTransfer, CopyingIntoItsOwnDirectoryMakesNumberedCopies)
{
    WriteText(from.File("a.jpg"), "picture");
    EXPECT_TRUE(TransferFiles(Transfer::Copy, {from.File("a.jpg")}, from.Path()));
    EXPECT_TRUE(TransferFiles(Transfer::Copy, {from.File("a.jpg")}, from.Path() + "/"));
    // Both spellings of the directory are recognised as the source's own folder, so each copy gets
    // the next numbered name.
    EXPECT_EQ(Names(from.Path()), (std::vector<wxString>{"a (2).jpg", "a (3).jpg", "a.jpg"}));
    for (const wxString& name : Names(from.Path()))
        EXPECT_EQ(ReadText(from.File(name)), "picture") << name;
}

TEST_F(ShellTransfer, MovingIntoItsOwnDirectoryChangesNothing)
{
    WriteText(from.File("a.jpg"), "picture");
    // Moving a file onto its own location succeeds without renaming or touching it.
    EXPECT_TRUE(TransferFiles(Transfer::Move, {from.File("a.jpg")}, from.Path()));
    EXPECT_EQ(Names(from.Path()), std::vector<wxString>{"a.jpg"});
    EXPECT_EQ(ReadText(from.File("a.jpg")), "picture");
}

TEST_F(ShellTransfer, FailuresAreReportedTogetherAndTheRestIsDone)
{
    WriteText(from.File("b.jpg"), "b");
    const std::vector<wxString> paths = {from.File("gone.jpg"), from.File("b.jpg"), from.File("lost.png")};

    EXPECT_FALSE(TransferFiles(Transfer::Copy, paths, to.Path()));

    // The two missing files are skipped, and the one that exists is still copied.
    EXPECT_EQ(Names(to.Path()), std::vector<wxString>{"b.jpg"});
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    const wxString& message = boxes.Boxes()[0].message;
    EXPECT_TRUE(message.StartsWith("gone.jpg: ")) << message;
    // All failures share one box, one line per file in the order given, with lines separated by
    // newlines.
    EXPECT_NE(message.Find("\nlost.png: "), wxNOT_FOUND) << message;
}

TEST_F(ShellTransfer, AMissingTargetDirectoryIsAFailureNotASuccess)
{
    WriteText(from.File("a.jpg"), "a");
    // The target directory does not exist, so the move must fail, leave the source intact and
    // raise exactly one box.
    EXPECT_FALSE(TransferFiles(Transfer::Move, {from.File("a.jpg")}, to.File("missing")));
    EXPECT_EQ(ReadText(from.File("a.jpg")), "a");
    EXPECT_EQ(boxes.Boxes().size(), 1u);
}

TEST(ShellRename, RenamesInPlace)
{
    TMyTempDir dir;
    WriteText(dir.File("a.jpg"), "a");
    TMyMessageBoxRecorder boxes;
    // The new name carries a non-ASCII character and an upper-case extension, and both must be
    // kept byte for byte.
    EXPECT_TRUE(RenameFile(dir.File("a.jpg"), wxString::FromUTF8("renamed é.JPG"))) << boxes.Boxes().back().message;
    EXPECT_EQ(Names(dir.Path()), std::vector<wxString>{wxString::FromUTF8("renamed é.JPG")});
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST(ShellRename, RefusedNamesChangeNothingAndAreReported)
{
    // Refused are an existing sibling's name, names with path separators or parent steps, the
    // empty name, and the dot names.
    const std::vector<wxString> refused = {"b.jpg", "sub/c.jpg", "../c.jpg", "", ".", ".."};
    for (const wxString& name : refused) {
        // A fresh directory and recorder per name keep each refusal's box count and file list
        // separate.
        TMyTempDir dir;
        WriteText(dir.File("a.jpg"), "a");
        WriteText(dir.File("b.jpg"), "b");
        ASSERT_TRUE(wxFileName::Mkdir(dir.File("sub")));
        TMyMessageBoxRecorder boxes;

        EXPECT_FALSE(RenameFile(dir.File("a.jpg"), name)) << name;

        EXPECT_EQ(ReadText(dir.File("a.jpg")), "a") << name;
        EXPECT_EQ(ReadText(dir.File("b.jpg")), "b") << name;
        EXPECT_EQ(Names(dir.Path()), (std::vector<wxString>{"a.jpg", "b.jpg"})) << name;
        EXPECT_EQ(boxes.Boxes().size(), 1u) << name;
    }
}

} // namespace
