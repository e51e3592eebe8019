#pragma once

#include <wx/string.h>

#include <functional>
#include <memory>

#include "construct/TMyRecoveryStore.h"

class TMyLayoutDocument;

// Writes and removes this program's recovery copy (TMyRecoveryStore) on a
// thread of its own, so that the GUI thread never waits for the disk. Jobs
// run one at a time in the order they are handed over; a job that has not
// started yet gives way to a newer one, since only the newest construct
// counts. The owner stops the writer by destroying it: the job still
// waiting runs, then the thread is joined.
//
// Write, Remove and Finish are called from one thread (the GUI thread). The
// callback runs on the writer's thread after every job, with nothing locked,
// and must not touch any window.
class TMyRecoveryWriter {
public:
    struct Result {
        // A write (else a removal).
        bool wrote = false;
        bool ok = false;
        wxString error;
    };
    using Done = std::function<void(const Result& result)>;

    TMyRecoveryWriter(const TMyRecoveryStore& store, Done done);
    ~TMyRecoveryWriter();
    TMyRecoveryWriter(const TMyRecoveryWriter&) = delete;
    TMyRecoveryWriter& operator=(const TMyRecoveryWriter&) = delete;

    // Writes the copy of `document` and `info`, which the writer takes over.
    void Write(TMyLayoutDocument document, TMyRecoveryInfo info);
    // Removes the copy.
    void Remove();
    // Returns once every job handed over has run.
    void Finish();

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};
