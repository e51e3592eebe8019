/*
 * GUI tests of the image pane on a real canvas. They cover zoom steps, painting of elements,
 * frames and grid labels, the undo history, erase, rotation, save, align/trim and split
 * operations, option switches, wheel input, drops with inherited trims, and a picture one pixel
 * thin. The ImagePaneGui fixture installs an operation factory that picks the test operations by
 * dialog name; those operations change the construct only through the callbacks of the context
 * they were given. A test drives an operation through SetOperation, a preview, an End call and
 * SetOperation(nullptr), in that order. SliverGui runs each of its tests once upright and once
 * lying.
 */
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/filename.h>

#include <algorithm>
#include <cstring>

#include "base/TMyAppStrings.h"
#include "construct/TMyConstruct.h"
#include "image/TMyImageData.h"
#include "pane/PaneTestSupport.h"
#include "pane/TMyCanvasOperation.h"
#include "pane/TMyShowToolTip.h"
#include "pane/TMyShowTooltipDrawObj.h"
#include "platform/TMyTooltipPopup.h"
#include "settings/TMyOptionStore.h"

namespace {

const wxColour Red(200, 30, 30);
const wxColour Blue(30, 30, 200);
const wxColour Green(30, 200, 30);
// The colour the tests expect for selection frames and grid lines on the rendered and captured
// canvas.
const wxColour FrameGrey(150, 150, 150);

// Stand-ins for the align/trim and split operations: they change the
// construct only through the pane's callbacks, as the real ones do.
class TMyTestAlignTrim : public TMyAlignTrimOperation {
public:
    // Records the align and trim of each element selected at construction, so that Restore can
    // return exactly those elements to these values however many previews came between.
    explicit TMyTestAlignTrim(const TMyOperationContext& context) : m_context(context)
    {
        for (const TMyElementKey& key : context.selection) {
            const TMyImageData& element = context.construct.FindElement(key);
            m_saved.push_back({key, element.GetAlign(), element.GetTrim()});
        }
    }
    void Draw(wxDC&) override {}
    // Reports the number of selected elements as the width of sizeLimit; with two elements
    // selected, the pane reports wxSize(2, 0).
    TMyAlignTrimValues GetValues() const override { return {wxSize(int(m_saved.size()), 0), {}, {}}; }
    // For each side, a set flag in align.first or trim.first takes that side's value from the
    // matching second; other sides keep the element's current value. Each element is then changed
    // through applyAlignTrim.
    void Apply(const TMyAlignPair& align, const TMyTrimPair& trim) override
    {
        for (const Saved& saved : m_saved) {
            const TMyImageData& element = m_context.construct.FindElement(saved.key);
            TMyAlignFlags flags = element.GetAlign();
            TMyTrims trims = element.GetTrim();
            for (size_t side = 0; side < SideCount; ++side) {
                if (align.first[side])
                    flags[side] = align.second[side];
                if (trim.first[side])
                    trims[side] = trim.second[side];
            }
            m_context.applyAlignTrim(saved.key, flags, trims);
        }
    }
    // Undoes the previews by reapplying the values saved at construction through the same callback
    // as Apply.
    void Restore() override
    {
        for (const Saved& saved : m_saved)
            m_context.applyAlignTrim(saved.key, saved.align, saved.trims);
    }

private:
    // One selected element's key with the align and trim it had when the operation began.
    struct Saved {
        TMyElementKey key;
        TMyAlignFlags align;
        TMyTrims trims;
    };
    // Kept from construction; Apply and Restore act through its applyAlignTrim and never on the
    // construct directly.
    TMyOperationContext m_context;
    std::vector<Saved> m_saved;
};

class TMyTestSplit : public TMySplitOperation {
public:
    explicit TMyTestSplit(const TMyOperationContext& context) : m_context(context) {}
    void Draw(wxDC&) override {}
    // A fixed range that does not depend on the selection.
    wxSize GetSplitRange() const override { return wxSize(7, 9); }
    // Only stores the positions; nothing in the construct changes until Commit.
    void SetPositions(bool verticalOn, bool horizontalOn, int verticalPosition, int horizontalPosition) override
    {
        m_verticalOn = verticalOn;
        m_horizontalOn = horizontalOn;
        m_vertical = verticalPosition;
        m_horizontal = horizontalPosition;
    }
    // The distinct columns and rows of the selection, ascending.
    void Commit() override
    {
        std::vector<std::uint64_t> columns;
        std::vector<std::uint64_t> rows;
        for (const TMyElementKey& key : m_context.selection) {
            columns.push_back(key.first);
            rows.push_back(key.second);
        }
        // Sorting and then removing neighbouring duplicates leaves each line once. For example, a
        // selection {(0, 0), (2, 0)} gives columns {0, 2} and rows {0}.
        for (std::vector<std::uint64_t>* lines : {&columns, &rows}) {
            std::sort(lines->begin(), lines->end());
            lines->erase(std::unique(lines->begin(), lines->end()), lines->end());
        }
        // A direction that is switched off passes an empty list, so no line is cut that way.
        m_context.applySplit(m_verticalOn ? columns : std::vector<std::uint64_t>(),
                             m_horizontalOn ? rows : std::vector<std::uint64_t>(), m_vertical, m_horizontal);
    }

private:
    TMyOperationContext m_context;
    bool m_verticalOn = true;
    bool m_horizontalOn = true;
    int m_vertical = 0;
    int m_horizontal = 0;
};

// Sets up a pane whose align/trim and split dialogs build the test operations above.
class ImagePaneGui : public PaneGuiTest {
protected:
    void SetUp() override
    {
        PaneGuiTest::SetUp();
        // The factory chooses the operation by the dialog's name alone; any other dialog gets no
        // operation.
        Pane().SetOperationFactory(
            [](const TMyOperationContext& context, wxDialog* dialog) -> std::unique_ptr<TMyDrawObjBase> {
                if (dialog->GetName() == "aligntrim")
                    return std::make_unique<TMyTestAlignTrim>(context);
                if (dialog->GetName() == "split")
                    return std::make_unique<TMyTestSplit>(context);
                return nullptr;
            });
        // Both dialogs are children of the test frame, which destroys them with itself; only their
        // names matter to the factory.
        m_alignTrimDialog = new wxDialog(m_frame, wxID_ANY, "align", wxDefaultPosition, wxDefaultSize,
                                         wxDEFAULT_DIALOG_STYLE, "aligntrim");
        m_splitDialog = new wxDialog(m_frame, wxID_ANY, "split", wxDefaultPosition, wxDefaultSize,
                                     wxDEFAULT_DIALOG_STYLE, "split");
    }

