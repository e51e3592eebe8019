#include <gtest/gtest.h>
#include <wx/filefn.h>

#include <cstdint>
#include <set>

#include "ConstructTestSupport.h"
#include "base/TMyAppStrings.h"
#include "image/TMyImageCache.h"

namespace {

using Key = TMyElementKey;

// Counts the files decoded while it is the reading implementation.
class CountingReader : public TMyImageCache::Impl {
public:
    explicit CountingReader(int& loads) : m_loads(loads) {}
    wxImage Load(const wxString& path) override
    {
        ++m_loads;
        return TMyImageCache::Impl::Load(path);
    }

private:
    int& m_loads;
};

class HistoryTest : public ::testing::Test, protected TMyConstructFixtureBase {
protected:
    ~HistoryTest() override { TMyImageCache::SetReading(std::make_unique<TMyImageCache::Impl>()); }

    // One recorded edit: a new element in the next column.
    void Edit()
    {
        const wxString name = wxString::Format("e%d.png", m_edits);
        Put(WritePattern(m_dir, name, 4, 3, 0), Key(m_edits, 0));
        m_construct.Push();
        ++m_edits;
    }

    int UndoAll()
    {
        int undos = 0;
        for (; m_construct.CanUndo(); ++undos)
            m_construct.Undo();
        return undos;
    }

    int RedoAll()
    {
        int redos = 0;
        for (; m_construct.CanRedo(); ++redos)
            m_construct.Redo();
        return redos;
    }

    void StartCounting() { TMyImageCache::SetReading(std::make_unique<CountingReader>(m_loads)); }

