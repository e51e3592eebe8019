// The frame's keyboard shortcuts, pressed on the X server's keyboard with
// xdotool as a user presses them: each does what its tool does, nothing while
// the tool is disabled, and nothing while a dialog's text field has the keys.
#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/dnd.h>
#include <wx/eventfilter.h>
#include <wx/html/helpfrm.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stdpaths.h>
#include <wx/tokenzr.h>
#include <wx/toolbar.h>

#include <cctype>
#include <functional>
#include <string>

#include "app/FrameTestSupport.h"
#include "app/TMyShortcuts.h"
#include "folder/TMyFolderPane.h"
#include "folder/TMyIconView.h"
#include "support/TMyRealInput.h"

namespace {

// Counts the key releases the program handles, wherever they go.
class TMyKeyReleases : private wxEventFilter {
public:
    TMyKeyReleases() { wxEvtHandler::AddFilter(this); }
    ~TMyKeyReleases() override { wxEvtHandler::RemoveFilter(this); }

    int count = 0;

private:
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_KEY_UP)
            ++count;

        return Event_Skip;
    }
};

// Presses `keys` ("ctrl+shift+z", xdotool's names) on the X server's
// keyboard, and returns once the program has handled the release of every
// key of the chord, or `gone` (a key that closes the window) is true. Keys
// reach a window of the program only while an enabled one has the focus.
void PressKeys(
    const wxString& keys, const std::function<bool()>& gone = [] { return false; })
{
    const wxWindow* focus = wxWindow::FindFocus();
    const bool focused = focus && focus->IsEnabled();
    TMyKeyReleases releases;
    const wxString command = "xdotool key --clearmodifiers " + keys;
    ASSERT_EQ(wxExecute(command, wxEXEC_SYNC | wxEXEC_NODISABLE), 0) << command;
    SyncWithXServer();
    const int chord = static_cast<int>(wxStringTokenize(keys, "+").size());
    if (focused) {
        EXPECT_TRUE(RunEventLoopAcrossModal([&] { return releases.count >= chord || gone(); }))
            << keys << ": " << releases.count << " of " << chord << " key releases reached the program";
    }
}

wxHtmlHelpFrame* ShownHelpFrame()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* help = dynamic_cast<wxHtmlHelpFrame*>(window); help && help->IsShown())
            return help;
    return nullptr;
}