    // Sets align flags on the selection as the align/trim dialog does and commits.
    void AlignSelected(const TMyAlignFlags& flags)
    {
        Pane().SetOperation(m_alignTrimDialog);
        // Every side is flagged, so every side takes its value from `flags`. The trim pair is
        // default-constructed, and Apply changes a trim only where its first flag is set.
        TMyAlignFlags all;
        for (size_t side = 0; side < SideCount; ++side)
            all[side] = true;
        // Preview first, then commit, then clear the operation: EndAlignTrim(true) commits what
        // the preview applied, and clearing the operation afterwards leaves the pane in normal
        // mode for the next step.
        Pane().PreviewAlignTrim({all, flags}, {});
        Pane().EndAlignTrim(true);
        Pane().SetOperation(nullptr);
    }

    void Split(bool verticalOn, bool horizontalOn, int vertical, int horizontal)
    {
        Pane().SetOperation(m_splitDialog);
        Pane().PreviewSplit(verticalOn, horizontalOn, vertical, horizontal);
        Pane().EndSplit(true);
        Pane().SetOperation(nullptr);
    }

    // Undoes every step and counts them; unlike HistorySteps, it leaves the history at its start,
    // with all steps available to redo.
    int UndoSteps()
    {
        int steps = 0;
        while (Pane().CanUndo()) {
            Pane().Undo();
            ++steps;
        }
        return steps;
    }

