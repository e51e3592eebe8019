/*
 * Tests the grid of picture elements that m_construct keeps by (column, row) key. Tests place
 * files with PutFile or the fixture's Put, then read the grid back through Contents and PathAt,
 * which reduce each element to its file's base name so whole grids compare as small maps. Erasing,
 * swapping and moving are checked for how they drop and renumber emptied columns and rows, and
 * rotation for how it turns trims and sizes. SplitTest runs one table of column splits on both
 * axes by transposing keys, flags and trims. A last test compares a zoom step decoded on workers
 * with single-threaded reads, and checks that saving keeps the full pixels.
 */
#include <gtest/gtest.h>
#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>

#include "ConstructTestSupport.h"
#include "base/TMyAppStrings.h"
#include "image/TMyDecodeStore.h"
#include "image/TMyImageRead.h"

namespace {

using Key = TMyElementKey;
using Keys = std::vector<Key>;

// Reduces each element to its file's base name, so expected grids can be written as maps of short
// names.
class ConstructTest : public ::testing::Test, protected TMyConstructFixtureBase {
protected:
    // A small distinct picture per name, so the path tells elements apart.
    wxString File(const wxString& name, int width = 4, int height = 3)
    {
        // The pattern is written only for the first request of a name, so a later call with other
        // dimensions reuses that first file; tests needing two sizes use two names.
        const wxString path = m_dir.File(name + ".png");
        if (!wxFileExists(path))
            WritePattern(m_dir, name + ".png", width, height, 0);
        return path;
    }

    wxString PathAt(const Key& key) const
    {
        const TMyImageData& element = m_construct.FindElement(key);
        // An absent element tests false, so an empty cell yields "-" and a failed comparison still
        // prints something readable.
        return element ? wxFileName(element.GetPath()).GetName() : wxString("-");
    }

