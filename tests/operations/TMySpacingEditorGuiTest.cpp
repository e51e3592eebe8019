// The "Spacing" command on a real image pane: the dialog previews what is
// typed into it, OK keeps it as one history step, Cancel shows the construct
// as before, and "Same for both gutters" ties the row gutter to the column
// gutter.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/spinctrl.h>
#include <wx/uiaction.h>

#include "../construct/ConstructTestSupport.h"
#include "operations/NMyOperationCommands.h"
#include "operations/OperationTestSupport.h"
#include "operations/TMyDialogAlignTrim.h"
#include "operations/TMyDialogSpacing.h"
#include "operations/TMyDialogSplit.h"
#include "support/GuiTestSupport.h"

namespace {

const wxColour Red(200, 30, 30);
const wxColour Blue(30, 30, 200);

class SpacingEditorTest : public PaneGuiTest {
protected:
    void SetUp() override
    {
        PaneGuiTest::SetUp();
        wxTheApp->SetTopWindow(m_frame);
        Build({{{0, 0}, Picture("a.png", Red)}, {{1, 0}, Picture("b.png", Blue, wxSize(800, 500))}});
    }

    void TearDown() override
    {
        wxTheApp->SetTopWindow(nullptr);
        PaneGuiTest::TearDown();
    }

    bool RunSpacing(const std::function<void(int& closeId)>& script)
    {
        return RunScripted(
            [this] {
                return NMyOperationCommands::RunSpacing(Pane(), [this](wxDialog* dialog) {
                    m_dialog = dialog;
                    Pane().SetOperation(dialog);
                });
            },
            m_dialog, script);
    }

    TMyDialogSpacing& Dialog() { return dynamic_cast<TMyDialogSpacing&>(*m_dialog); }

    // Types `value` into a spin control and leaves it, as a user does; the
    // pane shows it once the spacing has it.
    void Type(wxSpinCtrl* spin, int value, int TMySpacing::*field)
    {
        m_input.ClickOn(spin);
        ASSERT_TRUE(RunEventLoopUntil([&] { return wxWindow::FindFocus() == spin; }));
        spin->SetSelection(-1, -1);
        wxUIActionSimulator().Text(wxString::Format("%d", value));
        m_input.Key(WXK_TAB);
        ASSERT_TRUE(RunEventLoopUntil([&] { return Pane().GetSpacing().*field == value; }))
            << "the pane never previewed " << value;
    }

    // Sets the construct's spacing as one step, outside the dialog.
    void Keep(const TMySpacing& spacing)
    {
        const TMySpacing before = Pane().GetSpacing();
        Pane().PreviewSpacing(spacing);
        Pane().EndSpacing(before, true);
    }