    wxDialog* m_alignTrimDialog = nullptr;
    wxDialog* m_splitDialog = nullptr;
};

TEST_F(ImagePaneGui, NewPaneIsAnEmptyCanvasAtTenPercent)
{
    // With nothing placed, the extent is only the 50-pixel margin on each side.
    EXPECT_EQ(CanvasExtent(), wxSize(100, 100));
    EXPECT_DOUBLE_EQ(Pane().GetZoom(), 0.1);
    EXPECT_TRUE(Pane().CanZoomIn());
    EXPECT_TRUE(Pane().CanZoomOut());
    EXPECT_FALSE(Pane().IsGridShown());
    EXPECT_TRUE(Pane().IsEmpty());
    EXPECT_TRUE(Pane().IsSaved());
    EXPECT_FALSE(Pane().CanUndo());
    EXPECT_FALSE(Pane().HasSelection());
    EXPECT_TRUE(Pane().GetFileName().empty());
    EXPECT_EQ(Canvas()->GetName(), "panel");
    EXPECT_EQ(Canvas()->GetBackgroundColour(), wxColour(240, 240, 240));
    // Normal mode without drops from other programs (the option is off by default).
    for (int kind : {KindShowImages, KindShowTooltip, KindDragImage, KindShowSelects, KindSelectImages})
        EXPECT_NE(Pane().FindDrawObj(kind), nullptr) << kind;
    // Drops from other programs are off by default, the grid is off and no operation is set, so
    // none of these layers exist.
    for (int kind : {KindDropFile, KindShowGrid, KindOperation})
        EXPECT_EQ(Pane().FindDrawObj(kind), nullptr) << kind;
    // Creating the pane calls none of the frame's callbacks.
    EXPECT_EQ(m_selectionCalls + m_viewCalls + m_zoomCalls, 0);
}

TEST_F(ImagePaneGui, ZoomStepsStopAtBothEndsWithoutTellingTheFrame)
{
    // From the initial 0.1, four steps in reach the last step, 0.5.
    const std::vector<double> steps{0.15, 0.20, 0.35, 0.50};
    for (size_t i = 0; i < steps.size(); ++i) {
        Pane().ZoomIn();
        EXPECT_DOUBLE_EQ(Pane().GetZoom(), steps[i]);
        EXPECT_EQ(m_zoomCalls, int(i) + 1);
    }
    EXPECT_FALSE(Pane().CanZoomIn());
    const int views = m_viewCalls;
    // At the top, ZoomIn leaves the zoom and the zoom count unchanged, but the view callback still
    // runs once.
    Pane().ZoomIn();
    EXPECT_DOUBLE_EQ(Pane().GetZoom(), 0.5);
    EXPECT_EQ(m_zoomCalls, 4);
    EXPECT_EQ(m_viewCalls, views + 1) << "the view is still updated and repainted";

    // Eight steps down from 0.5 reach the lowest step, 0.02; the zoom callback count is then 4 + 8
    // = 12.
    for (int i = 0; i < 8; ++i)
        Pane().ZoomOut();
    EXPECT_DOUBLE_EQ(Pane().GetZoom(), 0.02);
    EXPECT_FALSE(Pane().CanZoomOut());
    EXPECT_EQ(m_zoomCalls, 12);
    // Below the lowest step, nothing changes and the frame is not told.
    Pane().ZoomOut();
    EXPECT_DOUBLE_EQ(Pane().GetZoom(), 0.02);
    EXPECT_EQ(m_zoomCalls, 12);
}

TEST_F(ImagePaneGui, ZoomReloadsElementsAndTheSelectionFramesFollow)
{
    Build({{{0, 0}, Picture("a.png", Red)}, {{1, 0}, Picture("b.png", Blue)}});
    Pane().SelectAll();
    const std::set<TMyElementKey> selected = Pane().GetSelection();
    const int selectionCalls = m_selectionCalls;

    // At 10 % each 1000 x 600 picture shows as 100 x 60, so cell 0 spans x 50 to 150 and y 50 to
    // 110, and cell 1 spans x 150 to 250.
    wxImage before = RenderLayers();
    // The frame lies inside the cell: its outer pixels at the cell's edges, the
    // picture right inside it.
    EXPECT_TRUE(SameColour(before, wxPoint(51, 80), FrameGrey));
    EXPECT_TRUE(SameColour(before, wxPoint(148, 80), FrameGrey));
    EXPECT_TRUE(SameColour(before, wxPoint(56, 80), Red));

    // At 0.15, cells are 150 x 90: cell 0 spans x 50 to 200 and cell 1 spans x 200 to 350, so y 95
    // is mid-row.
    Pane().ZoomIn();
    EXPECT_EQ(Pane().FindElement({0, 0}).GetDisplayWidth(), 150);
    EXPECT_EQ(CanvasExtent(), wxSize(50 + 300 + 50, 50 + 90 + 50));
    EXPECT_EQ(Pane().GetSelection(), selected);
    EXPECT_GT(m_selectionCalls, selectionCalls);
    wxImage after = RenderLayers();
    EXPECT_TRUE(SameColour(after, wxPoint(198, 95), FrameGrey));
    // Pixel 148 was the old frame's right edge; now it must lie inside the red picture.
    EXPECT_TRUE(SameColour(after, wxPoint(148, 95), Red)) << "no frame left at the old cell size";
    EXPECT_TRUE(SameColour(after, wxPoint(201, 95), FrameGrey));
    EXPECT_TRUE(SameColour(after, wxPoint(250, 95), Blue));
}

TEST_F(ImagePaneGui, TheCanvasPaintsTheConstructAndItsFrames)
{
    Build({{{0, 0}, Picture("a.png", Red)}, {{1, 0}, Picture("b.png", Blue)}});
    Pane().SelectAll();
    Pane().SetSelectingFrameHidden(false);
    // Read from the screen, so this checks what the canvas really painted, not only what its
    // layers would draw.
    const wxImage screen = CaptureCanvas();
    ASSERT_TRUE(screen.IsOk());
    EXPECT_TRUE(SameColour(screen, wxPoint(100, 80), Red));
    EXPECT_TRUE(SameColour(screen, wxPoint(200, 80), Blue));
    EXPECT_TRUE(SameColour(screen, wxPoint(51, 80), FrameGrey));
    EXPECT_TRUE(SameColour(screen, wxPoint(20, 20), GetAppStrings().CanvasBackground));

    // Hiding the frames removes the selection layer, so the red picture shows at the pixel where
    // its frame was.
    Pane().SetSelectingFrameHidden(true);
    EXPECT_EQ(Pane().FindDrawObj(KindShowSelects), nullptr);
    EXPECT_TRUE(SameColour(CaptureCanvas(), wxPoint(51, 80), Red));
}

// The grid labels give output (full-resolution) pixels, not canvas pixels.
TEST_F(ImagePaneGui, GridLabelsAreOutputSizes)
{
    // Widths 1000 and 700 show as 100 and 70, so the columns span x 50 to 150 and 150 to 220; the
    // row is 600 high, shown as 50 to 110.
    Build({{{0, 0}, Picture("a.png", Red)}, {{1, 0}, Picture("b.png", Blue, wxSize(700, 400))}});
    Pane().ShowGrid(true);
    ASSERT_NE(Pane().FindDrawObj(KindShowGrid), nullptr);

    // The grid layer is drawn alone onto white, so any non-white pixel comes from the grid.
    wxBitmap bitmap(Canvas()->GetVirtualSize());
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        Pane().FindDrawObj(KindShowGrid)->Draw(dc);
    }
    const wxImage grid = bitmap.ConvertToImage();
    // Lines at the display edges 50, 150, 220 and 50, 110.
    for (const wxPoint& onLine : {wxPoint(50, 80), wxPoint(150, 80), wxPoint(220, 80), wxPoint(100, 50),
                                  wxPoint(100, 110), wxPoint(200, 110)})
        EXPECT_TRUE(SameColour(grid, onLine, FrameGrey)) << onLine.x << "," << onLine.y;
    // Inside a cell the grid draws nothing.
    EXPECT_TRUE(SameColour(grid, wxPoint(100, 80), *wxWHITE));

    // Compares a part of the grid's label area with the expected text drawn
    // alone in the label's rectangle (a negative alignment: at the origin).
    auto labelled = [&](const wxString& text, const wxRect& label, int align, const wxRect& compared) {
        return ShowsGridLabel(grid, text, label, align, compared, FrameGrey);
    };
    const int top = wxALIGN_BOTTOM | wxALIGN_CENTRE_HORIZONTAL | wxALIGN_CENTRE_VERTICAL;
    const int left = wxALIGN_RIGHT | wxALIGN_CENTRE_VERTICAL;
    // The compared parts leave out the grid lines and the other labels.
    const wxRect column0(50, 0, 100, 50), column1(150, 0, 70, 50), row0(0, 50, 50, 60);
    // The column label gives 1000, the output width; 100, the width on the canvas, must not match.
    EXPECT_TRUE(labelled("1000", column0, top, wxRect(51, 25, 99, 25)));
    EXPECT_FALSE(labelled("100", column0, top, wxRect(51, 25, 99, 25)));
    EXPECT_TRUE(labelled("700", column1, top, wxRect(151, 25, 69, 25)));
    EXPECT_TRUE(labelled("600", row0, left, wxRect(0, 51, 49, 59)));
    // The corner label gives the whole output: 1000 + 700 wide by the 600 row.
    EXPECT_TRUE(labelled("1700Wx600H", wxRect(0, 0, 1, 1), -1, wxRect(0, 0, 49, 20)));
}

