/*
 * Tests the action manager, which hands out a group for each pair of pane (or none) and toolbar;
 * an item added to a group becomes a tool on that toolbar and, when the group has a pane, an item
 * in a menu that a right click in that pane opens. The fixture builds a manager on the test frame,
 * adds items whose handlers record their command index in `calls`, realizes the toolbars, and then
 * reads back tools, menu items and enabled states. Commands reach handlers as wxEVT_MENU events on
 * the frame, dispatched by id, whether they come from a toolbar click, a menu choice or a
 * synthetic event.
 */
#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include <memory>
#include <vector>

#include "ActionTestFrame.h"
#include "app/TMyActionManager.h"
#include "base/TMyAppStrings.h"

namespace {

// at() throws for an index past the command table, so a wrong index fails the test instead of
// reading beyond it.
TMyCommandDefinition Definition(size_t index)
{
    return GetAppStrings().Commands.at(index);
}

// One line of the expected toolbar or menu layout.
struct Entry {
    // Separators and spaces carry id 0, so ExpectLayout can compare every position field by field.
    enum Kind { Tool, Separator, Space } kind;
    int id;
};

class ActionManagerTest : public ActionTestFrame {
protected:
    void SetUp() override
    {
        ActionTestFrame::SetUp();
        manager = std::make_unique<TMyActionManager>(frame);
    }

    // The manager is released here, in the base fixture's hook, and not left to the fixture's
    // destructor, so it does not outlive the frame it was built on.
    void BeforeDestroy() override { manager.reset(); }

    // wxID_ANY lets the group choose the id; IdOf reads it back from the tool.
    TMyActionItem Add(TMyActionGroup group, size_t command, wxItemKind kind = wxITEM_NORMAL)
    {
        return group.AddItem([this, command] { calls.push_back(command); }, wxID_ANY, Definition(command), kind);
    }

    static int IdOf(const TMyActionItem& item) { return item.GetTool()->GetId(); }

    std::vector<Entry> ToolbarLayout(wxToolBar* toolbar) const
    {
        std::vector<Entry> layout;
        for (size_t pos = 0; pos < toolbar->GetToolsCount(); ++pos) {
            const wxToolBarToolBase* tool = toolbar->GetToolByPos(static_cast<int>(pos));
            // Stretchable space is tested first because wxWidgets counts a stretchable space as a
            // separator too; in the other order every space would be listed as a separator.
            if (tool->IsStretchableSpace())
                layout.push_back({Entry::Space, 0});
            else if (tool->IsSeparator())
                layout.push_back({Entry::Separator, 0});
            else
                layout.push_back({Entry::Tool, tool->GetId()});
        }
        return layout;
    }

    static std::vector<Entry> MenuLayout(const wxMenu* menu)
    {
        std::vector<Entry> layout;
        // Menus have no stretchable spaces, so each item is either a tool entry or a separator.
        for (const wxMenuItem* item : menu->GetMenuItems())
            layout.push_back(item->IsSeparator() ? Entry{Entry::Separator, 0} : Entry{Entry::Tool, item->GetId()});
        return layout;
    }

    static void ExpectLayout(const std::vector<Entry>& actual, const std::vector<Entry>& expected)
    {
        // ASSERT on the sizes ends this helper before the loop can index past the shorter vector.
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(actual[i].kind, expected[i].kind) << "position " << i;
            EXPECT_EQ(actual[i].id, expected[i].id) << "position " << i;
        }
    }

    std::unique_ptr<TMyActionManager> manager;
    std::vector<size_t> calls;
};

