#include "platform/NMyFileReplace.h"

#include <wx/file.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/wfstream.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Symbolic links followed before giving up, as many as the kernel follows.
constexpr int MaxLinkHops = 40;
// Attempts at a free temporary name before giving up.
constexpr int MaxTemporaryNames = 100;
// As much of the target's name as the temporary name takes over, leaving
// room for its additions in a name of at most 255 bytes.
constexpr size_t MaxNameTaken = 200;

std::string NativePath(const wxString& path)
{
    return std::string(path.fn_str());
}

wxString SystemError(const wxString& what, const wxString& path, int error)
{
    return wxString::Format(_("%s \"%s\": %s"), what, path, wxSysErrorMsgStr(error));
}

std::string DirectoryOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file that the chain of symbolic links at `path` ends in: `path` itself
// when it is no link or does not exist yet. A relative link counts from the
// link's own directory. False, with errno set, for a loop.
bool FollowLinks(std::string& path)
{
    for (int hop = 0; hop < MaxLinkHops; ++hop) {
        char text[PATH_MAX];
        const ssize_t length = ::readlink(path.c_str(), text, sizeof text);
        if (length < 0)
            return true;
        if (length == sizeof text) {
            errno = ENAMETOOLONG;
            return false;
        }
        const std::string link(text, static_cast<size_t>(length));
        path = link.front() == '/' ? link : DirectoryOf(path) + "/" + link;
    }
    errno = ELOOP;
    return false;
}

// The new content's file, in the target's directory so that a rename can put
// it in the target's place. Removed again unless it took that place.
class TemporaryFile {
public:
    // A file that replaces an existing one is private until it has that
    // file's permissions; a new file gets the user's usual ones (umask).
    TemporaryFile(const std::string& target, bool replacesExisting)
    {
        const std::string name = target.substr(target.rfind('/') + 1).substr(0, MaxNameTaken);
        for (int attempt = 0; attempt < MaxTemporaryNames && m_fd < 0; ++attempt) {
            m_path = DirectoryOf(target) + "/." + name + "." + std::to_string(::getpid()) + "-"
                     + std::to_string(attempt) + ".part";
            m_fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, replacesExisting ? 0600 : 0666);
            if (m_fd < 0 && errno != EEXIST)
                break;
        }
        if (m_fd < 0)
            m_path.clear();
    }
    ~TemporaryFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_path.empty())
            ::unlink(m_path.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    int Descriptor() const { return m_fd; }

    // Closed first: some file systems (NFS) report a failed write only then.
    bool RenameOver(const std::string& target)
    {
        const bool closed = ::close(m_fd) == 0;
        m_fd = -1;
        if (!closed || ::rename(m_path.c_str(), target.c_str()) != 0)
            return false;
        m_path.clear();
        return true;
    }

private:
    std::string m_path;
    int m_fd = -1;
};

// A file stream that remembers any failed write and its error: the image
// handlers do not all check their writes, and a later successful write clears
// the stream's own error state.
class CheckedFileStream : public wxFileOutputStream {
public:
    explicit CheckedFileStream(wxFile& file) : wxFileOutputStream(file), m_fd(file.fd()) {}
    bool Failed() const { return m_error != 0 || !IsOk(); }
    int Error() const { return m_error; }

protected:
    size_t OnSysWrite(const void* buffer, size_t size) override
    {
        errno = 0;
        const size_t written = wxFileOutputStream::OnSysWrite(buffer, size);
        if ((written != size || GetLastError() != wxSTREAM_NO_ERROR) && m_error == 0)
            m_error = errno != 0 ? errno : EIO;
        StartWriteBack(written);
        return written;
    }

private:
    // The file is synced before it takes the target's place; its written
    // parts are handed to the disk as they come, so that the sync of a large
    // picture does not start from nothing once the last row is encoded. Only
    // a hint: the sync at the end is what counts.
    void StartWriteBack(size_t written)
    {
        constexpr off_t Chunk = 8 << 20;
        m_written += static_cast<off_t>(written);
        if (m_written - m_handedToDisk < Chunk)
            return;
        ::sync_file_range(m_fd, m_handedToDisk, m_written - m_handedToDisk, SYNC_FILE_RANGE_WRITE);
        m_handedToDisk = m_written;
    }

    const int m_fd;
    int m_error = 0;
    off_t m_written = 0;
    off_t m_handedToDisk = 0;
};

// False when the content could not be written; `writeError` is then the
// system's error of a failed write, or 0 when the writer itself gave up.
bool WriteContent(int fd, const NMyFileReplace::Writer& write, int& writeError)
{
    // Failures reach the caller through `error`; the toolkit's own messages
    // would only repeat them.
    wxLogNull quiet;
    wxFile file(fd);
    // The descriptor stays the temporary file's, whatever the writer does.
    struct Release {
        wxFile& file;
        ~Release() { file.Detach(); }
    } release{file};
    CheckedFileStream stream(file);
    const bool written = write(stream) && !stream.Failed();
    writeError = stream.Error();
    return written;
}