TEST_F(ImagePaneGui, GridFollowsTheSelectingFrames)
{
    Pane().ShowGrid(true);
    EXPECT_TRUE(Pane().IsGridShown());
    // An empty construct draws no grid: the layer paints nothing.
    const wxImage empty = RenderLayers();
    EXPECT_TRUE(SameColour(empty, wxPoint(50, 50), GetAppStrings().CanvasBackground));
    EXPECT_TRUE(SameColour(empty, wxPoint(5, 5), GetAppStrings().CanvasBackground));

    // Hiding the frames also removes the grid layer, while IsGridShown stays true.
    Pane().SetSelectingFrameHidden(true);
    EXPECT_EQ(Pane().FindDrawObj(KindShowGrid), nullptr);
    Pane().ShowGrid(false);
    Pane().ShowGrid(true);
    EXPECT_TRUE(Pane().IsGridShown());
    EXPECT_EQ(Pane().FindDrawObj(KindShowGrid), nullptr) << "hidden frames keep the grid away";
    // Showing the frames again brings back both layers, because the grid flag is still on.
    Pane().SetSelectingFrameHidden(false);
    EXPECT_NE(Pane().FindDrawObj(KindShowGrid), nullptr);
    EXPECT_NE(Pane().FindDrawObj(KindShowSelects), nullptr);
    Pane().ShowGrid(false);
    EXPECT_EQ(Pane().FindDrawObj(KindShowGrid), nullptr);
}

TEST_F(ImagePaneGui, NewUndoAndRedo)
{
    // Two drops make two undo steps.
    Build({{{0, 0}, Picture("a.png", Red)}, {{1, 0}, Picture("b.png", Blue)}});
    ASSERT_FALSE(Pane().IsSaved());
    // New is a third step; undoing it brings back both elements without a selection.
    Pane().New();
    EXPECT_TRUE(Pane().IsEmpty());
    EXPECT_TRUE(Pane().IsSaved()) << "an empty construct is never modified";
    EXPECT_FALSE(Pane().HasSelection());
    EXPECT_EQ(CanvasExtent(), wxSize(100, 100));

    Pane().Undo();
    EXPECT_EQ(ElementKeys(), (std::set<TMyElementKey>{{0, 0}, {1, 0}}));
    EXPECT_FALSE(Pane().IsSaved());
    EXPECT_FALSE(Pane().HasSelection());
    // Two 100-wide cells and one 60-high row, with 50-pixel margins: 300 x 160.
    EXPECT_EQ(CanvasExtent(), wxSize(300, 160));
    Pane().Undo();
    EXPECT_EQ(ElementKeys(), (std::set<TMyElementKey>{{0, 0}}));
    Pane().Redo();
    Pane().Redo();
    EXPECT_TRUE(Pane().IsEmpty());
    EXPECT_FALSE(Pane().CanRedo());

    // New on an empty construct is still a step of its own.
    Pane().New();
    EXPECT_EQ(UndoSteps(), 4);
    EXPECT_TRUE(Pane().IsEmpty());
}

// Erasing (0, 2) and (1, 1): erasing (1, 1) first empties row 1, which moves
// (0, 2) up to (0, 1); exactly the two selected elements must go.
TEST_F(ImagePaneGui, EraseSelectedRemovesExactlyTheSelectedElements)
{
    // Picture a is placed at (0, 0), c at (1, 1) and b at (0, 2).
    const wxString a = Picture("a.png", Red), b = Picture("b.png", Blue), c = Picture("c.png", Green);
    Build({{{0, 0}, a}, {{1, 1}, c}, {{0, 2}, b}});
    Click(Centre(UniformCell(0, 2)));
    // Control held while clicking adds to the selection.
    KeyDown(WXK_CONTROL);
    Click(Centre(UniformCell(1, 1)));
    KeyUp(WXK_CONTROL);
    ASSERT_EQ(Pane().GetSelection(), (std::set<TMyElementKey>{{0, 2}, {1, 1}}));

    Pane().EraseSelected();
    EXPECT_EQ(ElementKeys(), (std::set<TMyElementKey>{{0, 0}}));
    EXPECT_EQ(Pane().FindElement({0, 0}).GetPath(), a);
    EXPECT_FALSE(Pane().HasSelection());
    // Only one 100 x 60 cell is left, with margins: 200 x 160.
    EXPECT_EQ(CanvasExtent(), wxSize(200, 160));

    // A single undo brings both back, so the erase is one step.
    Pane().Undo();
    EXPECT_EQ(Pane().FindElement({1, 1}).GetPath(), c);
    EXPECT_EQ(Pane().FindElement({0, 2}).GetPath(), b);
}

