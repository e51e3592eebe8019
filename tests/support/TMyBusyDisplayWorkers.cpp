/*
 * Starts one job per thread of the shared display jobs; each job counts itself busy, then blocks
 * until released. The constructor returns once the count equals the thread count, and Release sets
 * the flag and calls Take on every job.
 */
#include "support/TMyBusyDisplayWorkers.h"

TMyBusyDisplayWorkers::TMyBusyDisplayWorkers()
{
    TMyDisplayJobs& jobs = TMyDisplayJobs::Shared();
    for (unsigned i = 0; i < jobs.GetThreads(); ++i)
        m_jobs.push_back(jobs.Start([this](const std::atomic<bool>&) {
            std::unique_lock<std::mutex> lock(m_mutex);
            ++m_busy;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_released; });
            return wxImage();
        }));
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [&] { return m_busy == jobs.GetThreads(); });
}

TMyBusyDisplayWorkers::~TMyBusyDisplayWorkers()
{
    Release();
}

void TMyBusyDisplayWorkers::Release()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
    }
    m_changed.notify_all();
    for (const auto& job : m_jobs)
        job->Take();
}