TEST_F(ActionManagerTest, TwoGroupsShareTheToolbarInDeclarationOrderAndOnlyThePaneGroupHasAMenu)
{
    TMyActionGroup image = manager->GetGroup(pane, mainToolbar);
    TMyActionGroup frameGroup = manager->GetGroup(nullptr, mainToolbar);
    const TMyActionItem save = Add(frameGroup, CmdSave);
    frameGroup.AddSeparator();
    const TMyActionItem undo = Add(image, CmdUndo);
    const TMyActionItem redo = Add(image, CmdRedo);
    image.AddSeparator();
    const TMyActionItem grid = Add(image, CmdShowGrid, wxITEM_CHECK);
    frameGroup.AddStretchableSpace();
    const TMyActionItem exit = Add(frameGroup, CmdExit);
    manager->RealizeToolbars();

    // The toolbar follows the order of the Add calls across both groups, not the order the groups
    // were got: `image` was got first, yet frameGroup's Save leads.
    ExpectLayout(ToolbarLayout(mainToolbar),
                 {{Entry::Tool, IdOf(save)}, {Entry::Separator, 0}, {Entry::Tool, IdOf(undo)},
                  {Entry::Tool, IdOf(redo)}, {Entry::Separator, 0}, {Entry::Tool, IdOf(grid)},
                  {Entry::Space, 0}, {Entry::Tool, IdOf(exit)}});

    // Items of the group without a pane get no menu item, and frameGroup's separator and space do
    // not reach the menu either: it holds only image's items and its one separator.
    EXPECT_EQ(save.GetMenuItem(), nullptr);
    EXPECT_EQ(exit.GetMenuItem(), nullptr);
    ASSERT_NE(undo.GetMenuItem(), nullptr);
    const wxMenu* menu = undo.GetMenuItem()->GetMenu();
    ExpectLayout(MenuLayout(menu), {{Entry::Tool, IdOf(undo)}, {Entry::Tool, IdOf(redo)},
                                    {Entry::Separator, 0}, {Entry::Tool, IdOf(grid)}});

    // Getting the group again for the same pane and toolbar and adding an item with undo's id
    // yields no tool; that happens only if the id is already taken in that same group.
    EXPECT_EQ(manager->GetGroup(pane, mainToolbar).AddItem({}, IdOf(undo), Definition(CmdUndo), wxITEM_NORMAL)
                  .GetTool(),
              nullptr)
        << "the same pair must give the same group";
}

TEST_F(ActionManagerTest, ToolAndMenuItemCarryTheDefinition)
{
    TMyActionGroup image = manager->GetGroup(pane, mainToolbar);
    const TMyActionItem rotate = Add(image, CmdRotateLeft);
    const TMyActionItem grid = Add(image, CmdShowGrid, wxITEM_CHECK);
    manager->RealizeToolbars();

    for (const auto& [item, command] : {std::make_pair(rotate, CmdRotateLeft), std::make_pair(grid, CmdShowGrid)}) {
        const TMyCommandDefinition definition = Definition(command);
        EXPECT_EQ(item.GetTool()->GetLabel(), definition.label);
        EXPECT_EQ(item.GetTool()->GetLongHelp(), definition.help);
        EXPECT_TRUE(item.GetTool()->GetNormalBitmap().IsOk());
        EXPECT_EQ(item.GetMenuItem()->GetItemLabel(), definition.label);
        EXPECT_EQ(item.GetMenuItem()->GetHelp(), definition.help);
    }
    EXPECT_EQ(rotate.GetTool()->GetKind(), wxITEM_NORMAL);
    // A normal item's menu entry also takes its bitmap from the definition.
    EXPECT_TRUE(rotate.GetMenuItem()->GetBitmap().IsOk());
    EXPECT_EQ(grid.GetTool()->GetKind(), wxITEM_CHECK);
    EXPECT_TRUE(grid.GetMenuItem()->IsCheckable());
}

struct ShortHelpCase {
    const char* label;
    const char* shortHelp;
};

class ShortHelpTest : public ActionManagerTest, public ::testing::WithParamInterface<ShortHelpCase> {};

TEST_P(ShortHelpTest, TooltipLosesTheMnemonic)
{
    // The label's mnemonic is dropped from the short help: "Save &as..." gives "Save as...", a
    // trailing "(&A)" goes whole, so "名前を付けて保存(&A)..." gives "名前を付けて保存...", and "&&" leaves one
    // "&".
    const TMyCommandDefinition definition{wxString::FromUTF8(GetParam().label), wxNullBitmap, "help"};
    const TMyActionItem item = manager->GetGroup(pane, mainToolbar).AddItem({}, wxID_ANY, definition, wxITEM_NORMAL);
    EXPECT_EQ(item.GetTool()->GetShortHelp(), wxString::FromUTF8(GetParam().shortHelp));
    // The label itself keeps its ampersands.
    EXPECT_EQ(item.GetTool()->GetLabel(), definition.label);
}

INSTANTIATE_TEST_SUITE_P(Labels, ShortHelpTest, ::testing::Values(
    ShortHelpCase{"&New", "New"},
    ShortHelpCase{"Save &as...", "Save as..."},
    ShortHelpCase{"E&xit", "Exit"},
    ShortHelpCase{"新規(&N)", "新規"},
    ShortHelpCase{"名前を付けて保存(&A)...", "名前を付けて保存..."},
    ShortHelpCase{"Drag && drop", "Drag & drop"},
    ShortHelpCase{"Plain", "Plain"}));

struct EnableCase {
    bool groupEnabled;
    bool itemEnabled;
    bool hasHandler;
};

class EffectiveStateTest : public ActionManagerTest, public ::testing::WithParamInterface<EnableCase> {};