    std::map<Key, wxString> Contents() const
    {
        std::map<Key, wxString> contents;
        // The map is ordered by key, so two grids compare equal only when every key holds the same
        // base name.
        for (const auto& [key, element] : m_construct.GetElements())
            contents[key] = wxFileName(element.GetPath()).GetName();
        return contents;
    }
};

TEST_F(ConstructTest, NewConstructIsEmptyAndFindsNothing)
{
    EXPECT_TRUE(m_construct.IsEmpty());
    // Lookup on a key that holds nothing returns an element that tests false rather than failing.
    EXPECT_FALSE(m_construct.FindElement({0, 0}));
    Put(File("a"), {0, 0});
    EXPECT_FALSE(m_construct.IsEmpty());
    EXPECT_TRUE(m_construct.FindElement({0, 0}));
    EXPECT_FALSE(m_construct.FindElement({0, 1}));
    m_construct.Clear();
    EXPECT_TRUE(m_construct.IsEmpty());
}

TEST_F(ConstructTest, PutFileRefusesAnUnreadableFileAndChangesNothing)
{
    Put(File("a"), {0, 0});
    // Text saved under a .png name makes a file that exists but cannot be decoded, unlike
    // missing.png, which does not exist at all.
    wxFile(m_dir.File("broken.png"), wxFile::write).Write("not a picture");
    for (const wxString& path : {m_dir.File("missing.png"), m_dir.File("broken.png")}) {
        // Both plain and insertion flags must fail; with insertion flags a refusal must also not
        // shift "a" out of (0, 0).
        EXPECT_FALSE(m_construct.PutFile({false, false}, path, {0, 0}));
        EXPECT_FALSE(m_construct.PutFile({true, true}, path, {0, 0}));
        EXPECT_EQ((std::map<Key, wxString>{{{0, 0}, "a"}}), Contents());
    }
}

TEST_F(ConstructTest, PutFileReplacesWithoutInheritingByDefault)
{
    // Non-default rotation, alignment and trims on the first element make each reset visible once
    // "b" replaces it.
    Put(File("a", 40, 30), {0, 0}, TMyAlignFlags(true, false, false, false), TMyTrims(1, 2, 3, 4));
    m_construct.RotateElement({0, 0}, true);
    Put(File("b", 20, 10), {0, 0});
    const TMyImageData& element = m_construct.FindElement({0, 0});
    EXPECT_EQ("b", PathAt({0, 0}));
    EXPECT_EQ(0, element.GetRotation());
    EXPECT_EQ(TMyTrims(), element.GetTrim());
    EXPECT_EQ(TMyAlignFlags(), element.GetAlign());
    // The replacement reports its own unrotated 20 x 10 size.
    EXPECT_EQ(wxSize(20, 10), wxSize(element.GetWidth(), element.GetHeight()));
}

TEST_F(ConstructTest, PutFileInheritsRotationAlignAndTrimsWhenTheOptionIsOn)
{
    SetOption(GetAppStrings().ValDropFileInheritProperty, 1);
    Put(File("a", 40, 30), {0, 0}, TMyAlignFlags(false, false, true, true), TMyTrims(1, 2, 3, 4));
    m_construct.RotateElement({0, 0}, true); // trims follow the picture: (4, 1, 2, 3)
    Put(File("b", 20, 10), {0, 0});
    const TMyImageData& element = m_construct.FindElement({0, 0});
    EXPECT_EQ("b", PathAt({0, 0}));
    EXPECT_EQ(1, element.GetRotation());
    // The inherited rotation 1 makes the 20 x 10 picture report 10 x 20.
    EXPECT_EQ(wxSize(10, 20), wxSize(element.GetWidth(), element.GetHeight()));
    EXPECT_EQ(TMyTrims(4, 1, 2, 3), element.GetTrim());
    EXPECT_EQ(TMyAlignFlags(false, false, true, true), element.GetAlign());
}

TEST_F(ConstructTest, PutFileRefusesInheritedTrimsThatDoNotFit)
{
    SetOption(GetAppStrings().ValDropFileInheritProperty, 1);
    // With the constructor order north, east, south, west that the West and East flags below
    // imply, the table expects each pair of opposite trims to sum below the new extent: {0, 10, 0,
    // 10} sums to the full width 20 and fails, {0, 25, 0, -5} also sums to 20 and fails, and {-3,
    // 0, 12, 0} sums to 9 under height 10 and fits although 12 alone exceeds it.
    struct Case {
        TMyTrims trims;
        bool fits;
    };
    // The new picture is 20 x 10.
    const Case cases[] = {
        {{0, 10, 0, 10}, false}, {{0, 19, 0, 0}, true}, {{5, 0, 5, 0}, false},
        {{4, 0, 5, 0}, true},    {{0, 25, 0, -5}, false}, {{-3, 0, 12, 0}, true},
    };
    for (const Case& c : cases) {
        m_construct.Clear();
        Put(File("a", 40, 30), {0, 0}, TMyAlignFlags(), c.trims);
        EXPECT_EQ(c.fits, m_construct.PutFile({false, false}, File("b", 20, 10), {0, 0}));
        EXPECT_EQ(c.fits ? "b" : "a", PathAt({0, 0}));
        // A refusal leaves "a" with its trims and a fit gives "b" the same trims, so this check
        // holds in both branches.
        EXPECT_EQ(c.trims, m_construct.FindElement({0, 0}).GetTrim());
    }
}

TEST_F(ConstructTest, PutFileWithInsertionFlagsKeepsTheElementAtTheKey)
{
    // Dropping on the left or top margin lands on key (0, row) or (column, 0);
    // the element standing there moves aside and is never deleted.
    SetOption(GetAppStrings().ValDropFileInheritProperty, 1);
    Put(File("a"), {0, 0});
    Put(File("b"), {0, 1});
    Put(File("c"), {1, 0});
    // The column flag inserts a new column at 0 and shifts every column right: a (0,0)->(1,0), b
    // (0,1)->(1,1), c (1,0)->(2,0).
    ASSERT_TRUE(m_construct.PutFile({true, false}, File("n"), {0, 1}));
    EXPECT_EQ((std::map<Key, wxString>{{{0, 1}, "n"}, {{1, 0}, "a"}, {{1, 1}, "b"}, {{2, 0}, "c"}}), Contents());
    // Even with inheritance on, the inserted element takes default trims, because nothing stood at
    // its key.
    EXPECT_EQ(TMyTrims(), m_construct.FindElement({0, 1}).GetTrim());

    // The row flag shifts every row down instead: n (0,1)->(0,2), a (1,0)->(1,1), c (2,0)->(2,1),
    // and m lands at (2,0).
    ASSERT_TRUE(m_construct.PutFile({false, true}, File("m"), {2, 0}));
    EXPECT_EQ((std::map<Key, wxString>{{{0, 2}, "n"}, {{1, 1}, "a"}, {{1, 2}, "b"}, {{2, 0}, "m"}, {{2, 1}, "c"}}),
              Contents());

    // Both flags insert a new column and a new row, so "a" moves diagonally from (1,1) to (2,2)
    // and no element is lost.
    ASSERT_TRUE(m_construct.PutFile({true, true}, File("o"), {0, 0}));
    EXPECT_EQ("o", PathAt({0, 0}));
    EXPECT_EQ("a", PathAt({2, 2}));
    EXPECT_EQ(6u, m_construct.GetElements().size());
}

TEST_F(ConstructTest, EraseRemovesEmptiedColumnAndRowAndRenumbers)
{
    Put(File("a"), {0, 0});
    Put(File("b"), {0, 6});
    Put(File("c"), {1, 5});
    Put(File("d"), {3, 0});
    // Only the erased element's own column and row are dropped: d moves from column 3 to 2 and b
    // from row 6 to 5, while the column that was already empty and rows 1 to 4 stay.
    EXPECT_EQ(TMyRemovedFlags(true, true), m_construct.EraseElement({1, 5}));
    EXPECT_EQ((std::map<Key, wxString>{{{0, 0}, "a"}, {{0, 5}, "b"}, {{2, 0}, "d"}}), Contents());

    // Column 0 keeps "b" and row 0 keeps "d": nothing is renumbered.
    EXPECT_EQ(TMyRemovedFlags(false, false), m_construct.EraseElement({0, 0}));
    EXPECT_EQ((std::map<Key, wxString>{{{0, 5}, "b"}, {{2, 0}, "d"}}), Contents());
}

TEST_F(ConstructTest, EraseReportsWhatWasRemoved)
{
    // Erasing an empty cell reports each of its lines that holds nothing: (1, 1) shares occupied
    // lines and reports neither, while (2, 2) lies in empty lines and reports both, although no
    // element moves.
    struct Case {
        Key erased;
        TMyRemovedFlags removed;
        std::map<Key, wxString> after;
    };
    // Grid: a(0,0) b(0,1) c(1,0).
    const Case cases[] = {
        {{0, 0}, {false, false}, {{{0, 1}, "b"}, {{1, 0}, "c"}}},
        {{0, 1}, {false, true}, {{{0, 0}, "a"}, {{1, 0}, "c"}}},
        {{1, 0}, {true, false}, {{{0, 0}, "a"}, {{0, 1}, "b"}}},
        {{1, 1}, {false, false}, {{{0, 0}, "a"}, {{0, 1}, "b"}, {{1, 0}, "c"}}},
        {{2, 2}, {true, true}, {{{0, 0}, "a"}, {{0, 1}, "b"}, {{1, 0}, "c"}}},
    };
    for (const Case& c : cases) {
        m_construct.Clear();
        Put(File("a"), {0, 0});
        Put(File("b"), {0, 1});
        Put(File("c"), {1, 0});
        EXPECT_EQ(c.removed, m_construct.EraseElement(c.erased)) << c.erased.first << "," << c.erased.second;
        EXPECT_EQ(c.after, Contents()) << c.erased.first << "," << c.erased.second;
    }
}

TEST_F(ConstructTest, ErasingTheLastElementLeavesAnEmptyMap)
{
    Put(File("a"), {2, 3});
    // A lone element's column and row empty as well, yet neither is reported removed; the grid
    // simply becomes empty.
    EXPECT_EQ(TMyRemovedFlags(false, false), m_construct.EraseElement({2, 3}));
    EXPECT_TRUE(m_construct.IsEmpty());
}

TEST_F(ConstructTest, ErasingAnEmptyCellRemovesItsEmptyColumn)
{
    // A split whose position lies beyond every west-aligned element leaves column 1 empty.
    const TMyAlignFlags west(false, false, false, true);
    Put(File("a", 100, 10), {0, 0}, west, TMyTrims());
    Put(File("b", 20, 10), {1, 0});
    m_construct.SplitColumn(0, 100, 50);
    EXPECT_EQ((std::map<Key, wxString>{{{0, 0}, "a"}, {{2, 0}, "b"}}), Contents());
    // Erasing the empty cell drops the empty column 1 and pulls "b" back from column 2 to column
    // 1.
    EXPECT_EQ(TMyRemovedFlags(true, false), m_construct.EraseElement({1, 0}));
    EXPECT_EQ((std::map<Key, wxString>{{{0, 0}, "a"}, {{1, 0}, "b"}}), Contents());
}

// The pane erases a selection one key at a time in descending order; when one
// erase renumbers a key still to come, that key no longer names its element.
void EraseDescendingNaively(TMyConstruct& construct, const std::set<Key>& keys)
{
    for (auto key = keys.rbegin(); key != keys.rend(); ++key)
        construct.EraseElement(*key);
}

TEST_F(ConstructTest, ErasingASetSurvivesRenumberingOfKeysStillToBeErased)
{
    // Erasing (1, 1) empties row 1, which moves (0, 2) up to (0, 1).
    const std::set<Key> selection{{0, 2}, {1, 1}};
    // A second construct is set up the same way so the naive loop can be run on it for contrast.
    TMyConstruct naive;
    for (TMyConstruct* construct : {&m_construct, &naive}) {
        construct->SetZoom(1.0);
        ASSERT_TRUE(construct->PutFile({false, false}, File("a"), {0, 0}));
        ASSERT_TRUE(construct->PutFile({false, false}, File("b"), {0, 2}));
        ASSERT_TRUE(construct->PutFile({false, false}, File("c"), {1, 1}));
    }
    // Descending order erases (1, 1) first; row 1 then empties, so b moves to (0, 1) and the later
    // erase of (0, 2) hits an empty cell, leaving a and b.
    EraseDescendingNaively(naive, selection);
    EXPECT_EQ(2u, naive.GetElements().size()) << "the naive loop leaves a selected element behind";

    // EraseElements must follow the renumbering and remove b as well.
    m_construct.EraseElements(selection);
    EXPECT_EQ((std::map<Key, wxString>{{{0, 0}, "a"}}), Contents());
}

TEST_F(ConstructTest, ErasingRandomSetsLeavesExactlyTheOthersCompacted)
{
    // A fixed seed makes every round reproducible.
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        // A dense random grid: every column and row holds at least one element.
        m_construct.Clear();
        const int columns = 1 + random() % 4;
        const int rows = 1 + random() % 4;
        int count = 0;
        // The last row puts an element in every column and the last column one in every row, so
        // the starting grid has no empty line.
        for (int c = 0; c < columns; ++c)
            for (int r = 0; r < rows; ++r)
                if (c == r || c == columns - 1 || r == rows - 1 || random() % 2)
                    Put(File(wxString::Format("e%d", count++)), Key(c, r));
        std::set<Key> selection;
        for (const auto& entry : m_construct.GetElements())
            if (random() % 3 == 0)
                selection.insert(entry.first);

        // Expected: the others, each column and row renumbered by its rank
        // among the columns and rows that still hold an element.
        std::set<std::uint64_t> keptColumns, keptRows;
        for (const auto& entry : m_construct.GetElements())
            if (!selection.count(entry.first)) {
                keptColumns.insert(entry.first.first);
                keptRows.insert(entry.first.second);
            }
        std::map<Key, wxString> expected;
        // Each kept key maps to its column's and row's rank among surviving lines: if columns {0,
        // 2} survive, column 2 becomes 1.
        for (const auto& [key, name] : Contents())
            if (!selection.count(key))
                expected[Key(std::distance(keptColumns.begin(), keptColumns.find(key.first)),
                             std::distance(keptRows.begin(), keptRows.find(key.second)))] = name;

        m_construct.EraseElements(selection);
        EXPECT_EQ(expected, Contents()) << "round " << round;
    }
}

