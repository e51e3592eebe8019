/*
 * Drives the main frame through its commands as a user would, and checks what each step leaves
 * behind. Input comes from files dropped on the canvas, tool clicks, real pointer and key input,
 * native dialogs answered by hooks, and message boxes answered with preset buttons. Each test
 * calls StartFrame first, then compares the enabled commands, title, status bar, stored options
 * and files on disk with expectations. Enabled states are written as sets of display names built
 * with NamesOf and combined with + and -. The helpers pump the event loop so each effect is in
 * place before the next check.
 */
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/radiobox.h>
#include <wx/splitter.h>
#include <wx/dirdlg.h>
#include <wx/dnd.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/regex.h>
#include <wx/statusbr.h>
#include <wx/timer.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/FrameDialogDrivers.h"
#include "app/FrameTestSupport.h"
#include "app/TMyDirHistoryMenu.h"
#include "app/TMyPaneSplitter.h"
#include "app/TMyShortcuts.h"
#include "folder/TMyFolderPane.h"
#include "folder/TMyIconView.h"
#include "pane/TMyImagePane.h"
#include "settings/TMyDialogOption.h"
#include "support/TMyRealInput.h"
#include "support/TMySpacedSteps.h"
#include "support/TMyFormatFixtures.h"

// Readable failure messages for texts.
inline void PrintTo(const wxString& text, std::ostream* out)
{
    *out << '"' << text.utf8_string() << '"';
}

namespace {

// Indexed by TMyCommandIndex, so the order must follow the enum up to CmdCountWithLayouts. The
// literal layouts in the first test compare against these strings, and so do all failure labels.
const char* const CommandNames[CmdCountWithLayouts] = {
    "New", "Save", "Save as", "Undo", "Redo", "Rotate left", "Rotate right", "Align and trim",
    "Split", "Erase", "Select All (elements)", "Refresh", "Zoom out", "Zoom in", "Show grid",
    "Source dir", "Edit file", "Property", "Delete file", "Select All (files)", "Option",
    "Version info", "Help", "Exit", "Open layout", "Save layout", "Spacing",
};
// Layout writes this string in place of a separator and Space in place of a stretchable space, so
// expected layouts can use them.
const std::string Separator = "|";

// A tool's help: the command's help string, and the keys that run it.
wxString ToolHelp(TMyCommandIndex command)
{
    // Yields "H (K)" for help text H and keys text K, and H alone when the command has no keys.
    // The tool's long help and the status bar text on hover are both expected to equal this.
    const wxString keys = TMyShortcuts::KeysText(command);
    return GetAppStrings().Commands[command].help + (keys.empty() ? wxString() : " (" + keys + ")");
}
const std::string Space = "<space>";

using Names = std::set<std::string>;

// Any duplicate command collapses into one name, because the result is a set.
Names NamesOf(std::initializer_list<TMyCommandIndex> commands)
{
    Names names;
    for (TMyCommandIndex command : commands)
        names.insert(CommandNames[command]);
    return names;
}

// Takes the left side by value, so the union is built on a copy. Expressions such as AlwaysThere +
// WithElements leave the named constants unchanged.
Names operator+(Names names, const Names& more)
{
    names.insert(more.begin(), more.end());
    return names;
}

// Erasing a name that is not present does nothing, so subtracting a disabled command is harmless.
Names operator-(Names names, const Names& less)
{
    for (const std::string& name : less)
        names.erase(name);
    return names;
}

// m_frame, Pane, Tool, ClickTool, m_modal and the event loop helpers come from TMyCommandSession.
// This fixture adds command names, pictures on disk and ways to reach tools and menus by real
// input.
class FrameCommandsTest : public TMyCommandSession {
protected:
    // Hides the base StartFrame so the status bar pointer is also kept. Every test calls this
    // before any helper that reads m_statusBar.
    MosaicorFrame& StartFrame()
    {
        MosaicorFrame& frame = TMyCommandSession::StartFrame();
        m_statusBar = frame.GetStatusBar();
        return frame;
    }

    TMyFolderPane& Folder() { return m_frame->GetFolderPane(); }
    // Null for commands that have no context menu entry; the first test checks this for New, Save
    // and the other frame-only commands.
    wxMenuItem* MenuItem(TMyCommandIndex command) { return m_frame->GetCommand(command).GetMenuItem(); }

    // A tool and its context menu item are always enabled together.
    bool IsEnabled(TMyCommandIndex command)
    {
        // The tool decides the result. The menu item is only cross-checked, and only when the
        // command has one.
        const bool enabled = IsToolEnabled(command);
        if (wxMenuItem* item = MenuItem(command)) {
            EXPECT_EQ(item->IsEnabled(), enabled) << CommandNames[command];
        }
        return enabled;
    }

    // The enabled commands; Help is decided once at start and left out.
    Names Enabled()
    {
        // Stops at CmdCount, so commands from CmdCount to CmdCountWithLayouts never appear in
        // these sets and are not compared.
        Names names;
        for (size_t command = 0; command < CmdCount; ++command) {
            if (command != CmdHelp && IsEnabled(TMyCommandIndex(command)))
                names.insert(CommandNames[command]);
        }
        return names;
    }

    // Runs an enabled command as a click on its tool does.
    void Run(TMyCommandIndex command)
    {
        // An ASSERT inside a void helper returns only from Run. The test goes on, but the failure
        // names the disabled command.
        ASSERT_TRUE(IsEnabled(command)) << CommandNames[command] << " is disabled";
        ClickTool(command);
    }

