/*
 * Checks the per-side state behind the align and trim controls. For each of the four sides, one
 * flag set says whether the side is determined, and a second set holds its checked value or trim.
 * Each test builds a fresh TMyAlignTrimState and seeds it through SetAlign, SetTrim or
 * SetSizeLimit. It then runs one operation and reads the pairs back through GetAlign and GetTrim.
 * Operations that report a change return true only when something differs from before, and the
 * click and focus tests also check that the other half of the state is left alone.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "construct/TMyAlignTrimState.h"

namespace {

// All sets every side. None is the default set, which a new state uses for both its determined
// flags and its align values.
const TMyAlignFlags All(true, true, true, true);
const TMyAlignFlags None;

// One side's (determined, value) of the align flags.
struct AlignSide {
    bool determined;
    bool value;

    bool operator==(const AlignSide& other) const
    {
        return determined == other.determined && value == other.value;
    }
};

// gtest finds this overload by argument lookup and uses it in failure messages. A side that is not
// determined prints as mixed whatever its value.
void PrintTo(const AlignSide& side, std::ostream* out)
{
    *out << (side.determined ? (side.value ? "checked" : "unchecked") : "mixed");
}

// The determined flag comes from the pair's first set and the checked value from its second.
AlignSide AlignOf(const TMyAlignTrimState& state, TMySide side)
{
    return {state.GetAlign().first[side], state.GetAlign().second[side]};
}

// Mixed keeps a false value, so comparing against it also checks that a click leaves an
// undetermined side's value false.
const AlignSide Mixed{false, false};
const AlignSide Unchecked{true, false};
const AlignSide Checked{true, true};

TEST(AlignTrimState, ANewStateIsMixedEverywhere)
{
    const TMyAlignTrimState state;
    EXPECT_EQ(None, state.GetAlign().first);
    EXPECT_EQ(None, state.GetAlign().second);
    EXPECT_EQ(None, state.GetTrim().first);
    EXPECT_EQ(TMyTrims(), state.GetTrim().second);
}

TEST(AlignTrimState, OppositeSides)
{
    EXPECT_EQ(SideSouth, TMyAlignTrimState::Opposite(SideNorth));
    EXPECT_EQ(SideWest, TMyAlignTrimState::Opposite(SideEast));
    EXPECT_EQ(SideNorth, TMyAlignTrimState::Opposite(SideSouth));
    EXPECT_EQ(SideEast, TMyAlignTrimState::Opposite(SideWest));
}

// The toolkit reports the click on an undetermined box as checked.
TEST(AlignTrimState, ClickingACheckBox)
{
    struct Case {
        const char* what;
        TMySide side;
        AlignSide before;
        AlignSide oppositeBefore;
        bool reportedChecked;
        bool changed;
        AlignSide after;
        AlignSide oppositeAfter;
    };
    // In the first case, west is mixed and the toolkit reports it checked, yet it becomes
    // unchecked and counts as a change. Because it ends unchecked, the checked east side stays
    // checked. Only a side that ends checked turns its opposite, mixed or checked, into unchecked.
    const Case cases[] = {
        {"mixed becomes unchecked first", SideWest, Mixed, Checked, true, true, Unchecked, Checked},
        {"mixed reported unchecked", SideNorth, Mixed, Mixed, false, true, Unchecked, Mixed},
        {"checking unchecks the opposite side", SideNorth, Unchecked, Checked, true, true, Checked, Unchecked},
        {"checking makes a mixed opposite unchecked", SideEast, Unchecked, Mixed, true, true, Checked, Unchecked},
        {"unchecking leaves the opposite side", SideSouth, Checked, Mixed, false, true, Unchecked, Mixed},
        {"checked again changes nothing", SideEast, Checked, Unchecked, true, false, Checked, Unchecked},
        {"unchecked again changes nothing", SideWest, Unchecked, Checked, false, false, Unchecked, Checked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TMySide opposite = TMyAlignTrimState::Opposite(c.side);
        // The two sides across stay checked and determined throughout.
        TMyAlignPair align{All, All};
        // Only the clicked side and its opposite are overwritten. The other two keep All from both
        // sets, so they start determined and checked.
        align.first[c.side] = c.before.determined;
        align.second[c.side] = c.before.value;
        align.first[opposite] = c.oppositeBefore.determined;
        align.second[opposite] = c.oppositeBefore.value;
        TMyAlignTrimState state;
        state.SetAlign(align);

        EXPECT_EQ(c.changed, state.ClickAlign(c.side, c.reportedChecked));
        EXPECT_EQ(c.after, AlignOf(state, c.side));
        EXPECT_EQ(c.oppositeAfter, AlignOf(state, opposite));
        // side + 1 and side + 3 modulo SideCount are the two sides this test takes to lie across
        // from the clicked pair.
        for (TMySide across : {TMySide((c.side + 1) % SideCount), TMySide((c.side + 3) % SideCount)})
            EXPECT_EQ(Checked, AlignOf(state, across));
        EXPECT_EQ(None, state.GetTrim().first) << "trims are not touched";
    }
}

TEST(AlignTrimState, FocusMakesAMixedTrimZeroAndLeavesADeterminedOne)
{
    TMyAlignTrimState state;
    state.SetTrim({{false, true, false, false}, {7, 9, 0, 0}});
    // North is mixed with a stored 7, so focusing it determines it and sets its trim to 0, while
    // east was already determined and keeps 9. Focusing a determined side, again or for the first
    // time, reports no change.
    EXPECT_TRUE(state.FocusTrim(SideNorth));
    EXPECT_EQ(TMyAlignFlags(true, true, false, false), state.GetTrim().first);
    EXPECT_EQ(TMyTrims(0, 9, 0, 0), state.GetTrim().second);
    EXPECT_FALSE(state.FocusTrim(SideNorth));
    EXPECT_FALSE(state.FocusTrim(SideEast));
    EXPECT_EQ(TMyTrims(0, 9, 0, 0), state.GetTrim().second);
    EXPECT_EQ(None, state.GetAlign().first) << "align flags are not touched";
}

TEST(AlignTrimState, ANewTrimValueChangesOnlyTheValue)
{
    TMyAlignTrimState state;
    state.SetTrim({{true, false, false, false}, {5, 0, 0, 0}});
    EXPECT_FALSE(state.SetTrimValue(SideNorth, 5)) << "the same value reports nothing";
    // Values may be negative. Setting south's value leaves south undetermined, as the flag check
    // below shows.
    EXPECT_TRUE(state.SetTrimValue(SideNorth, -12));
    EXPECT_TRUE(state.SetTrimValue(SideSouth, 3));
    EXPECT_EQ(TMyAlignFlags(true, false, false, false), state.GetTrim().first) << "determined as before";
    EXPECT_EQ(TMyTrims(-12, 0, 3, 0), state.GetTrim().second);
}

TEST(AlignTrimState, ResetDeterminesEverySideWithoutAlignOrTrim)
{
    TMyAlignTrimState state;
    state.SetAlign({{true, false, true, false}, {true, false, false, false}});
    state.SetTrim({{false, true, false, true}, {4, 5, 6, 7}});
    // After Reset every side is determined, no align side is checked and every trim holds the
    // default trims.
    state.Reset();
    EXPECT_EQ(All, state.GetAlign().first);
    EXPECT_EQ(None, state.GetAlign().second);
    EXPECT_EQ(All, state.GetTrim().first);
    EXPECT_EQ(TMyTrims(), state.GetTrim().second);
}

TEST(AlignTrimState, TrimMaximumKeepsAPixelOfTheSmallestPicture)
{
    struct Case {
        wxSize sizeLimit;
        TMySide side;
        int oppositeTrim;
        int expected;
    };
    // The maximum is the picture's extent on the side's axis, minus one pixel, minus the opposite
    // trim when that is positive. North with 30 opposite gives 80 - 1 - 30 = 49, west with 98
    // gives 100 - 1 - 98 = 1, and a 0 x 0 limit gives 0 - 1 = -1.
    const Case cases[] = {
        {{100, 80}, SideNorth, 0, 79},  {{100, 80}, SideSouth, 0, 79}, {{100, 80}, SideEast, 0, 99},
        {{100, 80}, SideWest, 0, 99},   {{100, 80}, SideNorth, 30, 49}, {{100, 80}, SideWest, 98, 1},
        {{100, 80}, SideNorth, -20, 79},  // a margin does not widen the range
        {{0, 0}, SideEast, 0, -1},        // no selection: not even a zero trim
    };
    for (const Case& c : cases) {
        TMyAlignTrimState state;
        state.SetSizeLimit(c.sizeLimit);
        EXPECT_EQ(c.expected, state.TrimMaximum(c.side, c.oppositeTrim))
            << c.sizeLimit.x << "x" << c.sizeLimit.y << " side " << c.side << " opposite " << c.oppositeTrim;
    }
}

} // namespace