TEST_F(ConstructTest, SwapCellsExchangesOrMovesAndCompacts)
{
    Put(File("a"), {0, 0});
    Put(File("b"), {0, 1});
    Put(File("c"), {1, 0});
    // Two occupied cells simply exchange elements, and nothing is removed.
    EXPECT_EQ(TMyRemovedFlags(false, false), m_construct.SwapCells({0, 0}, {1, 0}));
    EXPECT_EQ((std::map<Key, wxString>{{{0, 0}, "c"}, {{0, 1}, "b"}, {{1, 0}, "a"}}), Contents());
    // Swapping two empty cells, or a cell with itself, changes nothing and reports nothing.
    EXPECT_EQ(TMyRemovedFlags(false, false), m_construct.SwapCells({1, 1}, {2, 2}));
    EXPECT_EQ(TMyRemovedFlags(false, false), m_construct.SwapCells({0, 1}, {0, 1}));
    EXPECT_EQ(3u, m_construct.GetElements().size());
    // "a" alone in column 1 moves to (0, 2) of column 0: column 1 goes, row 0 keeps "c".
    EXPECT_EQ(TMyRemovedFlags(true, false), m_construct.SwapCells({1, 0}, {0, 2}));
    EXPECT_EQ((std::map<Key, wxString>{{{0, 0}, "c"}, {{0, 1}, "b"}, {{0, 2}, "a"}}), Contents());
    // Moving from the empty side works the same way.
    EXPECT_EQ(TMyRemovedFlags(false, true), m_construct.SwapCells({1, 0}, {0, 2}));
    // Row 2 empties and is dropped; column 1 is recreated by "a" arriving at (1, 0), so it is not
    // reported.
    EXPECT_EQ((std::map<Key, wxString>{{{0, 0}, "c"}, {{0, 1}, "b"}, {{1, 0}, "a"}}), Contents());
}