    // A 200 x 100 picture of one colour in the pictures directory.
    wxString Picture(const wxString& name, const wxColour& colour = *wxRED)
    {
        // The path is returned even if saving failed; the EXPECT records the failure without
        // stopping the test.
        wxImage image(200, 100);
        image.SetRGB(wxRect(0, 0, 200, 100), colour.Red(), colour.Green(), colour.Blue());
        const wxString path = m_pictures.File(name);
        EXPECT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG));
        return path;
    }

    // Drops a file on the canvas as the end of a drag from the folder list does.
    void Drop(const wxString& path)
    {
        // Drops are accepted only while enabled, so the helper switches this on just for the call
        // and off again afterwards.
        Pane().EnableFileDrop(true);
        auto* target = dynamic_cast<wxFileDropTarget*>(Pane().GetCanvas()->GetDropTarget());
        ASSERT_NE(target, nullptr);
        const wxPoint at(20, 20);
        // OnDragOver must accept before OnDropFiles, the same order a real drag follows.
        // wxArrayString(1, &path) builds a one-element list.
        ASSERT_NE(target->OnDragOver(at.x, at.y, wxDragCopy), wxDragNone);
        ASSERT_TRUE(target->OnDropFiles(at.x, at.y, wxArrayString(1, &path)));
        Pane().EnableFileDrop(false);
        // Lets the drop's effects settle before the caller looks at titles or enabled commands.
        SyncWithXServer();
    }

    // Save as, driven through the file dialog.
    NativeDialogDriver::Proposal SaveAs(const wxString& path, int filterIndex = 3)
    {
        // The driver must exist before Run, because the dialog opens inside Run. It records what
        // the dialog was asked to show in proposal and sets timedOut if the path was never taken.
        NativeDialogDriver driver(m_modal, path, filterIndex);
        Run(CmdSaveAs);
        EXPECT_FALSE(driver.timedOut) << "the save dialog did not take the path";
        return driver.proposal;
    }

    // A leading "*" in the title marks a construct changed since its last save.
    bool TitleShowsModified() const { return m_frame->GetTitle().StartsWith("*"); }

    // What a toolbar shows, left to right.
    std::vector<std::string> Layout(wxToolBar* toolbar)
    {
        // Maps each command's tool id to its name. A tool whose id is not a command shows as
        // "unknown tool", so an extra tool makes the comparison fail visibly.
        std::map<int, std::string> names;
        for (size_t command = 0; command < CmdCountWithLayouts; ++command)
            names[Tool(TMyCommandIndex(command))->GetId()] = CommandNames[command];
        std::vector<std::string> layout;
        for (size_t position = 0; position < toolbar->GetToolsCount(); ++position) {
            const wxToolBarToolBase* tool = toolbar->GetToolByPos(static_cast<int>(position));
            // In wxWidgets a stretchable space is also a separator, so it must be tested first or
            // it would be reported as Separator.
            if (tool->IsStretchableSpace())
                layout.push_back(Space);
            else if (tool->IsSeparator())
                layout.push_back(Separator);
            else
                layout.push_back(names.count(tool->GetId()) ? names[tool->GetId()] : "unknown tool");
        }
        return layout;
    }

    // What a context menu shows, top down.
    std::vector<std::string> Layout(const wxMenu& menu)
    {
        // Only commands with a context menu item are mapped. Any other item of the menu shows as
        // "unknown item".
        std::map<int, std::string> names;
        for (size_t command = 0; command < CmdCountWithLayouts; ++command) {
            if (wxMenuItem* item = MenuItem(TMyCommandIndex(command)))
                names[item->GetId()] = CommandNames[command];
        }
        std::vector<std::string> layout;
        for (const wxMenuItem* item : menu.GetMenuItems()) {
            if (item->IsSeparator())
                layout.push_back(Separator);
            else
                layout.push_back(names.count(item->GetId()) ? names[item->GetId()] : "unknown item");
        }
        return layout;
    }

    // The screen point in the middle of a tool: GTK has no hit test for
    // tools, so the pointer sweeps along the toolbar and the tools it enters
    // tell where they are.
    wxPoint ToolCentre(TMyCommandIndex command)
    {
        // wxEVT_TOOL_ENTER carries the entered tool's id in its int. The sweep along the middle
        // row, every 5 pixels from x = 2, records the first and last x inside the wanted tool. For
        // example, x values 52 to 72 give a centre x of 62.
        wxToolBarToolBase* tool = Tool(command);
        wxToolBarBase* toolbar = tool->GetToolBar();
        int entered = wxID_ANY;
        auto onEnter = [&entered](wxCommandEvent& event) {
            entered = event.GetInt();
            // Skip lets the toolbar's own handling, such as showing help in the status bar, still
            // run.
            event.Skip();
        };
        toolbar->Bind(wxEVT_TOOL_ENTER, onEnter);
        TMyRealInput input;
        const int y = toolbar->GetClientSize().y / 2;
        int first = -1;
        int last = -1;
        for (int x = 2; x < toolbar->GetClientSize().x; x += 5) {
            input.MoveTo(toolbar->ClientToScreen(wxPoint(x, y)));
            if (entered == tool->GetId()) {
                first = first < 0 ? x : first;
                last = x;
            }
        }
        // Unbound before returning because the handler refers to this call's local variables.
        toolbar->Unbind(wxEVT_TOOL_ENTER, onEnter);
        EXPECT_GE(first, 0) << CommandNames[command] << " was never entered";
        // If the tool was never entered, first and last stay -1 and the point lies off the
        // toolbar; the EXPECT above reports this.
        return toolbar->ClientToScreen(wxPoint((first + last) / 2, y));
    }

    void ClickAt(const wxPoint& screen) { TMyRealInput().Click(screen); }

    // Opens the canvas's context menu from the keyboard (a right click would
    // also select on the canvas) and, once it is open, runs the steps
    // (pressing keys, looking at the status bar) one by one; returns when the
    // menu has closed.
    void UseCanvasMenu(const std::vector<TMySpacedSteps::Step>& steps)
    {
        // The steps start on the first menu-open event only, so a submenu or a second open does
        // not restart them. The steps are created only once the menu is really open, which keeps
        // keys from reaching the canvas.
        std::unique_ptr<TMySpacedSteps> running;
        bool closed = false;
        auto onOpen = [&](wxMenuEvent& event) {
            event.Skip();
            if (!running)
                running = std::make_unique<TMySpacedSteps>(steps, 100);
        };
        auto onClose = [&](wxMenuEvent& event) {
            event.Skip();
            closed = true;
        };
        m_frame->Bind(wxEVT_MENU_OPEN, onOpen);
        m_frame->Bind(wxEVT_MENU_CLOSE, onClose);
        wxWindow* canvas = Pane().GetCanvas();
        canvas->SetFocus();
        // Shift+F10 goes to the focused window, so the key is sent only after the canvas has
        // focus.
        RunEventLoopUntil([canvas] { return wxWindow::FindFocus() == canvas; });
        wxUIActionSimulator().Char(WXK_F10, wxMOD_SHIFT);
        // Waits until every step has run and the menu has closed. The steps must therefore end the
        // menu, for example with Return or Escape.
        RunEventLoopUntil([&] { return running && running->Done() && closed; });
        // Unbound before the checks because both handlers refer to this call's locals.
        m_frame->Unbind(wxEVT_MENU_OPEN, onOpen);
        m_frame->Unbind(wxEVT_MENU_CLOSE, onClose);
        EXPECT_TRUE(running) << "the context menu did not open";
        EXPECT_TRUE(closed) << "the context menu did not close";
    }

    // The key press is deferred so it runs as a step, after the menu is on screen.
    static std::function<void()> Press(int key)
    {
        return [key] { wxUIActionSimulator().Char(key); };
    }

    // The grid flag as the pane, the tool and the menu item show it.
    void ExpectGridShown(bool shown)
    {
        // The pane's flag, the check tool's state and the menu item's check mark must all agree.
        wxToolBarToolBase* tool = Tool(CmdShowGrid);
        EXPECT_EQ(Pane().IsGridShown(), shown);
        EXPECT_EQ(tool->GetToolBar()->GetToolState(tool->GetId()), shown);
        EXPECT_EQ(MenuItem(CmdShowGrid)->IsChecked(), shown);
    }

    // Gives an empty size if the file cannot be loaded, so size comparisons fail rather than stop
    // the test.
    static wxSize PictureSize(const wxString& path)
    {
        wxImage image;
        return image.LoadFile(path) ? image.GetSize() : wxSize();
    }

    // A temporary directory that holds both the source pictures and the saved output.
    TMyTempDir m_pictures;
    wxStatusBar* m_statusBar = nullptr;
};