TEST_F(ImagePaneGui, RotatingElementsOfOneFileComputesOneRotation)
{
    const wxString shared = Picture("shared.png", Red);
    Build({{{0, 0}, shared}, {{1, 0}, shared}, {{2, 0}, shared}});
    // Reading the elements again in one go makes them share one display picture.
    Pane().RefreshView();
    for (std::uint64_t column : {1, 2})
        ASSERT_EQ(Pane().FindElement({column, 0}).GetDisplayImage().GetData(),
                  Pane().FindElement({0, 0}).GetDisplayImage().GetData());
    Pane().SelectAll();
    Pane().RotateSelected(true);

    const TMyImageData& first = Pane().FindElement({0, 0});
    EXPECT_EQ(first.GetRotation(), 1);
    // A quarter turn swaps the displayed 100 x 60 into 60 x 100.
    EXPECT_EQ(first.GetDisplayWidth(), 60);
    EXPECT_EQ(first.GetDisplayHeight(), 100);
    for (std::uint64_t column : {1, 2}) {
        const TMyImageData& other = Pane().FindElement({column, 0});
        EXPECT_EQ(other.GetRotation(), 1);
        EXPECT_EQ(other.GetDisplayImage().GetData(), first.GetDisplayImage().GetData()) << column;
    }
    EXPECT_EQ(Pane().GetSelection().size(), 3u) << "the selection stays";
    // Three columns of 60 and a row of 100, with margins.
    EXPECT_EQ(CanvasExtent(), wxSize(50 + 180 + 50, 50 + 100 + 50));

    // Rotating the other way takes the rotation from 1 back to 0; undoing that restores 1.
    Pane().RotateSelected(false);
    EXPECT_EQ(Pane().FindElement({2, 0}).GetRotation(), 0);
    Pane().Undo();
    EXPECT_EQ(Pane().FindElement({2, 0}).GetRotation(), 1);
}

// Loads and decodes a file. A failure is recorded but the test goes on with an invalid image,
// which the callers' size asserts then stop.
wxImage Decoded(const wxString& path)
{
    wxImage image;
    EXPECT_TRUE(image.LoadFile(path)) << path;
    return image;
}

TEST_F(ImagePaneGui, SaveWritesTheConstructAtFullResolution)
{
    Build({{{0, 0}, Picture("a.png", Red)}, {{1, 0}, Picture("b.png", Blue, wxSize(700, 400))}});
    // A path in a directory that does not exist.
    const wxString missingDir = m_files.File("missing") + wxFILE_SEP_PATH + "out.png";
    const int views = m_viewCalls;
    EXPECT_FALSE(Pane().Save(missingDir));
    EXPECT_FALSE(Pane().Save(m_files.File("out.unknownextension")));
    EXPECT_FALSE(Pane().IsSaved());
    EXPECT_TRUE(Pane().GetFileName().empty());
    // Failed saves leave the pane unsaved, without a file name, and do not tell the frame.
    EXPECT_EQ(m_viewCalls, views);

    const wxString path = m_files.File("out.png");
    ASSERT_TRUE(Pane().Save(path));
    EXPECT_TRUE(Pane().IsSaved());
    EXPECT_EQ(Pane().GetFileName(), path);
    // The output directory ends with a separator.
    EXPECT_EQ(Pane().GetOutputDir(), m_files.Path() + wxFILE_SEP_PATH);
    EXPECT_EQ(m_viewCalls, views + 1);

    const wxImage out = Decoded(path);
    // The output is 1000 + 700 wide, and as high as the taller picture, 600.
    ASSERT_EQ(out.GetSize(), wxSize(1700, 600));
    EXPECT_TRUE(SameColour(out, wxPoint(0, 0), Red));
    EXPECT_TRUE(SameColour(out, wxPoint(999, 599), Red));
    // The 400-high blue picture is centred in the 600 row, covering rows 100 to 499; the
    // background colour is above it, at y 50.
    EXPECT_TRUE(SameColour(out, wxPoint(1000, 100), Blue));
    EXPECT_TRUE(SameColour(out, wxPoint(1699, 499), Blue));
    // The shorter element is centred in its row on the background colour.
    EXPECT_TRUE(SameColour(out, wxPoint(1300, 50), GetOptionStore().BackgroundColor()));

    // Undoing after the save marks the construct modified; redoing back to the saved state marks
    // it saved again.
    Pane().Undo();
    EXPECT_FALSE(Pane().IsSaved());
    Pane().Redo();
    EXPECT_TRUE(Pane().IsSaved());
}

TEST_F(ImagePaneGui, AlignTrimPreviewsWithoutAStepAndCommitsOrRestores)
{
    // Column 0 holds a 1000 x 600 picture in row 0 and a 600 x 600 picture in row 1.
    Build({{{0, 0}, Picture("a.png", Red)}, {{0, 1}, Picture("b.png", Blue, wxSize(600, 600))}});
    Pane().SelectAll();
    EXPECT_EQ(Pane().GetAlignTrimValues().sizeLimit, wxSize(0, 0)) << "no operation yet";
    Pane().SetOperation(m_alignTrimDialog);
    ASSERT_NE(Pane().FindDrawObj(KindOperation), nullptr);
    // Two elements are selected, so the test operation reports 2.
    EXPECT_EQ(Pane().GetAlignTrimValues().sizeLimit, wxSize(2, 0));
    EXPECT_EQ(Pane().GetSplitRange(), wxSize(0, 0)) << "not a split";

    TMyAlignFlags west;
    west.West() = true;
    // West is the fourth value here, as GetTrim().West() reads 100 below.
    TMyTrims trims(0, 0, 0, 100);
    Pane().PreviewAlignTrim({west, west}, {west, trims});
    EXPECT_EQ(Pane().FindElement({0, 1}).GetTrim().West(), 100);
    EXPECT_TRUE(Pane().FindElement({0, 1}).GetAlign().West());
    // Trimming 100 from the west of the widest element makes the column 900 wide.
    EXPECT_EQ(Pane().GetColumnWidth(0), 900);
    // Cancelling calls Restore, so trim and width return to their old values.
    Pane().EndAlignTrim(false);
    EXPECT_EQ(Pane().GetSelection().size(), 2u) << "the selection stays";
    EXPECT_EQ(Pane().FindElement({0, 1}).GetTrim(), TMyTrims());
    EXPECT_EQ(Pane().GetColumnWidth(0), 1000);
    EXPECT_EQ(UndoSteps(), 2) << "cancelling records nothing";

    // Redoing the two drops puts the history back at its end before the committed run.
    Pane().Redo();
    Pane().Redo();
    Pane().PreviewAlignTrim({west, west}, {west, trims});
    Pane().EndAlignTrim(true);
    Pane().SetOperation(nullptr);
    EXPECT_EQ(Pane().FindElement({0, 0}).GetTrim().West(), 100);
    // The commit is one step; undoing it returns the west trim to 0.
    Pane().Undo();
    EXPECT_EQ(Pane().FindElement({0, 0}).GetTrim().West(), 0);
}