TEST_F(ConstructTest, MoveElementReportsTheFinalCell)
{
    struct Case {
        const char* what;
        TMyInsertFlags flags;
        Key source;
        Key target;
        Key final;
        std::map<Key, wxString> after;
    };
    // Grid: a(0,0) b(0,1) c(1,0).
    const Case cases[] = {
        {"swap", {false, false}, {1, 0}, {0, 1}, {0, 1}, {{{0, 0}, "a"}, {{0, 1}, "c"}, {{1, 0}, "b"}}},
        {"into a new last column; column 1 emptied", {false, false}, {1, 0}, {2, 1}, {1, 1},
         {{{0, 0}, "a"}, {{0, 1}, "b"}, {{1, 1}, "c"}}},
        {"into the empty cell of its column", {false, false}, {1, 0}, {1, 1}, {1, 1},
         {{{0, 0}, "a"}, {{0, 1}, "b"}, {{1, 1}, "c"}}},
        {"to a new first column", {true, false}, {1, 0}, {0, 0}, {0, 0},
         {{{0, 0}, "c"}, {{1, 0}, "a"}, {{1, 1}, "b"}}},
        {"to a new first row, emptying row 1", {false, true}, {0, 1}, {1, 0}, {1, 0},
         {{{0, 1}, "a"}, {{1, 0}, "b"}, {{1, 1}, "c"}}},
        {"onto itself", {false, false}, {0, 1}, {0, 1}, {0, 1}, {{{0, 0}, "a"}, {{0, 1}, "b"}, {{1, 0}, "c"}}},
    };
    for (const Case& c : cases) {
        m_construct.Clear();
        Put(File("a"), {0, 0});
        Put(File("b"), {0, 1});
        Put(File("c"), {1, 0});
        const wxString moved = PathAt(c.source);
        // MoveElement rewrites target to where the element finally stands once emptied lines are
        // dropped: moving c from (1, 0) to (2, 1) empties column 1, so c ends at (1, 1).
        Key target = c.target;
        m_construct.MoveElement(c.flags, c.source, target);
        EXPECT_EQ(c.final, target) << c.what;
        EXPECT_EQ(moved, PathAt(target)) << c.what;
        EXPECT_EQ(c.after, Contents()) << c.what;
    }
}