// Commands enabled even on an empty construct.
const Names AlwaysThere = NamesOf({CmdSourceDir, CmdOption, CmdVersionInfo, CmdExit});
// Commands that need at least one element in the construct.
const Names WithElements = NamesOf({CmdNew, CmdSaveAs, CmdSelectAllElements, CmdRefresh, CmdZoomOut, CmdZoomIn,
                                    CmdShowGrid});
// Commands that need a selected element.
const Names WithSelection = NamesOf({CmdRotateLeft, CmdRotateRight, CmdAlignTrim, CmdSplit, CmdErase});

TEST_F(FrameCommandsTest, ToolbarsAndContextMenusShowTheCommandsInTheirOrder)
{
    MosaicorFrame& frame = StartFrame();

    // Frame toolbar order; Space is the stretchable gap that pushes Option, Version info, Help and
    // Exit to the right.
    const std::vector<std::string> main = {
        "New", "Save", "Save as", "Open layout", "Save layout", Separator, "Undo", "Redo", Separator, "Rotate left",
        "Rotate right", "Align and trim", "Split", "Spacing", Separator, "Erase", Separator, "Select All (elements)",
        Separator,
        "Refresh",
        "Zoom out", "Zoom in", "Show grid", Space, "Option", Separator, "Version info", "Help", Separator, "Exit"};
    const std::vector<std::string> folder = {"Source dir", Separator, "Edit file", "Property", Separator,
                                             "Delete file", Separator, "Select All (files)"};
    EXPECT_EQ(Layout(frame.GetToolBar()), main);
    EXPECT_EQ(Layout(Folder().GetToolBar()), folder);

    const std::vector<std::string> imageMenu = {
        "Undo", "Redo", Separator, "Rotate left", "Rotate right", "Align and trim", "Split", "Spacing", Separator,
        "Erase", Separator, "Select All (elements)", Separator, "Refresh", "Zoom out", "Zoom in", "Show grid"};
    const std::vector<std::string> folderMenu = {"Edit file", "Property", Separator, "Delete file", Separator,
                                                 "Select All (files)"};
    // Both lookups must succeed before the menus they belong to are read.
    ASSERT_NE(MenuItem(CmdUndo), nullptr);
    ASSERT_NE(MenuItem(CmdEditFile), nullptr);
    EXPECT_EQ(Layout(*MenuItem(CmdUndo)->GetMenu()), imageMenu);
    EXPECT_EQ(Layout(*MenuItem(CmdEditFile)->GetMenu()), folderMenu);
    for (TMyCommandIndex command : {CmdNew, CmdSave, CmdSaveAs, CmdSourceDir, CmdOption, CmdVersionInfo, CmdHelp,
                                    CmdExit, CmdOpenLayout, CmdSaveLayout})
        EXPECT_EQ(MenuItem(command), nullptr) << CommandNames[command] << " has no context menu";

    // Runs to CmdCountWithLayouts so the layout commands are checked too. Only Show grid is a
    // check tool and only Source dir has a dropdown, which is the history menu.
    for (size_t command = 0; command < CmdCountWithLayouts; ++command) {
        const wxItemKind expected =
            command == CmdShowGrid ? wxITEM_CHECK : command == CmdSourceDir ? wxITEM_DROPDOWN : wxITEM_NORMAL;
        EXPECT_EQ(Tool(TMyCommandIndex(command))->GetKind(), expected) << CommandNames[command];
        EXPECT_EQ(Tool(TMyCommandIndex(command))->GetLongHelp(), ToolHelp(TMyCommandIndex(command)));
    }
    EXPECT_EQ(Tool(CmdSourceDir)->GetDropdownMenu(), &frame.GetHistoryMenu());
}