    wxDialog* m_dialog = nullptr;
    TMyRealInput m_input;
};

TEST_F(SpacingEditorTest, OkKeepsWhatWasTypedAsOneStep)
{
    const int steps = HistorySteps();
    const wxSize plain = CanvasExtent();
    const bool ok = RunSpacing([&](int& closeId) {
        EXPECT_EQ(Pane().FindDrawObj(KindSelectImages), nullptr) << "operation mode";
        EXPECT_TRUE(Dialog().CheckBoxSpacingSameGutters->GetValue()) << "checked at first use";
        EXPECT_FALSE(Dialog().SpinCtrlSpacingRows->IsEnabled());
        Type(Dialog().SpinCtrlSpacingColumns, 120, &TMySpacing::columns);
        EXPECT_EQ((TMySpacing{120, 120, 0}), Pane().GetSpacing()) << "the row gutter follows";
        EXPECT_EQ(120, Dialog().SpinCtrlSpacingRows->GetValue());

        m_input.ClickOn(Dialog().CheckBoxSpacingSameGutters);
        ASSERT_TRUE(RunEventLoopUntil([&] { return Dialog().SpinCtrlSpacingRows->IsEnabled(); }));
        Type(Dialog().SpinCtrlSpacingRows, 80, &TMySpacing::rows);
        Type(Dialog().SpinCtrlSpacingMargin, 200, &TMySpacing::margin);
        EXPECT_EQ((TMySpacing{120, 80, 200}), Pane().GetSpacing());
        // At 10 %: 12 between the columns, a margin of 20 on each side.
        EXPECT_EQ(plain + wxSize(12 + 40, 40), CanvasExtent()) << "previewed on the canvas";
        closeId = wxID_OK;
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ((TMySpacing{120, 80, 200}), Pane().GetSpacing());
    EXPECT_EQ(steps + 1, HistorySteps());
    EXPECT_NE(Pane().FindDrawObj(KindSelectImages), nullptr) << "normal mode again";
    Pane().Undo();
    EXPECT_EQ(TMySpacing(), Pane().GetSpacing());
    EXPECT_EQ(plain, CanvasExtent());
    Pane().Redo();
    EXPECT_EQ((TMySpacing{120, 80, 200}), Pane().GetSpacing());
}

// A zoom while the dialog previews changes nothing of that either.
TEST_F(SpacingEditorTest, CancelShowsTheConstructAsBeforeAndRecordsNothing)
{
    Keep(TMySpacing{50, 50, 50});
    const int steps = HistorySteps();
    const wxSize before = CanvasExtent();
    const bool ok = RunSpacing([&](int&) {
        EXPECT_EQ(50, Dialog().SpinCtrlSpacingMargin->GetValue());
        Type(Dialog().SpinCtrlSpacingMargin, 300, &TMySpacing::margin);
        Pane().ZoomIn();
        EXPECT_EQ((TMySpacing{50, 50, 300}), Pane().GetSpacing()) << "the zoom keeps the preview";
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ((TMySpacing{50, 50, 50}), Pane().GetSpacing());
    Pane().ZoomOut();
    EXPECT_EQ(before, CanvasExtent());
    EXPECT_EQ(steps, HistorySteps());
    Pane().Undo();
    EXPECT_EQ(TMySpacing(), Pane().GetSpacing());
    Pane().Redo();
    EXPECT_EQ((TMySpacing{50, 50, 50}), Pane().GetSpacing()) << "the recorded step kept its spacing";
}

TEST_F(SpacingEditorTest, OkWithoutAChangeRecordsNothing)
{
    Keep(TMySpacing{3, 3, 0});
    const int steps = HistorySteps();
    EXPECT_TRUE(RunSpacing([&](int& closeId) { closeId = wxID_OK; }));
    EXPECT_EQ((TMySpacing{3, 3, 0}), Pane().GetSpacing());
    EXPECT_EQ(steps, HistorySteps());
}

// A construct whose gutters differ opens with the box clear, whatever was
// stored, so that opening the dialog changes nothing; checking the box then
// makes the row gutter the column gutter at once.
TEST_F(SpacingEditorTest, DifferentGuttersOpenWithTheBoxClear)
{
    Keep(TMySpacing{40, 60, 0});
    RunSpacing([&](int& closeId) {
        EXPECT_FALSE(Dialog().CheckBoxSpacingSameGutters->GetValue());
        EXPECT_TRUE(Dialog().SpinCtrlSpacingRows->IsEnabled());
        EXPECT_EQ(40, Dialog().SpinCtrlSpacingColumns->GetValue());
        EXPECT_EQ(60, Dialog().SpinCtrlSpacingRows->GetValue());
        EXPECT_EQ((TMySpacing{40, 60, 0}), Pane().GetSpacing());
        m_input.ClickOn(Dialog().CheckBoxSpacingSameGutters);
        ASSERT_TRUE(RunEventLoopUntil([&] { return Pane().GetSpacing().rows == 40; }));
        EXPECT_FALSE(Dialog().SpinCtrlSpacingRows->IsEnabled());
        closeId = wxID_OK;
    });
    EXPECT_EQ((TMySpacing{40, 40, 0}), Pane().GetSpacing());
}

// A split cuts the cells of a column where the dialog shows it, whatever the
// gutters beside them; the two halves get a gutter of their own. (A picture
// hugging the west side is cut by the cell's width, so a gutter counted in
// would move the cut.)
TEST_F(SpacingEditorTest, ASplitCutsTheCellsNotTheGutters)
{
    Keep(TMySpacing{120, 0, 0});
    Pane().SelectAll();
    const auto onDialog = [this](wxDialog* dialog) {
        m_dialog = dialog;
        Pane().SetOperation(dialog);
    };
    ASSERT_TRUE(RunScripted([&] { return NMyOperationCommands::RunAlignTrim(Pane(), onDialog); }, m_dialog,
                            [&](int& closeId) {
                                auto& alignTrim = dynamic_cast<TMyDialogAlignTrim&>(*m_dialog);
                                m_input.ClickOn(alignTrim.CheckBoxAlignWest);
                                ASSERT_TRUE(RunEventLoopUntil(
                                    [&] { return Pane().FindElement({0, 0}).GetAlign().West(); }));
                                closeId = wxID_OK;
                            }));
    ASSERT_TRUE(RunScripted([&] { return NMyOperationCommands::RunSplit(Pane(), onDialog); }, m_dialog,
                            [&](int& closeId) {
                                auto& split = dynamic_cast<TMyDialogSplit&>(*m_dialog);
                                m_input.ClickOn(split.CheckBoxSplitHorizontal);
                                ASSERT_TRUE(
                                    RunEventLoopUntil([&] { return !split.CheckBoxSplitHorizontal->GetValue(); }));
                                closeId = wxID_OK;
                            }));
    // 1000 and 800 wide, each cut in halves at its cell's centre.
    const int widths[] = {500, 500, 400, 400};
    for (std::uint64_t column = 0; column < 4; ++column)
        EXPECT_EQ(widths[column], Pane().GetColumnWidth(column)) << column;
}

} // namespace
