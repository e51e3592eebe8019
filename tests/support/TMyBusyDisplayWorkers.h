#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "image/TMyDisplayJobs.h"

// Keeps every worker of the shared display jobs busy until released, so that
// a test sees records whose display pictures are still to be made.
class TMyBusyDisplayWorkers {
public:
    // Returns once every worker is busy.
    TMyBusyDisplayWorkers();
    // Releases the workers if the test has not.
    ~TMyBusyDisplayWorkers();
    TMyBusyDisplayWorkers(const TMyBusyDisplayWorkers&) = delete;
    TMyBusyDisplayWorkers& operator=(const TMyBusyDisplayWorkers&) = delete;

    void Release();

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    unsigned m_busy = 0;
    bool m_released = false;
    std::vector<std::shared_ptr<const TMyDisplayJobs::Job>> m_jobs;
};