TEST_P(EffectiveStateTest, ToolAndMenuItemAreEnabledOnlyWhenGroupItemAndHandlerAllAre)
{
    const EnableCase& c = GetParam();
    TMyActionGroup group = manager->GetGroup(pane, mainToolbar);
    std::function<void()> handler;
    // Without a handler the std::function stays empty, and the item must stay disabled whatever
    // its flags say.
    if (c.hasHandler)
        handler = [] {};
    TMyActionItem item = group.AddItem(handler, wxID_ANY, Definition(CmdErase), wxITEM_NORMAL);
    manager->RealizeToolbars();

    // Both orders of setting the flags must end in the same state.
    for (bool groupFirst : {true, false}) {
        if (groupFirst) {
            group.SetEnabled(c.groupEnabled);
            item.SetEnabled(c.itemEnabled);
        } else {
            item.SetEnabled(c.itemEnabled);
            group.SetEnabled(c.groupEnabled);
        }
        const bool expected = c.groupEnabled && c.itemEnabled && c.hasHandler;
        EXPECT_EQ(mainToolbar->GetToolEnabled(IdOf(item)), expected) << "group first " << groupFirst;
        EXPECT_EQ(item.GetMenuItem()->IsEnabled(), expected) << "group first " << groupFirst;
        // With both flags back at true, only the handler decides, so a stale disabled state from
        // either order would show here.
        group.SetEnabled(true);
        item.SetEnabled(true);
        EXPECT_EQ(mainToolbar->GetToolEnabled(IdOf(item)), c.hasHandler);
        EXPECT_EQ(item.GetMenuItem()->IsEnabled(), c.hasHandler);
    }
}

INSTANTIATE_TEST_SUITE_P(Flags, EffectiveStateTest, ::testing::Values(
    EnableCase{true, true, true}, EnableCase{true, false, true}, EnableCase{false, true, true},
    EnableCase{false, false, true}, EnableCase{true, true, false}, EnableCase{false, true, false}));

TEST_F(ActionManagerTest, GroupDisablingLeavesOtherGroupsAlone)
{
    TMyActionGroup image = manager->GetGroup(pane, mainToolbar);
    TMyActionGroup folder = manager->GetGroup(nullptr, folderToolbar);
    const TMyActionItem erase = Add(image, CmdErase);
    const TMyActionItem edit = Add(folder, CmdEditFile);
    manager->RealizeToolbars();

    // Disabling one group reaches its tool and menu item but not the tool of a group on the other
    // toolbar.
    image.SetEnabled(false);
    EXPECT_FALSE(mainToolbar->GetToolEnabled(IdOf(erase)));
    EXPECT_FALSE(erase.GetMenuItem()->IsEnabled());
    EXPECT_TRUE(folderToolbar->GetToolEnabled(IdOf(edit)));
}

TEST_F(ActionManagerTest, DispatcherRunsTheHandlerAndPassesUnknownIdentifiersOn)
{
    std::vector<int> passedOn;
    // Bound before the manager's dispatcher, so it runs only for events the
    // dispatcher skips.
    frame->Bind(wxEVT_MENU, [&passedOn](wxCommandEvent& event) { passedOn.push_back(event.GetId()); });
    // Replacing the manager made in SetUp destroys it and binds the new dispatcher after the
    // test's handler, so the dispatcher sees each event first.
    manager = std::make_unique<TMyActionManager>(frame);
    TMyActionGroup image = manager->GetGroup(pane, mainToolbar);
    TMyActionGroup folder = manager->GetGroup(nullptr, folderToolbar);
    const TMyActionItem undo = Add(image, CmdUndo);
    const TMyActionItem edit = Add(folder, CmdEditFile);
    const TMyActionItem noHandler = image.AddItem({}, wxID_ANY, Definition(CmdSplit), wxITEM_NORMAL);
    manager->RealizeToolbars();

    // A fresh control id that no item carries.
    const int unknown = wxWindow::NewControlId();
    // Events go out as edit, then undo, so `calls` shows that the order follows the events, across
    // groups and toolbars.
    for (int id : {IdOf(edit), IdOf(undo), unknown, IdOf(noHandler)}) {
        wxCommandEvent event(wxEVT_MENU, id);
        frame->ProcessWindowEvent(event);
    }
    EXPECT_EQ(calls, (std::vector<size_t>{CmdEditFile, CmdUndo}));
    EXPECT_EQ(passedOn, std::vector<int>{unknown}) << "a command without handler swallows its event";
}