TEST_F(ConstructTest, RotationTurnsTrimsWithThePictureAndLeavesAlignFlags)
{
    wxImage picture = PatternImage(40, 30, 0);
    // Unequal X and Y resolutions let the checks below see rotation swap them.
    picture.SetOption(wxIMAGE_OPTION_RESOLUTIONX, 300);
    picture.SetOption(wxIMAGE_OPTION_RESOLUTIONY, 150);
    picture.SetOption(wxIMAGE_OPTION_RESOLUTIONUNIT, wxIMAGE_RESOLUTION_INCHES);
    const TMyAlignFlags align(true, false, false, true);
    Put(WriteImage(m_dir, "r.jpg", picture), {0, 0}, align, TMyTrims(1, 2, 3, 4));
    const TMyImageData& element = m_construct.FindElement({0, 0});
    // Ensures the file kept its resolution; otherwise the swap checks below would prove nothing.
    ASSERT_EQ(300, element.GetResolutionX());

    m_construct.RotateElement({0, 0}, true);
    EXPECT_EQ(1, element.GetRotation());
    // A clockwise turn moves each trim one side on: the west value 4 becomes the north trim.
    EXPECT_EQ(TMyTrims(4, 1, 2, 3), element.GetTrim());
    EXPECT_EQ(wxSize(30, 40), wxSize(element.GetWidth(), element.GetHeight()));
    EXPECT_EQ(wxSize(30, 40), element.GetDisplayImage().GetSize());
    EXPECT_EQ(150, element.GetResolutionX());
    EXPECT_EQ(align, element.GetAlign());

    m_construct.RotateElement({0, 0}, false);
    EXPECT_EQ(0, element.GetRotation());
    EXPECT_EQ(TMyTrims(1, 2, 3, 4), element.GetTrim());
    EXPECT_EQ(wxSize(40, 30), wxSize(element.GetWidth(), element.GetHeight()));
    EXPECT_EQ(300, element.GetResolutionX());
    EXPECT_EQ(150, element.GetResolutionY());

    // Turning back from rotation 0 wraps to 3, with trims shifted the other way to (2, 3, 4, 1).
    m_construct.RotateElement({0, 0}, false);
    EXPECT_EQ(3, element.GetRotation());
    EXPECT_EQ(TMyTrims(2, 3, 4, 1), element.GetTrim());

    // Rotating or setting trims at an empty key creates no element.
    m_construct.RotateElement({5, 5}, true);
    m_construct.SetAlignTrim({5, 5}, align, TMyTrims(1, 1, 1, 1));
    EXPECT_EQ(1u, m_construct.GetElements().size());
}