TEST_F(FrameCommandsTest, EnabledCommandsFollowTheConstructFromEmptyThroughSavedAndEditedAgain)
{
    StartFrame();
    const Names undo = NamesOf({CmdUndo});
    const Names redo = NamesOf({CmdRedo});
    const Names save = NamesOf({CmdSave});

    // With nothing in the construct, only the commands that need no elements are on.
    EXPECT_EQ(Enabled(), AlwaysThere) << "empty construct";

    Drop(Picture("a.png"));
    EXPECT_TRUE(TitleShowsModified());
    // The dropped element is selected and can be undone. Save stays off because the construct has
    // no file name yet.
    EXPECT_EQ(Enabled(), AlwaysThere + WithElements + WithSelection + undo)
        << "one element, untitled, modified, selected: Save waits for a name";

    Run(CmdUndo);
    // Undoing the drop empties the construct again, so only Redo joins the always-enabled
    // commands.
    EXPECT_EQ(Enabled(), AlwaysThere + redo) << "empty again, with a step to redo";

    Run(CmdRedo);
    // Redo brings the element back without a selection, so the selection commands stay off.
    EXPECT_EQ(Enabled(), AlwaysThere + WithElements + undo) << "one element, nothing selected";

    Run(CmdSelectAllElements);
    EXPECT_EQ(Enabled(), AlwaysThere + WithElements + WithSelection + undo) << "selected again";

    const wxString output = m_pictures.File("out.png");
    SaveAs(output);
    ASSERT_TRUE(wxFileExists(output));
    EXPECT_FALSE(TitleShowsModified()) << m_frame->GetTitle();
    // Right after Save as the construct matches its file, so Save has nothing to do.
    EXPECT_EQ(Enabled(), AlwaysThere + WithElements + WithSelection + undo) << "saved: Save has nothing to do";

    Run(CmdRotateRight);
    EXPECT_TRUE(TitleShowsModified());
    EXPECT_EQ(Enabled(), AlwaysThere + WithElements + WithSelection + undo + save) << "titled and changed";

    Run(CmdSave);
    EXPECT_FALSE(TitleShowsModified());
    EXPECT_EQ(Enabled(), AlwaysThere + WithElements + WithSelection + undo) << "saved under its name";

    Run(CmdUndo);
    // Undo moves away from the saved step, so the construct counts as modified again and Save
    // comes back.
    EXPECT_EQ(Enabled(), AlwaysThere + WithElements + undo + redo + save) << "the saved step lies ahead";
}

TEST_F(FrameCommandsTest, ZoomCommandsStopAtTheirLimitsAndNeedElements)
{
    StartFrame();
    // The pane itself could zoom in, but the command stays off until there are elements.
    EXPECT_TRUE(Pane().CanZoomIn());
    EXPECT_EQ(Enabled().count("Zoom in"), 0u) << "nothing to zoom on an empty construct";

    Drop(Picture("a.png"));
    // Zooms in until the pane reports its limit; only Zoom in is then disabled.
    while (Pane().CanZoomIn())
        Run(CmdZoomIn);
    EXPECT_EQ(Enabled(), AlwaysThere + WithElements + WithSelection + NamesOf({CmdUndo}) - NamesOf({CmdZoomIn}));

    while (Pane().CanZoomOut())
        Run(CmdZoomOut);
    EXPECT_EQ(Enabled(), AlwaysThere + WithElements + WithSelection + NamesOf({CmdUndo}) - NamesOf({CmdZoomOut}));
    // The title carries the zoom as a whole percentage. A zoom of 0.25, for example, is shown as
    // "[25%]".
    EXPECT_TRUE(m_frame->GetTitle().Contains(wxString::Format("[%.0f%%]", 100.0 * Pane().GetZoom())))
        << m_frame->GetTitle();
}

TEST_F(FrameCommandsTest, OperationDialogLeavesOnlyZoomAndKeepsTheFrameOpen)
{
    StartFrame();
    Drop(Picture("a.png"));
    const Names before = Enabled();

    // The dialog is never shown. OnOperationDialog with a dialog switches the frame into its
    // operation mode, and passing nullptr switches it back.
    auto* dialog = new wxDialog(m_frame, wxID_ANY, "operation");
    m_frame->OnOperationDialog(dialog);
    // In operation mode only zooming and the version info stay available, and the folder list is
    // disabled.
    EXPECT_EQ(Enabled(), NamesOf({CmdZoomOut, CmdZoomIn, CmdVersionInfo}));
    EXPECT_FALSE(Folder().GetList()->IsEnabled());

    {
        MessageBoxes boxes;
        m_frame->Close(false);
        RunEventLoopFor(100);
        // m_frame is checked for null to see whether the frame went away. A close request is
        // refused with one message box instead.
        ASSERT_TRUE(m_frame) << "the frame closed while the dialog ran";
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].message, "Can't terminate while dialog is shown.");
    }
    Run(CmdZoomIn);
    EXPECT_EQ(Enabled(), NamesOf({CmdZoomOut, CmdZoomIn, CmdVersionInfo})) << "zoom stays usable";

    // Operation mode ends before the dialog is destroyed, and every command that was on before
    // comes back.
    m_frame->OnOperationDialog(nullptr);
    dialog->Destroy();
    EXPECT_EQ(Enabled(), before);
    EXPECT_TRUE(Folder().GetList()->IsEnabled());
}

// The operation dialog on screen, or null.
wxDialog* ShownOperationDialog(wxWindow* frame)
{
    // Returns the first shown dialog among the top-level windows other than the frame.
    for (wxWindow* window : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<wxDialog*>(window);
        if (window != frame && dialog && dialog->IsShown())
            return dialog;
    }
    return nullptr;
}

