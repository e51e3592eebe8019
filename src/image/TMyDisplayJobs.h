#pragma once

#include <wx/image.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Display pictures made on worker threads, so that placing an element does
// not wait for its file to be decoded: the element is laid out from the
// file's header at once and its picture follows. The workers start with the
// first job. Jobs are made in the order they were started.
//
// The picture is handed over whole: the worker touches it no more once the
// job is done, and the taker leaves none of it in the job, so the toolkit's
// reference counts, which are not atomic, are never touched by two threads.
//
// A job gets everything it needs when it starts; the workers read nothing
// global but the decode store (TMyDecodeStore::Shared, made before and
// destroyed after the program's jobs). The program stops its jobs with
// StopShared before the string table and the options go.
class TMyDisplayJobs {
public:
    using Make = std::function<wxImage(const std::atomic<bool>& stop)>;

    // One picture being made.
    class Job {
    public:
        bool IsDone() const;
        // Waits for the picture and takes it: later calls get an empty
        // image. Not IsOk either when making it failed or the jobs were
        // stopped before it was made.
        wxImage Take() const;

    private:
        friend class TMyDisplayJobs;
        void Run(const std::atomic<bool>& stop);
        void Finish();

        Make m_make;
        mutable std::mutex m_mutex;
        mutable std::condition_variable m_finished;
        bool m_done = false;
        mutable wxImage m_picture;
    };

    // A queued job taken off the workers by someone who makes its picture
    // from work done anyway (a save decoding the file whole). A claim that
    // ends unfulfilled puts the job back at the front of the queue.
    class Claim {
    public:
        Claim() = default;
        Claim(Claim&& other) noexcept;
        Claim& operator=(Claim&& other) noexcept;
        ~Claim();

        explicit operator bool() const;
        // Hands `picture` to the job's takers as if a worker had made it.
        void Fulfil(wxImage picture);

    private:
        friend class TMyDisplayJobs;
        Claim(TMyDisplayJobs* jobs, std::shared_ptr<Job> job);
        void GiveBack();

        TMyDisplayJobs* m_jobs = nullptr;
        std::shared_ptr<Job> m_job;
    };

    explicit TMyDisplayJobs(unsigned threads);
    // Stops as Stop does.
    ~TMyDisplayJobs();
    TMyDisplayJobs(const TMyDisplayJobs&) = delete;
    TMyDisplayJobs& operator=(const TMyDisplayJobs&) = delete;

    // The jobs of the program's elements, on as many workers as the machine
    // has cores.
    static TMyDisplayJobs& Shared();
    // Stops the program's jobs (program exit, the end of a run without a window).
    static void StopShared();

    // A job under way is abandoned at its next look at the stop flag, queued
    // ones are not made; returns once the workers have ended. Jobs started
    // afterwards end at once without a picture.
    void Stop();

    std::shared_ptr<const Job> Start(Make make);
    // A job whose picture nobody will take (its element's record is gone):
    // taken off the queue unmade while it still waits there.
    void Drop(const std::shared_ptr<const Job>& job);
    // `job` if it is still waiting in the queue; an empty claim once a
    // worker has started it or it is done.
    Claim TakeQueued(const std::shared_ptr<const Job>& job);
    // The number of workers.
    unsigned GetThreads() const;
    // Called on a worker after each job is done, so that whoever shows the
    // pictures can schedule a repaint; an empty function calls nothing. Once
    // this returns the earlier function is no longer called.
    void SetOnDone(std::function<void()> onDone);

private:
    void Work();
    std::shared_ptr<Job> Next();
    void NotifyDone();
    void Requeue(const std::shared_ptr<Job>& job);

    const unsigned m_threads;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::condition_variable m_queued;
    std::deque<std::shared_ptr<Job>> m_queue;
    std::vector<std::thread> m_workers;
    std::mutex m_onDoneMutex;
    std::function<void()> m_onDone;
};
