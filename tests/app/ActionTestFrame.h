#pragma once

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/uiaction.h>

#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include "app/TMyGiveHelpManager.h"
#include "support/GuiTestSupport.h"
#include "support/TMyRealInput.h"
#include "support/TMySpacedSteps.h"

// Readable failure messages for texts.
inline void PrintTo(const wxString& text, std::ostream* out)
{
    *out << '"' << text.utf8_string() << '"';
}

// A frame laid out like the program's: a main toolbar, a one-field status bar
// and a client panel holding a second toolbar above a pane window that owns
// a context menu.
class ActionTestFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "actions", wxPoint(40, 40), wxSize(700, 400));
        mainToolbar = new TMyGiveHelpManager::ToolBar(
            frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTB_HORIZONTAL | wxBORDER_NONE, "toolbar");
        frame->SetToolBar(mainToolbar);
        statusBar = new wxStatusBar(frame, wxID_ANY, wxSTB_SIZEGRIP | wxSTB_ELLIPSIZE_MIDDLE, "statusBar");
        statusBar->SetFieldsCount(1);
        frame->SetStatusBar(statusBar);

        auto* client = new wxPanel(frame);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        folderToolbar = new TMyGiveHelpManager::ToolBar(
            client, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTB_HORIZONTAL | wxBORDER_NONE);
        pane = new wxPanel(client, wxID_ANY, wxDefaultPosition, wxSize(400, 200));
        sizer->Add(folderToolbar, 0, wxEXPAND);
        sizer->Add(pane, 1, wxEXPAND);
        client->SetSizer(sizer);
    }

    void TearDown() override
    {
        m_steps.reset();
        BeforeDestroy();
        DestroyAndWaitUntilGone(frame);
    }

    // Everything bound to the windows goes before them, as in the program.
    virtual void BeforeDestroy() {}

    void ShowFrame()
    {
        frame->Layout();
        ASSERT_TRUE(ShowAndWaitUntilPainted(pane));
        ASSERT_TRUE(RunEventLoopUntil([this] { return mainToolbar->GetSize().x > 0; }));
    }

    // The screen point in the middle of tool `id`. GTK has no hit test for
    // tools, so the pointer sweeps along the toolbar once and the tools it
    // enters tell where they are.
    wxPoint ToolCentre(wxToolBar* toolbar, int id)
    {
        const auto [first, last] = ToolSpan(toolbar, id);
        return ToolbarPoint(toolbar, (first + last) / 2);
    }

    // A point on the arrow of drop-down tool `id`: the arrow follows the
    // tool's button, and entering it counts as leaving the tool.
    wxPoint DropDownArrow(wxToolBar* toolbar, int id)
    {
        return ToolbarPoint(toolbar, ToolSpan(toolbar, id).second + 12);
    }

    void MoveMouseTo(const wxPoint& screen) { input.MoveTo(screen); }

    void ClickAt(const wxPoint& screen, wxMouseButton button = wxMOUSE_BTN_LEFT) { input.Click(screen, button); }

    // Waits until the status bar shows `text` and checks it.
    void ExpectStatus(const wxString& text)
    {
        RunEventLoopUntil([&] { return StatusText() == text; });
        EXPECT_EQ(StatusText(), text);
    }

    // Runs the steps, spaced in time, from the moment the next popup menu
    // opens; they run inside the popup's modal loop. Steps that have not run
    // when the test ends never run.
    void WhenMenuOpens(std::vector<TMySpacedSteps::Step> steps)
    {
        auto started = std::make_shared<bool>(false);
        frame->Bind(wxEVT_MENU_OPEN, [this, steps, started](wxMenuEvent& event) {
            event.Skip();
            if (!std::exchange(*started, true))
                m_steps = std::make_unique<TMySpacedSteps>(steps, 100);
        });
    }

    wxString StatusText() const { return statusBar->GetStatusText(0); }

    wxFrame* frame = nullptr;
    TMyGiveHelpManager::ToolBar* mainToolbar = nullptr;
    TMyGiveHelpManager::ToolBar* folderToolbar = nullptr;
    wxStatusBar* statusBar = nullptr;
    wxPanel* pane = nullptr;
    TMyRealInput input;

private:
    static wxPoint ToolbarPoint(wxToolBar* toolbar, int x)
    {
        return toolbar->ClientToScreen(wxPoint(x, toolbar->GetClientSize().y / 2));
    }

    // First and last x of tool `id` in the toolbar's client coordinates.
    std::pair<int, int> ToolSpan(wxToolBar* toolbar, int id)
    {
        auto& spans = m_toolSpans[toolbar];
        if (spans.empty())
            spans = SweepTools(toolbar);
        const auto found = spans.find(id);
        EXPECT_NE(found, spans.end()) << "tool " << id << " not found on the toolbar";
        return found == spans.end() ? std::make_pair(-100, -100) : found->second;
    }

    std::map<int, std::pair<int, int>> SweepTools(wxToolBar* toolbar)
    {
        // Stays bound: the fixture outlives the toolbar.
        toolbar->Bind(wxEVT_TOOL_ENTER, [this](wxCommandEvent& event) {
            m_enteredTool = event.GetInt();
            event.Skip();
        });
        std::map<int, std::pair<int, int>> spans;
        const int y = toolbar->GetClientSize().y / 2;
        for (int x = 2; x < toolbar->GetClientSize().x; x += 7) {
            input.MoveTo(toolbar->ClientToScreen(wxPoint(x, y)));
            if (m_enteredTool == wxID_ANY)
                continue;
            auto span = spans.emplace(m_enteredTool, std::make_pair(x, x)).first;
            span->second.second = x;
        }
        // Leave the toolbar so that no tool counts as entered any more.
        input.MoveTo(pane->ClientToScreen(wxPoint(pane->GetClientSize().x / 2, pane->GetClientSize().y / 2)));
        return spans;
    }

    std::map<wxToolBar*, std::map<int, std::pair<int, int>>> m_toolSpans;
    int m_enteredTool = wxID_ANY;
    std::unique_ptr<TMySpacedSteps> m_steps;
};