TEST_F(FrameCommandsTest, OperationCommandsRunTheirDialogsWithTheFrameInOperationMode)
{
    StartFrame();
    Drop(Picture("a.png"));
    for (TMyCommandIndex command : {CmdAlignTrim, CmdSplit, CmdSpacing}) {
        const Names before = Enabled();
        wxDialog* shown = nullptr;
        Names during;
        bool listEnabled = true;
        std::vector<MessageBoxes::Box> closeBoxes;
        bool closed = false;
        // Run blocks in the dialog's modal loop. This timer fires inside that loop every 100 ms
        // until the dialog appears, then checks the frame from within.
        wxTimer whileOpen;
        whileOpen.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            shown = ShownOperationDialog(m_frame);
            if (!shown)
                return;
            // Stopped first so the checks and the cancel click are not repeated by a later tick.
            whileOpen.Stop();
            during = Enabled();
            listEnabled = Folder().GetList()->IsEnabled();
            {
                MessageBoxes boxes;
                // A close attempt while the dialog is up must fail and show one message box. The
                // boxes are copied out before the MessageBoxes scope ends.
                closed = m_frame->Close(false);
                closeBoxes = boxes.boxes;
            }
            wxWindow* cancel = shown->FindWindow(wxID_CANCEL);
            ASSERT_NE(cancel, nullptr);
            wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
            click.SetEventObject(cancel);
            // Cancel is sent as a button event straight to the button's handler, which ends the
            // modal loop so Run returns.
            cancel->GetEventHandler()->ProcessEvent(click);
        });
        whileOpen.Start(100);
        Run(command);
        whileOpen.Stop();

        ASSERT_NE(shown, nullptr) << CommandNames[command] << " showed no dialog";
        EXPECT_EQ(during, NamesOf({CmdZoomOut, CmdZoomIn, CmdVersionInfo})) << CommandNames[command];
        EXPECT_FALSE(listEnabled);
        EXPECT_FALSE(closed);
        ASSERT_EQ(closeBoxes.size(), 1u);
        EXPECT_EQ(closeBoxes[0].message, "Can't terminate while dialog is shown.");
        EXPECT_EQ(Enabled(), before) << "Cancel changes nothing";
        EXPECT_TRUE(Folder().GetList()->IsEnabled());
        // No redo step shows that a cancelled operation pushed nothing onto the undo history.
        EXPECT_FALSE(Pane().CanRedo());
    }
}

// Answers the options dialog: remembers whether the Exif option could be
// changed, sets the folder pane location when given one, and ends with OK
// (or Cancel without a location).
class OptionsDialogAnswer : public wxModalDialogHook {
public:
    // Registered on construction and unregistered on destruction, so each instance answers only
    // the Option runs within its scope.
    explicit OptionsDialogAnswer(int location = -1) : m_location(location) { Register(); }
    ~OptionsDialogAnswer() override { Unregister(); }

    int shown = 0;
    bool exifEnabled = false;

protected:
    int Enter(wxDialog* dialog) override
    {
        auto* options = dynamic_cast<TMyDialogOption*>(dialog);
        // wxID_NONE lets any other dialog be shown normally; returning any other id ends the
        // dialog with that id without showing it.
        if (!options)
            return wxID_NONE;
        ++shown;
        exifEnabled = options->CheckBoxUseExifOrientation->IsEnabled();
        if (m_location < 0)
            return wxID_CANCEL;
        // The test below passes 2 and expects the folder pane to end up at the bottom.
        options->RadioBoxFolderPaneLocation->SetSelection(m_location);
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}

private:
    int m_location;
};

TEST_F(FrameCommandsTest, OptionTakesOverWhatTheDialogChangedAndCancelNothing)
{
    StartFrame();
    wxSplitterWindow* splitter = m_frame->GetPaneSplitter().GetSplitter();
    ASSERT_EQ(splitter->GetSplitMode(), wxSPLIT_VERTICAL);
    {
        OptionsDialogAnswer cancel;
        Run(CmdOption);
        EXPECT_EQ(cancel.shown, 1);
        // While the construct is empty, the Exif orientation option can still be changed.
        EXPECT_TRUE(cancel.exifEnabled) << "the construct is empty";
    }
    Drop(Picture("a.png"));
    {
        OptionsDialogAnswer bottom(2);
        Run(CmdOption);
        EXPECT_EQ(bottom.shown, 1);
        EXPECT_FALSE(bottom.exifEnabled) << "the construct holds elements read with the current setting";
    }
    // Picking the bottom location turns the splitter horizontal, with the canvas as the first
    // window.
    EXPECT_EQ(splitter->GetSplitMode(), wxSPLIT_HORIZONTAL);
    EXPECT_EQ(splitter->GetWindow1(), Pane().GetCanvas()) << "the folder pane went to the bottom";
}

