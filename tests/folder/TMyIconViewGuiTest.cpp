/*
 * Drives a single icon view in its own frame with real mouse and keyboard input. The fixture fills
 * a 780x600 frame with the view, gives it 30 plain-coloured 128x128 pictures and records every
 * activated index. Each test inserts named items and then checks selection, focus, scrolling, how
 * items shift when others are inserted or deleted, or label editing. Because input arrives through
 * the event loop, results are polled with BecomesEqual or RunEventLoopUntil rather than read
 * straight away.
 */
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <set>
#include <vector>

#include "folder/FolderTestSupport.h"
#include "folder/TMyIconView.h"
#include "support/GuiTestSupport.h"
#include "support/TMyRealInput.h"

// The icon view on its own, driven with real input: selection with the mouse
// and the keyboard, activation, scrolling, items that come and go, and the
// edit field.
namespace {

using Selection = std::set<long>;

class IconViewGui : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "icon view", wxPoint(0, 0), wxSize(780, 600));
        view = new TMyIconView(frame, wxID_ANY, "iconView");
        auto* images = new wxImageList(128, 128, false);
        // Each picture has its own colour, e.g. i=29 gives red 40+203=243 and green 200-145=55, so
        // no two images look alike.
        for (int i = 0; i < 30; ++i) {
            wxImage picture(128, 128);
            picture.SetRGB(wxRect(0, 0, 128, 128), 40 + 7 * i, 200 - 5 * i, 90);
            images->Add(wxBitmap(picture));
        }
        view->AssignImageList(images);
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        sizer->Add(view, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Layout();
        // Every activation event's index is stored so tests can check which items were activated
        // and how often.
        view->Bind(wxEVT_LIST_ITEM_ACTIVATED,
                   [this](wxListEvent& event) { activated.push_back(event.GetIndex()); });
        // Setup fails unless the view has actually been shown and painted, since clicks aimed at
        // items would otherwise miss.
        ASSERT_TRUE(ShowAndWaitUntilPainted(view));
    }

    void TearDown() override { DestroyAndWaitUntilGone(frame); }

    void Fill(int count)
    {
        // Item i uses picture i, so count must stay at 30 or below, the number of images in the
        // list.
        for (int i = 0; i < count; ++i)
            view->InsertItem(i, wxString::Format("item %d.png", i), i);
        ASSERT_TRUE(SettleWindows());
    }

    Selection Selected() const
    {
        Selection selected;
        // Walks the selection with GetNextSelected until -1 comes back, which gives an empty set
        // when nothing is selected.
        for (long item = view->GetFirstSelected(); item != -1; item = view->GetNextSelected(item))
            selected.insert(item);
        return selected;
    }

    // A click on an item's picture with `modifier` (a key code or 0) held.
    void ClickWith(long item, int modifier)
    {
        wxUIActionSimulator simulator;
        // The modifier is pressed before the click and released after it, so the view sees it held
        // during the click.
        if (modifier)
            simulator.KeyDown(modifier);
        input.Click(IconCentre(*view, item));
        if (modifier)
            simulator.KeyUp(modifier);
    }

    wxFrame* frame = nullptr;
    TMyIconView* view = nullptr;
    TMyRealInput input;
    std::vector<long> activated;
};

TEST_F(IconViewGui, PlainCtrlAndShiftClicksSelectAsInAFileManager)
{
    Fill(8);
    struct Click {
        long item; // -1: the empty area below the items
        int modifier;
        Selection expected;
    };
    // The shift anchor is the last plain or Ctrl click: Shift on 5 after Ctrl on 3 replaces the
    // selection with 3..5, and Shift on 0 after Ctrl on 4 selects 0..4.
    const Click clicks[] = {
        {1, 0, {1}},
        {3, WXK_CONTROL, {1, 3}},
        {5, WXK_SHIFT, {3, 4, 5}},
        {4, WXK_CONTROL, {3, 5}},
        {0, WXK_SHIFT, {0, 1, 2, 3, 4}},
        {-1, 0, {}},
    };
    for (const Click& click : clicks) {
        SCOPED_TRACE(testing::Message() << "click on " << click.item << " with " << click.modifier);
        // Client point (400, 560) is below the eight items, so this click lands on empty space and
        // must clear the selection.
        if (click.item == -1)
            input.Click(view->ClientToScreen(wxPoint(400, 560)));
        else
            ClickWith(click.item, click.modifier);
        EXPECT_TRUE(BecomesEqual([&] { return Selected(); }, click.expected));
        // After a click on empty space focus is not checked; otherwise focus must move to the
        // clicked item.
        if (click.item != -1) {
            EXPECT_EQ(view->GetFocusedItem(), click.item);
        }
    }
}

