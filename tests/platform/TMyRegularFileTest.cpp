#include <gtest/gtest.h>
#include <wx/filename.h>

#include <fstream>
#include <string>

#include <unistd.h>

#include "platform/TMyRegularFile.h"
#include "support/OutsideFileSupport.h"
#include "support/TestSupport.h"

namespace {

void WriteText(const wxString& path, const std::string& text)
{
    std::ofstream(path.fn_str().data(), std::ios::binary) << text;
}

// Everything the stream gives from its position on.
std::string Rest(wxInputStream& stream)
{
    std::string text;
    char buffer[7];
    while (stream.Read(buffer, sizeof buffer).LastRead() > 0)
        text.append(buffer, stream.LastRead());
    return text;
}

class RegularFileTest : public ::testing::Test {
protected:
    TMyTempDir m_dir;
};

// Only a regular file (also behind a link) opens; a pipe nobody writes to,
// devices, a directory and missing paths do not, and none of them waits.
TEST_F(RegularFileTest, OnlyRegularFilesOpenAndNothingWaits)
{
    WriteText(m_dir.File("text.jpg"), "the bytes of a picture");
    WriteText(m_dir.File("empty.png"), "");
    ASSERT_EQ(::symlink(m_dir.File("text.jpg").fn_str(), m_dir.File("link.jpg").fn_str()), 0);
    const wxString pipe = m_dir.File("pipe.jpg");
    ASSERT_TRUE(MakeFifo(pipe));
    ASSERT_EQ(::symlink("/dev/zero", m_dir.File("zero.jpg").fn_str()), 0);
    ASSERT_TRUE(wxFileName::Mkdir(m_dir.File("folder.png")));
    const struct {
        const char* name;
        wxString path;
        bool opens;
        std::string content;
    } cases[] = {
        {"regular file", m_dir.File("text.jpg"), true, "the bytes of a picture"},
        {"empty regular file", m_dir.File("empty.png"), true, ""},
        {"link to a regular file", m_dir.File("link.jpg"), true, "the bytes of a picture"},
        {"named pipe", pipe, false, ""},
        {"link to /dev/zero", m_dir.File("zero.jpg"), false, ""},
        {"/dev/null", "/dev/null", false, ""},
        {"directory", m_dir.File("folder.png"), false, ""},
        {"directory with separator", m_dir.File("folder.png") + "/", false, ""},
        {"missing", m_dir.File("missing.jpg"), false, ""},
        {"empty path", "", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMyHangGuard guard(10000, [&] { ReleaseFifoReaders(pipe); });
        TMyRegularFile file(c.path);
        EXPECT_FALSE(guard.Disarm()) << "opening waited";
        ASSERT_EQ(file.IsOpened(), c.opens);
        if (c.opens) {
            EXPECT_EQ(Rest(file.GetStream()), c.content);
        }
    }
}

// The stream seeks, as the image handlers need, and keeps to the file that
// was opened when another file is renamed over its path.
TEST_F(RegularFileTest, ReadsTheOpenedFileWhateverHappensToThePath)
{
    const wxString path = m_dir.File("picture.jpg");
    WriteText(path, "first content");
    WriteText(m_dir.File("other"), "second content");
    TMyRegularFile file(path);
    ASSERT_TRUE(file.IsOpened());
    ASSERT_TRUE(wxRenameFile(m_dir.File("other"), path));

    wxInputStream& stream = file.GetStream();
    ASSERT_TRUE(stream.IsSeekable());
    EXPECT_EQ(stream.SeekI(6), 6);
    EXPECT_EQ(Rest(stream), "content");
    EXPECT_EQ(stream.SeekI(0), 0);
    EXPECT_EQ(Rest(stream), "first content");
}

} // namespace
