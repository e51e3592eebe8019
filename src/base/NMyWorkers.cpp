/*
 * Runs a count of indices on several threads through one shared TMyIndexQueue: an atomic counter
 * hands each index out once, an atomic flag stops the handing out, and the first exception is
 * stored under a mutex. The calling thread runs the same loop as the started ones, then joins them
 * and rethrows what was stored.
 */
#include "base/NMyWorkers.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// What the threads of one ForEachIndex share.
class TMyIndexQueue {
public:
    TMyIndexQueue(std::size_t count, const std::function<bool(std::size_t)>& work)
        : m_count(count), m_work(work)
    {
    }

    // One thread's part: indices until they run out or the work ends.
    void Run()
    {
        try {
            // The fetch-and-increment gives each index to at most one thread; an index claimed
            // after the flag is set is dropped rather than run.
            for (std::size_t index = m_next++; index < m_count && !m_ended; index = m_next++)
                if (!m_work(index))
                    m_ended = true;
        } catch (...) {
            const std::lock_guard<std::mutex> lock(m_failureMutex);
            if (!m_failure)
                m_failure = std::current_exception();
            m_ended = true;
        }
    }

    void RethrowFailure() const
    {
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

private:
    const std::size_t m_count;
    const std::function<bool(std::size_t)>& m_work;
    std::atomic<std::size_t> m_next{0};
    std::atomic<bool> m_ended{false};
    std::mutex m_failureMutex;
    std::exception_ptr m_failure;
};

} // namespace

unsigned NMyWorkers::Cores()
{
    return std::max(std::thread::hardware_concurrency(), 1u);
}

void NMyWorkers::ForEachIndex(std::size_t count, unsigned threads,
                              const std::function<bool(std::size_t)>& work)
{
    TMyIndexQueue queue(count, work);
    std::vector<std::thread> others;
    // Zero indices give zero threads and an empty loop in the caller; with 8 threads and 3
    // indices, the caller and 2 started threads run.
    const std::size_t used = std::min<std::size_t>(std::max(threads, 1u), count);
    // A thread that cannot be started leaves its share to the others.
    try {
        for (std::size_t thread = 1; thread < used; ++thread)
            others.emplace_back([&queue] { queue.Run(); });
    } catch (const std::system_error&) {
    }
    queue.Run();
    for (std::thread& other : others)
        other.join();
    queue.RethrowFailure();
}
