/*
 * Runs picture-making jobs on a pool of worker threads, which the first Start creates, and keeps
 * them in a deque guarded by one mutex. A Job holds its maker until something ends it through
 * Finish, which wakes any Take: a worker's Run, a Claim's Fulfil, Drop or Stop. A Claim pulls a
 * queued job away from the workers so another thread can supply its picture; a claim dropped
 * unfulfilled puts the job back at the front of the queue. Stop finishes queued jobs unmade and
 * joins the workers, and Start and Requeue afterwards finish jobs at once.
 */
#include "image/TMyDisplayJobs.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "base/NMyWorkers.h"
#include "image/TMyDecodeStore.h"
#include "platform/NMyThreadPriority.h"

bool TMyDisplayJobs::Job::IsDone() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_done;
}

wxImage TMyDisplayJobs::Job::Take() const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Run and Fulfil write the picture before Finish sets m_done under this mutex, so waking on
    // m_done also makes that write visible here.
    m_finished.wait(lock, [this] { return m_done; });
    const wxImage taken = m_picture;
    // Emptying the job makes later calls return an invalid image and leaves the job no share of
    // the pixels.
    m_picture = wxImage();
    return taken;
}

// A picture that cannot be made, even for want of memory, comes back not
// IsOk, and its element shows the invalid-image placeholder.
void TMyDisplayJobs::Job::Run(const std::atomic<bool>& stop)
{
    try {
        m_picture = m_make(stop);
    } catch (const std::exception&) {
        m_picture = wxImage();
    }
    // A picture finished while stop was set is thrown away as well.
    if (stop)
        m_picture = wxImage();
    // The maker is released on this thread, before the job is marked done.
    m_make = nullptr;
    Finish();
}

void TMyDisplayJobs::Job::Finish()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_done = true;
    }
    m_finished.notify_all();
}

TMyDisplayJobs::Claim::Claim(TMyDisplayJobs* jobs, std::shared_ptr<Job> job) : m_jobs(jobs), m_job(std::move(job)) {}

TMyDisplayJobs::Claim::Claim(Claim&& other) noexcept
    : m_jobs(std::exchange(other.m_jobs, nullptr)), m_job(std::move(other.m_job))
{
}

TMyDisplayJobs::Claim& TMyDisplayJobs::Claim::operator=(Claim&& other) noexcept
{
    // Giving back first returns to the queue any job this claim already held.
    if (this != &other) {
        GiveBack();
        m_jobs = std::exchange(other.m_jobs, nullptr);
        m_job = std::move(other.m_job);
    }
    return *this;
}

TMyDisplayJobs::Claim::~Claim()
{
    GiveBack();
}

TMyDisplayJobs::Claim::operator bool() const
{
    return static_cast<bool>(m_job);
}

void TMyDisplayJobs::Claim::Fulfil(wxImage picture)
{
    if (!m_job)
        return;
    // No lock is needed: TakeQueued removed the job from the queue under m_mutex, so no worker can
    // reach it.
    m_job->m_picture = std::move(picture);
    m_job->m_make = nullptr;
    m_job->Finish();
    m_job.reset();
    // This runs the done callback on the fulfilling thread, as a worker would after its own job.
    m_jobs->NotifyDone();
}

void TMyDisplayJobs::Claim::GiveBack()
{
    if (m_job)
        m_jobs->Requeue(std::exchange(m_job, nullptr));
}

// A count of 0 still yields one worker.
TMyDisplayJobs::TMyDisplayJobs(unsigned threads) : m_threads(std::max(threads, 1u)) {}

TMyDisplayJobs::~TMyDisplayJobs()
{
    Stop();
}

TMyDisplayJobs& TMyDisplayJobs::Shared()
{
    // The workers use the shared decode store: made first, it is destroyed
    // after the workers have ended.
    TMyDecodeStore::Shared();
    static TMyDisplayJobs jobs(NMyWorkers::Cores());
    return jobs;
}

void TMyDisplayJobs::StopShared()
{
    Shared().Stop();
}

void TMyDisplayJobs::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        // Finishing queued jobs unmade lets their Take calls return instead of waiting forever.
        for (const std::shared_ptr<Job>& job : m_queue)
            job->Finish();
        m_queue.clear();
    }
    m_queued.notify_all();
    // The join happens outside the lock because the workers need m_mutex in Next to see the stop.
    for (std::thread& worker : m_workers)
        worker.join();
    m_workers.clear();
}

std::shared_ptr<const TMyDisplayJobs::Job> TMyDisplayJobs::Start(Make make)
{
    auto job = std::make_shared<Job>();
    job->m_make = std::move(make);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // After Stop no workers remain, so the job ends here without a picture.
        if (m_stop) {
            job->m_make = nullptr;
            job->Finish();
            return job;
        }
        if (m_workers.empty())
            for (unsigned i = 0; i < m_threads; ++i)
                m_workers.emplace_back([this] { Work(); });
        m_queue.push_back(job);
    }
    m_queued.notify_one();
    return job;
}

TMyDisplayJobs::Claim TMyDisplayJobs::TakeQueued(const std::shared_ptr<const Job>& job)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Jobs are matched by pointer identity.
    const auto queued = std::find(m_queue.begin(), m_queue.end(), job);
    if (queued == m_queue.end())
        return Claim();
    Claim claim(this, *queued);
    m_queue.erase(queued);
    return claim;
}

void TMyDisplayJobs::Drop(const std::shared_ptr<const Job>& job)
{
    std::shared_ptr<Job> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto queued = std::find(m_queue.begin(), m_queue.end(), job);
        if (queued == m_queue.end())
            return;
        dropped = *queued;
        m_queue.erase(queued);
    }
    // The job's own mutex guards Finish, so this can run outside the queue lock.
    dropped->m_make = nullptr;
    dropped->Finish();
}

// A job given back after the jobs have stopped ends unmade, as the queued ones did.
void TMyDisplayJobs::Requeue(const std::shared_ptr<Job>& job)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_stop) {
            m_queue.push_front(job);
            m_queued.notify_one();
            return;
        }
    }
    job->Finish();
}

unsigned TMyDisplayJobs::GetThreads() const
{
    return m_threads;
}

void TMyDisplayJobs::SetOnDone(std::function<void()> onDone)
{
    std::lock_guard<std::mutex> lock(m_onDoneMutex);
    m_onDone = std::move(onDone);
}

std::shared_ptr<TMyDisplayJobs::Job> TMyDisplayJobs::Next()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Stop is tested first, so the workers leave even if jobs are still queued.
    m_queued.wait(lock, [this] { return m_stop || !m_queue.empty(); });
    if (m_stop)
        return nullptr;
    std::shared_ptr<Job> job = m_queue.front();
    m_queue.pop_front();
    return job;
}

void TMyDisplayJobs::NotifyDone()
{
    std::lock_guard<std::mutex> lock(m_onDoneMutex);
    if (m_onDone)
        m_onDone();
}

void TMyDisplayJobs::Work()
{
    NMyThreadPriority::MakeCurrentBackground();
    while (const std::shared_ptr<Job> job = Next()) {
        job->Run(m_stop);
        NotifyDone();
    }
}
