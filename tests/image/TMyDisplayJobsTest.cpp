#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "image/TMyDisplayJobs.h"

namespace {

// Long enough for any of these small jobs on a busy machine.
constexpr auto Bound = std::chrono::seconds(20);

bool WaitUntil(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + Bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(DisplayJobs, JobsAreMadeInOrderAndEachPictureIsTakenOnce)
{
    TMyDisplayJobs jobs(1);
    std::mutex mutex;
    std::vector<int> order;
    std::vector<std::shared_ptr<const TMyDisplayJobs::Job>> started;
    for (int width = 1; width <= 5; ++width)
        started.push_back(jobs.Start([&, width](const std::atomic<bool>&) {
            std::lock_guard<std::mutex> lock(mutex);
            order.push_back(width);
            return wxImage(width, 2);
        }));
    for (int width = 1; width <= 5; ++width) {
        const wxImage picture = started[width - 1]->Take();
        ASSERT_TRUE(picture.IsOk());
        EXPECT_EQ(picture.GetSize(), wxSize(width, 2));
        EXPECT_TRUE(started[width - 1]->IsDone());
        EXPECT_FALSE(started[width - 1]->Take().IsOk()) << "taken twice";
    }
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5}));
}

// Exit while a picture is being made: the job under way sees the stop and
// comes back without a picture, the queued one is never made, and the
// workers end.
TEST(DisplayJobs, StoppingAbandonsTheJobUnderWayAndTheQueuedOnes)
{
    auto jobs = std::make_unique<TMyDisplayJobs>(1);
    std::atomic<bool> running{false};
    std::atomic<bool> queuedMade{false};
    const auto underWay = jobs->Start([&](const std::atomic<bool>& stop) {
        running = true;
        while (!stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return wxImage(4, 4);
    });
    const auto queued = jobs->Start([&](const std::atomic<bool>&) {
        queuedMade = true;
        return wxImage(4, 4);
    });
    ASSERT_TRUE(WaitUntil([&] { return running.load(); }));
    jobs.reset();
    EXPECT_TRUE(underWay->IsDone());
    EXPECT_FALSE(underWay->Take().IsOk());
    EXPECT_TRUE(queued->IsDone());
    EXPECT_FALSE(queued->Take().IsOk());
    EXPECT_FALSE(queuedMade);
}

// A job nobody will take any more is dropped while it waits, and the
// program's exit stops the jobs for good: neither kind is ever made.
TEST(DisplayJobs, DroppedJobsAndJobsStartedAfterTheStopAreNeverMade)
{
    TMyDisplayJobs jobs(1);
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    std::atomic<bool> blockerRunning{false};
    std::atomic<int> made{0};
    const auto blocker = jobs.Start([&](const std::atomic<bool>&) {
        blockerRunning = true;
        std::unique_lock<std::mutex> lock(mutex);
        released.wait(lock, [&] { return release; });
        return wxImage(1, 1);
    });
    const auto count = [&](const std::atomic<bool>&) {
        ++made;
        return wxImage(2, 2);
    };
    ASSERT_TRUE(WaitUntil([&] { return blockerRunning.load(); }));
    const auto dropped = jobs.Start(count);
    const auto kept = jobs.Start(count);
    jobs.Drop(dropped);
    EXPECT_TRUE(dropped->IsDone());
    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    released.notify_all();
    EXPECT_TRUE(kept->Take().IsOk());
    EXPECT_FALSE(dropped->Take().IsOk());
    EXPECT_EQ(made, 1);

    jobs.Drop(kept);
    jobs.Stop();
    const auto late = jobs.Start(count);
    EXPECT_TRUE(late->IsDone());
    EXPECT_FALSE(late->Take().IsOk());
    EXPECT_EQ(made, 1);
}

TEST(DisplayJobs, APictureThatCannotBeMadeLeavesTheWorkersGoingOn)
{
    TMyDisplayJobs jobs(1);
    const auto failing = jobs.Start([](const std::atomic<bool>&) -> wxImage { throw std::bad_alloc(); });
    const auto next = jobs.Start([](const std::atomic<bool>&) { return wxImage(3, 3); });
    EXPECT_FALSE(failing->Take().IsOk());
    EXPECT_TRUE(next->Take().IsOk());
}

// The pane repaints on each call; once it has cleared the function (it is
// going), no worker calls it any more.
TEST(DisplayJobs, TheDoneFunctionIsCalledAfterEachJobUntilCleared)
{
    TMyDisplayJobs jobs(1);
    std::atomic<int> calls{0};
    jobs.SetOnDone([&] { ++calls; });
    jobs.Start([](const std::atomic<bool>&) { return wxImage(2, 2); });
    ASSERT_TRUE(WaitUntil([&] { return calls == 1; }));
    jobs.SetOnDone(nullptr);
    jobs.Start([](const std::atomic<bool>&) { return wxImage(2, 2); });
    // One worker: the last job starts only after the one before has been
    // reported to whatever function was set then.
    jobs.Start([](const std::atomic<bool>&) { return wxImage(2, 2); })->Take();
    EXPECT_EQ(calls, 1);
}

// A worker held by a job until the test opens the gate.
class TMyGate {
public:
    TMyDisplayJobs::Make Job()
    {
        return [this](const std::atomic<bool>&) {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_entered = true;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_open; });
            return wxImage(1, 1);
        };
    }
    void WaitUntilEntered()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        ASSERT_TRUE(m_changed.wait_for(lock, Bound, [this] { return m_entered; }));
    }
    void Open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_entered = false;
    bool m_open = false;
};

