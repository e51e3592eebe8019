#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/display.h>
#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/splitter.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>

#include "app/FrameTestSupport.h"
#include "app/TMyPaneSplitter.h"
#include "folder/TMyFolderPane.h"
#include "folder/TMyIconView.h"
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

// Where the X server has the mapped top-level window titled `title`, as the
// user sees it: without a window manager, top-level windows are children of
// the root window. Empty when there is no such window.
wxRect ServerGeometry(const wxString& title)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return {};
    wxRect found;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i) {
            char* name = nullptr;
            XWindowAttributes attributes;
            if (XFetchName(display, children[i], &name) && name && wxString::FromUTF8(name) == title
                && XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
                found = wxRect(attributes.x, attributes.y, attributes.width, attributes.height);
            XFree(name);
        }
        XFree(children);
    }
    XCloseDisplay(display);
    return found;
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
        expected.normalPosition = {m_shown.x, m_shown.y, m_shown.GetRight() + 1, m_shown.GetBottom() + 1};
        EXPECT_EQ(Stored(s.RegKeyFormMain, s.ValWindowPlacement, TMyWindowPlacement()), expected);
        EXPECT_EQ(Stored(s.RegKeyOption, s.ValFolderPaneLocation, -1L), 1);
    }

    std::string m_oldBytes;
    // Where the session showed the window.
    wxRect m_shown;
};

