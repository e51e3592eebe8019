/*
 * Tests NMySplitRange. It checks the selected columns and rows as distinct ascending lists, the
 * offsets a split line may take around its centre, and where a line plus offset lands at a display
 * zoom. It also checks the offset a pointer drag yields, and the range a split may cover across a
 * construct's layout. The fixture writes a pattern picture per element and places it with an
 * alignment and trims, so the column and row sizes come from real elements.
 */
#include <gtest/gtest.h>

#include "ConstructTestSupport.h"
#include "construct/NMySplitRange.h"

namespace {

using Key = TMyElementKey;
using Lines = std::vector<std::uint64_t>;

// Default flags mean centred. Each other constant sets one of the four flags, used below as the
// side an element hugs.
const TMyAlignFlags Centred;
const TMyAlignFlags West(false, false, false, true);
const TMyAlignFlags East(false, true, false, false);
const TMyAlignFlags South(false, false, true, false);

TEST(SplitLines, DistinctColumnsAndRowsAscending)
{
    struct Case {
        std::set<Key> selection;
        Lines columns;
        Lines rows;
    };
    // Duplicates collapse: keys (5,3), (2,0), (2,3), (0,7) give columns 0, 2, 5 and rows 0, 3, 7.
    const Case cases[] = {
        {{}, {}, {}},
        {{{3, 4}}, {3}, {4}},
        {{{5, 3}, {2, 0}, {2, 3}, {0, 7}}, {0, 2, 5}, {0, 3, 7}},
        {{{1, 1}, {1, 2}, {1, 9}}, {1}, {1, 2, 9}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.columns, NMySplitRange::SelectedColumns(c.selection)) << c.selection.size();
        EXPECT_EQ(c.rows, NMySplitRange::SelectedRows(c.selection)) << c.selection.size();
    }
}

TEST(SplitOffsets, EveryOffsetLeavesAPixelOnEachSideOfTheCentre)
{
    struct Case {
        int range;
        int minimum;
        int maximum;
        bool possible;
    };
    // The cases fit minimum = 1 − range/2 and maximum = range − range/2 − 1 with integer halving.
    // For 101 that gives 1 − 50 = −49 and 101 − 50 − 1 = 50. Below 2 the minimum exceeds the
    // maximum, so no offset is possible.
    const Case cases[] = {
        {100, -49, 49, true}, {101, -49, 50, true}, {3, 0, 1, true},
        {2, 0, 0, true},      {1, 1, 0, false},     {0, 1, -1, false},
    };
    for (const Case& c : cases) {
        const NMySplitRange::Offsets offsets = NMySplitRange::OffsetsWithin(c.range);
        EXPECT_EQ(c.minimum, offsets.minimum) << c.range;
        EXPECT_EQ(c.maximum, offsets.maximum) << c.range;
        EXPECT_EQ(c.possible, offsets.IsPossible()) << c.range;
    }
}

// Offsets at display zoom truncate toward zero on both sides of the centre.
TEST(SplitLineCoordinate, CentreOfTheLinePlusTheOffsetAtDisplayZoom)
{
    // Two columns of 100 and 101 pixels, without a gutter and with one of 9.
    const TMyLayoutLines plain{{50, 150, 251}, {100, 101}, 301};
    const TMyLayoutLines spaced{{50, 159, 260}, {100, 101}, 310};
    struct Case {
        const TMyLayoutLines& lines;
        std::uint64_t line;
        int offset;
        double zoom;
        std::optional<int> expected;
    };
    // The offset is scaled by the zoom and truncated toward zero: 21 × 0.5 = 10.5 becomes 10, so
    // 110; 3 × 0.3 = 0.9 becomes 0, so the line stays at 200. An index past the last line gives no
    // coordinate.
    const Case cases[] = {
        {plain, 0, 0, 1.0, 100},          {plain, 0, 21, 0.5, 110},         {plain, 0, -21, 0.5, 90},
        {plain, 1, 0, 1.0, 200},          {plain, 1, 3, 0.3, 200},          {plain, 1, -3, 0.3, 200},
        {plain, 2, 0, 1.0, std::nullopt}, {plain, 7, 0, 1.0, std::nullopt}, {spaced, 0, 0, 1.0, 100},
        {spaced, 1, 0, 1.0, 209},         {spaced, 1, -21, 0.5, 199},       {spaced, 2, 0, 1.0, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, NMySplitRange::LineCoordinate(c.lines, c.line, c.offset, c.zoom))
            << c.line << " " << c.offset << " " << c.zoom;
    EXPECT_EQ(std::nullopt, NMySplitRange::LineCoordinate(TMyLayoutLines{{50}, {}, 100}, 0, 0, 1.0))
        << "an empty construct has no line";
}

TEST(SplitDrag, PointerDistanceAtFullResolutionFromTheStartOffset)
{
    struct Case {
        int coordinate;
        int press;
        double zoom;
        int start;
        int expected;
    };
    // Pointer distance divided by zoom, plus the start offset, then truncated. For example, (110 −
    // 100) / 2.0 = 5 and 5 − 3 = 2.
    const Case cases[] = {
        {70, 100, 0.5, 0, -60},  // 30 canvas pixels left at half size
        {100, 100, 0.5, 7, 7},  {110, 100, 2.0, -3, 2},
        {101, 100, 0.4, 0, 2},  // 2.5
        {99, 100, 0.4, 0, -2},  // -2.5 truncates toward zero
        {99, 100, 0.4, 3, 0},   // 0.5: the start offset is added before truncating
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, NMySplitRange::DraggedOffset(c.coordinate, c.press, c.zoom, c.start))
            << c.coordinate << " " << c.press << " " << c.zoom << " " << c.start;
}

class SplitRangeTest : public ::testing::Test, protected TMyConstructFixtureBase {
protected:
    void Add(Key key, int width, int height, const TMyAlignFlags& align, const TMyTrims& trims = TMyTrims())
    {
        // The file name is built from the key, so each element gets its own file.
        const wxString name = wxString::Format("%d_%d.png", int(key.first), int(key.second));
        Put(WritePattern(m_dir, name, width, height, 1), key, align, trims);
    }

    wxSize Range(const Lines& columns, const Lines& rows) const
    {
        return NMySplitRange::Range(m_construct, m_layout, columns, rows);
    }
};

// Columns 300, 200, 160 and 90 wide; rows 100 and 90 high.
TEST_F(SplitRangeTest, SmallestLineNoSmallerThanEveryCentredElementAcrossIt)
{
    // Column widths are the widest element in each: 300, 200, 160, and 90 for column 3, whose
    // centred element is 100 − 10 − 20 = 70 wide after trims. Row heights: 100 and 90.
    Add({0, 0}, 300, 100, Centred);
    Add({0, 1}, 120, 90, Centred);
    Add({1, 0}, 200, 60, West);
    Add({1, 1}, 80, 70, South);
    Add({2, 0}, 150, 50, East);
    Add({2, 1}, 160, 90, West);
    Add({3, 0}, 90, 30, West);
    Add({3, 1}, 100, 40, Centred, TMyTrims(0, 10, 0, 20));
    m_layout.Update(m_construct);
    ASSERT_EQ((std::vector<int>{0, 300, 500, 660, 750}), m_layout.GetOutputColumnEdges());
    ASSERT_EQ((std::vector<int>{0, 100, 190}), m_layout.GetOutputRowEdges());

    struct Case {
        const char* what;
        Lines columns;
        Lines rows;
        wxSize expected;
    };
    // Per line, the expected value is the smallest extent of the elements that do not hug a side
    // across it, or the line's size when all of them hug. Over several lines the smallest wins.
    // Column 0 gives min(300, 120) = 120. Row 0 gives 60, 50 and 30 from west, east and west
    // elements, which are centred vertically, so 30.
    const Case cases[] = {
        {"a centred element narrower than its column", {0}, {}, {120, 0}},
        {"elements hugging a side move whole", {1}, {1}, {80, 40}},
        {"only elements hugging east or west: the column width", {2}, {0}, {160, 30}},
        {"the trimmed width counts", {3}, {}, {70, 0}},
        {"the narrower column, then its centred elements", {0, 2}, {}, {120, 0}},
        {"the narrower column", {1, 2}, {}, {80, 0}},
        {"every row", {}, {0, 1}, {0, 30}},
        {"lines beyond the layout", {9}, {9}, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Range(c.columns, c.rows)) << c.what;
}

// A column emptied by an earlier split is 0 wide: the next selected column's
// width replaces it, and only an empty last column leaves 0.
TEST_F(SplitRangeTest, AnEmptyColumnCountsAsNoValueYet)
{
    Add({0, 0}, 100, 20, West);
    Add({0, 1}, 80, 20, West);
    Add({1, 0}, 30, 20, Centred);
    // After the split, column 1 is empty (edges 100 and 100), and the centred 30-wide element is
    // in column 2.
    m_construct.SplitColumn(0, 100, 50);
    m_layout.Update(m_construct);
    ASSERT_EQ((std::vector<int>{0, 100, 100, 130}), m_layout.GetOutputColumnEdges());

    struct Case {
        Lines columns;
        int expected;
    };
    // {1, 2}: the empty column is replaced by 30. {0, 1, 2}: 100, then empty, then 30, gives 30.
    // {0, 1}: the trailing empty column leaves 0. {0}: the column width 100, since both of its
    // elements hug west.
    const Case cases[] = {{{1}, 0}, {{1, 2}, 30}, {{0, 1}, 0}, {{0, 1, 2}, 30}, {{0}, 100}};
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Range(c.columns, {}).x) << ::testing::PrintToString(c.columns);
}

} // namespace
