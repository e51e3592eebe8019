#include "platform/TMyRegularFile.h"

#include <wx/wfstream.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A descriptor of the regular file at `path`, or -1. Not blocking keeps a
// pipe from holding up the open; no controlling terminal keeps a terminal
// device from becoming ours. Reads from a regular file never block anyway.
int OpenRegular(const wxString& path)
{
    const wxCharBuffer name = path.fn_str();
    if (!name.data() || !*name.data())
        return -1;
    const int fd = ::open(name.data(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat status;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode))
        return fd;
    ::close(fd);
    return -1;
}

// The toolkit's default buffer of 1 KiB turns a decoder's 64 KiB reads into
// 64 system calls each; a buffer that size serves them with one.
constexpr size_t BufferSize = 64 * 1024;

} // namespace

// The buffer reads from the file stream, which owns and closes the
// descriptor: declared after it, the buffer goes first.
struct TMyRegularFile::Impl {
    explicit Impl(int fd) : file(fd), buffered(file, BufferSize) {}

    wxFileInputStream file;
    wxBufferedInputStream buffered;
};

TMyRegularFile::TMyRegularFile(const wxString& path)
{
    const int fd = OpenRegular(path);
    if (fd >= 0)
        m_impl = std::make_unique<Impl>(fd);
}

TMyRegularFile::~TMyRegularFile() = default;

bool TMyRegularFile::IsOpened() const
{
    return m_impl != nullptr;
}

wxInputStream& TMyRegularFile::GetStream()
{
    return m_impl->buffered;
}
