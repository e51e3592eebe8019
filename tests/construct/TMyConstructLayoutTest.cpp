/*
 * Tests how TMyConstructLayout turns a construct's elements into column and row edges, canvas and
 * picture sizes, cell rectangles, hit tests and drop targets. It also covers
 * TMyLayoutLines::Extent, TMySpacing::FromText and TMyConstructLayout::PlaceInCell. Each fixture
 * test fills m_construct through Put and may change zoom, spacing or trims, then calls
 * m_layout.Update before querying, because the queries answer from the last update. At zoom 1 the
 * display edges are the output edges shifted by a 50-pixel canvas margin, and a line is as wide or
 * high as its largest trimmed element.
 */
#include <gtest/gtest.h>

#include "ConstructTestSupport.h"

namespace {

using Key = TMyElementKey;

class LayoutTest : public ::testing::Test, protected TMyConstructFixtureBase {
protected:
    // Columns 100, 0 (empty) and 30 wide; rows 80 and 40 high; display origin 50.
    void MakeSparseGrid()
    {
        // Column 0 takes the 100 of a over the 60 of b, column 1 holds nothing and is 0 wide, and
        // column 2 is 30. Row 0 takes the 80 of a over the 20 of c, and row 1 is 40.
        Put(WritePattern(m_dir, "a.png", 100, 80, 1), {0, 0});
        Put(WritePattern(m_dir, "b.png", 60, 40, 2), {0, 1});
        Put(WritePattern(m_dir, "c.png", 30, 20, 3), {2, 0});
        m_layout.Update(m_construct);
    }
};

TEST_F(LayoutTest, EmptyConstructHasOnlyOriginsAndOneVirtualCell)
{
    m_layout.Update(m_construct);
    EXPECT_EQ(std::vector<int>{50}, m_layout.GetDisplayColumnEdges());
    EXPECT_EQ(std::vector<int>{50}, m_layout.GetDisplayRowEdges());
    EXPECT_EQ(std::vector<int>{0}, m_layout.GetOutputColumnEdges());
    EXPECT_EQ(std::vector<int>{0}, m_layout.GetOutputRowEdges());
    // Without elements the canvas is only the two 50-pixel margins. Every point maps to key (0,
    // 0), with a drop rectangle covering a fixed 2000 x 2000 area and no cell to hit.
    EXPECT_EQ(wxSize(100, 100), m_layout.CanvasSize());
    for (const wxPoint point : {wxPoint(0, 0), wxPoint(50, 50), wxPoint(51, 51), wxPoint(700, 3)}) {
        EXPECT_EQ(wxRect(0, 0, 2000, 2000), m_layout.DropCellRect(point));
        const auto [key, flags] = m_layout.DropCellAt(point);
        EXPECT_EQ(Key(0, 0), key);
        EXPECT_EQ(TMyInsertFlags(false, false), flags);
        EXPECT_FALSE(m_layout.CellAt(point));
    }
}

TEST_F(LayoutTest, EdgesFollowTheWidestElementOfEachLine)
{
    MakeSparseGrid();
    EXPECT_EQ((std::vector<int>{50, 150, 150, 180}), m_layout.GetDisplayColumnEdges());
    EXPECT_EQ((std::vector<int>{50, 130, 170}), m_layout.GetDisplayRowEdges());
    EXPECT_EQ((std::vector<int>{0, 100, 100, 130}), m_layout.GetOutputColumnEdges());
    EXPECT_EQ((std::vector<int>{0, 80, 120}), m_layout.GetOutputRowEdges());
    // The canvas is the last edges plus the 50-pixel margin: 180 + 50 by 170 + 50.
    EXPECT_EQ(wxSize(230, 220), m_layout.CanvasSize());
}

TEST(LineExtent, TheCellsExtentAndZeroPastTheLast)
{
    struct Case {
        TMyLayoutLines lines;
        std::uint64_t line;
        int expected;
    };
    // Each TMyLayoutLines holds the edges, the extent of each line and an end. Extent returns a
    // line's stored extent and 0 for any index past the last one. In spaced, the edge 112 lies a
    // 12-pixel gutter past column 0, whose extent stays 100.
    const TMyLayoutLines sparse{{50, 150, 150, 180}, {100, 0, 30}, 230};
    const TMyLayoutLines spaced{{0, 112, 112, 142}, {100, 0, 30}, 142};
    const Case cases[] = {
        {sparse, 0, 100},         {sparse, 1, 0}, // an empty column between two
        {sparse, 2, 30},          {sparse, 3, 0},
        {spaced, 0, 100},                                      // the gutter after it is not part of it
        {spaced, 1, 0},           {{{0}, {}, 0}, 0, 0},        // no column at all
        {{{0, 7}, {7}, 7}, 1, 0}, {{{0, 7}, {7}, 7}, 1000, 0}, // far past the last edge
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, c.lines.Extent(c.line)) << "line " << c.line;
}

TEST_F(LayoutTest, TrimsChangeTheOutputAndDisplayEdges)
{
    Put(WritePattern(m_dir, "a.png", 100, 80, 1), {0, 0}, TMyAlignFlags(), TMyTrims(-10, 5, 0, -10));
    m_construct.SetZoom(0.5);
    m_layout.Update(m_construct);
    // Output sizes use the trims at full resolution: 100 - 5 + 10 = 105 wide and 80 + 10 - 0 = 90
    // high.
    EXPECT_EQ((std::vector<int>{0, 105}), m_layout.GetOutputColumnEdges());
    EXPECT_EQ((std::vector<int>{0, 90}), m_layout.GetOutputRowEdges());
    // Display: 50 wide minus int(5 * 0.5) minus int(-10 * 0.5) = 50 - 2 + 5.
    EXPECT_EQ((std::vector<int>{50, 103}), m_layout.GetDisplayColumnEdges());
    // Rows are 40 high minus int(-10 * 0.5), which is 40 + 5 = 45, so the edge lands at 95.
    EXPECT_EQ((std::vector<int>{50, 95}), m_layout.GetDisplayRowEdges());
}

TEST_F(LayoutTest, DropPositionsInsertOnlyAtOrBeforeTheFirstEdge)
{
    MakeSparseGrid();
    struct Case {
        wxPoint point;
        Key key;
        TMyInsertFlags flags;
    };
    // The first insert flag asks for a new first column and the second for a new first row, and
    // each is set only at or before the first edge. Points on an inner edge drop into the cell
    // left of or above it. Points past the last edge name one index past the last line, here
    // column 3 or row 2.
    const Case cases[] = {
        {{50, 60}, {0, 0}, {true, false}},   // exactly on the first column edge
        {{51, 60}, {0, 0}, {false, false}},  // one pixel right of it
        {{10, 10}, {0, 0}, {true, true}},    // in the top-left margin
        {{150, 130}, {0, 0}, {false, false}}, // on inner edges: left and upper cell
        {{151, 131}, {2, 1}, {false, false}}, // the empty column takes no room
        {{180, 170}, {2, 1}, {false, false}}, // on the last edges
        {{181, 60}, {3, 0}, {false, false}},  // right of the last edge: a new last column
        {{60, 171}, {0, 2}, {false, false}},  // below the last edge: a new last row
        {{900, 900}, {3, 2}, {false, false}},
    };
    for (const Case& c : cases) {
        const auto [key, flags] = m_layout.DropCellAt(c.point);
        EXPECT_EQ(c.key, key) << c.point.x << "," << c.point.y;
        EXPECT_EQ(c.flags, flags) << c.point.x << "," << c.point.y;
    }
}

TEST_F(LayoutTest, HitTestsGiveEdgesToTheLeftAndUpperCell)
{
    MakeSparseGrid();
    struct Case {
        wxPoint point;
        std::optional<Key> key;
    };
    // A cell holds its right and bottom edges but not its left and top ones. So x 50 and y 50 hit
    // nothing, 150, 130 still hits (0, 0), and 151, 131 skips the zero-width column 1 into (2, 1).
    const Case cases[] = {
        {{50, 60}, std::nullopt},  {{51, 51}, Key(0, 0)},    {{150, 130}, Key(0, 0)},
        {{151, 131}, Key(2, 1)},   {{180, 170}, Key(2, 1)},  {{181, 60}, std::nullopt},
        {{60, 171}, std::nullopt}, {{100, 131}, Key(0, 1)},  {{60, 50}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.key, m_layout.CellAt(c.point)) << c.point.x << "," << c.point.y;
}

TEST_F(LayoutTest, CellAndDropRectangles)
{
    MakeSparseGrid();
    // A cell rectangle starts at its column and row edges and spans their extents, so the empty
    // column 1 gives a 0-wide rectangle at 150.
    EXPECT_EQ(wxRect(50, 50, 100, 80), m_layout.CellRect({0, 0}));
    EXPECT_EQ(wxRect(150, 50, 0, 80), m_layout.CellRect({1, 0}));
    EXPECT_EQ(wxRect(150, 130, 30, 40), m_layout.CellRect({2, 1}));

    struct Case {
        wxPoint point;
        wxSize margin;
        wxRect rect;
    };
    // Outside the grid, DropCellRect gives a strip of the given margin size. Left of the first
    // edge it runs from 50 - margin to 50, and past the last edge from 180 to 180 + margin; at 180
    // + margin or beyond it is empty. With margins 30 x 20, the top-left point lands in (20, 30,
    // 30, 20).
    const Case cases[] = {
        {{60, 60}, {50, 50}, {50, 50, 100, 80}},
        {{50, 60}, {50, 50}, {0, 50, 50, 80}},     // on the first edge: the margin cell
        {{181, 171}, {50, 50}, {180, 170, 50, 50}}, // past both last edges
        {{229, 60}, {50, 50}, {180, 50, 50, 80}},
        {{230, 60}, {50, 50}, {0, 0, 0, 0}},        // at last edge + margin: nothing
        {{60, 220}, {50, 50}, {0, 0, 0, 0}},
        {{20, 20}, {30, 20}, {20, 30, 30, 20}},     // margins of a dragged element's size
        {{200, 185}, {30, 20}, {180, 170, 30, 20}},
        {{210, 60}, {30, 20}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.rect, m_layout.DropCellRect(c.point, c.margin.x, c.margin.y)) << c.point.x << "," << c.point.y;
}

TEST_F(LayoutTest, EnclosedCellsNeedTheRightEdgeStrictlyInside)
{
    MakeSparseGrid();
    using Keys = std::set<Key>;
    // Column 0 spans 50..150, row 0 50..130.
    EXPECT_EQ(Keys{}, m_layout.EnclosedCells(wxRect(50, 50, 100, 80)));
    // The zero-width column 1 lies at 150..150 and is enclosed with column 0.
    EXPECT_EQ((Keys{{0, 0}, {1, 0}}), m_layout.EnclosedCells(wxRect(50, 50, 101, 81)));
    // A cell is enclosed only when the rectangle reaches both of its edges on each axis. Starting
    // at 151 misses the left edge 150 of columns 1 and 2, while starting at 150 takes both.
    EXPECT_EQ(Keys{}, m_layout.EnclosedCells(wxRect(151, 50, 200, 200)));
    EXPECT_EQ((Keys{{1, 0}, {1, 1}, {2, 0}, {2, 1}}), m_layout.EnclosedCells(wxRect(150, 50, 200, 200)));
    // Empty cells count too.
    EXPECT_EQ((Keys{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}}), m_layout.EnclosedCells(wxRect(0, 0, 500, 500)));
    // x 150 to 189 holds columns 1 and 2. y 40 to 139 reaches row 0's edges 50 and 130 but not row
    // 1's bottom edge at 170.
    EXPECT_EQ((Keys{{1, 0}, {2, 0}}), m_layout.EnclosedCells(wxRect(150, 40, 40, 100)));
}

// Only exactly three comma-separated whole numbers, each from 0 to 10000, are accepted. The cases
// reject a value above 10000, a negative or oversized number, two or four fields, an empty field,
// a fraction, letters and empty text.
TEST(SpacingText, ThreeWholeNumbersWithinTheRange)
{
    struct Case {
        const char* text;
        std::optional<TMySpacing> spacing;
    };
    const Case cases[] = {
        {"12,8,20", TMySpacing{12, 8, 20}},
        {"0,0,0", TMySpacing{}},
        {"10000,10000,10000", TMySpacing{10000, 10000, 10000}},
        {"10001,0,0", std::nullopt},
        {"0,-1,0", std::nullopt},
        {"0,0,4294967296", std::nullopt},
        {"1,2", std::nullopt},
        {"1,2,3,4", std::nullopt},
        {"1,,3", std::nullopt},
        {"1.5,2,3", std::nullopt},
        {"a,b,c", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.spacing, TMySpacing::FromText(c.text)) << c.text;
}

// The grids the spacing table runs on.
enum class Grid { One, ThreeByTwo, SplitColumn, SplitLeavingAnEmptyColumn };

class SpacingLayoutTest : public LayoutTest {
protected:
    // Grids are added to whatever the construct already holds, so the spacing table clears it
    // before each case.
    void Make(Grid grid)
    {
        switch (grid) {
        case Grid::One: Put(WritePattern(m_dir, "a.png", 40, 30, 1), {0, 0}); break;
        case Grid::ThreeByTwo: // columns 40, 25, 30; rows 30, 20
            Put(WritePattern(m_dir, "a.png", 40, 30, 1), {0, 0});
            Put(WritePattern(m_dir, "b.png", 25, 12, 2), {1, 0});
            Put(WritePattern(m_dir, "c.png", 30, 8, 3), {2, 0});
            Put(WritePattern(m_dir, "d.png", 10, 20, 4), {0, 1});
            Put(WritePattern(m_dir, "e.png", 20, 20, 5), {1, 1});
            Put(WritePattern(m_dir, "f.png", 30, 5, 6), {2, 1});
            break;
        case Grid::SplitColumn: // a 60 wide picture cut in halves of 30, then a column of 20
            Put(WritePattern(m_dir, "a.png", 60, 30, 1), {0, 0});
            Put(WritePattern(m_dir, "b.png", 20, 30, 2), {1, 0});
            m_construct.SplitColumn(0, 60, 0);
            break;
        case Grid::SplitLeavingAnEmptyColumn: // 60, nothing, 20
            Put(WritePattern(m_dir, "a.png", 60, 30, 1), {0, 0}, TMyAlignFlags(false, false, false, true),
                TMyTrims());
            Put(WritePattern(m_dir, "b.png", 20, 30, 2), {1, 0});
            m_construct.SplitColumn(0, 60, 40);
            break;
        }
    }
};

const char* GridName(Grid grid)
{
    switch (grid) {
    case Grid::One: return "1x1";
    case Grid::ThreeByTwo: return "3x2";
    case Grid::SplitColumn: return "split column";
    case Grid::SplitLeavingAnEmptyColumn: return "split leaving an empty column";
    }
    // Reached only for a value outside the four enumerators.
    return "";
}

// Output edges, cell sizes and picture size for each spacing; the canvas at
// zoom 1 shows the same numbers 50 pixels further in. Then hit tests at
// points the numbers name: inside a cell, on its right and bottom sides, on
// the gutters after it, in the margins.
TEST_F(SpacingLayoutTest, CellsPictureSizeAndHitTestsForEachSpacing)
{
    struct Case {
        Grid grid;
        TMySpacing spacing;
        std::vector<int> columns; // output column edges
        std::vector<int> rows;    // output row edges
        std::vector<int> widths;  // cell widths
        std::vector<int> heights; // cell heights
        wxSize picture;
    };
    const TMySpacing none{0, 0, 0};
    const TMySpacing full{12, 8, 20};
    const TMySpacing column{1, 0, 0};
    const TMySpacing margin{0, 0, 1};
    // In 3x2 with full spacing, the margin 20 sets the first edges. Columns 40, 25 and 30 with a
    // 12 gutter between them give 20, 72, 109, 139, and a picture width of 139 + 20 = 159. Rows 30
    // and 20 with an 8 gutter give 20, 58, 78 and a height of 98. A lone column gets no gutter, as
    // the 1x1 column case shows.
    const Case cases[] = {
        {Grid::One, none, {0, 40}, {0, 30}, {40}, {30}, {40, 30}},
        {Grid::One, full, {20, 60}, {20, 50}, {40}, {30}, {80, 70}},
        {Grid::One, column, {0, 40}, {0, 30}, {40}, {30}, {40, 30}},
        {Grid::One, margin, {1, 41}, {1, 31}, {40}, {30}, {42, 32}},
        {Grid::ThreeByTwo, none, {0, 40, 65, 95}, {0, 30, 50}, {40, 25, 30}, {30, 20}, {95, 50}},
        {Grid::ThreeByTwo, full, {20, 72, 109, 139}, {20, 58, 78}, {40, 25, 30}, {30, 20}, {159, 98}},
        {Grid::ThreeByTwo, column, {0, 41, 67, 97}, {0, 30, 50}, {40, 25, 30}, {30, 20}, {97, 50}},
        {Grid::ThreeByTwo, margin, {1, 41, 66, 96}, {1, 31, 51}, {40, 25, 30}, {30, 20}, {97, 52}},
        {Grid::SplitColumn, none, {0, 30, 60, 80}, {0, 30}, {30, 30, 20}, {30}, {80, 30}},
        {Grid::SplitColumn, full, {20, 62, 104, 124}, {20, 50}, {30, 30, 20}, {30}, {144, 70}},
        {Grid::SplitColumn, column, {0, 31, 62, 82}, {0, 30}, {30, 30, 20}, {30}, {82, 30}},
        {Grid::SplitColumn, margin, {1, 31, 61, 81}, {1, 31}, {30, 30, 20}, {30}, {82, 32}},
        // The empty column takes no room, and no gutter either.
        {Grid::SplitLeavingAnEmptyColumn, none, {0, 60, 60, 80}, {0, 30}, {60, 0, 20}, {30}, {80, 30}},
        {Grid::SplitLeavingAnEmptyColumn, full, {20, 92, 92, 112}, {20, 50}, {60, 0, 20}, {30}, {132, 70}},
        {Grid::SplitLeavingAnEmptyColumn, column, {0, 61, 61, 81}, {0, 30}, {60, 0, 20}, {30}, {81, 30}},
        {Grid::SplitLeavingAnEmptyColumn, margin, {1, 61, 61, 81}, {1, 31}, {60, 0, 20}, {30}, {82, 32}},
    };
    // Display edges at zoom 1 are the output edges moved 50 pixels in by the canvas margin.
    const auto shifted = [](std::vector<int> edges) {
        for (int& edge : edges)
            edge += 50;
        return edges;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << GridName(c.grid) << ", spacing " << c.spacing.columns << ","
                                        << c.spacing.rows << "," << c.spacing.margin);
        m_construct.Clear();
        Make(c.grid);
        m_construct.SetSpacing(c.spacing);
        m_layout.Update(m_construct);
        EXPECT_EQ(c.columns, m_layout.GetOutputColumnEdges());
        EXPECT_EQ(c.rows, m_layout.GetOutputRowEdges());
        EXPECT_EQ(c.picture, m_layout.OutputSize());
        EXPECT_EQ(shifted(c.columns), m_layout.GetDisplayColumnEdges());
        EXPECT_EQ(shifted(c.rows), m_layout.GetDisplayRowEdges());
        EXPECT_EQ(c.picture + wxSize(100, 100), m_layout.CanvasSize());
        EXPECT_EQ(wxRect(50, 50, c.picture.x, c.picture.y), m_layout.DisplayPictureRect());

        const int m = c.spacing.margin;
        for (size_t i = 0; i < c.widths.size(); ++i)
            for (size_t j = 0; j < c.heights.size(); ++j) {
                const Key key(i, j);
                const wxRect cell(c.columns[i], c.rows[j], c.widths[i], c.heights[j]);
                EXPECT_EQ(cell, m_layout.OutputCellRect(key)) << i << "," << j;
                const wxRect shown(cell.x + 50, cell.y + 50, cell.width, cell.height);
                EXPECT_EQ(shown, m_layout.CellRect(key)) << i << "," << j;
                // The empty column has no pixel to hit, so only its rectangles are checked.
                if (cell.IsEmpty())
                    continue;
                const wxPoint inside = shown.GetTopLeft() + wxPoint(1, 1);
                // The corner is the right and bottom edge, one past the last pixel in each
                // direction, which the cell still owns.
                const wxPoint corner = shown.GetTopLeft() + shown.GetSize();
                for (const wxPoint& point : {inside, corner}) {
                    EXPECT_EQ(key, m_layout.CellAt(point)) << point.x << "," << point.y;
                    EXPECT_EQ(std::make_pair(key, TMyInsertFlags(false, false)), m_layout.DropCellAt(point))
                        << point.x << "," << point.y;
                }
                // Right of the cell and below it: the gutter when there is one.
                const bool columnGutter = i + 1 < c.widths.size() && c.columns[i + 1] > cell.GetRight() + 1;
                // GetRight is the last pixel, so the next edge lies beyond GetRight + 1 only when
                // a gutter separates the columns, and the same holds for rows below.
                const bool rowGutter = j + 1 < c.heights.size() && c.rows[j + 1] > cell.GetBottom() + 1;
                // One pixel past the corner lies in the gutter. There a hit test finds nothing,
                // but a drop still goes to this cell and highlights it.
                for (const auto& [point, gutter] : {std::make_pair(corner + wxPoint(1, 0), columnGutter),
                                                    std::make_pair(corner + wxPoint(0, 1), rowGutter)}) {
                    if (!gutter)
                        continue;
                    EXPECT_FALSE(m_layout.CellAt(point)) << "a gutter is no cell: " << point.x << "," << point.y;
                    EXPECT_EQ(std::make_pair(key, TMyInsertFlags(false, false)), m_layout.DropCellAt(point))
                        << "a drop on a gutter lands left of or above it: " << point.x << "," << point.y;
                    EXPECT_EQ(shown, m_layout.DropCellRect(point)) << point.x << "," << point.y;
                }
            }
        // The margin and the canvas margin around it: outside the grid.
        const wxPoint first(c.columns.front() + 50, c.rows.front() + 50);
        const wxPoint last(c.columns.back() + 50, c.rows.back() + 50);
        // On the first edges, in the spacing margin, and one pixel down along the first column
        // edge, a point hits no cell and asks for a new first column. With a zero margin the first
        // two points coincide.
        for (const wxPoint& point : {first, first - wxPoint(m, m), wxPoint(first.x, first.y + 1)}) {
            EXPECT_FALSE(m_layout.CellAt(point)) << point.x << "," << point.y;
            EXPECT_TRUE(m_layout.DropCellAt(point).second.first) << "a new first column: " << point.x;
        }
        // Just past the last column edge, and past the margin where there is one, a drop names
        // column widths.size(), one past the last, in the last row.
        for (const wxPoint& point : {last + wxPoint(1, -1), last + wxPoint(std::max(m, 1), -1)}) {
            EXPECT_FALSE(m_layout.CellAt(point)) << point.x << "," << point.y;
            EXPECT_EQ(Key(c.widths.size(), c.heights.size() - 1), m_layout.DropCellAt(point).first)
                << "a new last column: " << point.x << "," << point.y;
        }
        // The highlight reaches over the margin into the canvas margin.
        EXPECT_FALSE(m_layout.DropCellRect(last + wxPoint(m + 49, -1)).IsEmpty());
        // The drop rectangle stays open up to the spacing margin plus the 50-pixel canvas margin
        // past the last edge, and is empty from there on.
        EXPECT_TRUE(m_layout.DropCellRect(last + wxPoint(m + 50, -1)).IsEmpty());
    }
}

// Gutters and margin on the canvas are scaled as the pictures are, and never
// vanish while they are there in the output.
TEST_F(SpacingLayoutTest, TheCanvasScalesGuttersAndMarginLikeThePictures)
{
    Make(Grid::ThreeByTwo);
    struct Case {
        double zoom;
        TMySpacing spacing;
        std::vector<int> columns;
        std::vector<int> rows;
    };
    // At 0.25 the cells shrink with truncation: 25 becomes 6 and 30 becomes 7. A gutter or margin
    // that would shrink below one pixel stays one pixel, so in the second case gutters 1 and 3 and
    // margin 2 all become 1, giving 51, then 51 + 10 + 1 = 62, and so on. At 0.5, gutters 12 and 8
    // and margin 20 become 6, 4 and 10.
    const Case cases[] = {
        // 40, 25, 30 wide and 30, 20 high become 10, 6, 7 and 7, 5.
        {0.25, {12, 8, 20}, {55, 55 + 10 + 3, 55 + 10 + 3 + 6 + 3, 55 + 10 + 3 + 6 + 3 + 7}, {55, 55 + 7 + 2, 69}},
        {0.25, {1, 3, 2}, {51, 62, 69, 76}, {51, 59, 64}},
        {0.25, {0, 0, 0}, {50, 60, 66, 73}, {50, 57, 62}},
        {0.5, {12, 8, 20}, {60, 60 + 20 + 6, 86 + 12 + 6, 104 + 15}, {60, 60 + 15 + 4, 79 + 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.zoom << " " << c.spacing.columns << "," << c.spacing.rows << "," << c.spacing.margin);
        m_construct.SetZoom(c.zoom);
        m_construct.SetSpacing(c.spacing);
        m_layout.Update(m_construct);
        EXPECT_EQ(c.columns, m_layout.GetDisplayColumnEdges());
        EXPECT_EQ(c.rows, m_layout.GetDisplayRowEdges());
        // The margin is read back from the first edge, so the canvas is the last edge plus that
        // margin plus the 50-pixel canvas margin.
        const int margin = c.columns.front() - 50;
        EXPECT_EQ(wxSize(c.columns.back() + margin + 50, c.rows.back() + margin + 50), m_layout.CanvasSize());
    }
}

TEST_F(SpacingLayoutTest, AConstructWithoutElementsHasNoMargin)
{
    m_construct.SetSpacing({12, 8, 20});
    // With no element the spacing adds neither margin nor gutters, so the edges and canvas are
    // those of an empty construct.
    m_layout.Update(m_construct);
    EXPECT_EQ(std::vector<int>{50}, m_layout.GetDisplayColumnEdges());
    EXPECT_EQ(std::vector<int>{0}, m_layout.GetOutputRowEdges());
    EXPECT_EQ(wxSize(100, 100), m_layout.CanvasSize());
    EXPECT_EQ(wxRect(0, 0, 2000, 2000), m_layout.DropCellRect(wxPoint(60, 60)));
}

TEST(PlaceInCell, AlignFlagsWithTruncatingArithmetic)
{
    struct Case {
        wxRect cell;
        wxSize size;
        TMyAlignFlags align;
        wxPoint expected;
    };
    const TMyAlignFlags none;
    // Centring places the picture at the integer midpoint of the cell's left and right, minus half
    // its size: x = (10 + 110) / 2 - 30 / 2 = 45 and y = (20 + 70) / 2 - 11 / 2 = 40. East puts
    // the right side on the cell's right, x = 110 - 30 = 80, and south gives y = 70 - 11 = 59.
    // When both opposite flags are set, west and north win.
    const Case cases[] = {
        {{10, 20, 100, 50}, {30, 11}, none, {10 + 50 - 15, 20 + 25 - 5}},
        {{10, 20, 100, 50}, {30, 11}, {false, false, false, true}, {10, 25 + 20 - 5}},
        {{10, 20, 100, 50}, {30, 11}, {false, true, false, false}, {80, 40}},
        {{10, 20, 100, 50}, {30, 11}, {false, true, false, true}, {10, 40}},  // west wins
        {{10, 20, 100, 50}, {30, 11}, {true, false, true, false}, {45, 20}},  // north wins
        {{10, 20, 100, 50}, {30, 11}, {false, false, true, false}, {45, 59}},
        {{11, 0, 4, 0}, {3, 0}, none, {(11 + 15) / 2 - 1, 0}},
        // (-6 + -1) / 2 truncates toward zero to -3, not -4.
        {{-6, -6, 5, 5}, {1, 1}, none, {-3, -3}},
        {{0, 0, 10, 10}, {15, 13}, none, {5 - 7, 5 - 6}},  // larger than its cell
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, TMyConstructLayout::PlaceInCell(c.cell, c.size, c.align))
            << c.cell.x << "," << c.cell.y << " " << c.size.x << "x" << c.size.y;
}

TEST_F(LayoutTest, ElementGeometryReportsCellSizesTrimsAndLetters)
{
    MakeSparseGrid();
    m_construct.RotateElement({0, 1}, true);
    m_construct.SetAlignTrim({0, 1}, TMyAlignFlags(true, true, false, true), TMyTrims(1, 2, 3, 4));
    m_layout.Update(m_construct);

    // Key (0, 1) is reported one-based as row 2, column 1, and the column width is column 0's 100.
    // Trims 1, 2, 3, 4 run north, east, south, west, so the trimmed width is 40 - 4 - 2. After one
    // turn with true the rotation letter is E. The align letters name the set flags north, east
    // and west, and leave out the unset south.
    const auto geometry = m_layout.ElementGeometry(m_construct, {0, 1});
    ASSERT_TRUE(geometry);
    EXPECT_EQ(2u, geometry->row);
    EXPECT_EQ(1u, geometry->column);
    EXPECT_EQ(100, geometry->columnWidth);
    EXPECT_EQ(56, geometry->rowHeight); // the turned 40 x 60 picture, 60 - 1 - 3 high
    EXPECT_EQ(L'E', geometry->rotationLetter);
    EXPECT_EQ("NEW", geometry->alignLetters);
    EXPECT_EQ(40 - 4 - 2, geometry->trimmedWidth);
    EXPECT_EQ(4, geometry->trimWest);
    EXPECT_EQ(2, geometry->trimEast);
    EXPECT_EQ(56, geometry->trimmedHeight);
    EXPECT_EQ(1, geometry->trimNorth);
    EXPECT_EQ(3, geometry->trimSouth);
    EXPECT_EQ(m_dir.File("b.png"), geometry->path);
    EXPECT_TRUE(geometry->valid);
    // A cell without an element has no geometry.
    EXPECT_FALSE(m_layout.ElementGeometry(m_construct, {1, 0}));
}

} // namespace