// Whether the file now has the old owner and group: root may give a file
// away, a user may hand it to a group he belongs to.
bool TakeOwner(int fd, const struct stat& old)
{
    return ::fchown(fd, old.st_uid, old.st_gid) == 0 || ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0;
}

// The permissions go last: a change of owner clears the set-ID bits.
bool TakeAttributes(int fd, const struct stat& old)
{
    // Not being permitted to keep the owner is no failure: the file then
    // belongs to the user who saved it, as any new file of his would.
    TakeOwner(fd, old);
    return ::fchmod(fd, old.st_mode & 07777) == 0;
}

bool WriteAllAt(int fd, const char* data, size_t size, off_t offset)
{
    while (size > 0) {
        const ssize_t count = ::pwrite(fd, data, size, offset);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        data += count;
        size -= static_cast<size_t>(count);
        offset += count;
    }
    return true;
}

bool CopyContent(int from, int to, off_t size)
{
    std::vector<char> buffer(1 << 16);
    for (off_t done = 0; done < size;) {
        const size_t wanted = static_cast<size_t>(std::min<off_t>(off_t(buffer.size()), size - done));
        const ssize_t count = ::pread(from, buffer.data(), wanted, done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count == 0)
            errno = EIO;  // the temporary file shrank under us
        if (count <= 0 || !WriteAllAt(to, buffer.data(), static_cast<size_t>(count), done))
            return false;
        done += count;
    }
    return true;
}

// Room for the whole new content, reserved before the old content is touched
// so that a full disk stops the copy beforehand. Not every file system can
// reserve; the copy then finds out by itself.
bool ReserveRoom(int fd, off_t size)
{
    return size == 0 || ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) == 0 || errno == EOPNOTSUPP;
}

// The target opened for writing, -1 (errno set) unless it is a regular file.
// Without blocking: a pipe put in its place would wait for a reader.
int OpenRegularFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    struct stat status;
    if (fd < 0 || (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)))
        return fd;
    ::close(fd);
    errno = EINVAL;
    return -1;
}

// Every name of a file with several names shows the new content only when
// the file itself is overwritten, from the finished temporary file.
bool OverwriteInPlace(int source, const std::string& target)
{
    struct stat content;
    if (::fstat(source, &content) != 0)
        return false;
    const int fd = OpenRegularFile(target);
    if (fd < 0)
        return false;
    const bool written = ReserveRoom(fd, content.st_size) && CopyContent(source, fd, content.st_size)
                         && ::ftruncate(fd, content.st_size) == 0 && ::fsync(fd) == 0;
    const int error = errno;
    const bool closed = ::close(fd) == 0;
    if (!written)
        errno = error;
    return written && closed;
}

// The rename is only lasting once the directory is on disk too. The new file
// is in place by then, so a directory that cannot be synced (no permission
// to open it, a file system without it) is left to the system's write-back.
void SyncDirectory(const std::string& dir)
{
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool MoveOver(TemporaryFile& temporary, const std::string& target)
{
    if (!temporary.RenameOver(target))
        return false;
    SyncDirectory(DirectoryOf(target));
    return true;
}

// The finished content takes the target's place; `old` is the target's
// status, null for a new file.
bool PutInPlace(TemporaryFile& temporary, const std::string& target, const struct stat* old)
{
    const int fd = temporary.Descriptor();
    if ((old && !TakeAttributes(fd, *old)) || ::fsync(fd) != 0)
        return false;
    return old && old->st_nlink > 1 ? OverwriteInPlace(fd, target) : MoveOver(temporary, target);
}

} // namespace

namespace NMyFileReplace {

bool Replace(const wxString& target, const Writer& write, wxString& error)
{
    std::string path = NativePath(target);
    if (!FollowLinks(path)) {
        error = SystemError(_("Cannot write"), target, errno);
        return false;
    }
    struct stat old;
    const bool exists = ::stat(path.c_str(), &old) == 0;
    // A device or a pipe must never be renamed over, a directory cannot be.
    if (exists && !S_ISREG(old.st_mode)) {
        error = wxString::Format(_("\"%s\" is not a regular file, so it is not replaced."), target);
        return false;
    }
    TemporaryFile temporary(path, exists);
    if (!temporary.IsOpen()) {
        error = SystemError(_("Cannot create a file beside"), target, errno);
        return false;
    }
    int writeError = 0;
    if (!WriteContent(temporary.Descriptor(), write, writeError)) {
        error = writeError != 0 ? SystemError(_("Cannot write"), target, writeError)
                                : wxString::Format(_("Cannot write \"%s\"."), target);
        return false;
    }
    if (!PutInPlace(temporary, path, exists ? &old : nullptr)) {
        error = SystemError(_("Cannot write"), target, errno);
        return false;
    }
    return true;
}

bool SameFile(const wxString& a, const wxString& b)
{
    struct stat first {};
    struct stat second {};
    return stat(a.fn_str(), &first) == 0 && stat(b.fn_str(), &second) == 0 && first.st_dev == second.st_dev
           && first.st_ino == second.st_ino;
}

} // namespace NMyFileReplace