TEST_F(ActionManagerTest, ClickingAToolRunsItsHandler)
{
    TMyActionGroup frameGroup = manager->GetGroup(nullptr, mainToolbar);
    TMyActionGroup folder = manager->GetGroup(nullptr, folderToolbar);
    TMyActionItem save = Add(frameGroup, CmdSave);
    const TMyActionItem exit = Add(frameGroup, CmdExit);
    const TMyActionItem edit = Add(folder, CmdEditFile);
    manager->RealizeToolbars();
    // The frame must be on screen before real clicks can land on its tools.
    ShowFrame();

    ClickAt(ToolCentre(mainToolbar, IdOf(exit)));
    ClickAt(ToolCentre(folderToolbar, IdOf(edit)));
    EXPECT_TRUE(RunEventLoopUntil([this] { return calls.size() == 2; }));
    EXPECT_EQ(calls, (std::vector<size_t>{CmdExit, CmdEditFile}));

    save.SetEnabled(false);
    ClickAt(ToolCentre(mainToolbar, IdOf(save)));
    EXPECT_EQ(calls.size(), 2u) << "a disabled tool must not run its handler";
}

TEST_F(ActionManagerTest, CheckToolAndMenuItemFollowTheStateTheHandlerSets)
{
    bool shown = false;
    // `grid` is declared before AddItem so the handler, capturing it by reference, reaches its
    // tool and menu item once the assignment has run.
    TMyActionItem grid;
    TMyActionGroup image = manager->GetGroup(pane, mainToolbar);
    grid = image.AddItem(
        [&] {
            shown = !shown;
            // The tool's toggle state and the menu check are the values this handler sets, both
            // following `shown`.
            mainToolbar->ToggleTool(grid.GetTool()->GetId(), shown);
            grid.GetMenuItem()->Check(shown);
        },
        wxID_ANY, Definition(CmdShowGrid), wxITEM_CHECK);
    manager->RealizeToolbars();
    ShowFrame();

    ClickAt(ToolCentre(mainToolbar, IdOf(grid)));
    ASSERT_TRUE(RunEventLoopUntil([&] { return shown; }));
    EXPECT_TRUE(mainToolbar->GetToolState(IdOf(grid)));
    EXPECT_TRUE(grid.GetMenuItem()->IsChecked());

    // A chosen context menu item reaches the frame through the pane it was
    // popped up from, and so the same handler.
    wxCommandEvent chosen(wxEVT_MENU, IdOf(grid));
    chosen.SetEventObject(grid.GetMenuItem()->GetMenu());
    pane->HandleWindowEvent(chosen);
    // The menu choice ran the same handler a second time, so `shown` flips back to false and both
    // widgets follow.
    EXPECT_FALSE(shown);
    EXPECT_FALSE(mainToolbar->GetToolState(IdOf(grid)));
    EXPECT_FALSE(grid.GetMenuItem()->IsChecked());
}

TEST_F(ActionManagerTest, RightClickInThePaneOpensItsMenuAndChoosingAnItemRunsTheHandler)
{
    TMyActionGroup image = manager->GetGroup(pane, mainToolbar);
    TMyActionItem undo = Add(image, CmdUndo);
    Add(image, CmdRedo);
    // Undo is disabled before the menu opens, which makes Down skip it.
    undo.SetEnabled(false);
    manager->RealizeToolbars();
    ShowFrame();

    std::vector<wxMenu*> opened;
    frame->Bind(wxEVT_MENU_OPEN, [&opened](wxMenuEvent& event) {
        opened.push_back(event.GetMenu());
        event.Skip();
    });
    // The disabled first item is skipped by the keyboard: Down lands on Redo.
    WhenMenuOpens({[] { wxUIActionSimulator().Char(WXK_DOWN); }, [] { wxUIActionSimulator().Char(WXK_RETURN); }});
    // The point (50, 50) is in pane client coordinates, turned into screen ones for the real right
    // click.
    ClickAt(pane->ClientToScreen(wxPoint(50, 50)), wxMOUSE_BTN_RIGHT);
    EXPECT_TRUE(RunEventLoopUntil([this] { return !calls.empty(); }));
    // Exactly one menu opened, the one holding the pane group's items.
    EXPECT_EQ(opened, std::vector<wxMenu*>{undo.GetMenuItem()->GetMenu()});
    EXPECT_EQ(calls, std::vector<size_t>{CmdRedo});
}

TEST_F(ActionManagerTest, DestroyingTheManagerStopsDispatching)
{
    std::vector<int> passedOn;
    frame->Bind(wxEVT_MENU, [&passedOn](wxCommandEvent& event) { passedOn.push_back(event.GetId()); });
    manager = std::make_unique<TMyActionManager>(frame);
    const TMyActionItem undo = Add(manager->GetGroup(pane, mainToolbar), CmdUndo);
    const int id = IdOf(undo);
    // Once the manager is gone, its id reaches only the frame's own handler and no item handler
    // runs.
    manager.reset();

    wxCommandEvent event(wxEVT_MENU, id);
    frame->ProcessWindowEvent(event);
    EXPECT_EQ(passedOn, std::vector<int>{id});
    EXPECT_TRUE(calls.empty());
}

} // namespace
