/*
 * Tests the directory history menu in three settings: on its own, through the settings store, and
 * as the drop-down of a toolbar tool. The history is a list with the current directory first and
 * then up to ten earlier ones, with no repeats. The menu lists every entry except the current one,
 * above a separator and a "latest output" item that always stay at the bottom. Choosing an item
 * hands its directory to the callback given at construction. The settings tests read a stored
 * history into a fresh menu and check what is written back. The drop-down tests drive a real frame
 * with simulated mouse and key input.
 */
#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include <memory>
#include <vector>

#include "ActionTestFrame.h"
#include "app/TMyActionManager.h"
#include "base/TMyAppStrings.h"
#include "app/TMyDirHistoryMenu.h"
#include "app/TMyGiveHelpManager.h"
#include "platform/SettingsTestSupport.h"
#include "platform/TMyRegKey.h"
#include "settings/TMyRegValues.h"

namespace {

wxString Dir(int n)
{
    return wxString::Format("/pictures/set %d/", n);
}

wxArrayString List(std::initializer_list<wxString> dirs)
{
    wxArrayString list;
    for (const wxString& dir : dirs)
        list.push_back(dir);
    return list;
}

// The directory history on its own: a menu that reports chosen directories.
class DirHistoryMenuTest : public ::testing::Test {
protected:
    // The callback records each directory the menu reports, in the order they are chosen.
    DirHistoryMenuTest() : menu([this](const wxString& dir) { chosen.push_back(dir); }) {}

    // The labels of the listed items, top down, without the fixed items.
    std::vector<wxString> Listed() const
    {
        std::vector<wxString> listed;
        // Written as i + 2 < count rather than i < count - 2, so the unsigned count can never
        // wrap. The last two positions, the separator and the latest-output item, are skipped.
        for (size_t i = 0; i + 2 < menu.GetMenuItemCount(); ++i)
            listed.push_back(menu.FindItemByPosition(i)->GetItemLabelText());
        return listed;
    }

    // The latest-output item always sits in the menu's last position.
    wxMenuItem* LatestOutputItem() const { return menu.FindItemByPosition(menu.GetMenuItemCount() - 1); }

    std::vector<wxString> chosen;
    TMyDirHistoryMenu menu;
};

TEST_F(DirHistoryMenuTest, StartsWithOnlyTheSeparatorAndADisabledLatestOutputItem)
{
    ASSERT_EQ(menu.GetMenuItemCount(), 2u);
    EXPECT_TRUE(menu.FindItemByPosition(0)->IsSeparator());
    EXPECT_EQ(LatestOutputItem()->GetItemLabelText(), GetAppStrings().LatestOutputLabel);
    EXPECT_EQ(LatestOutputItem()->GetHelp(), GetAppStrings().LatestOutputHelp);
    EXPECT_FALSE(LatestOutputItem()->IsEnabled());
    EXPECT_TRUE(menu.GetHistory().empty());
}

// chosenCount directories, numbered 0 upward, are made current in turn; oldestKept is the lowest
// number still expected in the history.
struct LengthCase {
    int chosenCount;
    int oldestKept;
};

class HistoryLengthTest : public DirHistoryMenuTest, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(HistoryLengthTest, TheListKeepsTheTenMostRecentBeforeTheCurrentOne)
{
    // With 25 choices the history runs from Dir(24) down to Dir(14), which is 11 entries. Only
    // Dir(23) to Dir(14) are listed, because the current Dir(24) is not.
    const int count = GetParam().chosenCount;
    for (int n = 0; n < count; ++n)
        menu.SetCurrentDir(Dir(n));

