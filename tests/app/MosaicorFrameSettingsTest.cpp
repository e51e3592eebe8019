#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/splitter.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>

#include "app/FrameTestSupport.h"
#include "app/TMyPaneSplitter.h"
#include "folder/TMyFolderPane.h"
#include "pane/TMyImagePane.h"

namespace {

std::string ReadBytes(const wxString& path)
{
    std::ifstream in(path.fn_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const wxString& path, const std::string& bytes)
{
    wxFileName::Mkdir(wxFileName(path).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    std::ofstream out(path.fn_str(), std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string Noise()
{
    std::mt19937 random(7);
    std::string bytes(4096, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    return bytes;
}

class MosaicorFrameBadSettingsTest;

// Settings that the program finds in a bad state at start.
struct BadSettingsCase {
    const char* name;
    // Puts the bad thing in place; returns the path that must survive the session.
    std::function<wxString(MosaicorFrameBadSettingsTest&)> prepare;
    // What must hold for that path after exit.
    std::function<void(MosaicorFrameBadSettingsTest&, const wxString& path)> check;
};

class MosaicorFrameBadSettingsTest : public TMyFrameSession, public ::testing::WithParamInterface<BadSettingsCase> {
public:
    using TMyFrameSession::Exit;
    using TMyFrameSession::SettingsDir;
    using TMyFrameSession::SettingsFile;
    using TMyFrameSession::Start;

    // A real settings file written by a session with a moved window, cut off
    // in the middle of the frame's group header.
    wxString PrepareTruncatedFile()
    {
        Start().SetSize(333, 222, 444, 400);
        SyncWithXServer();
        Exit();
        const std::string whole = ReadBytes(SettingsFile());
        const size_t header = whole.find("/FormMain]");
        EXPECT_NE(header, std::string::npos);
        m_oldBytes = whole.substr(0, header + 4);
        WriteBytes(SettingsFile(), m_oldBytes);
        return SettingsFile();
    }

    wxString PrepareCorruptFile()
    {
        m_oldBytes = Noise();
        WriteBytes(SettingsFile(), m_oldBytes);
        return SettingsFile();
    }

    // Either the old bytes are still there, or a good file replaced them.
    void CheckKeptOrReplacedByAGoodFile(const wxString& path)
    {
        const std::string now = ReadBytes(path);
        if (now == m_oldBytes)
            return;
        const TMyAppStrings& s = GetAppStrings();
        TMyWindowPlacement expected;
        expected.normalPosition = {100, 100, 600, 600};
        EXPECT_EQ(Stored(s.RegKeyFormMain, s.ValWindowPlacement, TMyWindowPlacement()), expected);
        EXPECT_EQ(Stored(s.RegKeyOption, s.ValFolderPaneLocation, -1L), 1);
    }

    std::string m_oldBytes;
};

TEST_P(MosaicorFrameBadSettingsTest, StartsWithTheDefaultsAndExitsCleanly)
{
    const wxString survivor = GetParam().prepare(*this);

    MosaicorFrame& frame = Start();
    EXPECT_EQ(frame.GetRect(), wxRect(100, 100, 500, 500));
    EXPECT_EQ(frame.GetTitle(), "Untitled - Mosaicor [10%]");
    EXPECT_EQ(frame.GetPaneSplitter().GetFolderPaneLocation(), 1);
    EXPECT_EQ(frame.GetImagePane().GetCanvas()->GetSize().x, 300);
    EXPECT_EQ(frame.GetFolderPane().GetDirectory(), Documents());
    Exit();

    GetParam().check(*this, survivor);
}

INSTANTIATE_TEST_SUITE_P(RealWorld, MosaicorFrameBadSettingsTest, ::testing::Values(
    BadSettingsCase{"CorruptFile",
        [](MosaicorFrameBadSettingsTest& t) { return t.PrepareCorruptFile(); },
        [](MosaicorFrameBadSettingsTest& t, const wxString& path) { t.CheckKeptOrReplacedByAGoodFile(path); }},
    BadSettingsCase{"TruncatedFile",
        [](MosaicorFrameBadSettingsTest& t) { return t.PrepareTruncatedFile(); },
        [](MosaicorFrameBadSettingsTest& t, const wxString& path) { t.CheckKeptOrReplacedByAGoodFile(path); }},
    BadSettingsCase{"FileIsADirectory",
        [](MosaicorFrameBadSettingsTest& t) {
            wxFileName::Mkdir(t.SettingsFile(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
            WriteBytes(wxFileName(t.SettingsFile(), "inside.txt").GetFullPath(), "kept");
            return t.SettingsFile();
        },
        [](MosaicorFrameBadSettingsTest&, const wxString& path) {
            EXPECT_TRUE(wxDir::Exists(path));
            EXPECT_EQ(ReadBytes(wxFileName(path, "inside.txt").GetFullPath()), "kept");
        }},
    BadSettingsCase{"ConfigDirectoryCannotBeCreated",
        [](MosaicorFrameBadSettingsTest& t) {
            WriteBytes(t.SettingsDir(), "a file where the settings directory belongs");
            return t.SettingsDir();
        },
        [](MosaicorFrameBadSettingsTest&, const wxString& path) {
            EXPECT_EQ(ReadBytes(path), "a file where the settings directory belongs");
        }}),
    [](const ::testing::TestParamInfo<BadSettingsCase>& info) { return std::string(info.param.name); });

} // namespace