TEST_F(IconViewGui, ArrowsMoveThroughRowsAndShiftExtendsTheSelection)
{
    Fill(12);
    // Columns must be at least 3 and fewer than 12 so that Up and Down move between real rows of
    // the 12 items.
    const long columns = FirstRowLength(*view);
    ASSERT_GE(columns, 3);
    ASSERT_LT(columns, 12);
    ClickWith(0, 0);
    ASSERT_TRUE(BecomesEqual([&] { return Selected(); }, Selection{0}));
    struct Press {
        int key;
        int modifiers;
        long focused;
        Selection expected;
    };
    // With five columns: Right 0→1, Down 1→6, Left 6→5, Up 5→0; a second Up stays on 0, Ctrl+Right
    // moves focus alone, and Shift+Home extends from 10 back to 0.
    const Press presses[] = {
        {WXK_RIGHT, wxMOD_NONE, 1, {1}},
        {WXK_DOWN, wxMOD_NONE, 1 + columns, {1 + columns}},
        {WXK_LEFT, wxMOD_NONE, columns, {columns}},
        {WXK_UP, wxMOD_NONE, 0, {0}},
        {WXK_UP, wxMOD_NONE, 0, {0}},
        {WXK_RIGHT, wxMOD_SHIFT, 1, {0, 1}},
        {WXK_RIGHT, wxMOD_CONTROL, 2, {0, 1}},
        {WXK_END, wxMOD_NONE, 11, {11}},
        {'A', wxMOD_CONTROL, 11, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {WXK_LEFT, wxMOD_NONE, 10, {10}},
        {WXK_HOME, wxMOD_SHIFT, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    for (const Press& press : presses) {
        SCOPED_TRACE(testing::Message() << "key " << press.key << " with " << press.modifiers);
        input.Key(press.key, press.modifiers);
        EXPECT_TRUE(BecomesEqual([&] { return view->GetFocusedItem(); }, press.focused));
        EXPECT_TRUE(BecomesEqual([&] { return Selected(); }, press.expected));
    }
    // Return activates only the focused item, 0, once, even though several items are selected.
    input.Key(WXK_RETURN);
    EXPECT_TRUE(BecomesEqual([&] { return activated; }, std::vector<long>{0}));
}

TEST_F(IconViewGui, ItemsBeyondTheWindowGetAScrollBarAndEndScrollsToTheLast)
{
    Fill(30);
    // Thirty items are taller than the client area but fit its width, so only a vertical scroll
    // bar may appear.
    EXPECT_GT(view->GetVirtualSize().y, view->GetClientSize().y);
    EXPECT_TRUE(view->IsScrollbarShown(wxVERTICAL));
    EXPECT_FALSE(view->IsScrollbarShown(wxHORIZONTAL));
    ClickWith(0, 0);
    input.Key(WXK_END);
    EXPECT_TRUE(BecomesEqual([&] { return view->GetFocusedItem(); }, 29L));
    wxRect last;
    // After End, item 29's whole rectangle must lie inside the client area, showing the view
    // scrolled to it.
    ASSERT_TRUE(view->GetItemRect(29, last));
    EXPECT_GE(last.y, 0);
    EXPECT_LE(last.GetBottom(), view->GetClientSize().y);
    // The point at item 29's centre must belong to the view itself, not to a window covering it.
    EXPECT_TRUE(
        BecomesEqual([&] { return wxFindWindowAtPoint(IconCentre(*view, 29)); }, static_cast<wxWindow*>(view)));
}

// Items that come and go before a selected one leave it selected and focused.
TEST_F(IconViewGui, SelectionAndFocusStayWithTheirItemsAsOthersComeAndGo)
{
    Fill(4);
    view->Select(2);
    view->Focus(2);
    // Inserting at index 0 pushes the selected and focused item from 2 to 3.
    view->InsertItem(0, "new.png", 5);
    EXPECT_EQ(Selected(), Selection{3});
    EXPECT_EQ(view->GetFocusedItem(), 3);
    EXPECT_EQ(view->GetItemText(3), "item 2.png");
    // Deleting an item before the selected one moves it back from 3 to 2.
    ASSERT_TRUE(view->DeleteItem(1));
    EXPECT_EQ(Selected(), Selection{2});
    EXPECT_EQ(view->GetFocusedItem(), 2);
    // Deleting the selected and focused item leaves nothing selected and focus at -1.
    ASSERT_TRUE(view->DeleteItem(2));
    EXPECT_EQ(Selected(), Selection{});
    EXPECT_EQ(view->GetFocusedItem(), -1);
    EXPECT_EQ(Labels(*view), (Names{"new.png", "item 1.png", "item 3.png"}));
}

// Escape leaves the name as it was; Enter takes the new one unless the end
// event is vetoed.
TEST_F(IconViewGui, TheEditFieldKeepsTheNameOnEscapeOrVetoAndTakesItOnEnter)
{
    Fill(2);
    std::vector<bool> cancelled;
    bool veto = false;
    // Records whether each edit was cancelled, and vetoes the end of the edit when the current
    // round asks for it.
    view->Bind(wxEVT_LIST_END_LABEL_EDIT, [&](wxListEvent& event) {
        cancelled.push_back(event.IsEditCancelled());
        if (veto)
            event.Veto();
    });
    struct Edit {
        int key;
        bool veto;
        wxString expected;
    };
    // Escape cancels the edit; Return with a veto ends it uncancelled but keeps the old name; only
    // Return without a veto renames.
    const Edit edits[] = {
        {WXK_ESCAPE, false, "item 1.png"}, {WXK_RETURN, true, "item 1.png"}, {WXK_RETURN, false, "renamed.png"}};
    for (const Edit& edit : edits) {
        veto = edit.veto;
        wxTextCtrl* field = view->EditLabel(1);
        ASSERT_NE(field, nullptr);
        // Waits for the field to have focus so that the key press reaches the field and not the
        // view.
        ASSERT_TRUE(RunEventLoopUntil([&] { return field->HasFocus(); }));
        field->SetValue("renamed.png");
        input.Key(edit.key);
        // Each round waits for the edit field to go away before reading the label, so the next
        // EditLabel starts a fresh edit.
        EXPECT_TRUE(RunEventLoopUntil([&] { return view->GetEditControl() == nullptr; }));
        EXPECT_EQ(view->GetItemText(1), edit.expected);
    }
    // Only the Escape round counts as cancelled; a vetoed Return still reports false.
    EXPECT_EQ(cancelled, (std::vector<bool>{true, false, false}));
}

} // namespace
