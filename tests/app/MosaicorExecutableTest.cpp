#include <gtest/gtest.h>
#include <wx/process.h>
#include <wx/utils.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <vector>

#include <wx/ffile.h>
#include <wx/image.h>

#include "app/FrameTestSupport.h"
#include "base/TMyAppStrings.h"
#include "platform/TMyRegKey.h"
#include "support/GuiTestSupport.h"
#include "support/TestSupport.h"

namespace {

// Asks the window to close the way a window manager's close button does.
void SendDeleteWindow(unsigned long window)
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_TRUE(display);
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
}

class TMyWatchedProcess : public wxProcess {
public:
    void OnTerminate(int, int status) override
    {
        exitCode = status;
        ended = true;
    }
    bool ended = false;
    int exitCode = -1;
};

wxArrayString RunCommand(const wxString& command)
{
    wxArrayString output, errors;
    wxExecute(command, output, errors, wxEXEC_SYNC);
    return output;
}

wxString WindowName(const wxString& window)
{
    const wxArrayString output = RunCommand("xdotool getwindowname " + window);
    return output.empty() ? wxString() : output[0];
}

// The program's main window, found as a user sees it: visible and titled.
// The search also lists the untitled splash screen, so the titles decide.
wxString WaitForMainWindow(long pid)
{
    wxString found;
    const wxString search = wxString::Format("xdotool search --onlyvisible --pid %ld --name Mosaicor", pid);
    RunEventLoopUntil(
        [&] {
            for (const wxString& window : RunCommand(search)) {
                if (WindowName(window).Contains("Mosaicor"))
                    found = window;
            }
            return !found.empty();
        },
        20000);
    return found;
}

// The sides of the icons in the window's _NET_WM_ICON property (width,
// height and pixels, one after the other), as a window manager reads them.
std::vector<long> IconSides(unsigned long window)
{
    std::vector<long> sides;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return sides;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    const Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
    if (XGetWindowProperty(display, window, icon, 0, 1 << 20, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success && data) {
        const long* values = reinterpret_cast<const long*>(data);
        for (unsigned long at = 0; at + 2 <= count; at += 2 + values[at] * values[at + 1])
            sides.push_back(values[at]);
        XFree(data);
    }
    XCloseDisplay(display);
    return sides;
}

// The caller's environment with a fresh home: the program's first start.
wxExecuteEnv FirstStartEnvironment(const TMyTempDir& home)
{
    wxExecuteEnv env;
    wxGetEnvMap(&env.env);
    env.env["HOME"] = home.Path();
    env.env["XDG_CONFIG_HOME"] = home.File(".config");
    return env;
}

// Ends the program as a window manager's close button does; it must end well.
void CloseProgram(const wxString& window, TMyWatchedProcess* process, long pid)
{
    SendDeleteWindow(std::stoul(window.ToStdString()));
    const bool ended = RunEventLoopUntil([&] { return process->ended; }, 15000);
    if (!ended)
        wxProcess::Kill(pid, wxSIGKILL);
    ASSERT_TRUE(ended) << "the program did not end";
    EXPECT_EQ(process->exitCode, 0);
}

// A German user's first start: the title comes from the German catalog the
// build compiles, and the window gets the program icon in every size once
// it is shown.
TEST(MosaicorExecutableTest, GermanUserSeesAGermanTitleAndTheProgramIcon)
{
    TMyTempDir home;
    wxExecuteEnv env = FirstStartEnvironment(home);
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        env.env.erase(name);
    env.env["LANG"] = "de_DE.UTF-8";

    auto* process = new TMyWatchedProcess;
    const long pid = wxExecute(MOSAICOR_EXECUTABLE, wxEXEC_ASYNC, process, &env);
    ASSERT_GT(pid, 0);
    const wxString window = WaitForMainWindow(pid);
    ASSERT_FALSE(window.empty()) << "no window appeared";
    EXPECT_EQ(WindowName(window), "Unbenannt - Mosaicor [10%]");
    const unsigned long id = std::stoul(window.ToStdString());
    EXPECT_TRUE(BecomesEqual([&] { return IconSides(id); }, std::vector<long>{16, 24, 32, 48, 64, 96, 128, 256}));

    ASSERT_NO_FATAL_FAILURE(CloseProgram(window, process, pid));
    delete process;
}

TEST(MosaicorExecutableTest, StartsClosesLikeAUserAndWritesItsSettings)
{
    TMyTempDir home;
    const wxExecuteEnv env = FirstStartEnvironment(home);

    auto* process = new TMyWatchedProcess;
    const long pid = wxExecute(MOSAICOR_EXECUTABLE, wxEXEC_ASYNC, process, &env);
    ASSERT_GT(pid, 0);
    const wxString window = WaitForMainWindow(pid);
    ASSERT_FALSE(window.empty()) << "no window appeared";
    EXPECT_EQ(WindowName(window), "Untitled - Mosaicor [10%]");

    ASSERT_NO_FATAL_FAILURE(CloseProgram(window, process, pid));
    delete process;

    wxString oldConfigHome;
    wxGetEnv("XDG_CONFIG_HOME", &oldConfigHome);
    wxSetEnv("XDG_CONFIG_HOME", home.File(".config"));
    const TMyAppStrings& s = GetAppStrings();
    TMyRegKey frameKey(TMyRegKey::HKCU, s.RegKeyFormMain);
    TMyRegKey optionKey(TMyRegKey::HKCU, s.RegKeyOption);
    EXPECT_TRUE(frameKey.Create());
    EXPECT_TRUE(optionKey.Create());
    TMyWindowPlacement placement;
    EXPECT_TRUE(frameKey.QueryValue(s.ValWindowPlacement, placement));
    // The first start widens the window for its toolbars; all else is the default.
    EXPECT_TRUE(IsFirstStartRect(NormalRect(placement)));
    TMyWindowPlacement widenedDefault = s.DefaultWindowPlacement;
    widenedDefault.normalPosition.right = placement.normalPosition.right;
    EXPECT_EQ(placement, widenedDefault);
    wxString source;
    EXPECT_TRUE(frameKey.QueryValue(s.ValDirNameSource, source));
    EXPECT_EQ(source, home.Path() + wxFILE_SEP_PATH);
    long location = -1;
    EXPECT_TRUE(optionKey.QueryValue(s.ValFolderPaneLocation, location));
    EXPECT_EQ(location, 1);
    wxSetEnv("XDG_CONFIG_HOME", oldConfigHome);
}

// A layout of `count` turned copies of one large JPEG, at a zoom where each
// display picture is a real decode for a worker.
wxString WriteLayoutOfManyPictures(const TMyTempDir& dir, int count)
{
    wxImage picture(2400, 1800);
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x)
            picture.SetRGB(x, y, x % 256, y % 256, (x ^ y) % 256);
    EXPECT_TRUE(picture.SaveFile(dir.File("large.jpg"), wxBITMAP_TYPE_JPEG));
    wxString xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<mosaic version=\"1\" zoom=\"0.25\">\n";
    for (int i = 0; i < count; ++i)
        xml += wxString::Format("<element column=\"%d\" row=\"%d\" rotation=\"1\" width=\"1800\" height=\"2400\">"
                                "<source>large.jpg</source><align north=\"0\" east=\"0\" south=\"0\" west=\"0\"/>"
                                "<trim north=\"0\" east=\"0\" south=\"0\" west=\"0\"/></element>\n",
                                i % 20, i / 20);
    xml += "</mosaic>\n";
    const wxString path = dir.File("many.mosaic");
    wxFFile file(path, "w");
    EXPECT_TRUE(file.IsOpened() && file.Write(xml) && file.Close());
    return path;
}