// A save that decodes a file anyway makes its display picture instead of a
// worker: only a job still queued can be claimed, once; the fulfilled picture
// reaches the taker and the done function, and no worker makes it again.
TEST(DisplayJobs, AQueuedJobIsClaimedOnceAndItsPictureComesFromTheClaim)
{
    TMyDisplayJobs jobs(1);
    std::atomic<int> calls{0};
    jobs.SetOnDone([&] { ++calls; });
    TMyGate gate;
    const auto underWay = jobs.Start(gate.Job());
    gate.WaitUntilEntered();
    std::atomic<bool> madeByWorker{false};
    const auto queued = jobs.Start([&](const std::atomic<bool>&) {
        madeByWorker = true;
        return wxImage(2, 2);
    });
    EXPECT_FALSE(jobs.TakeQueued(underWay));
    TMyDisplayJobs::Claim claim = jobs.TakeQueued(queued);
    ASSERT_TRUE(claim);
    EXPECT_FALSE(jobs.TakeQueued(queued)) << "claimed twice";
    claim.Fulfil(wxImage(7, 3));
    EXPECT_FALSE(claim);
    EXPECT_TRUE(queued->IsDone());
    EXPECT_EQ(queued->Take().GetSize(), wxSize(7, 3));
    EXPECT_EQ(calls, 1);
    gate.Open();
    // One worker in order: once the next job is done, a queued one would have been made.
    jobs.Start([](const std::atomic<bool>&) { return wxImage(1, 1); })->Take();
    EXPECT_FALSE(madeByWorker);
}

// A claim that ends unfulfilled (the save did not decode every row) puts its
// job back at the front of the queue, where a worker makes it first.
TEST(DisplayJobs, AClaimEndedUnfulfilledIsMadeByAWorkerBeforeTheQueuedOnes)
{
    TMyDisplayJobs jobs(1);
    TMyGate gate;
    jobs.Start(gate.Job());
    gate.WaitUntilEntered();
    std::mutex mutex;
    std::vector<int> order;
    const auto job = [&](int width) {
        return jobs.Start([&, width](const std::atomic<bool>&) {
            std::lock_guard<std::mutex> lock(mutex);
            order.push_back(width);
            return wxImage(width, 1);
        });
    };
    const auto first = job(1);
    const auto claimed = job(2);
    {
        const TMyDisplayJobs::Claim claim = jobs.TakeQueued(claimed);
        ASSERT_TRUE(claim);
    }
    gate.Open();
    EXPECT_EQ(claimed->Take().GetSize(), wxSize(2, 1));
    EXPECT_EQ(first->Take().GetSize(), wxSize(1, 1));
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
}

} // namespace