TEST_F(ImagePaneGui, SplitKeepsBothHalvesSelected)
{
    const wxString path = Picture("a.png", Red);
    // Three elements, each 1000 wide, are placed in columns 0 to 2.
    Build({{{0, 0}, path}, {{1, 0}, path}, {{2, 0}, path}});
    Click(Centre(UniformCell(0, 0)));
    KeyDown(WXK_CONTROL);
    Click(Centre(UniformCell(2, 0)));
    KeyUp(WXK_CONTROL);
    EXPECT_EQ(Pane().GetSplitRange(), wxSize(0, 0)) << "no operation yet";
    // Columns 0 and 2 each split into halves of 500, which become columns 0 and 1 and columns 3
    // and 4; the old column 1 becomes column 2, keeps 1000, and is not selected.
    Split(true, false, 0, 0);
    EXPECT_EQ(ElementKeys(), (std::set<TMyElementKey>{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}));
    EXPECT_EQ(Pane().GetSelection(), (std::set<TMyElementKey>{{0, 0}, {1, 0}, {3, 0}, {4, 0}}));
    for (std::uint64_t column : {0, 1, 3, 4})
        EXPECT_EQ(Pane().GetColumnWidth(column), 500) << column;
    EXPECT_EQ(Pane().GetColumnWidth(2), 1000);
}

