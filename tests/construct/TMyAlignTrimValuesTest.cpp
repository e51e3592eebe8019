/*
 * Tests the helpers that merge the align and trim settings of several grid elements into one
 * dialog state, write such a state back, and turn a pointer drag into a trim.
 * CommonAlignTrimValues reads the elements of the fixture's construct by key. PutDetermined copies
 * only the determined sides into one element's flags and trims. DraggedTrim works from a displayed
 * rectangle and a zoom scale alone.
 */
#include <gtest/gtest.h>

#include "ConstructTestSupport.h"
#include "construct/TMyAlignTrimValues.h"

namespace {

using Key = TMyElementKey;

const TMyAlignFlags All(true, true, true, true);
const TMyAlignFlags None;

class AlignTrimValuesTest : public ::testing::Test, protected TMyConstructFixtureBase {
protected:
    // 200 x 160 hugging west; 300 x 100 hugging north and west; 120 x 200
    // centred, trimmed only in the east.
    void SetUp() override
    {
        // Put takes a path, a key, align flags and trims, and the trims here run north, east,
        // south, west.
        Put(WritePattern(m_dir, "a.png", 200, 160, 1), {0, 0}, TMyAlignFlags(false, false, false, true),
            TMyTrims(3, 2, 10, 7));
        Put(WritePattern(m_dir, "b.png", 300, 100, 2), {1, 0}, TMyAlignFlags(true, false, false, true),
            TMyTrims(50, 2, 10, 1));
        Put(WritePattern(m_dir, "c.png", 120, 200, 3), {2, 0}, None, TMyTrims(0, 30, 0, 0));
    }
};

TEST_F(AlignTrimValuesTest, DeterminedWhereAllAgreeAndMixedTrimsBoundTheOppositeSide)
{
    struct Case {
        const char* what;
        std::vector<Key> keys;
        wxSize sizeLimit;
        TMyAlignPair align;
        TMyTrimPair trim;
    };
    // The size limit is the smallest width and the smallest height among the elements found, {200,
    // 100} for a and b. Sides whose flags or trims differ come out undetermined, and a mixed trim
    // shows the limit minus the smallest remaining extent, as the traces below work out. Keys
    // without elements are skipped; with none found the limit is 0 x 0 and nothing is determined.
    const Case cases[] = {
        {"one element: its own values", {{0, 0}}, {200, 160}, {All, {false, false, false, true}}, {All, {3, 2, 10, 7}}},
        // North: 100 - min(157, 50); west: 200 - min(193, 299).
        {"mixed north and west",
         {{0, 0}, {1, 0}},
         {200, 100},
         {{false, true, true, true}, {false, false, false, true}},
         {{false, true, true, false}, {50, 2, 10, 7}}},
        // North: 160 - min(157, 200); east: 120 - min(198, 90); south: 160 -
        // min(150, 200); west: 120 - min(193, 120).
        {"every trim mixed",
         {{0, 0}, {2, 0}},
         {120, 160},
         {{true, true, true, false}, None},
         {None, {3, 30, 10, 0}}},
        {"a key without an element counts for nothing",
         {{0, 0}, {5, 5}},
         {200, 160},
         {All, {false, false, false, true}},
         {All, {3, 2, 10, 7}}},
        {"no element", {{5, 5}}, {0, 0}, {None, None}, {None, TMyTrims()}},
        {"no key", {}, {0, 0}, {None, None}, {None, TMyTrims()}},
    };
    for (const Case& c : cases) {
        const TMyAlignTrimValues values = CommonAlignTrimValues(m_construct, c.keys);
        EXPECT_EQ(c.sizeLimit, values.sizeLimit) << c.what;
        EXPECT_EQ(c.align.first, values.align.first) << c.what;
        EXPECT_EQ(c.align.second, values.align.second) << c.what;
        EXPECT_EQ(c.trim.first, values.trim.first) << c.what;
        EXPECT_EQ(c.trim.second, values.trim.second) << c.what;
    }
}

TEST(PutDetermined, DeterminedSidesReplaceAndMixedSidesKeepTheElementsOwn)
{
    struct Case {
        const char* what;
        TMyAlignPair align;
        TMyTrimPair trim;
        TMyAlignFlags expectedFlags;
        TMyTrims expectedTrims;
    };
    const TMyAlignFlags own(true, false, false, true);
    const TMyTrims ownTrims(1, 2, 3, 4);
    // In some sides, the determined north and east take false and true from the pair, while south
    // and west keep their own false and true. Trims take 0 and -2 only on the determined south and
    // west, and north and east keep 1 and 2.
    const Case cases[] = {
        {"nothing determined", {None, All}, {None, {9, 9, 9, 9}}, own, ownTrims},
        {"everything determined", {All, {false, true, true, false}}, {All, {-5, 0, 7, 8}},
         {false, true, true, false}, {-5, 0, 7, 8}},
        {"some sides", {{true, true, false, false}, {false, true, true, true}},
         {{false, false, true, true}, {9, 9, 0, -2}}, {false, true, false, true}, {1, 2, 0, -2}},
    };
    for (const Case& c : cases) {
        TMyAlignFlags flags = own;
        TMyTrims trims = ownTrims;
        PutDetermined(c.align, c.trim, flags, trims);
        EXPECT_EQ(c.expectedFlags, flags) << c.what;
        EXPECT_EQ(c.expectedTrims, trims) << c.what;
    }
}

// An element shown at (100, 50), 80 x 60: its east edge is x 179, its
// south edge y 109.
TEST(DraggedTrim, InwardDistanceAtFullResolutionTruncatedTowardZero)
{
    const wxRect start(100, 50, 80, 60);
    struct Case {
        TMySide side;
        wxPoint pointer;
        double scale;
        int startTrim;
        int expected;
    };
    // The inward distance is measured from the start rectangle's edge on that side and divided by
    // the scale. An east pointer at 170 is 179 - 170 = 9 inward, and 9 / 0.5 = 18 gives 4 + 18 =
    // 22. A south pointer at 120 is 109 - 120 = -11 inward, giving -22 + 4 = -18.
    const Case cases[] = {
        {SideNorth, {0, 60}, 0.5, 4, 24},   // 4 + 10 / 0.5
        {SideNorth, {0, 50}, 0.5, 4, 4},    {SideEast, {170, 0}, 0.5, 4, 22},
        {SideEast, {189, 0}, 1.0, 0, -10},  // outwards: a margin
        {SideSouth, {0, 120}, 0.5, 4, -18}, {SideWest, {99, 0}, 0.5, 4, 2},
        {SideNorth, {0, 51}, 0.4, 4, 6},    // 4 + int(2.5)
        {SideNorth, {0, 49}, 0.4, 4, 2},    // 4 + int(-2.5), not 4 + floor(-2.5)
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, DraggedTrim(c.side, start, c.pointer, c.scale, c.startTrim))
            << c.side << " " << c.pointer.x << "," << c.pointer.y << " " << c.scale;
}

} // namespace
