/*
 * Tests NMyWorkers::ForEachIndex and NMyWorkers::Cores. The first test checks that every index is
 * handed out exactly once. It also checks how many threads really run side by side, and that the
 * calling thread always takes part. The second checks that a false return or an exception stops
 * the handing out, with the exception rethrown on the caller. CallLog holds each call until the
 * expected number of calls overlap, so the peak it records is the real concurrency.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "base/NMyWorkers.h"

namespace {

// Records each call's index and thread. Calls wait until `together` of them
// run at once (or a generous bound passes), so that threads that really run
// side by side are seen to.
class CallLog {
public:
    explicit CallLog(size_t together) : m_together(together) {}

    void Record(size_t index)
    {
        // Everything below runs under one mutex, so calls from several threads can record safely.
        // The counters also rise and fall in a single order.
        std::unique_lock<std::mutex> lock(m_mutex);
        m_indices.push_back(index);
        m_threads.insert(std::this_thread::get_id());
        // The call counts itself as running before it waits, so m_maxRunning reaches the number of
        // calls that are inside Record at the same time.
        ++m_running;
        m_maxRunning = std::max(m_maxRunning, m_running);
        m_changed.notify_all();
        // The predicate ends the wait as soon as the expected overlap has been seen by any call.
        // With `together` 1 it is true at once. The 10 second bound lets a run with fewer threads
        // than expected finish and fail the counts, instead of hanging.
        m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_maxRunning >= m_together; });
        --m_running;
    }

    // These fields are read without the lock, and only after ForEachIndex has returned.
    std::vector<size_t> m_indices;
    std::set<std::thread::id> m_threads;
    size_t m_maxRunning = 0;

private:
    const size_t m_together;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    size_t m_running = 0;
};

TEST(NMyWorkers, EveryIndexOnceOnAsManyThreadsSideBySideAsAsked)
{
    struct Case {
        size_t count;
        unsigned threads;
        size_t together; // threads expected side by side
    };
    // {0, 4, 0}: no index means no call and no thread. {2, 8, 2}: asking for more threads than
    // indices runs only as many as there are indices. {6, 0, 1}: asking for 0 threads still runs
    // every index, on one thread.
    for (const Case& c : {Case{0, 4, 0}, Case{1, 4, 1}, Case{5, 1, 1}, Case{3, 3, 3}, Case{20, 4, 4},
                          Case{2, 8, 2}, Case{6, 0, 1}}) {
        SCOPED_TRACE(testing::Message() << c.count << " indices on " << c.threads << " threads");
        CallLog log(c.together);
        NMyWorkers::ForEachIndex(c.count, c.threads, [&](size_t index) {
            log.Record(index);
            return true;
        });
        std::vector<size_t> sorted = log.m_indices;
        std::sort(sorted.begin(), sorted.end());
        std::vector<size_t> expected(c.count);
        for (size_t i = 0; i < c.count; ++i)
            expected[i] = i;
        EXPECT_EQ(sorted, expected);
        // Both the peak overlap and the number of distinct threads must equal `together`. So
        // asking for 4 threads with 20 indices must really use 4.
        EXPECT_EQ(log.m_maxRunning, c.together);
        EXPECT_EQ(log.m_threads.size(), c.together);
        if (c.count > 0) {
            EXPECT_EQ(log.m_threads.count(std::this_thread::get_id()), 1u) << "the caller works too";
        }
    }
}

TEST(NMyWorkers, FalseOrAnExceptionEndsTheHandingOut)
{
    std::vector<size_t> called;
    NMyWorkers::ForEachIndex(10, 1, [&](size_t index) {
        called.push_back(index);
        // Index 3 is recorded before it returns false, so handing out stops after 0, 1, 2 and 3.
        return index < 3;
    });
    EXPECT_EQ(called, (std::vector<size_t>{0, 1, 2, 3}));

    called.clear();
    EXPECT_THROW(NMyWorkers::ForEachIndex(10, 1,
                                          [&](size_t index) {
                                              called.push_back(index);
                                              if (index == 2)
                                                  throw std::runtime_error("failed");
                                              return true;
                                          }),
                 std::runtime_error);
    EXPECT_EQ(called, (std::vector<size_t>{0, 1, 2}));

    std::mutex mutex;
    size_t calls = 0;
    // The calls are counted under a lock because up to 4 threads run at once. The 5th call throws
    // an int, and fewer than 1000 calls show that the other threads stopped taking indices.
    EXPECT_THROW(NMyWorkers::ForEachIndex(1000, 4,
                                          [&](size_t) {
                                              const std::lock_guard<std::mutex> lock(mutex);
                                              if (++calls == 5)
                                                  throw 42;
                                              return true;
                                          }),
                 int)
        << "rethrown on the calling thread from whichever thread threw";
    EXPECT_LT(calls, 1000u);
}

TEST(NMyWorkers, CoresIsAtLeastOne)
{
    EXPECT_GE(NMyWorkers::Cores(), 1u);
    // hardware_concurrency may return 0 when it cannot tell. Then only the lower bound of 1 is
    // checked.
    if (std::thread::hardware_concurrency() > 0) {
        EXPECT_EQ(NMyWorkers::Cores(), std::thread::hardware_concurrency());
    }
}

} // namespace