// Splits: a column 100 wide cut 10 pixels right of its centre. Each case is
// one element of the cut column with its halves' flags and trims.
struct SplitHalf {
    // 0 keeps this half in the cut line, 1 places it in the new line inserted after it.
    std::uint64_t line;
    TMyAlignFlags align;
    TMyTrims trims;
};

struct SplitCase {
    const char* what;
    int extent; // the element's width across the cut
    TMyAlignFlags align;
    std::vector<SplitHalf> halves;
};

// Arguments are north, east, south, west, matching the order the Transposed helpers rebuild.
const TMyAlignFlags None;
const TMyAlignFlags West(false, false, false, true);
const TMyAlignFlags East(false, true, false, false);
const TMyAlignFlags Both(false, true, false, true);

// The cut lies at 60, and each half trims away what lies beyond it. Centred, the 41-pixel element
// spans 30 to 71, so the left half trims 11 east and the right half 30 west. East-aligned at 70 it
// spans 30 to 100, giving trims 40 and 30. An element wholly on one side keeps its flags and only
// moves line.
const SplitCase SplitCases[] = {
    {"centred, widest", 100, None, {{0, East, {0, 40, 0, 0}}, {1, West, {0, 0, 0, 60}}}},
    {"centred, odd", 41, None, {{0, East, {0, 11, 0, 0}}, {1, West, {0, 0, 0, 30}}}},
    {"west, crossed", 70, West, {{0, East, {0, 10, 0, 0}}, {1, West, {0, 0, 0, 60}}}},
    {"west, beside the cut", 60, West, {{0, West, {}}}},
    {"west and east take west", 70, Both, {{0, East, {0, 10, 0, 0}}, {1, West, {0, 0, 0, 60}}}},
    {"east, crossed", 70, East, {{0, East, {0, 40, 0, 0}}, {1, West, {0, 0, 0, 30}}}},
    {"east, beside the cut", 40, East, {{1, East, {}}}},
};

