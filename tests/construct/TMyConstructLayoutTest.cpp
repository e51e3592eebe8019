#include <gtest/gtest.h>

#include "ConstructTestSupport.h"

namespace {

using Key = TMyElementKey;

class LayoutTest : public ::testing::Test, protected TMyConstructFixtureBase {
protected:
    // Columns 100, 0 (empty) and 30 wide; rows 80 and 40 high; display origin 50.
    void MakeSparseGrid()
    {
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
    EXPECT_EQ(wxSize(230, 220), m_layout.CanvasSize());
}

TEST(LineExtent, DifferenceOfConsecutiveEdgesAndZeroPastTheLast)
{
    struct Case {
        std::vector<int> edges;
        std::uint64_t line;
        int expected;
    };
    const Case cases[] = {
        {{50, 150, 150, 180}, 0, 100},
        {{50, 150, 150, 180}, 1, 0}, // an empty column between two
        {{50, 150, 150, 180}, 2, 30},
        {{50, 150, 150, 180}, 3, 0},
        {{0}, 0, 0}, // no column at all
        {{0, 7}, 1, 0},
        {{0, 7}, 1000, 0}, // far past the last edge
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, TMyConstructLayout::LineExtent(c.edges, c.line)) << "line " << c.line;
}

TEST_F(LayoutTest, TrimsChangeTheOutputAndDisplayEdges)
{
    Put(WritePattern(m_dir, "a.png", 100, 80, 1), {0, 0}, TMyAlignFlags(), TMyTrims(-10, 5, 0, -10));
    m_construct.SetZoom(0.5);
    m_layout.Update(m_construct);
    EXPECT_EQ((std::vector<int>{0, 105}), m_layout.GetOutputColumnEdges());
    EXPECT_EQ((std::vector<int>{0, 90}), m_layout.GetOutputRowEdges());
    // Display: 50 wide minus int(5 * 0.5) minus int(-10 * 0.5) = 50 - 2 + 5.
    EXPECT_EQ((std::vector<int>{50, 103}), m_layout.GetDisplayColumnEdges());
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
    EXPECT_EQ(wxRect(50, 50, 100, 80), m_layout.CellRect({0, 0}));
    EXPECT_EQ(wxRect(150, 50, 0, 80), m_layout.CellRect({1, 0}));
    EXPECT_EQ(wxRect(150, 130, 30, 40), m_layout.CellRect({2, 1}));

    struct Case {
        wxPoint point;
        wxSize margin;
        wxRect rect;
    };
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
    EXPECT_EQ(Keys{}, m_layout.EnclosedCells(wxRect(151, 50, 200, 200)));
    EXPECT_EQ((Keys{{1, 0}, {1, 1}, {2, 0}, {2, 1}}), m_layout.EnclosedCells(wxRect(150, 50, 200, 200)));
    // Empty cells count too.
    EXPECT_EQ((Keys{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}}), m_layout.EnclosedCells(wxRect(0, 0, 500, 500)));
    EXPECT_EQ((Keys{{1, 0}, {2, 0}}), m_layout.EnclosedCells(wxRect(150, 40, 40, 100)));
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
    EXPECT_FALSE(m_layout.ElementGeometry(m_construct, {1, 0}));
}

} // namespace