TEST_F(FrameCommandsTest, SaveAsProposesATimeStampedNameInTheOutputDirectoryWithTheLastFilter)
{
    const TMyAppStrings& s = GetAppStrings();
    // The stored filter index is written before the frame starts, because the frame reads it then.
    Store(s.RegKeyFormMain, s.ValFileDialogFilterIndex, 2L);
    StartFrame();
    Drop(Picture("a.png"));

    const wxDateTime before = wxDateTime::Now();
    NativeDialogDriver::Proposal proposal;
    {
        // An empty path leaves the dialog cancelled, as the unchanged title and file name below
        // confirm.
        NativeDialogDriver cancel(m_modal, wxString());
        Run(CmdSaveAs);
        proposal = cancel.proposal;
    }
    const wxDateTime after = wxDateTime::Now();

    ASSERT_EQ(proposal.shown, 1);
    EXPECT_EQ(proposal.name, "filedlg");
    EXPECT_EQ(proposal.message, "Save construct to file");
    EXPECT_EQ(proposal.wildcard, s.SaveWildcard);
    EXPECT_EQ(proposal.filterIndex, 2);
    EXPECT_TRUE(proposal.style & wxFD_SAVE);
    EXPECT_TRUE(proposal.style & wxFD_OVERWRITE_PROMPT);
    EXPECT_EQ(wxFileName::DirName(proposal.directory).GetFullPath(), Pane().GetOutputDir());
    // The proposed name is a date and time in the form YYYYMMDD_HHMMSS, with no extension.
    ASSERT_TRUE(wxRegEx("^[0-9]{8}_[0-9]{6}$").Matches(proposal.fileName)) << proposal.fileName;
    wxDateTime stamp;
    wxString::const_iterator end;
    ASSERT_TRUE(stamp.ParseFormat(proposal.fileName, "%Y%m%d_%H%M%S", &end));
    // The name has whole seconds.
    wxDateTime earliest = before;
    // The name drops milliseconds, so before is rounded down. Before 12:00:00.700 would otherwise
    // come after a stamp of 12:00:00.
    earliest.SetMillisecond(0);
    EXPECT_TRUE(stamp.IsBetween(earliest, after)) << proposal.fileName;

    EXPECT_EQ(m_frame->GetFilterIndex(), 2) << "cancelling keeps the filter";
    EXPECT_TRUE(TitleShowsModified());
    EXPECT_TRUE(Pane().GetFileName().empty());

    SaveAs(m_pictures.File("out.png"), 3);
    EXPECT_EQ(m_frame->GetFilterIndex(), 3) << "the chosen filter is remembered";
    // The filter index is stored on exit; Stored returns -1 when nothing was written.
    Exit();
    EXPECT_EQ(Stored(s.RegKeyFormMain, s.ValFileDialogFilterIndex, -1L), 3);
}

TEST_F(FrameCommandsTest, StoredFilterTheWildcardDoesNotHaveStartsAtTheFirst)
{
    const TMyAppStrings& s = GetAppStrings();
    // Index 9 is beyond the save wildcard's filters, so the dialog is expected to start at index
    // 0.
    Store(s.RegKeyFormMain, s.ValFileDialogFilterIndex, 9L);
    StartFrame();
    Drop(Picture("a.png"));
    NativeDialogDriver cancel(m_modal, wxString());
    Run(CmdSaveAs);
    EXPECT_EQ(cancel.proposal.filterIndex, 0);
}

TEST_F(FrameCommandsTest, SaveAsWritesTheConstructAndSaveWritesItAgainUnderItsName)
{
    StartFrame();
    Drop(Picture("a.png"));
    EXPECT_FALSE(IsEnabled(CmdSave)) << "untitled and modified";

    const wxString output = m_pictures.File("out.png");
    SaveAs(output);
    EXPECT_EQ(PictureSize(output), wxSize(200, 100));
    EXPECT_EQ(Pane().GetFileName(), output);
    EXPECT_TRUE(m_frame->GetTitle().StartsWith(output)) << m_frame->GetTitle();
    // Saving also moves the output directory to the saved file's directory, with a trailing
    // separator.
    EXPECT_EQ(Pane().GetOutputDir(), m_pictures.Path() + wxFILE_SEP_PATH);
    EXPECT_FALSE(IsEnabled(CmdSave));

    Run(CmdRotateLeft);
    ASSERT_TRUE(IsEnabled(CmdSave));
    Run(CmdSave);
    // Rotating left turns the 200 x 100 construct into 100 x 200, and Save writes it back under
    // the same name.
    EXPECT_EQ(PictureSize(output), wxSize(100, 200)) << "the turned construct replaced the file";
    EXPECT_FALSE(TitleShowsModified());
    EXPECT_FALSE(IsEnabled(CmdSave));
}

TEST_F(FrameCommandsTest, FailedSaveShowsTheErrorAndChangesNothing)
{
    StartFrame();
    Drop(Picture("a.png"));
    const wxString title = m_frame->GetTitle();
    {
        MessageBoxes boxes;
        // A file with an unknown extension cannot be written. The construct stays untitled and
        // modified, and Save stays off.
        const wxString unknownType = m_pictures.File("out.xyz");
        SaveAs(unknownType);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].message, "Failed to output file.");
        EXPECT_FALSE(wxFileExists(unknownType));
        EXPECT_EQ(m_frame->GetTitle(), title);
        EXPECT_TRUE(Pane().GetFileName().empty());
        EXPECT_FALSE(IsEnabled(CmdSave));
    }

    // Now titled; then its file's place is taken by a directory.
    const wxString output = m_pictures.File("out.png");
    SaveAs(output);
    Run(CmdRotateRight);
    // Replacing the saved file with a directory makes the next Save fail, while the name and the
    // modified title are kept.
    ASSERT_TRUE(wxRemoveFile(output));
    ASSERT_TRUE(wxFileName::Mkdir(output));
    const wxString modified = m_frame->GetTitle();
    MessageBoxes boxes;
    Run(CmdSave);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].message, "Failed to output file.");
    EXPECT_EQ(m_frame->GetTitle(), modified);
    EXPECT_EQ(Pane().GetFileName(), output);
    EXPECT_TRUE(IsEnabled(CmdSave));
}

TEST_F(FrameCommandsTest, GridToolAndMenuItemFollowThePaneAfterAStoredFlag)
{
    const TMyAppStrings& s = GetAppStrings();
    // Stored before StartFrame, so the frame starts with the grid shown.
    Store(s.RegKeyFormMain, s.ValImagePaneShowGrid, 1L);
    StartFrame();
    ExpectGridShown(true);

    Drop(Picture("a.png"));
    // A real click on the tool's centre, not a ClickTool call, so the toolbar's own toggle path is
    // exercised.
    ClickAt(ToolCentre(CmdShowGrid));
    ExpectGridShown(false);

    // Up from the freshly opened canvas menu lands on its last item, Show grid, and Return runs
    // it.
    UseCanvasMenu({Press(WXK_UP), Press(WXK_RETURN)});
    ExpectGridShown(true);

    ClickAt(ToolCentre(CmdShowGrid));
    ExpectGridShown(false);
    Exit(true);
    // Turning the grid off last means the stored flag after exit must be 0.
    EXPECT_EQ(Stored(s.RegKeyFormMain, s.ValImagePaneShowGrid, -1L), 0);
}