    wxArrayString expected;
    for (int n = count - 1; n >= GetParam().oldestKept; --n)
        expected.push_back(Dir(n));
    EXPECT_EQ(menu.GetHistory(), expected);
    const std::vector<wxString> listed = Listed();
    ASSERT_FALSE(listed.empty());
    // The top listed item is the one before the current directory, since the current one is never
    // listed.
    EXPECT_EQ(listed.front(), Dir(count - 2));
    EXPECT_EQ(listed.back(), Dir(GetParam().oldestKept));
    for (size_t i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(menu.FindItemByPosition(i)->GetHelp(), GetAppStrings().HistoryItemHelp);
        EXPECT_TRUE(menu.FindItemByPosition(i)->GetBitmap().IsOk());
    }
}

// Eleven directories: the current one and all ten before it. Twelve or more:
// the oldest ones drop out.
INSTANTIATE_TEST_SUITE_P(Counts, HistoryLengthTest, ::testing::Values(
    LengthCase{2, 0}, LengthCase{11, 0}, LengthCase{12, 1}, LengthCase{25, 14}));

// The name also becomes the test's parameter name, through the lambda passed to the instantiation.
struct MoveCase {
    const char* name;
    std::vector<int> chosenInOrder;
    std::vector<int> expectedHistory;
};

class HistoryOrderTest : public DirHistoryMenuTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(HistoryOrderTest, CurrentFirstThenMostRecentWithoutRepeats)
{
    for (int n : GetParam().chosenInOrder)
        menu.SetCurrentDir(Dir(n));
    wxArrayString expected;
    for (int n : GetParam().expectedHistory)
        expected.push_back(Dir(n));
    EXPECT_EQ(menu.GetHistory(), expected);
}

// In "oldestBack", choosing 1 to 4 gives 4, 3, 2, 1. Choosing 1 again moves it to the front (1, 4,
// 3, 2), and choosing 4 then gives 4, 1, 3, 2.
INSTANTIATE_TEST_SUITE_P(Choices, HistoryOrderTest, ::testing::Values(
    MoveCase{"first", {1}, {1}},
    MoveCase{"sameAgainChangesNothing", {1, 2, 3, 3}, {3, 2, 1}},
    MoveCase{"listedMovesToCurrent", {1, 2, 3, 1}, {1, 3, 2}},
    MoveCase{"oldestBack", {1, 2, 3, 4, 1, 4}, {4, 1, 3, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DirHistoryMenuTest, StoredListOfThreeRoundTrips)
{
    menu.SetCurrentDir(Dir(7));
    const wxArrayString stored = List({Dir(1), Dir(2), Dir(3)});
    // The stored list replaces the whole history, including the current Dir(7). Its first entry,
    // Dir(1), becomes current, so only Dir(2) and Dir(3) are listed.
    menu.SetHistory(stored);
    EXPECT_EQ(menu.GetHistory(), stored);
    EXPECT_EQ(Listed(), (std::vector<wxString>{Dir(2), Dir(3)}));

    // Choosing a directory that is already listed moves it to the front and removes its old place,
    // giving 3, 1, 2.
    menu.SetCurrentDir(Dir(3));
    EXPECT_EQ(menu.GetHistory(), List({Dir(3), Dir(1), Dir(2)}));
}

TEST_F(DirHistoryMenuTest, EmptyStoredListKeepsTheCurrentDirectory)
{
    menu.SetCurrentDir(Dir(1));
    menu.SetCurrentDir(Dir(2));
    // An empty stored list does not clear the history: the current Dir(2) stays, while the earlier
    // Dir(1) is dropped.
    menu.SetHistory(wxArrayString());
    EXPECT_EQ(menu.GetHistory(), List({Dir(2)}));
    EXPECT_TRUE(Listed().empty());
}

TEST_F(DirHistoryMenuTest, EmptyDirectoryIsNoEntry)
{
    menu.SetCurrentDir(Dir(1));
    // An empty directory is ignored, so the history and its order stay as they were.
    menu.SetCurrentDir("");
    EXPECT_EQ(menu.GetHistory(), List({Dir(1)}));
    menu.SetCurrentDir(Dir(2));
    EXPECT_EQ(menu.GetHistory(), List({Dir(2), Dir(1)}));
}

TEST_F(DirHistoryMenuTest, ChoosingAnItemReportsItsDirectoryExactly)
{
    const wxString ampersand = "/photos/Tom & Jerry/";
    const wxString underscore = "/photos/_raw (&A)/";
    menu.SetHistory(List({Dir(1), ampersand, underscore}));
    EXPECT_EQ(Listed(), (std::vector<wxString>{ampersand, underscore}));

    // Sends the menu command for each listed item's id, just as picking the item would.
    menu.SendEvent(menu.FindItemByPosition(0)->GetId());
    menu.SendEvent(menu.FindItemByPosition(1)->GetId());
    EXPECT_EQ(chosen, (std::vector<wxString>{ampersand, underscore}));
    // Choosing an item only reports its directory; the history changes only when the directory is
    // set as current.
    EXPECT_EQ(menu.GetHistory(), List({Dir(1), ampersand, underscore}));
}

TEST_F(DirHistoryMenuTest, LatestOutputItemFollowsTheOutputDirectory)
{
    menu.SetLatestOutputDir("/out/");
    EXPECT_TRUE(LatestOutputItem()->IsEnabled());
    menu.SendEvent(LatestOutputItem()->GetId());
    EXPECT_EQ(chosen, std::vector<wxString>{"/out/"});

    // An empty output directory disables the item. The directories set afterwards are inserted
    // above the separator, so the two fixed items stay last.
    menu.SetLatestOutputDir("");
    EXPECT_FALSE(LatestOutputItem()->IsEnabled());
    menu.SetCurrentDir(Dir(1));
    menu.SetCurrentDir(Dir(2));
    EXPECT_EQ(LatestOutputItem(), menu.FindItemByPosition(menu.GetMenuItemCount() - 1))
        << "the fixed items stay at the end";
    EXPECT_TRUE(menu.FindItemByPosition(menu.GetMenuItemCount() - 2)->IsSeparator());
}

// The history kept in the settings file across two runs of the frame key.
class DirHistorySettingsTest : public ::testing::Test {
protected:
    // One run: reads the stored history into a fresh menu whose current
    // directory is `current` (as the source directory reader leaves it),
    // lets `use` work on it, and writes the history back at the end.
    static void Run(const wxString& current, const std::function<void(TMyDirHistoryMenu&)>& use)
    {
        // The history lives under the main form's key in the current user's settings.
        TMyRegKey key(TMyRegKey::HKCU, GetAppStrings().RegKeyFormMain);
        // Choices are ignored; only the stored list matters here.
        TMyDirHistoryMenu menu([](const wxString&) {});
        // Made current before the stored value is read, which lets the stored list replace it.
        menu.SetCurrentDir(current);
        TMyRegValues values(key);
        {
            // The block closes before use runs, so by then the stored history has reached the
            // menu, as the checks inside use expect.
            TMyRegValues::Initiator initiator(values);
            initiator.Add(menu.HistoryValueSet());
        }
        use(menu);
    }

    static wxArrayString Stored()
    {
        TMyRegKey key(TMyRegKey::HKCU, GetAppStrings().RegKeyFormMain);
        key.Create();
        wxArrayString stored;
        // The history is expected as a binary value holding the whole list.
        EXPECT_EQ(key.GetValueType(GetAppStrings().ValDirNameSourceHistory), TMyRegKey::TypeBinary);
        EXPECT_TRUE(key.QueryValue(GetAppStrings().ValDirNameSourceHistory, stored));
        key.Close();
        return stored;
    }

    TMyScopedConfigHome home;
};

TEST_F(DirHistorySettingsTest, NothingStoredKeepsTheSourceDirectoryAndTheNextRunGetsTheHistoryBack)
{
    // Nothing is stored yet, so the history holds only the source directory, Dir(9). Two more
    // choices make it 2, 1, 9.
    Run(Dir(9), [](TMyDirHistoryMenu& menu) {
        EXPECT_EQ(menu.GetHistory(), List({Dir(9)}));
        menu.SetCurrentDir(Dir(1));
        menu.SetCurrentDir(Dir(2));
    });
    EXPECT_EQ(Stored(), List({Dir(2), Dir(1), Dir(9)}));

    // The stored list wins over the source directory read before it.
    Run(Dir(5), [](TMyDirHistoryMenu& menu) { EXPECT_EQ(menu.GetHistory(), List({Dir(2), Dir(1), Dir(9)})); });
}

TEST_F(DirHistorySettingsTest, StoredListOfThreeIsWrittenBackUnchanged)
{
    const wxArrayString three = List({"/a/", "/b & c/", "/d/"});
    {
        TMyRegKey key(TMyRegKey::HKCU, GetAppStrings().RegKeyFormMain);
        key.Create();
        // Written straight into the settings before the menu runs, so the first entry, "/a/",
        // becomes the current directory.
        key.SetValue(GetAppStrings().ValDirNameSourceHistory, three);
        key.Close();
    }
    Run(Dir(5), [&three](TMyDirHistoryMenu& menu) {
        EXPECT_EQ(menu.GetHistory(), three);
        // The current "/a/" is not listed, so the first two items are the second and third stored
        // entries; Dir(5) is dropped.
        EXPECT_EQ(menu.FindItemByPosition(0)->GetItemLabelText(), "/b & c/");
        EXPECT_EQ(menu.FindItemByPosition(1)->GetItemLabelText(), "/d/");
    });
    EXPECT_EQ(Stored(), three);
}

TEST_F(DirHistorySettingsTest, EmptyHistoryIsStoredAsAnEmptyList)
{
    // An empty current directory and nothing stored give an empty history, which is still written
    // as a list.
    Run("", [](TMyDirHistoryMenu& menu) { EXPECT_TRUE(menu.GetHistory().empty()); });
    EXPECT_TRUE(Stored().empty());
}

// The menu as the drop-down of a tool in a frame with status help.
class DirHistoryDropDownTest : public ActionTestFrame {
protected:
    void SetUp() override
    {
        ActionTestFrame::SetUp();
        // The help manager is made before the action manager and released after it in
        // BeforeDestroy.
        help = std::make_unique<TMyGiveHelpManager>(frame);
        actions = std::make_unique<TMyActionManager>(frame);
        TMyActionGroup sourceGroup = actions->GetGroup(nullptr, folderToolbar);
        // The tool's own command only counts calls, so a test can tell running the command apart
        // from using the drop-down.
        sourceDir = sourceGroup.AddItem([this] { ++dialogs; }, wxID_ANY,
                                        GetAppStrings().Commands[CmdSourceDir], wxITEM_DROPDOWN);
        sourceGroup.AddSeparator();
        actions->RealizeToolbars();
        // The toolbar takes ownership of a drop-down menu, so this pointer is not freed here.
        history = new TMyDirHistoryMenu([this](const wxString& dir) { chosen.push_back(dir); });
        folderToolbar->SetDropdownMenu(sourceDir.GetTool()->GetId(), history);
        // Gives a known text to check that it is restored once the menu closes.
        statusBar->SetStatusText("previous text");
    }

    void BeforeDestroy() override
    {
        // The managers are released before the frame goes away, the action manager first.
        actions.reset();
        help.reset();
    }

    std::unique_ptr<TMyGiveHelpManager> help;
    std::unique_ptr<TMyActionManager> actions;
    TMyActionItem sourceDir;
    TMyDirHistoryMenu* history = nullptr;
    std::vector<wxString> chosen;
    int dialogs = 0;
};

TEST_F(DirHistoryDropDownTest, ArrowShowsTheHistoryWithHelpAndChoosingAnEntryReportsIt)
{
    // Dir(1) becomes current, so the drop-down lists Dir(2) and then Dir(3).
    history->SetHistory(List({Dir(1), Dir(2), Dir(3)}));
    ShowFrame();

    const wxPoint arrow = DropDownArrow(folderToolbar, sourceDir.GetTool()->GetId());
    wxString whileOpen;
    // Queued to run once the menu opens. Down highlights Dir(2), the steps wait until the status
    // bar changes and record its text, and Return chooses the item.
    WhenMenuOpens({[] { wxUIActionSimulator().Char(WXK_DOWN); },
                   TMySpacedSteps::Until([&] { return StatusText() != "previous text"; }),
                   [&] { whileOpen = StatusText(); },
                   [] { wxUIActionSimulator().Char(WXK_RETURN); }});
    ClickAt(arrow);
    EXPECT_TRUE(RunEventLoopUntil([this] { return !chosen.empty(); }));

    EXPECT_EQ(whileOpen, GetAppStrings().HistoryItemHelp);
    EXPECT_EQ(chosen, std::vector<wxString>{Dir(2)});
    // Opening the menu through the arrow must not count as running the tool's command.
    EXPECT_EQ(dialogs, 0) << "the arrow must not run the tool's own command";
    EXPECT_EQ(StatusText(), "previous text");
}

TEST_F(DirHistoryDropDownTest, ToolBodyRunsTheCommand)
{
    ShowFrame();
    // A click on the tool's centre, away from the arrow, runs the command once and opens no
    // history.
    ClickAt(ToolCentre(folderToolbar, sourceDir.GetTool()->GetId()));
    EXPECT_TRUE(RunEventLoopUntil([this] { return dialogs == 1; }));
    EXPECT_TRUE(chosen.empty());
}

} // namespace
