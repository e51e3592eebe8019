#pragma once

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <memory>

#include "base/TMyAppStrings.h"
#include "operations/DialogTestFixture.h"
#include "support/GuiTestSupport.h"

// Checks of the placement every dialog of the program shares, run for each
// dialog type with its settings key.

// At first use the dialog is on screen at once, centred over the main window.
template <class Dialog>
void ExpectCentredOverMainWindow(wxFrame* main)
{
    Dialog dialog(main);
    const wxRect rect = dialog.GetRect();
    const wxRect area = main->GetScreenRect();
    EXPECT_TRUE(dialog.IsShown());
    EXPECT_EQ(rect.x, area.x + (area.width - rect.width) / 2);
    EXPECT_EQ(rect.y, area.y + (area.height - rect.height) / 2);
}

// Nothing reaches the settings while the dialog is open; closing it stores
// its placement as the system reports it.
template <class Dialog>
void ExpectPlacementWrittenAtClose(wxFrame* main, const char* keyPath)
{
    const char* name = GetAppStrings().ValWindowPlacement;
    TMyWindowPlacement stored;
    wxRect atClose;
    {
        Dialog dialog(main);
        dialog.Move(321, 123);
        Settle();
        EXPECT_FALSE(ReadSetting(keyPath, name, stored));
        atClose = dialog.GetRect();
    }
    ASSERT_TRUE(ReadSetting(keyPath, name, stored));
    EXPECT_EQ(stored.length, TMyWindowPlacement::RecordSize);
    EXPECT_EQ(stored.showCmd, TMyWindowPlacement::ShowNormal);
    EXPECT_EQ(stored.normalPosition.left, 321);
    EXPECT_EQ(stored.normalPosition.top, 123);
    EXPECT_EQ(stored.normalPosition.right, atClose.GetRight() + 1);
    EXPECT_EQ(stored.normalPosition.bottom, atClose.GetBottom() + 1);
}

// Moved, closed and opened again: the dialog comes back where the user left
// it, with the size its layout fits, wherever the stored place lies.
template <class Dialog>
void ExpectPositionRestored(wxFrame* main)
{
    wxSize fitted;
    {
        Dialog dialog(main);
        fitted = dialog.GetSize();
    }
    for (const wxPoint& moved : {wxPoint(333, 222), wxPoint(0, 0), wxPoint(-4000, 5000)}) {
        SCOPED_TRACE(testing::Message() << "moved to " << moved.x << "," << moved.y);
        {
            Dialog dialog(main);
            dialog.Move(moved);
            Settle();
        }
        Dialog reopened(main);
        EXPECT_TRUE(reopened.IsShown());
        EXPECT_EQ(reopened.GetPosition(), moved);
        EXPECT_EQ(reopened.GetSize(), fitted);
    }
}

// A stored record with another size gives its position only; a record the
// settings refuse gives the centred default.
template <class Dialog>
void ExpectStoredRecordsHonoured(wxFrame* main, const char* keyPath)
{
    const char* name = GetAppStrings().ValWindowPlacement;
    wxSize fitted;
    wxPoint centred;
    {
        Dialog dialog(main);
        fitted = dialog.GetSize();
        centred = dialog.GetPosition();
    }
    WriteSetting(keyPath, name, PlacementAt(50, 60, 1000, 900));
    {
        Dialog dialog(main);
        EXPECT_EQ(dialog.GetPosition(), wxPoint(50, 60));
        EXPECT_EQ(dialog.GetSize(), fitted);
    }

    std::vector<unsigned char> shortRecord = PlacementAt(70, 80, 10, 10).Encode();
    shortRecord.resize(40);
    std::vector<unsigned char> wrongLength = PlacementAt(70, 80, 10, 10).Encode();
    wrongLength[0] = 40;
    for (const auto& bytes : {shortRecord, wrongLength}) {
        WriteBinarySetting(keyPath, name, bytes);
        Dialog dialog(main);
        EXPECT_EQ(dialog.GetPosition(), centred);
        EXPECT_EQ(dialog.GetSize(), fitted);
    }
}

// A stored position further off than the window system can place a window
// (X11 keeps positions in 16 bits) comes as near as it can, on the side where
// it was stored, instead of wrapping round to the other side of the screen.
template <class Dialog>
void ExpectFarPositionNotWrapped(wxFrame* main, const char* keyPath)
{
    WriteSetting(keyPath, GetAppStrings().ValWindowPlacement, PlacementAt(-50000, 40000, 300, 200));
    Dialog dialog(main);
    const wxPoint nearest(-32768, 32767);
    RunEventLoopUntil([&] { return dialog.GetPosition() == nearest; });
    EXPECT_EQ(dialog.GetPosition(), nearest) << dialog.GetPosition().x << "," << dialog.GetPosition().y;
}