TEST_F(FrameCommandsTest, NewOnAnUnsavedConstructAsksAndOnlyYesDiscardsIt)
{
    StartFrame();
    Drop(Picture("a.png"));
    // Both No and Cancel keep the construct, and each question defaults to No.
    for (int answer : {wxID_NO, wxID_CANCEL}) {
        MessageBoxes boxes({answer});
        Run(CmdNew);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].message, "Construct has not been saved after last modification.\nContinue?");
        EXPECT_TRUE(boxes.boxes[0].style & wxNO_DEFAULT);
        EXPECT_FALSE(Pane().IsEmpty()) << "answer " << answer;
    }
    {
        MessageBoxes boxes({wxID_YES});
        Run(CmdNew);
        EXPECT_EQ(boxes.boxes.size(), 1u);
        EXPECT_TRUE(Pane().IsEmpty());
    }

    // New is itself undoable: Undo brings the element back so it can be saved.
    Run(CmdUndo);
    SaveAs(m_pictures.File("out.png"));
    ASSERT_TRUE(Pane().IsSaved());
    MessageBoxes boxes({wxID_NO});
    Run(CmdNew);
    // A construct that matches its file is discarded by New without a question.
    EXPECT_TRUE(boxes.boxes.empty()) << "a saved construct goes without asking";
    EXPECT_TRUE(Pane().IsEmpty());
    // Undo stays on after New, so clearing the construct can be undone.
    EXPECT_EQ(Enabled(), AlwaysThere + NamesOf({CmdUndo}));
}

TEST_F(FrameCommandsTest, FolderCommandsFollowTheListAndItsSelection)
{
    const wxString pictures = m_pictures.Path() + wxFILE_SEP_PATH;
    Picture("a.png");
    Picture("b.png");
    StartFrame();
    const Names fileCommands = NamesOf({CmdEditFile, CmdProperty, CmdDeleteFile});
    const Names selectAllFiles = NamesOf({CmdSelectAllFiles});
    // The list starts in a directory with no pictures, so no folder command is on.
    EXPECT_EQ(Enabled(), AlwaysThere) << "no picture in the documents directory";

    m_frame->SetSourceDir(pictures);
    ASSERT_TRUE(RunEventLoopUntil([this] { return Folder().GetList()->GetItemCount() == 2; }));
    // The list fills and the commands update asynchronously, so the check polls until they match.
    EXPECT_TRUE(BecomesEqual([this] { return Enabled(); }, AlwaysThere + selectAllFiles));

    Run(CmdSelectAllFiles);
    EXPECT_EQ(Folder().GetList()->GetSelectedItemCount(), 2);
    EXPECT_EQ(Enabled(), AlwaysThere + selectAllFiles + fileCommands);
}

TEST_F(FrameCommandsTest, DeleteFileAsksWithNoAsTheDefaultAnswer)
{
    const wxString pictures = m_pictures.Path() + wxFILE_SEP_PATH;
    const wxString picture = Picture("a.png");
    StartFrame();
    m_frame->SetSourceDir(pictures);
    // The list refreshes in the background; waiting for its one item comes before selecting it.
    ASSERT_TRUE(RunEventLoopUntil([this] { return Folder().GetList()->GetItemCount() == 1; }));
    Run(CmdSelectAllFiles);

    for (int answer : {wxID_NO, wxID_CANCEL}) {
        MessageBoxes boxes({answer});
        Run(CmdDeleteFile);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].message, "Selected files will be deleted.\nContinue?");
        EXPECT_TRUE(boxes.boxes[0].style & wxNO_DEFAULT);
        EXPECT_TRUE(wxFileExists(picture)) << "answer " << answer;
    }
    MessageBoxes boxes({wxID_YES});
    Run(CmdDeleteFile);
    // Deletion completes through the event loop, so the file's removal is awaited.
    EXPECT_TRUE(RunEventLoopUntil([&] { return !wxFileExists(picture); })) << "Yes deletes the file";
}

TEST_F(FrameCommandsTest, SourceDirShowsTheChosenDirectoryAndPutsItIntoTheHistory)
{
    const wxString chosen = m_pictures.Path() + wxFILE_SEP_PATH;
    StartFrame();
    const wxString previous = Folder().GetDirectory();

    NativeDialogDriver::Proposal proposal;
    {
        NativeDialogDriver driver(m_modal, m_pictures.Path());
        Run(CmdSourceDir);
        EXPECT_FALSE(driver.timedOut);
        proposal = driver.proposal;
    }
    EXPECT_EQ(proposal.name, "wxDirCtrl");
    EXPECT_EQ(proposal.message, "Choose directory where sources are");
    EXPECT_EQ(Folder().GetDirectory(), chosen);
    const wxArrayString history = m_frame->GetHistoryMenu().GetHistory();
    // The history lists the newest directory first, then the one shown before.
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0], chosen);
    EXPECT_EQ(history[1], previous);
}

TEST_F(FrameCommandsTest, ExitClosesAsTheWindowDoesAskingForAnUnsavedConstruct)
{
    StartFrame();
    Drop(Picture("a.png"));
    {
        MessageBoxes boxes({wxID_CANCEL});
        Run(CmdExit);
        // Gives a refused close time to act, so a closing frame would be seen as gone.
        RunEventLoopFor(100);
        ASSERT_TRUE(m_frame) << "Cancel keeps the window";
        EXPECT_EQ(boxes.boxes.size(), 1u);
    }
    MessageBoxes boxes({wxID_YES});
    Run(CmdExit);
    // With Yes the unsaved construct is discarded and the frame is destroyed, which the null
    // m_frame shows.
    EXPECT_TRUE(RunEventLoopUntil([this] { return !m_frame; }));
    ReleaseOptionStore();
}