// The same case on the other axis: north for west, south for east.
TMyAlignFlags Transposed(const TMyAlignFlags& a)
{
    // Swaps north with west and east with south, mirroring across the diagonal so that columns
    // become rows.
    return TMyAlignFlags(a.West(), a.South(), a.East(), a.North());
}

TMyTrims Transposed(const TMyTrims& t)
{
    return TMyTrims(t.West(), t.South(), t.East(), t.North());
}

// The bool parameter picks the axis, false for columns and true for rows; the helpers swap key
// coordinates, flags and trims so the column table serves both.
class SplitTest : public ConstructTest, public ::testing::WithParamInterface<bool> {
protected:
    bool Rows() const { return GetParam(); }
    Key At(std::uint64_t line, std::uint64_t across) const { return Rows() ? Key(across, line) : Key(line, across); }
    TMyAlignFlags Flags(const TMyAlignFlags& a) const { return Rows() ? Transposed(a) : a; }
    TMyTrims Trims(const TMyTrims& t) const { return Rows() ? Transposed(t) : t; }
    // The extent runs along the split axis, and the picture is 5 pixels across the other.
    wxString Picture(const wxString& name, int extent) { return Rows() ? File(name, 5, extent) : File(name, extent, 5); }
    void Split(std::uint64_t line, int size, int offset)
    {
        if (Rows())
            m_construct.SplitRow(line, size, offset);
        else
            m_construct.SplitColumn(line, size, offset);
    }
};

TEST_P(SplitTest, EachElementOfTheCutLineBecomesItsHalves)
{
    for (const SplitCase& c : SplitCases) {
        m_construct.Clear();
        Put(Picture("before", 30), At(0, 0));
        Put(Picture(wxString::Format("w%d", c.extent), c.extent), At(1, 0), Flags(c.align), TMyTrims());
        Put(Picture("after", 30), At(2, 0));
        Split(1, 100, 10);

        std::map<Key, wxString> expected{{At(0, 0), "before"}, {At(3, 0), "after"}};
        for (const SplitHalf& half : c.halves)
            expected[At(1 + half.line, 0)] = wxString::Format("w%d", c.extent);
        EXPECT_EQ(expected, Contents()) << c.what;
        for (const SplitHalf& half : c.halves) {
            const TMyImageData& element = m_construct.FindElement(At(1 + half.line, 0));
            ASSERT_TRUE(element) << c.what;
            EXPECT_EQ(Flags(half.align), element.GetAlign()) << c.what;
            EXPECT_EQ(Trims(half.trims), element.GetTrim()) << c.what;
        }
    }
}

TEST_P(SplitTest, HalvesAreIndependentCopies)
{
    Put(Picture("a", 100), At(0, 0));
    Split(0, 100, 0);
    const TMyImageData& first = m_construct.FindElement(At(0, 0));
    const TMyImageData& second = m_construct.FindElement(At(1, 0));
    ASSERT_TRUE(first && second);
    const TMyTrims secondTrims = second.GetTrim();
    // Changing the first half must leave the second half's trims untouched.
    m_construct.SetAlignTrim(At(0, 0), TMyAlignFlags(), TMyTrims(7, 7, 7, 7));
    EXPECT_EQ(secondTrims, second.GetTrim());
}