TEST_P(MosaicorFrameBadSettingsTest, StartsWithTheDefaultsAndExitsCleanly)
{
    const wxString survivor = GetParam().prepare(*this);

    MosaicorFrame& frame = Start();
    m_shown = frame.GetRect();
    EXPECT_TRUE(IsFirstStartRect(m_shown));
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

// A settings file written by hand or left behind by another set-up.
class MosaicorFrameSettingsFileTest : public TMyFrameSession {
protected:
    void WriteSettings(const std::string& text) { WriteBytes(SettingsFile(), text); }
};

// The frame's placement line as the program writes it: eleven little-endian
// 32-bit fields (length, flags, show command, four zero positions, then the
// normal rectangle).
std::string PlacementLine(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
{
    const std::int32_t fields[] = {44, 0, 1, 0, 0, 0, 0, left, top, right, bottom};
    std::string bytes;
    for (std::int32_t field : fields) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes += wxString::Format("%02x,", (static_cast<std::uint32_t>(field) >> shift) & 0xFF).ToStdString();
    }
    bytes.pop_back();
    return "WindowPlacement=hex:" + bytes + "\n";
}

struct PlacementCase {
    const char* name;
    std::int32_t left, top, right, bottom;
    wxRect expected;
};

void PrintTo(const PlacementCase& c, std::ostream* out)
{
    *out << c.name;
}

class MosaicorFramePlacementTest : public MosaicorFrameSettingsFileTest,
                                   public ::testing::WithParamInterface<PlacementCase> {};

// Where the window opens for a stored placement on one 1280 x 1024 screen, as
// the X server has it: a placement on no display (a monitor detached since)
// opens at the first-start position with its own size; one that reaches the
// screen is made no larger than the screen and moved so that the whole window
// is on it. A size below the window's minimum (200 x 200) grows to it.
TEST_P(MosaicorFramePlacementTest, OpensWhereTheUserCanReachIt)
{
    ASSERT_EQ(wxDisplay::GetCount(), 1u);
    ASSERT_EQ(wxDisplay(0u).GetClientArea(), wxRect(0, 0, 1280, 1024)) << "the cases assume this screen";
    const PlacementCase& c = GetParam();
    WriteSettings("[Software/Quellvane/Mosaicor/FormMain]\n" + PlacementLine(c.left, c.top, c.right, c.bottom));

    MosaicorFrame& frame = Start();

    // The window system may place the window after the first paint.
    RunEventLoopUntil([&] { return ServerGeometry(frame.GetTitle()) == c.expected; });
    const wxRect rect = ServerGeometry(frame.GetTitle());
    EXPECT_EQ(rect, c.expected) << "opened at " << rect.x << "," << rect.y << " size " << rect.width << "x"
                                << rect.height;
    EXPECT_EQ(frame.GetRect(), c.expected) << "the program knows where it is";
    EXPECT_FALSE(frame.IsMaximized());
}

INSTANTIATE_TEST_SUITE_P(StoredPlacements, MosaicorFramePlacementTest, ::testing::Values(
    PlacementCase{"Inside", 120, 90, 760, 570, wxRect(120, 90, 640, 480)},
    PlacementCase{"PartlyOffTheLeft", -200, 100, 400, 500, wxRect(0, 100, 600, 400)},
    PlacementCase{"PartlyOffTheTop", 200, -100, 700, 300, wxRect(200, 0, 500, 400)},
    PlacementCase{"PartlyOffTheRight", 1000, 100, 1500, 500, wxRect(780, 100, 500, 400)},
    PlacementCase{"PartlyOffTheBottom", 100, 800, 600, 1200, wxRect(100, 624, 500, 400)},
    PlacementCase{"MostlyBeyondTheBottomRight", 1250, 1000, 1750, 1500, wxRect(780, 524, 500, 500)},
    PlacementCase{"LargerThanTheScreenOnEverySide", -50000, -50000, 90000, 90000, wxRect(0, 0, 1280, 1024)},
    PlacementCase{"HugeFromFarOffIntoTheScreen", -50000, -50000, 600, 600, wxRect(0, 0, 1280, 1024)},
    PlacementCase{"WiderThanTheScreen", 100, 200, 3100, 700, wxRect(0, 200, 1280, 500)},
    PlacementCase{"FarOff", -50000, -50000, -49500, -49500, wxRect(100, 100, 500, 500)},
    PlacementCase{"BelowTheScreen", 300, 3000, 900, 3400, wxRect(100, 100, 600, 400)},
    PlacementCase{"NegativeSize", 700, 600, 300, 100, wxRect(700, 600, 200, 200)},
    PlacementCase{"NegativeSizeAtTheBottomRight", 1270, 1020, 1000, 900, wxRect(1080, 824, 200, 200)}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

// The colour in the middle of the picture the folder list shows for `item`.
wxColour ShownColour(const TMyIconView* list, long item)
{
    const int image = list->GetItemImage(item);
    if (image < 0 || image >= list->GetImageList()->GetImageCount())
        return wxColour();
    const wxImage shown = list->GetImageList()->GetBitmap(image).ConvertToImage();
    return wxColour(shown.GetRed(64, 64), shown.GetGreen(64, 64), shown.GetBlue(64, 64));
}

// A watch cycle of -1 ms in the settings file would make the folder watch
// spin without pause; it counts as unset, so the watch makes its one
// thumbnail per cycle of the default 100 ms.
TEST_F(MosaicorFrameSettingsFileTest, WatchCycleOutsideTheOptionsRangeRunsAtTheDefault)
{
    const int pictures = 20;
    const wxString source = MakeDir("pictures");
    for (int i = 0; i < pictures; ++i) {
        wxImage picture(40, 30);
        picture.SetRGB(wxRect(0, 0, 40, 30), 20, 200, 40);
        ASSERT_TRUE(picture.SaveFile(source + wxString::Format("p%02d.png", i), wxBITMAP_TYPE_PNG));
    }
    WriteSettings("[Software/Quellvane/Mosaicor/FormMain]\n"
                  "DirNameSource=sz:" + source.ToStdString() + "\n"
                  "[Software/Quellvane/Mosaicor/Option]\n"
                  "ThreadInterval=dword:ffffffff\n");

    // Timed from before the start: a busy machine can only make the watch
    // look slower, never faster than one thumbnail a cycle.
    const auto started = std::chrono::steady_clock::now();
    Start();
    const TMyIconView* list = m_frame->GetFolderPane().GetList();
    ASSERT_TRUE(RunEventLoopUntil([&] { return list->GetItemCount() == pictures; }, 10000));
    // Thumbnails come in name order: the last one arriving means all did.
    ASSERT_TRUE(RunEventLoopUntil([&] { return ShownColour(list, pictures - 1) == wxColour(20, 200, 40); }, 20000));
    const auto shown = std::chrono::steady_clock::now();

    // One thumbnail per cycle, after the cycle that listed the names.
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(shown - started).count(),
              pictures * 100 * 9 / 10);
    EXPECT_EQ(GetOptionStore().ThreadInterval(), 100);
}

} // namespace