class ShortcutsTest : public TMyCommandSession {
public:
    void SetUp() override
    {
        TMyCommandSession::SetUp();
        // The data directory of a temporary prefix holds the help book the build made.
        m_oldPrefix = wxStandardPaths::Get().GetInstallPrefix();
        wxStandardPaths::Get().SetInstallPrefix(m_prefix.Path());
        const wxString dataDir = wxStandardPaths::Get().GetDataDir();
        wxFileName::Mkdir(dataDir, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        ASSERT_TRUE(wxCopyFile(MOSAICOR_STAGE_DATA_DIR "/Mosaicor.htb", dataDir + "/Mosaicor.htb"));
        StartFrame();
        ASSERT_TRUE(m_frame->IsHelpAvailable());
        // Without a window manager the keyboard goes to the window under the pointer.
        m_input.MoveTo(Pane().GetCanvas()->GetScreenRect().GetPosition() + wxPoint(30, 30));
        Pane().GetCanvas()->SetFocus();
        SyncWithXServer();
    }

    void TearDown() override
    {
        if (wxHtmlHelpFrame* help = ShownHelpFrame())
            DestroyAndWaitUntilGone(help);
        if (m_frame)
            m_frame->OnOperationDialog(nullptr);
        TMyCommandSession::TearDown();
        wxStandardPaths::Get().SetInstallPrefix(m_oldPrefix);
    }

    TMyFolderPane& Folder() { return m_frame->GetFolderPane(); }

    // A 600 x 400 picture of one colour in the home directory's "pictures".
    wxString Picture(const wxString& name)
    {
        const wxString dir = PicturesDir();
        wxImage image(600, 400);
        image.SetRGB(wxRect(0, 0, 600, 400), 200, 40, 40);
        EXPECT_TRUE(image.SaveFile(dir + name, wxBITMAP_TYPE_PNG));
        return dir + name;
    }

    // Drops a file on the canvas as the end of a drag from the folder list does.
    void Drop(const wxString& path, const wxPoint& at = wxPoint(20, 20))
    {
        Pane().EnableFileDrop(true);
        auto* target = dynamic_cast<wxFileDropTarget*>(Pane().GetCanvas()->GetDropTarget());
        ASSERT_NE(target, nullptr);
        ASSERT_NE(target->OnDragOver(at.x, at.y, wxDragCopy), wxDragNone);
        ASSERT_TRUE(target->OnDropFiles(at.x, at.y, wxArrayString(1, &path)));
        Pane().EnableFileDrop(false);
        SyncWithXServer();
    }

    wxString PicturesDir()
    {
        const wxString dir = m_home.File("pictures") + wxFILE_SEP_PATH;
        return wxDirExists(dir) ? dir : MakeDir("pictures");
    }

    // Two elements side by side (60 x 40 canvas pixels each at the first
    // zoom), the second one selected, unsaved.
    void TwoElements()
    {
        Drop(Picture("a.png"));
        Drop(Picture("b.png"), wxPoint(80, 20));
        Pane().GetCanvas()->SetFocus();
    }

public:
    // The state of an align/trim or split dialog running: the commands that
    // change the construct or the files are disabled.
    void DialogRuns(bool runs) { m_frame->OnOperationDialog(runs ? &m_operationDialog : nullptr); }

    using TMyCommandSession::Pane;
    using TMyFrameSession::m_frame;
    using TMyFrameSession::m_home;
    using TMyFrameSession::m_modal;
    using TMyFrameSession::MakeDir;
    double m_zoom = 0;
    TMyTempDir m_prefix;
    wxString m_oldPrefix;
    TMyRealInput m_input;
    wxDialog m_operationDialog;
};

struct ShortcutCase {
    const char* name;
    // xdotool's names of the keys.
    const char* keys;
    TMyCommandIndex command;
    // Brings the frame to a state where the command has an effect to see.
    std::function<void(ShortcutsTest&)> prepare;
    // Disables the command's tool and enables it again, keeping a state in
    // which the command, were it run, would still show its effect.
    std::function<void(ShortcutsTest&, bool disabled)> disable;
    // The command has run.
    std::function<bool(ShortcutsTest&)> done;
};

void PrintTo(const ShortcutCase& c, std::ostream* out)
{
    *out << c.name;
}

class ShortcutTable : public ShortcutsTest, public ::testing::WithParamInterface<ShortcutCase> {};

// Each key first while its tool is disabled (nothing happens), then while it
// is enabled (its command runs).
TEST_P(ShortcutTable, RunsTheCommandOnlyWhileItsToolIsEnabled)
{
    const ShortcutCase& c = GetParam();
    c.prepare(*this);
    ASSERT_TRUE(IsToolEnabled(c.command)) << "prepared";
    ASSERT_FALSE(c.done(*this)) << "before any key";

    c.disable(*this, true);
    ASSERT_FALSE(IsToolEnabled(c.command)) << "disabled";
    PressKeys(c.keys);
    EXPECT_FALSE(c.done(*this)) << "the key ran the disabled command";
    c.disable(*this, false);
    ASSERT_TRUE(IsToolEnabled(c.command)) << "enabled again";

    PressKeys(c.keys, [&] { return c.done(*this); });
    EXPECT_TRUE(RunEventLoopUntil([&] { return c.done(*this); })) << "the key did not run the command";
    // The file, message and options dialogs were answered with Cancel.
    m_modal.count = 0;
}

void Nothing(ShortcutsTest&) {}

// The frame as while an align/trim or split dialog runs.
void WhileDialogRuns(ShortcutsTest& t, bool disabled)
{
    t.DialogRuns(disabled);
}

bool DialogAsked(ShortcutsTest& t)
{
    return t.m_modal.count > 0;
}

void EmptyConstruct(ShortcutsTest& t, bool disabled)
{
    if (disabled)
        t.Pane().Undo();
    else
        t.Pane().Redo();
}

const ShortcutCase Cases[] = {
    {"New", "ctrl+n", CmdNew, [](ShortcutsTest& t) { t.TwoElements(); }, WhileDialogRuns,
     [](ShortcutsTest& t) { return t.m_modal.lastMessage == GetAppStrings().MsgConstructNotSaved; }},
    {"Save", "ctrl+s", CmdSave,
     [](ShortcutsTest& t) {
         t.TwoElements();
         ASSERT_TRUE(t.Pane().Save(t.m_home.File("saved.png")));
         t.Pane().RotateSelected(true);
     },
     WhileDialogRuns, [](ShortcutsTest& t) { return t.Pane().IsSaved(); }},
    {"Save as", "ctrl+shift+s", CmdSaveAs, [](ShortcutsTest& t) { t.TwoElements(); }, WhileDialogRuns,
     DialogAsked},
    {"Open layout", "ctrl+o", CmdOpenLayout, Nothing, WhileDialogRuns, DialogAsked},
    {"Undo", "ctrl+z", CmdUndo, [](ShortcutsTest& t) { t.Drop(t.Picture("a.png")); }, WhileDialogRuns,
     [](ShortcutsTest& t) { return t.Pane().IsEmpty(); }},
    {"Redo", "ctrl+shift+z", CmdRedo,
     [](ShortcutsTest& t) {
         t.Drop(t.Picture("a.png"));
         t.Pane().Undo();
     },
     WhileDialogRuns, [](ShortcutsTest& t) { return !t.Pane().IsEmpty(); }},
    {"Redo (Y)", "ctrl+y", CmdRedo,
     [](ShortcutsTest& t) {
         t.Drop(t.Picture("a.png"));
         t.Pane().Undo();
     },
     WhileDialogRuns, [](ShortcutsTest& t) { return !t.Pane().IsEmpty(); }},
    {"Select all elements", "ctrl+a", CmdSelectAllElements, [](ShortcutsTest& t) { t.TwoElements(); },
     WhileDialogRuns, [](ShortcutsTest& t) { return t.Pane().GetSelection().size() == 2; }},
    {"Select all files", "ctrl+a", CmdSelectAllFiles,
     [](ShortcutsTest& t) {
         t.Picture("a.png");
         t.Picture("b.png");
         t.m_frame->SetSourceDir(t.PicturesDir());
         ASSERT_TRUE(RunEventLoopUntil([&] { return !t.Folder().IsListEmpty(); }));
         t.Folder().GetList()->SetFocus();
     },
     // A disabled list takes no keys; enabled again, it gets the focus back.
     [](ShortcutsTest& t, bool disabled) {
         t.DialogRuns(disabled);
         if (!disabled)
             t.Folder().GetList()->SetFocus();
     },
     [](ShortcutsTest& t) { return t.Folder().HasSelection(); }},
    {"Zoom in", "ctrl+plus", CmdZoomIn,
     [](ShortcutsTest& t) {
         t.Drop(t.Picture("a.png"));
         t.m_zoom = t.Pane().GetZoom();
     },
     EmptyConstruct, [](ShortcutsTest& t) { return t.Pane().GetZoom() > t.m_zoom; }},
    {"Zoom in (keypad)", "ctrl+KP_Add", CmdZoomIn,
     [](ShortcutsTest& t) {
         t.Drop(t.Picture("a.png"));
         t.m_zoom = t.Pane().GetZoom();
     },
     EmptyConstruct, [](ShortcutsTest& t) { return t.Pane().GetZoom() > t.m_zoom; }},
    {"Zoom out", "ctrl+minus", CmdZoomOut,
     [](ShortcutsTest& t) {
         t.Drop(t.Picture("a.png"));
         t.m_zoom = t.Pane().GetZoom();
     },
     EmptyConstruct, [](ShortcutsTest& t) { return t.Pane().GetZoom() < t.m_zoom; }},
    {"Options", "ctrl+comma", CmdOption, Nothing, WhileDialogRuns, DialogAsked},
    {"Help", "F1", CmdHelp, Nothing,
     [](ShortcutsTest& t, bool disabled) { t.m_frame->GetCommand(CmdHelp).SetEnabled(!disabled); },
     [](ShortcutsTest&) { return ShownHelpFrame() != nullptr; }},
    {"Exit", "ctrl+q", CmdExit, Nothing, WhileDialogRuns, [](ShortcutsTest& t) { return !t.m_frame; }},
};

INSTANTIATE_TEST_SUITE_P(Keys, ShortcutTable, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<ShortcutCase>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });

