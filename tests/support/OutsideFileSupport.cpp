/*
 * Puts a named pipe, a file that turns into one, or a JPEG that cannot be decoded where a test
 * expects a picture, and runs two watcher threads. TMyFifoOnOpen sets an inotify watch on the file
 * and starts a thread that waits in poll for an open of the file or for a byte on its stop pipe.
 * On an open, the thread renames a fresh fifo over the file and wakes the waiters through the
 * shared mutex and condition variable. TMyHangGuard's thread waits up to its bound for Disarm,
 * then calls the rescue until Disarm joins it.
 */
#include "support/OutsideFileSupport.h"

#include <wx/file.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include <chrono>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Converts to the file-name encoding that the system calls expect.
std::string NativePath(const wxString& path)
{
    return std::string(path.fn_str());
}

} // namespace

bool MakeFifo(const wxString& path)
{
    return ::mkfifo(NativePath(path).c_str(), 0600) == 0;
}

void ReleaseFifoReaders(const wxString& path)
{
    // Without a reader a non-blocking open for writing fails at once.
    const int fd = ::open(NativePath(path).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    // A failed open is ignored: with no reader waiting there is nothing to release.
    if (fd >= 0)
        ::close(fd);
}

bool WriteLargeJpeg(const wxString& path, const wxSize& size)
{
    wxImage picture(size, false);
    // The image has no alpha, so the data is packed RGB, three bytes per pixel with rows back to
    // back, and pixel steps by 3.
    unsigned char* pixel = picture.GetData();
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x, pixel += 3) {
            // Red and green fall from 255 at the left edge and blue rises from 0 at the top; with
            // width 100 and x = 50, red and green are 255 - 12750 / 100 = 128.
            pixel[0] = pixel[1] = static_cast<unsigned char>(255 - 255 * x / size.x);
            pixel[2] = static_cast<unsigned char>(255 * y / size.y);
        }
    return picture.SaveFile(path, wxBITMAP_TYPE_JPEG);
}

bool WriteUndecodableJpeg(const wxString& path, const wxImage& picture)
{
    wxMemoryOutputStream encoded;
    if (!picture.SaveFile(encoded, wxBITMAP_TYPE_JPEG))
        return false;
    const auto* jpeg = static_cast<const unsigned char*>(encoded.GetOutputStreamBuffer()->GetBufferStart());
    const size_t size = encoded.GetSize();
    // Marker segments up to the start of scan, the DQT ones (FF DB) left out.
    std::string result(reinterpret_cast<const char*>(jpeg), 2);
    size_t pos = 2;
    // Each segment is FF, a marker byte, then a two-byte big-endian length that counts itself but
    // not the marker bytes, hence the added 2: length bytes 00 10 skip 2 + 16 = 18 bytes.
    while (pos + 4 <= size && jpeg[pos + 1] != 0xDA) {
        const size_t length = 2 + (jpeg[pos + 2] << 8 | jpeg[pos + 3]);
        if (jpeg[pos + 1] != 0xDB)
            result.append(reinterpret_cast<const char*>(jpeg + pos), length);
        pos += length;
    }
    // Everything from the start-of-scan marker on is copied unchanged, so the header still tells
    // the size and the type.
    result.append(reinterpret_cast<const char*>(jpeg + pos), size - pos);
    wxFile file;
    // Create with true overwrites a file that already exists at the path.
    return file.Create(path, true) && file.Write(result.data(), result.size()) == result.size() && file.Close();
}

TMyFifoOnOpen::TMyFifoOnOpen(const wxString& path)
{
    // Both descriptors close on exec, so a child process started by the code under test never
    // holds them.
    m_notify = ::inotify_init1(IN_CLOEXEC);
    if (m_notify < 0 || ::pipe2(m_stop, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot watch a file");
    // The watch must exist before the caller lets the reader start.
    if (::inotify_add_watch(m_notify, NativePath(path).c_str(), IN_OPEN) < 0)
        throw std::runtime_error("cannot watch " + NativePath(path));
    // The pipe is made under a hidden name beside the file and renamed over
    // it, so that the file's name never lists as anything else.
    const std::string fifo = NativePath(wxFileName(path).GetPath() + "/.fifo-on-open");
    // The thread gets its own copies of both paths, because the caller's string need not outlive
    // the constructor.
    m_watcher = std::thread([this, fifo, target = NativePath(path)] { Watch(fifo, target); });
}

TMyFifoOnOpen::~TMyFifoOnOpen()
{
    const char stop = 0;
    (void)!::write(m_stop[1], &stop, 1);
    m_watcher.join();
    ::close(m_stop[0]);
    ::close(m_stop[1]);
    ::close(m_notify);
}

bool TMyFifoOnOpen::Replaced() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_replaced;
}

bool TMyFifoOnOpen::WaitUntilReplaced(int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate also covers a swap that happened before the wait began and any spurious
    // wakeup.
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_replaced; });
}

void TMyFifoOnOpen::Watch(const std::string& fifo, const std::string& target)
{
    pollfd waits[2] = {{m_notify, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
    // Any wake without an inotify event, whether the stop byte or a poll error, ends the thread
    // without swapping, so the swap happens at most once.
    if (::poll(waits, 2, -1) <= 0 || !(waits[0].revents & POLLIN))
        return;
    // If mkfifo or rename fails, m_replaced stays false and waiters run into their timeout.
    if (::mkfifo(fifo.c_str(), 0600) == 0 && ::rename(fifo.c_str(), target.c_str()) == 0) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_replaced = true;
        }
        m_changed.notify_all();
    }
}

TMyHangGuard::TMyHangGuard(int boundMs, std::function<void()> rescue)
{
    m_watcher = std::thread([this, boundMs, rescue = std::move(rescue)] {
        std::unique_lock<std::mutex> lock(m_mutex);
        // A true result means Disarm came within the bound, and nothing fires.
        if (m_changed.wait_for(lock, std::chrono::milliseconds(boundMs), [this] { return m_disarmed; }))
            return;
        // Set under the lock, and Disarm reads it only after join, so the value it returns is this
        // one.
        m_fired = true;
        do {
            // The lock is dropped around rescue so that Disarm can set its flag while a rescue
            // runs; the loop repeats every 10 ms until it sees the flag.
            lock.unlock();
            rescue();
            lock.lock();
        } while (!m_changed.wait_for(lock, std::chrono::milliseconds(10), [this] { return m_disarmed; }));
    });
}

TMyHangGuard::~TMyHangGuard()
{
    Disarm();
}

bool TMyHangGuard::Disarm()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_disarmed = true;
    }
    m_changed.notify_all();
    // The joinable check lets a second Disarm, such as the one in the destructor after an explicit
    // call, return without joining again.
    if (m_watcher.joinable())
        m_watcher.join();
    return m_fired;
}
