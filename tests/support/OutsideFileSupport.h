#pragma once

#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/string.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// What may sit where a picture is expected (a named pipe nobody writes to,
// a device, a directory), and guards that turn a reader stuck on one into a
// test failure instead of a test that never ends.

// Makes a named pipe at `path`; nobody writes to it.
bool MakeFifo(const wxString& path);

// Opens the named pipe at `path` for writing and closes it again, so that a
// reader waiting to open it gets on and reads end of file. Does nothing when
// nobody is reading.
void ReleaseFifoReaders(const wxString& path);

// A JPEG of `size` (a smooth gradient of blue on yellow): large enough that
// decoding it takes a while, so that a reader is still at it when the file
// is swapped.
bool WriteLargeJpeg(const wxString& path, const wxSize& size);

// The JPEG of `picture` without its quantisation tables: its header reads
// (size, type), its data cannot be decoded.
bool WriteUndecodableJpeg(const wxString& path, const wxImage& picture);

// Replaces the file at `path` by a named pipe the moment anything opens it:
// a user swapping a picture while the program is reading it. Swaps once.
class TMyFifoOnOpen {
public:
    explicit TMyFifoOnOpen(const wxString& path);
    ~TMyFifoOnOpen();
    TMyFifoOnOpen(const TMyFifoOnOpen&) = delete;
    TMyFifoOnOpen& operator=(const TMyFifoOnOpen&) = delete;

    // The file has been opened and replaced.
    bool Replaced() const;
    // Waits until it is, at most `timeoutMs`; whether it is.
    bool WaitUntilReplaced(int timeoutMs) const;

private:
    void Watch(const std::string& fifo, const std::string& target);

    int m_notify;
    int m_stop[2];
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    bool m_replaced = false;
    std::thread m_watcher;
};

// Once `boundMs` have passed without `Disarm`, calls `rescue` every few
// milliseconds from its own thread until disarmed. `rescue` should set a
// stuck reader free (ReleaseFifoReaders), so that the test goes on and
// reports the hang.
class TMyHangGuard {
public:
    TMyHangGuard(int boundMs, std::function<void()> rescue);
    ~TMyHangGuard();
    TMyHangGuard(const TMyHangGuard&) = delete;
    TMyHangGuard& operator=(const TMyHangGuard&) = delete;

    // Ends the watch; true when the bound had passed (the guarded step hung).
    bool Disarm();

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_disarmed = false;
    bool m_fired = false;
    std::thread m_watcher;
};