TEST_F(FrameCommandsTest, PointingAtAToolOrMenuItemShowsItsHelpAndLeavingRestoresTheStatusText)
{
    StartFrame();
    // Off the toolbar, where an earlier test may have left the pointer.
    wxWindow* canvas = Pane().GetCanvas();
    // A point 10 pixels inside the canvas's bottom-right corner, away from every tool.
    const wxPoint onCanvas = canvas->ClientToScreen(wxPoint(canvas->GetClientSize().x - 10, canvas->GetClientSize().y - 10));
    TMyRealInput input;
    input.MoveTo(onCanvas);
    Drop(Picture("a.png"));
    const auto status = [this] { return m_statusBar->GetStatusText(0); };
    const wxString selection = status();
    // Status field 0 shows the selection's text while nothing is hovered; the helps shown later
    // must give way to it again.
    ASSERT_FALSE(selection.empty()) << "the dropped element is selected";

    input.MoveTo(ToolCentre(CmdSaveAs));
    // Hovering a tool shows its help with keys, and leaving restores the earlier text.
    EXPECT_TRUE(BecomesEqual(status, ToolHelp(CmdSaveAs)));
    input.MoveTo(onCanvas);
    EXPECT_TRUE(BecomesEqual(status, selection));

    wxString highlighted;
    // Up highlights the canvas menu's last item. The status text is read once it changes, and
    // Escape closes the menu without running the item.
    UseCanvasMenu({Press(WXK_UP), TMySpacedSteps::Until([&] { return status() != selection; }),
                   [&] { highlighted = status(); }, Press(WXK_ESCAPE)});
    EXPECT_EQ(highlighted, GetAppStrings().Commands[CmdShowGrid].help) << "the last item of the canvas menu";
    EXPECT_EQ(m_statusBar->GetStatusText(0), selection);
}

// HEIC, AVIF and WebP files dropped on the canvas are saved through the
// window's "Save as" to the picture libvips decodes from them, and the
// save dialog offers WebP and AVIF, which read back as the PNG does.
TEST_F(FrameCommandsTest, NewFormatsAreDroppedAndSavedAsLibvipsDecodesThem)
{
    StartFrame();
    // Fixtures for an AVIF source and for a HEIF source carrying a transformation, written next to
    // plain HEIC and WebP sources.
    TMyHeifFixture avif;
    avif.avif = true;
    TMyHeifFixture turned;
    turned.transformation = 6;
    const struct {
        const char* name;
        bool written;
    } sources[] = {
        {"s.heic", WriteHeif(m_pictures.File("s.heic"), FormatFixturePicture())},
        {"s.avif", WriteHeif(m_pictures.File("s.avif"), FormatFixturePicture(), avif)},
        {"turned.heif", WriteHeif(m_pictures.File("turned.heif"), FormatFixturePicture(), turned)},
        {"s.WEBP", WriteWebp(m_pictures.File("s.WEBP"), FormatFixturePicture())},
    };
    for (const auto& source : sources) {
        SCOPED_TRACE(source.name);
        ASSERT_TRUE(source.written);
        // The construct is cleared for each source, so every output holds one picture only.
        Pane().New();
        Drop(m_pictures.File(source.name));
        const wxString output = m_pictures.File(wxString(source.name) + ".png");
        SaveAs(output, 3);
        // libvips decodes the source independently. The saved PNG must match it within an RMSE of
        // 0.01.
        const wxImage oracle = VipsDecode(m_pictures.File(source.name), m_pictures.Path());
        wxImage saved(output, wxBITMAP_TYPE_PNG);
        ASSERT_TRUE(oracle.IsOk() && saved.IsOk());
        EXPECT_LE(Rmse(saved, oracle), 0.01);
    }
    // Checks the saved size of the transformed source.
    EXPECT_EQ(PictureSize(m_pictures.File("turned.heif.png")), wxSize(48, 64));

    const wxImage png(m_pictures.File("s.WEBP.png"), wxBITMAP_TYPE_PNG);
    // Filter 4 is used for out.webp and filter 5 for out.avif. Each must read back close to the
    // PNG within an RMSE of 0.03 and be remembered as the current filter.
    for (const auto& [file, filter] : {std::make_pair("out.webp", 4), std::make_pair("out.avif", 5)}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(SaveAs(m_pictures.File(file), filter).wildcard, GetAppStrings().SaveWildcard);
        EXPECT_LE(Rmse(VipsDecode(m_pictures.File(file), m_pictures.Path()), png), 0.03);
        EXPECT_EQ(m_frame->GetFilterIndex(), filter);
    }
}

// Saving a construct too wide for WebP shows why and writes nothing (that
// an existing file stays is the model's test: GTK's own overwrite question
// stands in the way here).
TEST_F(FrameCommandsTest, AWebpTooLargeIsRefusedWithTheReason)
{
    StartFrame();
    const wxString wide = m_pictures.File("wide.png");
    // A 16400 x 3 picture, saved as PNG and dropped so the construct is that wide.
    wxImage picture(16400, 3);
    ASSERT_TRUE(picture.SaveFile(wide, wxBITMAP_TYPE_PNG));
    Drop(wide);
    const wxString output = m_pictures.File("wide.webp");
    MessageBoxes boxes;
    SaveAs(output, 4);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // The message carries the construct's width and height. No file is written, and the construct
    // stays untitled and modified.
    EXPECT_EQ(boxes.boxes[0].message, wxString::Format(GetAppStrings().MsgWebpTooLarge, 16400, 3));
    EXPECT_FALSE(wxFileExists(output));
    EXPECT_TRUE(TitleShowsModified());
    EXPECT_TRUE(Pane().GetFileName().empty());
}

} // namespace