// The align/trim and split dialogs are windows of their own with spin
// controls: the frame's keys never reach through their text fields, not even
// zooming, which stays enabled while they run.
TEST_F(ShortcutsTest, ADialogsTextFieldKeepsTheKeys)
{
    TwoElements();
    const double zoom = Pane().GetZoom();
    auto* dialog = new wxDialog(m_frame, wxID_ANY, "Values", wxPoint(700, 600), wxDefaultSize);
    auto* spin = new wxSpinCtrl(dialog, wxID_ANY, "12");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(spin, 0, wxALL, 10);
    dialog->SetSizerAndFit(sizer);
    ASSERT_TRUE(ShowAndWaitUntilPainted(dialog));
    DialogRuns(true);
    m_input.MoveTo(spin->GetScreenRect().GetPosition() + wxPoint(5, 5));
    spin->SetFocus();
    SyncWithXServer();
    ASSERT_TRUE(IsToolEnabled(CmdZoomIn));
    for (const char* keys : {"ctrl+plus", "ctrl+minus", "ctrl+a", "ctrl+z", "ctrl+comma", "F1"}) {
        SCOPED_TRACE(keys);
        PressKeys(keys);
        EXPECT_EQ(zoom, Pane().GetZoom());
        EXPECT_EQ(1u, Pane().GetSelection().size());
        EXPECT_EQ(0, m_modal.count);
        EXPECT_EQ(nullptr, ShownHelpFrame());
    }
    DialogRuns(false);
    DestroyAndWaitUntilGone(dialog);
}