// A split that leaves the last column empty keeps the empty half selected; the
// layout does not count that column, so its frame, its width and the next
// split all see a cell of size 0.
TEST_F(ImagePaneGui, SplitThatEmptiesTheLastColumn)
{
    // Red on the left half and blue on the right, so the saved output shows whether the halves
    // kept their places.
    wxImage halves(1000, 600, false);
    halves.SetRGB(wxRect(0, 0, 500, 600), Red.Red(), Red.Green(), Red.Blue());
    halves.SetRGB(wxRect(500, 0, 500, 600), Blue.Red(), Blue.Green(), Blue.Blue());
    const wxString path = m_files.File("halves.png");
    ASSERT_TRUE(halves.SaveFile(path, wxBITMAP_TYPE_PNG));
    Build({{{0, 0}, path}});
    Pane().SelectAll();
    TMyAlignFlags west;
    west.West() = true;
    AlignSelected(west);

    // The cut lies at the element's right edge: it stays whole in column 0.
    Split(true, false, 500, 0);
    EXPECT_EQ(ElementKeys(), (std::set<TMyElementKey>{{0, 0}}));
    EXPECT_EQ(Pane().GetSelection(), (std::set<TMyElementKey>{{0, 0}, {1, 0}}));
    // The selected but empty column 1 adds nothing to the extent: 200 x 160 is one 100-wide cell
    // plus margins.
    EXPECT_EQ(Pane().GetColumnWidth(1), 0);
    EXPECT_EQ(CanvasExtent(), wxSize(200, 160));
    EXPECT_FALSE(Pane().GetElementGeometry({1, 0}));
    const wxImage frames = RenderLayers();
    // The frame of cell 0 still ends at its right edge, and no frame is drawn for the empty cell
    // beside it.
    EXPECT_TRUE(SameColour(frames, wxPoint(148, 80), FrameGrey));
    EXPECT_TRUE(SameColour(frames, wxPoint(160, 80), GetAppStrings().CanvasBackground));

    // The next split covers columns 0 and 1; column 1 has no extent.
    Split(true, false, 0, 0);
    EXPECT_EQ(ElementKeys(), (std::set<TMyElementKey>{{0, 0}, {1, 0}}));
    EXPECT_EQ(Pane().GetSelection(), (std::set<TMyElementKey>{{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
    EXPECT_EQ(Pane().GetColumnWidth(0), 500);
    EXPECT_EQ(Pane().GetColumnWidth(1), 500);
    RenderLayers();

    const wxString out = m_files.File("out.png");
    ASSERT_TRUE(Pane().Save(out));
    const wxImage written = Decoded(out);
    // The two splits still write the picture whole, with the red and blue boundary at x 500.
    ASSERT_EQ(written.GetSize(), wxSize(1000, 600));
    EXPECT_TRUE(SameColour(written, wxPoint(499, 300), Red));
    EXPECT_TRUE(SameColour(written, wxPoint(500, 300), Blue));
    EXPECT_EQ(UndoSteps(), 4) << "one drop, one align, two splits";
}

TEST_F(ImagePaneGui, ApplyOptionsSwitchesDropsFromOtherPrograms)
{
    ASSERT_EQ(Pane().FindDrawObj(KindDropFile), nullptr);
    // Turning the option on and applying it adds both the drop layer and the canvas's drop target.
    ASSERT_TRUE(GetOptionStore().SetOption(GetAppStrings().ValDropFileAcceptFromOthers, 1));
    Pane().ApplyOptions();
    EXPECT_NE(Pane().FindDrawObj(KindDropFile), nullptr);
    EXPECT_NE(Canvas()->GetDropTarget(), nullptr);
    // While the option is on, turning file drops off does not remove the drop layer.
    Pane().EnableFileDrop(false);
    EXPECT_NE(Pane().FindDrawObj(KindDropFile), nullptr) << "the option keeps it";

    ASSERT_TRUE(GetOptionStore().SetOption(GetAppStrings().ValDropFileAcceptFromOthers, 0));
    Pane().ApplyOptions();
    EXPECT_EQ(Pane().FindDrawObj(KindDropFile), nullptr);
    EXPECT_EQ(Canvas()->GetDropTarget(), nullptr);
    // With the option off, EnableFileDrop alone switches the drop target on and off.
    Pane().EnableFileDrop(true);
    EXPECT_NE(Canvas()->GetDropTarget(), nullptr);
    Pane().EnableFileDrop(false);
    EXPECT_EQ(Canvas()->GetDropTarget(), nullptr);
}

// The wheel with Control zooms one step per notch; without it the canvas scrolls.
TEST_F(ImagePaneGui, ControlWheelZoomsAndThePlainWheelScrolls)
{
    // Counts the wheel events that reach the canvas and runs the event loop until a new one
    // arrives, so each notch is handled before the next check. X button 4 is the wheel up and
    // button 5 is the wheel down.
    auto wheel = [this](bool up) {
        const int before = m_events.Count(wxEVT_MOUSEWHEEL);
        // Windows must stay enabled while xdotool runs, or they get no input.
        ASSERT_EQ(wxExecute(up ? "xdotool click 4" : "xdotool click 5", wxEXEC_SYNC | wxEXEC_NODISABLE), 0);
        ASSERT_TRUE(RunEventLoopUntil([&] { return m_events.Count(wxEVT_MOUSEWHEEL) > before; }));
    };
    MoveTo(wxPoint(60, 60));
    KeyDown(WXK_CONTROL);
    wheel(true);
    // With nothing placed, the wheel does not zoom and the frame is not told.
    EXPECT_DOUBLE_EQ(Pane().GetZoom(), 0.1) << "an empty construct does not zoom";
    EXPECT_EQ(m_zoomCalls, 0);
    KeyUp(WXK_CONTROL);

    Build({{{0, 0}, Picture("a.png", Red)}, {{0, 1}, Picture("b.png", Blue)}, {{0, 2}, Picture("c.png", Green)}});
    KeyDown(WXK_CONTROL);
    wheel(true);
    EXPECT_DOUBLE_EQ(Pane().GetZoom(), 0.15);
    wheel(false);
    EXPECT_DOUBLE_EQ(Pane().GetZoom(), 0.1);
    // From 0.1, four notches reach 0.5 and the fifth is refused.
    for (int i = 0; i < 5; ++i)
        wheel(true);
    EXPECT_DOUBLE_EQ(Pane().GetZoom(), 0.5) << "stops at the last step";
    // One up, one down, and four accepted ups make 6 calls.
    EXPECT_EQ(m_zoomCalls, 6);
    KeyUp(WXK_CONTROL);

    // Scrolling needs content taller than the client: three rows of 600 at 0.5 are 900 pixels plus
    // margins.
    ASSERT_GT(Canvas()->GetVirtualSize().y, Canvas()->GetClientSize().y);
    EXPECT_EQ(Canvas()->GetViewStart().y, 0);
    // Without Control, the wheel scrolls instead of zooming.
    wheel(false);
    EXPECT_GT(Canvas()->GetViewStart().y, 0);
    EXPECT_DOUBLE_EQ(Pane().GetZoom(), 0.5);
}

TEST_F(ImagePaneGui, InheritedTrimsThatDoNotFitFailTheDrop)
{
    Build({{{0, 0}, Picture("a.png", Red)}});
    Pane().SelectAll();
    Pane().SetOperation(m_alignTrimDialog);
    TMyAlignFlags sides;
    sides.West() = sides.East() = true;
    // Trims of 300 on the west and east of the 1000-wide picture leave a column 400 wide.
    Pane().PreviewAlignTrim({TMyAlignFlags(), TMyAlignFlags()}, {sides, TMyTrims(0, 300, 0, 300)});
    Pane().EndAlignTrim(true);
    Pane().SetOperation(nullptr);
    ASSERT_EQ(Pane().GetColumnWidth(0), 400);
    ASSERT_TRUE(GetOptionStore().SetOption(GetAppStrings().ValDropFileInheritProperty, 1));
    const int steps = HistorySteps();

    // At 10 % the 400-wide column spans display x 50 to 90, so (70, 70) hits cell 0. The dropped
    // picture inherits trims of 600, more than its width of 500, so the drop fails and changes
    // neither the element nor the history.
    EXPECT_FALSE(DropAt(wxPoint(70, 70), Picture("tiny.png", Blue, wxSize(500, 100))));
    ASSERT_EQ(m_messages.messages.size(), 1u);
    EXPECT_EQ(m_messages.messages[0], "Failed to get image.");
    EXPECT_EQ(Pane().FindElement({0, 0}).GetPath(), m_files.File("a.png"));
    EXPECT_EQ(Pane().FindElement({0, 0}).GetTrim(), TMyTrims(0, 300, 0, 300));
    EXPECT_EQ(HistorySteps(), steps);

    // An 800-wide picture fits: 800 - 600 leaves a column 200 wide, with the trims kept.
    EXPECT_TRUE(DropAt(wxPoint(70, 70), Picture("wide.png", Blue, wxSize(800, 100))));
    EXPECT_EQ(Pane().FindElement({0, 0}).GetTrim(), TMyTrims(0, 300, 0, 300));
    EXPECT_EQ(Pane().GetColumnWidth(0), 200);
}

// An empty construct takes a drop anywhere on the canvas into its first cell.
TEST_F(ImagePaneGui, ADropOnAnEmptyConstructLandsAtTheFirstCell)
{
    const wxString path = Picture("a.png", Red);
    // Far outside any cell, yet the picture lands at (0, 0).
    EXPECT_TRUE(DropAt(wxPoint(700, 500), path));
    EXPECT_EQ(ElementKeys(), (std::set<TMyElementKey>{{0, 0}}));
    EXPECT_EQ(Pane().GetSelection(), (std::set<TMyElementKey>{{0, 0}}));
    EXPECT_EQ(CanvasExtent(), wxSize(200, 160));
    EXPECT_FALSE(Pane().IsSaved());
    // The drop selects the new element and tells the frame about it exactly once.
    EXPECT_EQ(m_selectionCalls, 1);
}

// A picture one pixel thin and 300000 long, lying in either direction. At
// the initial 10 % it shows as a line of one pixel by 30000; scaling its long
// side crashed the toolkit's box averaging.
class SliverGui : public PaneGuiTest, public ::testing::WithParamInterface<wxSize> {
protected:
    bool Upright() const { return GetParam().x == 1; }
    // 300000 pixels at the initial 10 % show as 30000.
    wxSize Shown() const { return Upright() ? wxSize(1, 30000) : wxSize(30000, 1); }
    // The display point `along` the shown line and `across` from the edge it is drawn at.
    wxPoint At(int across, int along) const
    {
        return Upright() ? wxPoint(50 + across, 50 + along) : wxPoint(50 + along, 50 + across);
    }
    // The layout takes a cell's points right of its left edge up to its right
    // edge (and likewise downwards): the line drawn at 50 is hit at 51.
    wxPoint Hit(int along) const { return At(1, along + 1); }

    // Compares only the RGB bytes, three per pixel, so alpha is ignored; the sizes are checked
    // first so that the comparison stays inside both buffers.
    static bool SamePixels(const wxImage& a, const wxImage& b)
    {
        return a.IsOk() && b.IsOk() && a.GetSize() == b.GetSize() &&
               std::memcmp(a.GetData(), b.GetData(), size_t(a.GetWidth()) * a.GetHeight() * 3) == 0;
    }

    // Joins the popup's lines with no separator.
    static wxString TipText(const TMyShowToolTip& tip)
    {
        wxString text;
        for (const wxString& line : tip.GetPopup().GetLines())
            text += line;
        return text;
    }
};

TEST_P(SliverGui, DroppedAtTenPercentItIsShownHitTippedAndSavedWhole)
{
    ASSERT_DOUBLE_EQ(Pane().GetZoom(), 0.1);
    // Stripes of ten pixels: each shown pixel averages exactly one stripe.
    const wxImage picture = StripedPicture(GetParam(), 10);
    const wxString path = m_files.File("sliver.png");
    ASSERT_TRUE(picture.SaveFile(path, wxBITMAP_TYPE_PNG));

    const TMyFileDrag drag = DragFileFromAnotherWindow(path, wxPoint(300, 300));
    EXPECT_EQ(drag.result, wxDragCopy);
    const TMyImageData& element = Pane().FindElement({0, 0});
    ASSERT_TRUE(element);
    EXPECT_EQ(element.GetPath(), path);
    // Each shown pixel averages one whole stripe, so the displayed picture equals stripes one
    // pixel long.
    EXPECT_TRUE(SamePixels(element.GetDisplayImage(), StripedPicture(Shown(), 1)));
    // The shown line plus the 50-pixel margin on each side.
    EXPECT_EQ(CanvasExtent(), Shown() + wxSize(100, 100));

    const wxImage screen = CaptureCanvas();
    ASSERT_TRUE(screen.IsOk());
    // Each point on the line shows its own stripe, with the background on both sides of it.
    for (int along : {0, 1, 77, 599}) {
        EXPECT_TRUE(SameColour(screen, At(0, along), StripeColour(along))) << along;
        for (int beside : {-1, 1})
            EXPECT_TRUE(SameColour(screen, At(beside, along), GetAppStrings().CanvasBackground)) << along;
    }

    auto* tooltip = dynamic_cast<TMyShowTooltip*>(Pane().FindDrawObj(KindShowTooltip));
    ASSERT_NE(tooltip, nullptr);
    const TMyShowToolTip& tip = tooltip->GetToolTip();
    // Two moves on the line, then waiting up to twice the initial delay for the popup.
    MoveTo(Hit(400));
    MoveTo(Hit(401));
    ASSERT_TRUE(RunEventLoopUntil([&] { return tip.GetPopup().IsShown(); }, GetAppStrings().TooltipInitialDelay * 2));
    EXPECT_EQ(TipText(tip), path);
    // A point two pixels off the line hides the tip.
    MoveTo(At(2, 401));
    EXPECT_FALSE(tip.GetPopup().IsShown());

    // Across 0 is the line's own edge and across 2 is beside it; the layout hits neither.
    for (int miss : {0, 2}) {
        Click(At(miss, 300));
        EXPECT_FALSE(Pane().HasSelection()) << miss;
    }
    Click(Hit(300));
    EXPECT_EQ(Pane().GetSelection(), (std::set<TMyElementKey>{{0, 0}}));

    const wxString out = m_files.File("out.png");
    ASSERT_TRUE(Pane().Save(out));
    // The save writes the picture at full resolution, byte for byte.
    EXPECT_TRUE(SamePixels(wxImage(out, wxBITMAP_TYPE_PNG), picture));
}

// Each test runs upright and lying, named by whether the width is 1.
INSTANTIATE_TEST_SUITE_P(BothWays, SliverGui, ::testing::Values(wxSize(1, 300000), wxSize(300000, 1)),
                         [](const ::testing::TestParamInfo<wxSize>& info) {
                             return info.param.x == 1 ? std::string("Upright") : std::string("Lying");
                         });

} // namespace