TEST_P(SplitTest, ASplitBeyondEveryWestAlignedElementLeavesTheNewLineEmpty)
{
    Put(Picture("a", 100), At(0, 0), Flags(West), TMyTrims());
    Put(Picture("b", 80), At(0, 1), Flags(West), TMyTrims());
    Put(Picture("c", 30), At(1, 0));
    Split(0, 100, 50);
    EXPECT_EQ((std::map<Key, wxString>{{At(0, 0), "a"}, {At(0, 1), "b"}, {At(2, 0), "c"}}), Contents());
    m_layout.Update(m_construct);
    const std::vector<int>& edges = Rows() ? m_layout.GetOutputRowEdges() : m_layout.GetOutputColumnEdges();
    // Column 0 stays 100 wide, the empty new line takes zero width, and "c" adds 30.
    EXPECT_EQ((std::vector<int>{0, 100, 100, 130}), edges);
}

// Names each instance by its axis instead of a bare index.
INSTANTIATE_TEST_SUITE_P(ColumnsAndRows, SplitTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Rows" : "Columns"; });

} // namespace

namespace {

// A zoom step decodes the construct's files on workers side by side: every
// element shows exactly what one thread reading its file alone shows, and
// the saved picture still has each file's full decode.
TEST_F(ConstructTest, AZoomStepOnWorkersShowsWhatOneThreadShowsAndSavesFullPixels)
{
    // Widths and pattern seeds differ per file, so a mixed-up decode would show in size or bytes.
    std::vector<wxString> paths;
    for (int file = 0; file < 4; ++file)
        paths.push_back(WriteImage(m_dir, wxString::Format("photo%d.jpg", file),
                                   PatternImage(320 + 16 * file, 240, static_cast<unsigned char>(file))));
    // Twelve elements fill a 4 x 3 grid, and each column reuses one of the four files.
    for (int i = 0; i < 12; ++i)
        Put(paths[i % 4], Key(i % 4, i / 4));
    // One clockwise and one counter-clockwise turn make the comparison cover oriented scaling as
    // well.
    m_construct.RotateElement(Key(1, 0), true);
    m_construct.RotateElement(Key(2, 1), false);

    for (const double zoom : {0.05, 0.15, 0.35}) {
        SCOPED_TRACE(zoom);
        // Emptying the shared store before and after SetZoom means neither the zoom step nor the
        // reference reads start from what the other left there.
        TMyDecodeStore::Shared().Clear();
        m_construct.SetZoom(zoom);
        TMyDecodeStore::Shared().Clear();
        for (const auto& [key, element] : m_construct.GetElements()) {
            const wxImage alone = TMyImageRead(element.GetPath()).GetScaledOriented(element.GetRotation(), zoom);
            ASSERT_TRUE(alone.IsOk());
            ASSERT_EQ(element.GetDisplayImage().GetSize(), alone.GetSize());
            // wxImage keeps RGB at three bytes per pixel, so this compares every colour byte of
            // the two images.
            EXPECT_EQ(std::memcmp(element.GetDisplayImage().GetData(), alone.GetData(),
                                  static_cast<size_t>(alone.GetWidth()) * alone.GetHeight() * 3),
                      0)
                << element.GetPath() << " at " << key.first << "," << key.second;
        }
    }

    m_construct.Clear();
    // A single element at (0, 0) means the saved image should match the file's full decode, even
    // though a small zoom is still set.
    ASSERT_TRUE(m_construct.PutFile({false, false}, paths[2], Key(0, 0)));
    const wxImage saved = SaveAndLoad("single.png");
    const wxImage full = LoadImage(paths[2]);
    ASSERT_EQ(saved.GetSize(), full.GetSize());
    EXPECT_EQ(std::memcmp(saved.GetData(), full.GetData(), static_cast<size_t>(full.GetWidth()) * full.GetHeight() * 3),
              0);
}

} // namespace
