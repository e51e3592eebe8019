#include <gtest/gtest.h>
#include <wx/filename.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include "ConstructTestSupport.h"
#include "construct/TMyLayoutDocument.h"
#include "construct/TMyRecoveryWriter.h"

namespace {

using Key = TMyElementKey;

// The writer's results as its thread reports them, and a gate that holds
// that thread in its callback until the test opens it.
class Results {
public:
    void Add(const TMyRecoveryWriter::Result& result)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_results.push_back(result);
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
    }

    void WaitFor(size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_results.size() >= count; });
    }

    void Close()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_open = false;
    }

    void Open()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

    std::vector<TMyRecoveryWriter::Result> Get()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_results;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<TMyRecoveryWriter::Result> m_results;
    bool m_open = true;
};

class RecoveryWriterTest : public ::testing::Test, protected TMyConstructFixtureBase {
protected:
    RecoveryWriterTest() : m_store(m_dir.File("recovery"), "7-7-writer-test") {}

    // A document of `count` elements of one picture, in one row.
    TMyLayoutDocument Document(int count)
    {
        const wxString picture = WritePattern(m_dir, "p.png", 8, 6, 1);
        TMyConstruct construct;
        construct.SetZoom(1.0);
        for (int column = 0; column < count; ++column)
            EXPECT_TRUE(construct.PutFile({false, false}, picture, Key(column, 0)));
        return TMyLayoutDocument::FromConstruct(construct, 1.0);
    }

    // The number of elements of the copy on disk; -1 without one.
    int CopyElements()
    {
        TMyLayoutDocument document;
        wxString error;
        const wxString path = wxFileName(m_store.GetDirectory(), m_store.GetWriter(), "mosaic").GetFullPath();
        return document.Load(path, error) ? static_cast<int>(document.GetEntries().size()) : -1;
    }

    TMyRecoveryStore m_store;
    Results m_results;
};

// While the thread writes one copy, newer ones replace each other: only the
// newest is written after it, and the results come in order.
TEST_F(RecoveryWriterTest, AWaitingCopyGivesWayToANewerOne)
{
    TMyRecoveryWriter writer(m_store, [this](const TMyRecoveryWriter::Result& r) { m_results.Add(r); });
    m_results.Close();
    writer.Write(Document(1), {});
    m_results.WaitFor(1);
    for (int count = 2; count <= 4; ++count)
        writer.Write(Document(count), {"/out/" + std::to_string(count) + ".png", {}});
    m_results.Open();
    writer.Finish();
    const std::vector<TMyRecoveryWriter::Result> results = m_results.Get();
    ASSERT_EQ(2u, results.size());
    for (const TMyRecoveryWriter::Result& result : results) {
        EXPECT_TRUE(result.wrote);
        EXPECT_TRUE(result.ok) << result.error;
    }
    EXPECT_EQ(4, CopyElements());
}

TEST_F(RecoveryWriterTest, ARemovalAfterAWriteLeavesNothing)
{
    TMyRecoveryWriter writer(m_store, [this](const TMyRecoveryWriter::Result& r) { m_results.Add(r); });
    writer.Write(Document(2), {});
    writer.Finish();
    EXPECT_EQ(2, CopyElements());
    writer.Remove();
    writer.Finish();
    EXPECT_EQ(-1, CopyElements());
    EXPECT_FALSE(
        wxFileName::FileExists(wxFileName(m_store.GetDirectory(), m_store.GetWriter(), "info").GetFullPath()));
    const std::vector<TMyRecoveryWriter::Result> results = m_results.Get();
    ASSERT_EQ(2u, results.size());
    EXPECT_FALSE(results[1].wrote);
    EXPECT_TRUE(results[1].ok) << results[1].error;
}

// The owner's end lets the job still waiting run: the last copy handed
// over is on disk once the writer is gone.
TEST_F(RecoveryWriterTest, TheWaitingJobRunsBeforeTheWriterEnds)
{
    {
        TMyRecoveryWriter writer(m_store, nullptr);
        writer.Write(Document(3), {});
    }
    EXPECT_EQ(3, CopyElements());
}

TEST_F(RecoveryWriterTest, AFailedWriteIsReportedWithItsReason)
{
    const TMyRecoveryStore blocked("/proc/self/mosaicor-recovery", "7-7-writer-test");
    TMyRecoveryWriter writer(blocked, [this](const TMyRecoveryWriter::Result& r) { m_results.Add(r); });
    writer.Write(Document(1), {});
    writer.Finish();
    const std::vector<TMyRecoveryWriter::Result> results = m_results.Get();
    ASSERT_EQ(1u, results.size());
    EXPECT_TRUE(results[0].wrote);
    EXPECT_FALSE(results[0].ok);
    EXPECT_TRUE(results[0].error.Contains("/proc/self/mosaicor-recovery")) << results[0].error;
}

} // namespace
