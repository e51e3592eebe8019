/*
 * Runs the recovery store's Write and Remove on one worker thread fed through a single waiting
 * slot. Hand fills the slot and wakes Run, which takes the job and runs it unlocked. Finish waits
 * on a second condition until the slot is empty and no job runs.
 */
#include "construct/TMyRecoveryWriter.h"

#include <wx/log.h>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

#include "construct/TMyLayoutDocument.h"

namespace {

// A write carries its construct; a removal carries nothing.
struct Job {
    // Empty means a removal; Job{} builds one.
    std::optional<TMyLayoutDocument> document;
    TMyRecoveryInfo info;
};

} // namespace

class TMyRecoveryWriter::Impl {
public:
    Impl(const TMyRecoveryStore& store, Done done) : m_store(store), m_done(std::move(done))
    {
        m_thread = std::thread([this] { Run(); });
    }

    ~Impl()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }

    void Hand(Job job)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            // Overwrites a job not yet taken, so a Write then a Remove before the thread wakes
            // leaves only the Remove; a job already taken keeps running.
            m_waiting = std::move(job);
        }
        m_wake.notify_one();
    }

    void Finish()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Run takes the job and sets m_busy under one lock, so Finish never sees both clear while
        // a job is on its way to the disk.
        m_idle.wait(lock, [this] { return !m_waiting && !m_busy; });
    }

private:
    // Jobs until the owner stops the writer and none is waiting.
    void Run()
    {
        // Failures reach the owner as results; the toolkit's log would only
        // repeat them, from a thread that must not open its boxes.
        wxLogNull quiet;
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_waiting || m_stopping; });
            // Stopping ends the loop only with the slot empty, so the last job handed over still
            // runs.
            if (!m_waiting)
                return;
            Job job = std::move(*m_waiting);
            m_waiting.reset();
            m_busy = true;
            // Unlocked while the disk works and the callback runs, so Hand on the GUI thread never
            // waits for either.
            lock.unlock();
            const Result result = Do(job);
            if (m_done)
                m_done(result);
            lock.lock();
            m_busy = false;
            m_idle.notify_all();
        }
    }

    Result Do(const Job& job) const
    {
        Result result;
        result.wrote = job.document.has_value();
        // An exception escaping the thread would end the program; it becomes a failed result.
        try {
            result.ok = job.document ? m_store.Write(*job.document, job.info, result.error)
                                     : m_store.Remove(result.error);
        } catch (const std::exception& failure) {
            result.ok = false;
            result.error = wxString::FromUTF8(failure.what());
        }
        return result;
    }

    // A copy, so the caller's store need not outlive the writer.
    const TMyRecoveryStore m_store;
    const Done m_done;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::optional<Job> m_waiting;
    bool m_busy = false;
    bool m_stopping = false;
    // Last: the thread starts once everything it uses exists.
    std::thread m_thread;
};

TMyRecoveryWriter::TMyRecoveryWriter(const TMyRecoveryStore& store, Done done)
    : m_impl(std::make_unique<Impl>(store, std::move(done)))
{
}

TMyRecoveryWriter::~TMyRecoveryWriter() = default;

void TMyRecoveryWriter::Write(TMyLayoutDocument document, TMyRecoveryInfo info)
{
    m_impl->Hand(Job{std::move(document), std::move(info)});
}

void TMyRecoveryWriter::Remove()
{
    m_impl->Hand(Job{});
}

void TMyRecoveryWriter::Finish()
{
    m_impl->Finish();
}