    int m_edits = 0;
    int m_loads = 0;
};

TEST_F(HistoryTest, NewConstructHasOneSavedEntry)
{
    EXPECT_FALSE(m_construct.CanUndo());
    EXPECT_FALSE(m_construct.CanRedo());
    EXPECT_TRUE(m_construct.IsSaved());
    Edit();
    EXPECT_TRUE(m_construct.CanUndo());
    EXPECT_FALSE(m_construct.IsSaved());
    m_construct.Undo();
    EXPECT_TRUE(m_construct.IsEmpty());
    EXPECT_TRUE(m_construct.IsSaved());
    EXPECT_TRUE(m_construct.CanRedo());
}

TEST_F(HistoryTest, TheMaximumLimitsUndoSteps)
{
    struct Case {
        long maximum;
        int edits;
        int undos;
    };
    const Case cases[] = {{20, 25, 20}, {20, 20, 20}, {20, 3, 3}, {5, 25, 5}, {0, 4, 0}};
    for (const Case& c : cases) {
        SetOption(GetAppStrings().ValUndoRedoMaximum, c.maximum);
        TMyConstruct construct;
        construct.SetZoom(1.0);
        for (int i = 0; i < c.edits; ++i) {
            ASSERT_TRUE(construct.PutFile({false, false}, WritePattern(m_dir, "p.png", 2, 2, 0), Key(i, 0)));
            construct.Push();
        }
        int undos = 0;
        for (; construct.CanUndo(); ++undos)
            construct.Undo();
        EXPECT_EQ(c.undos, undos) << c.maximum << " " << c.edits;
        // The oldest entry kept is the state after the edits that fell off.
        EXPECT_EQ(size_t(c.edits - c.undos), construct.GetElements().size()) << c.maximum << " " << c.edits;
    }
}

TEST_F(HistoryTest, UndoAndRedoMoveBetweenSavedAndModified)
{
    Edit();
    m_construct.MarkSaved();
    EXPECT_TRUE(m_construct.IsSaved());
    m_construct.Undo();
    EXPECT_FALSE(m_construct.IsSaved());
    m_construct.Redo();
    EXPECT_TRUE(m_construct.IsSaved());
    EXPECT_EQ(1u, m_construct.GetElements().size());
}

TEST_F(HistoryTest, ANewEditAfterUndoDropsTheSavedEntryForGood)
{
    Edit();
    Edit();
    m_construct.MarkSaved();
    m_construct.Undo();
    Edit();
    EXPECT_FALSE(m_construct.CanRedo());
    for (int steps = 0; m_construct.CanUndo(); ++steps) {
        m_construct.Undo();
        EXPECT_FALSE(m_construct.IsSaved()) << "after " << steps + 1 << " undos";
    }
}

TEST_F(HistoryTest, TrimmingTheSavedEntryLeavesNoSavedPosition)
{
    SetOption(GetAppStrings().ValUndoRedoMaximum, 3);
    m_construct.MarkSaved();
    for (int i = 0; i < 4; ++i)
        Edit();
    do {
        EXPECT_FALSE(m_construct.IsSaved());
        if (m_construct.CanUndo())
            m_construct.Undo();
    } while (m_construct.CanUndo());
    EXPECT_FALSE(m_construct.IsSaved());
}

TEST_F(HistoryTest, ALoweredMaximumWaitsUntilTheLastEntryIsCurrent)
{
    for (int i = 0; i < 15; ++i)
        Edit();
    for (int i = 0; i < 10; ++i)
        m_construct.Undo();

    SetOption(GetAppStrings().ValUndoRedoMaximum, 5);
    m_construct.ApplyOptions();
    for (int i = 0; i < 9; ++i)
        m_construct.Redo();
    ASSERT_TRUE(m_construct.CanRedo());
    // All 16 entries are still there while one lies ahead.
    int undos = UndoAll();
    EXPECT_EQ(14, undos);
    for (int i = 0; i < undos; ++i)
        m_construct.Redo();

    m_construct.Redo(); // reaches the last entry
    EXPECT_FALSE(m_construct.CanRedo());
    EXPECT_EQ(15u, m_construct.GetElements().size());
    EXPECT_EQ(5, UndoAll());
    EXPECT_EQ(10u, m_construct.GetElements().size());
}

TEST_F(HistoryTest, ALoweredMaximumAppliesAtOnceAtTheLastEntry)
{
    for (int i = 0; i < 8; ++i)
        Edit();
    SetOption(GetAppStrings().ValUndoRedoMaximum, 2);
    m_construct.ApplyOptions();
    EXPECT_EQ(2, UndoAll());
}

TEST_F(HistoryTest, RestoredEntriesAreCopiesTheConstructCannotChange)
{
    Edit();
    Edit();
    m_construct.Undo();
    m_construct.SetAlignTrim({0, 0}, TMyAlignFlags(true, true, true, true), TMyTrims(1, 1, 1, 1));
    m_construct.Redo();
    m_construct.Undo();
    EXPECT_EQ(TMyTrims(), m_construct.FindElement({0, 0}).GetTrim());
    EXPECT_EQ(TMyAlignFlags(), m_construct.FindElement({0, 0}).GetAlign());
}

TEST_F(HistoryTest, ClearingAnEmptyConstructStillAddsAnEntry)
{
    m_construct.Clear();
    m_construct.Push();
    EXPECT_TRUE(m_construct.CanUndo());
    EXPECT_FALSE(m_construct.IsSaved());
    m_construct.Undo();
    EXPECT_TRUE(m_construct.IsEmpty());
    EXPECT_TRUE(m_construct.IsSaved());
    EXPECT_FALSE(m_construct.CanUndo());
}

TEST_F(HistoryTest, AnEntryMadeAtAnotherZoomIsReloadedOnce)
{
    Edit();
    Edit();
    StartCounting();
    m_construct.SetZoom(0.5);
    EXPECT_EQ(2, m_loads);
    EXPECT_FALSE(m_construct.CanRedo());
    EXPECT_FALSE(m_construct.IsSaved()); // a zoom change is no edit
    m_loads = 0;

    m_construct.Undo();
    EXPECT_EQ(1, m_loads);
    EXPECT_EQ(0.5, m_construct.GetZoom());
    EXPECT_EQ(2, m_construct.FindElement({0, 0}).GetDisplayWidth());
    m_construct.Redo();
    m_construct.Undo();
    EXPECT_EQ(1, m_loads);
    EXPECT_EQ(2, m_construct.FindElement({0, 0}).GetDisplayWidth());
}

TEST_F(HistoryTest, SetZoomKeepsTheSavedState)
{
    Edit();
    m_construct.MarkSaved();
    m_construct.SetZoom(0.5);
    EXPECT_TRUE(m_construct.IsSaved());
    EXPECT_FALSE(m_construct.CanRedo());
    m_construct.Undo();
    m_construct.Redo();
    EXPECT_TRUE(m_construct.IsSaved());
    EXPECT_EQ(2, m_construct.FindElement({0, 0}).GetDisplayWidth());
}

// A step's id stands for its elements: undo and redo come back to the id of
// the entry, a zoom change keeps it, and an edit after an undo never brings
// back an id the dropped entries had.
TEST_F(HistoryTest, EachEntryKeepsItsOwnStepId)
{
    std::set<std::uint64_t> seen{m_construct.GetStepId()};
    Edit();
    const std::uint64_t first = m_construct.GetStepId();
    EXPECT_TRUE(seen.insert(first).second);
    Edit();
    const std::uint64_t second = m_construct.GetStepId();
    EXPECT_TRUE(seen.insert(second).second);
    m_construct.SetZoom(0.5);
    EXPECT_EQ(second, m_construct.GetStepId());
    m_construct.Undo();
    EXPECT_EQ(first, m_construct.GetStepId());
    m_construct.Redo();
    EXPECT_EQ(second, m_construct.GetStepId());
    m_construct.Undo();
    Edit();
    EXPECT_TRUE(seen.insert(m_construct.GetStepId()).second) << "a new edit took an old id";
}

TEST_F(HistoryTest, ANewPlaceholderColourReachesTheConstructAndItsHistory)
{
    const wxString path = WritePattern(m_dir, "gone.png", 4, 3, 0);
    Put(path, {0, 1});
    m_construct.Push();
    ASSERT_TRUE(wxRemoveFile(path));
    m_construct.SetZoom(1.0); // the reload turns the element into a placeholder
    Edit();

    const wxColour green(0, 200, 0);
    SetColourOption(GetAppStrings().ValInvalidImageColor, green);
    m_construct.ApplyOptions();
    EXPECT_EQ(green, PixelAt(m_construct.FindElement({0, 1}).GetDisplayImage(), 1, 1));
    m_construct.Undo();
    const TMyImageData& restored = m_construct.FindElement({0, 1});
    ASSERT_FALSE(restored.IsValid());
    EXPECT_EQ(green, PixelAt(restored.GetDisplayImage(), 1, 1));
}

// The spacing is part of every entry: a spacing of its own is one step, and
// undo and redo bring back each entry's spacing with its elements.
TEST_F(HistoryTest, TheSpacingIsRecordedAndRestoredWithTheElements)
{
    const TMySpacing first{12, 8, 20};
    const TMySpacing second{0, 0, 5};
    Edit();
    m_construct.SetSpacing(first);
    m_construct.Push();
    Edit();
    m_construct.SetSpacing(second);
    m_construct.Push();

    const std::vector<std::pair<TMySpacing, size_t>> backwards = {
        {first, 2}, {first, 1}, {TMySpacing(), 1}, {TMySpacing(), 0}};
    for (const auto& [spacing, elements] : backwards) {
        m_construct.Undo();
        EXPECT_EQ(spacing, m_construct.GetSpacing()) << elements;
        EXPECT_EQ(elements, m_construct.GetElements().size());
    }
    EXPECT_EQ(4, RedoAll());
    EXPECT_EQ(second, m_construct.GetSpacing());
}

// A new construct may start with a spacing: its only entry holds it, so an
// undo back to the start never loses it.
TEST_F(HistoryTest, TheFirstEntryHoldsTheSpacingTheConstructStartsWith)
{
    const TMySpacing start{3, 4, 5};
    TMyConstruct construct(start);
    EXPECT_EQ(start, construct.GetSpacing());
    construct.SetSpacing(TMySpacing{1, 1, 1});
    construct.Push();
    construct.Undo();
    EXPECT_EQ(start, construct.GetSpacing());
}

// While the align/trim dialog previews trims the zoom may change; the entry
// the zoom updates keeps the values it recorded, so that an undo after a
// cancelled dialog never brings the preview back.
TEST_F(HistoryTest, AZoomDuringAnAlignTrimPreviewLeavesTheRecordedValuesAlone)
{
    Edit();
    m_construct.SetAlignTrim({0, 0}, TMyAlignFlags(true, false, false, false), TMyTrims(1, 0, 0, 1));
    m_construct.SetZoom(0.5);
    EXPECT_EQ(TMyTrims(1, 0, 0, 1), m_construct.FindElement({0, 0}).GetTrim()) << "the preview stays shown";
    m_construct.SetAlignTrim({0, 0}, TMyAlignFlags(), TMyTrims()); // cancelled
    Edit();
    m_construct.Undo();
    EXPECT_EQ(TMyTrims(), m_construct.FindElement({0, 0}).GetTrim());
    EXPECT_EQ(TMyAlignFlags(), m_construct.FindElement({0, 0}).GetAlign());
    EXPECT_EQ(2, m_construct.FindElement({0, 0}).GetDisplayWidth()) << "at the new zoom";
}

// While the spacing dialog previews a spacing the zoom may change; the entry
// the zoom updates keeps the spacing it recorded.
TEST_F(HistoryTest, AZoomDuringAPreviewLeavesTheRecordedSpacingAlone)
{
    Edit();
    m_construct.SetSpacing(TMySpacing{7, 7, 7});
    m_construct.SetZoom(0.5);
    EXPECT_EQ((TMySpacing{7, 7, 7}), m_construct.GetSpacing());
    Edit();
    m_construct.Undo();
    EXPECT_EQ(TMySpacing(), m_construct.GetSpacing());
}

} // namespace