// Closed while hundreds of display pictures still wait for the workers: the
// workers stop before what they use goes, and the program ends well (under
// the sanitizers too, which end the program with an error otherwise).
TEST(MosaicorExecutableTest, ClosedWhileHundredsOfDisplayPicturesWaitItEndsWell)
{
    TMyTempDir home;
    const wxExecuteEnv env = FirstStartEnvironment(home);
    const wxString layout = WriteLayoutOfManyPictures(home, 300);

    auto* process = new TMyWatchedProcess;
    const long pid = wxExecute(wxString(MOSAICOR_EXECUTABLE) + " " + layout, wxEXEC_ASYNC, process, &env);
    ASSERT_GT(pid, 0);
    const wxString window = WaitForMainWindow(pid);
    ASSERT_FALSE(window.empty()) << "no window appeared";
    EXPECT_TRUE(RunEventLoopUntil([&] { return WindowName(window).Contains("many.mosaic"); }, 20000))
        << WindowName(window);

    // The opened layout is not saved as a picture: the user agrees to exit.
    SendDeleteWindow(std::stoul(window.ToStdString()));
    const wxString confirm = wxString::Format("xdotool search --onlyvisible --pid %ld --name '^%s$'", pid,
                                              GetAppStrings().CaptionConfirm);
    wxArrayString dialogs;
    EXPECT_TRUE(RunEventLoopUntil([&] { return !(dialogs = RunCommand(confirm)).empty(); }, 20000));
    if (!dialogs.empty())
        RunCommand("xdotool windowfocus --sync " + dialogs[0] + " key alt+y");
    const bool ended = RunEventLoopUntil([&] { return process->ended; }, 20000);
    if (!ended)
        wxProcess::Kill(pid, wxSIGKILL);
    ASSERT_TRUE(ended) << "the program did not end";
    EXPECT_EQ(process->exitCode, 0);
    delete process;
}

} // namespace
