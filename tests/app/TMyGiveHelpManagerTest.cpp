/*
 * Tests that the help manager shows each command's help in the frame's status bar and puts the
 * previous text back afterwards. The help appears while the mouse points at a tool, when a toolbar
 * reports a tool entered, and while a menu item is highlighted. The fixture builds tools in three
 * groups on two toolbars, including one that belongs to the folder pane. The menu tests send open,
 * highlight and close events by hand, showing that highlights count only while their menu is open.
 */
#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include <memory>
#include <vector>

#include "ActionTestFrame.h"
#include "app/TMyActionManager.h"
#include "base/TMyAppStrings.h"
#include "app/TMyGiveHelpManager.h"

namespace {

class GiveHelpManagerTest : public ActionTestFrame {
protected:
    void SetUp() override
    {
        ActionTestFrame::SetUp();
        help = std::make_unique<TMyGiveHelpManager>(frame);
        actions = std::make_unique<TMyActionManager>(frame);
        const auto& commands = GetAppStrings().Commands;
        // Undo and Redo belong to the pane's group, Save to the frame's group, and Edit File to
        // the folder toolbar. All of them still report to the frame's status bar.
        TMyActionGroup image = actions->GetGroup(pane, mainToolbar);
        TMyActionGroup frameGroup = actions->GetGroup(nullptr, mainToolbar);
        TMyActionGroup folder = actions->GetGroup(nullptr, folderToolbar);
        save = frameGroup.AddItem([] {}, wxID_ANY, commands[CmdSave], wxITEM_NORMAL).GetTool()->GetId();
        frameGroup.AddSeparator();
        undo = image.AddItem([] {}, wxID_ANY, commands[CmdUndo], wxITEM_NORMAL).GetTool()->GetId();
        redo = image.AddItem([] {}, wxID_ANY, commands[CmdRedo], wxITEM_NORMAL).GetTool()->GetId();
        edit = folder.AddItem([] {}, wxID_ANY, commands[CmdEditFile], wxITEM_NORMAL).GetTool()->GetId();
        actions->RealizeToolbars();
        // The text that every test expects back once no help is showing.
        statusBar->SetStatusText("previous text");
    }

    void BeforeDestroy() override
    {
        actions.reset();
        help.reset();
    }

    // Looks up a command's help text by its index in the app strings.
    static wxString HelpOf(size_t command) { return GetAppStrings().Commands[command].help; }

    std::unique_ptr<TMyGiveHelpManager> help;
    std::unique_ptr<TMyActionManager> actions;
    int save = 0;
    int undo = 0;
    int redo = 0;
    int edit = 0;
};

TEST_F(GiveHelpManagerTest, PointingAtToolsShowsTheirHelpAndLeavingRestoresTheText)
{
    ShowFrame();
    MoveMouseTo(ToolCentre(mainToolbar, save));
    ExpectStatus(HelpOf(CmdSave));
    MoveMouseTo(ToolCentre(mainToolbar, redo));
    ExpectStatus(HelpOf(CmdRedo));
    MoveMouseTo(pane->ClientToScreen(wxPoint(100, 100)));
    ExpectStatus("previous text");

    // The folder pane's toolbar is not the frame's, yet reports to it.
    MoveMouseTo(ToolCentre(folderToolbar, edit));
    ExpectStatus(HelpOf(CmdEditFile));
    MoveMouseTo(pane->ClientToScreen(wxPoint(100, 100)));
    ExpectStatus("previous text");
}

TEST_F(GiveHelpManagerTest, ToolEnterNotificationGivesHelpAndStillReportsTheEvent)
{
    std::vector<int> entered;
    // Records each tool-enter event that reaches the toolbar, to show that the manager lets the
    // event pass on after giving help.
    mainToolbar->Bind(wxEVT_TOOL_ENTER, [&entered](wxCommandEvent& event) { entered.push_back(event.GetInt()); });

    mainToolbar->OnMouseEnter(undo);
    EXPECT_EQ(StatusText(), HelpOf(CmdUndo));
    mainToolbar->OnMouseEnter(save);
    EXPECT_EQ(StatusText(), HelpOf(CmdSave));
    // wxID_ANY means the mouse has left all tools, which restores the earlier text.
    mainToolbar->OnMouseEnter(wxID_ANY);
    EXPECT_EQ(StatusText(), "previous text");

    // An identifier of no tool shows an empty help text.
    mainToolbar->OnMouseEnter(wxWindow::NewControlId());
    EXPECT_EQ(StatusText(), "");
    mainToolbar->OnMouseEnter(wxID_ANY);
    EXPECT_EQ(StatusText(), "previous text");

    // All five calls, including the unknown id, reached the bound handler.
    EXPECT_EQ(entered.size(), 5u);
    EXPECT_EQ(entered.front(), undo);
    EXPECT_EQ(entered.back(), wxID_ANY);
}

TEST_F(GiveHelpManagerTest, HighlightingAContextMenuItemShowsItsHelpAndClosingRestores)
{
    ShowFrame();
    wxString whileOpen;
    WhenMenuOpens({[] { wxUIActionSimulator().Char(WXK_DOWN); },
                   TMySpacedSteps::Until([&] { return StatusText() != "previous text"; }),
                   [&] { whileOpen = StatusText(); },
                   [] { wxUIActionSimulator().Char(WXK_ESCAPE); }});
    // A right-click on the pane opens its context menu; Down then highlights its first item, Undo.
    ClickAt(pane->ClientToScreen(wxPoint(60, 60)), wxMOUSE_BTN_RIGHT);
    // Waits until the help has been seen and the earlier text is back after Escape.
    RunEventLoopUntil([&] { return !whileOpen.empty() && StatusText() == "previous text"; });

    EXPECT_EQ(whileOpen, HelpOf(CmdUndo));
    EXPECT_EQ(StatusText(), "previous text");
}

TEST_F(GiveHelpManagerTest, MenuHighlightNeedsAnOpenMenuAndTakesTheHelpOfItsItem)
{
    wxMenu menu;
    menu.Append(wxID_ANY, "Item", "item help");
    const int item = menu.FindItemByPosition(0)->GetId();

    // A highlight event for a menu that was never opened leaves the status bar alone.
    wxMenuEvent stray(wxEVT_MENU_HIGHLIGHT, item, nullptr);
    frame->ProcessWindowEvent(stray);
    EXPECT_EQ(StatusText(), "previous text") << "no menu is open";

    wxMenuEvent open(wxEVT_MENU_OPEN, 0, &menu);
    frame->ProcessWindowEvent(open);
    wxMenuEvent highlight(wxEVT_MENU_HIGHLIGHT, item, &menu);
    frame->ProcessWindowEvent(highlight);
    EXPECT_EQ(StatusText(), "item help");
    // An id that belongs to no item of the open menu shows an empty text.
    wxMenuEvent unknown(wxEVT_MENU_HIGHLIGHT, wxWindow::NewControlId(), &menu);
    frame->ProcessWindowEvent(unknown);
    EXPECT_EQ(StatusText(), "");

    wxMenuEvent close(wxEVT_MENU_CLOSE, 0, &menu);
    frame->ProcessWindowEvent(close);
    EXPECT_EQ(StatusText(), "previous text");
    // The same highlight is ignored after the close event, because the manager no longer holds
    // that menu.
    frame->ProcessWindowEvent(highlight);
    EXPECT_EQ(StatusText(), "previous text") << "the closed menu is forgotten";
}

} // namespace