// Every key is named where the user reads about its command: in the tool's
// tooltip and in the help the status bar shows.
TEST_F(ShortcutsTest, ToolTipsAndHelpNameTheKeys)
{
    const std::pair<TMyCommandIndex, const char*> named[] = {
        {CmdNew, "Ctrl+N"},
        {CmdSave, "Ctrl+S"},
        {CmdSaveAs, "Ctrl+Shift+S"},
        {CmdOpenLayout, "Ctrl+O"},
        {CmdUndo, "Ctrl+Z"},
        {CmdRedo, "Ctrl+Shift+Z, Ctrl+Y"},
        {CmdSelectAllElements, "Ctrl+A"},
        {CmdSelectAllFiles, "Ctrl+A"},
        {CmdZoomIn, "Ctrl++"},
        {CmdZoomOut, "Ctrl+-"},
        {CmdOption, "Ctrl+,"},
        {CmdHelp, "F1"},
        {CmdExit, "Ctrl+Q"},
    };
    for (const auto& [command, keys] : named) {
        SCOPED_TRACE(keys);
        const wxToolBarToolBase* tool = Tool(command);
        const TMyCommandDefinition& definition = GetAppStrings().Commands[command];
        EXPECT_TRUE(tool->GetShortHelp().EndsWith(wxString(" (") + keys + ")")) << tool->GetShortHelp();
        EXPECT_EQ(definition.help + " (" + keys + ")", tool->GetLongHelp());
    }
    EXPECT_FALSE(Tool(CmdRotateLeft)->GetShortHelp().Contains("(")) << "a command without a key names none";
}

} // namespace
