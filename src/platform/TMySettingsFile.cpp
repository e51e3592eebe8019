#include "platform/TMySettingsFile.h"

#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/tokenzr.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<char>;

const char Utf8Bom[] = "\xEF\xBB\xBF";

std::string NativePath(const wxString& path)
{
    return std::string(path.fn_str());
}

wxString SystemError(const wxString& what, const wxString& path, int error)
{
    return wxString::Format(_("%s \"%s\": %s"), what, path, wxSysErrorMsgStr(error));
}

enum class ReadResult { Missing, Read, Failed };

// Only a regular file counts; a directory or a pipe at the path is a failure
// (and opening without blocking keeps a pipe from hanging the program).
ReadResult ReadWholeFile(const wxString& path, Bytes& bytes)
{
    const int fd = ::open(NativePath(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    struct stat status;
    bool ok = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    char buffer[65536];
    while (ok) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count == 0)
            break;
        if (count < 0 && errno == EINTR)
            continue;
        ok = count > 0;
        if (ok)
            bytes.insert(bytes.end(), buffer, buffer + count);
    }
    ::close(fd);
    return ok ? ReadResult::Read : ReadResult::Failed;
}

// A line of a settings file is blank, a comment, a group header or a
// name=value entry.
bool IsWellFormedLine(wxString line)
{
    line.Trim(true).Trim(false);
    if (line.empty() || line[0] == ';' || line[0] == '#')
        return true;
    if (line[0] == '[')
        return line.find(']') != wxString::npos;
    return line.find('=') != wxString::npos;
}

// The well-formed lines of `text`; false when any line had to be dropped.
bool KeepWellFormedLines(const wxString& text, wxString& kept)
{
    bool allKept = true;
    wxStringTokenizer lines(text, "\n", wxTOKEN_RET_EMPTY_ALL);
    while (lines.HasMoreTokens()) {
        const wxString line = lines.GetNextToken();
        if (IsWellFormedLine(line))
            kept << line << "\n";
        else
            allKept = false;
    }
    return allKept;
}

bool WriteAll(int fd, const Bytes& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        done += static_cast<size_t>(count);
    }
    return true;
}

void SyncDirectory(const wxString& dir)
{
    const int fd = ::open(NativePath(dir).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Temporary file beside the target, flushed to disk, renamed over the target:
// at every moment the target is either the old file or the whole new one.
bool ReplaceAtomically(const wxString& target, const Bytes& bytes, wxString& error)
{
    std::string temp = NativePath(target) + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        error = SystemError(_("Cannot create a file beside"), target, errno);
        return false;
    }
    struct stat status;
    if (::stat(NativePath(target).c_str(), &status) == 0 && S_ISREG(status.st_mode))
        ::fchmod(fd, status.st_mode & 07777);
    bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    int lastError = errno;
    written = (::close(fd) == 0) && written;
    if (written && std::rename(temp.c_str(), NativePath(target).c_str()) != 0) {
        lastError = errno;
        written = false;
    }
    if (!written) {
        ::unlink(temp.c_str());
        error = SystemError(_("Cannot write"), target, lastError);
        return false;
    }
    SyncDirectory(wxFileName(target).GetPath());
    return true;
}

bool EnsureDirectory(const wxString& dir, wxString& error)
{
    if (wxFileName::DirExists(dir))
        return true;
    wxLogNull quiet;
    if (wxFileName::Mkdir(dir, 0700, wxPATH_MKDIR_FULL))
        return true;
    error = SystemError(_("Cannot create the folder"), dir, errno);
    return false;
}

} // namespace

struct TMySettingsFile::Impl {
    wxString path;
    State state = State::Missing;
    Bytes raw;  // the file as last read or written
    std::unique_ptr<wxFileConfig> config;

    void Parse(const wxString& text)
    {
        const wxScopedCharBuffer utf8 = text.utf8_str();
        wxMemoryInputStream stream(utf8.data(), utf8.length());
        wxLogNull quiet;
        config = std::make_unique<wxFileConfig>(stream, wxConvUTF8);
        config->SetExpandEnvVars(false);
        config->DisableAutoSave();
    }

    // What is not text, or not lines of a settings file, is left out (the
    // file itself is kept as "<name>.bad" before it is replaced). Zero bytes
    // end the text: a crash can leave a file padded with them.
    State Understand(Bytes text)
    {
        if (text.size() >= 3 && std::memcmp(text.data(), Utf8Bom, 3) == 0)
            text.erase(text.begin(), text.begin() + 3);
        const auto zero = std::find(text.begin(), text.end(), '\0');
        const bool cut = zero != text.end();
        text.erase(zero, text.end());
        const wxString decoded = wxString::FromUTF8(text.data(), text.size());
        if (decoded.empty() && !text.empty()) {
            Parse(wxString());
            return State::Damaged;
        }
        wxString kept;
        const bool wellFormed = KeepWellFormedLines(decoded, kept);
        Parse(kept);
        return wellFormed && !cut ? State::Read : State::Damaged;
    }
};

TMySettingsFile::TMySettingsFile(const wxString& path)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->path = path;
    m_impl->Parse(wxString());
}

TMySettingsFile::~TMySettingsFile() = default;

TMySettingsFile::State TMySettingsFile::Load()
{
    Bytes bytes;
    const ReadResult result = ReadWholeFile(m_impl->path, bytes);
    m_impl->raw = bytes;
    if (result == ReadResult::Read) {
        m_impl->state = m_impl->Understand(bytes);
    } else {
        m_impl->Parse(wxString());
        m_impl->state = result == ReadResult::Missing ? State::Missing : State::Unreadable;
    }
    return m_impl->state;
}

std::map<wxString, wxString> TMySettingsFile::ReadGroup(const wxString& group) const
{
    std::map<wxString, wxString> entries;
    wxFileConfig& config = *m_impl->config;
    if (!config.HasGroup(group))
        return entries;
    config.SetPath(group);
    wxString name;
    long cookie = 0;
    for (bool more = config.GetFirstEntry(name, cookie); more; more = config.GetNextEntry(name, cookie))
        entries[name] = config.Read(name, wxString());
    config.SetPath("/");
    return entries;
}

void TMySettingsFile::Write(const wxString& group, const wxString& name, const wxString& text)
{
    wxFileConfig& config = *m_impl->config;
    config.SetPath(group);
    config.Write(name, text);
    config.SetPath("/");
}

bool TMySettingsFile::Save(wxString& error)
{
    if (m_impl->state == State::Unreadable) {
        error = wxString::Format(_("\"%s\" cannot be read, so it is not replaced."), m_impl->path);
        return false;
    }
    wxMemoryOutputStream stream;
    if (!m_impl->config->Save(stream, wxConvUTF8)) {
        error = wxString::Format(_("Cannot convert the settings for \"%s\"."), m_impl->path);
        return false;
    }
    Bytes content(stream.GetLength());
    stream.CopyTo(content.data(), content.size());

    if (!EnsureDirectory(wxFileName(m_impl->path).GetPath(), error))
        return false;
    if (m_impl->state == State::Damaged && !ReplaceAtomically(m_impl->path + ".bad", m_impl->raw, error))
        return false;
    if (!ReplaceAtomically(m_impl->path, content, error))
        return false;
    m_impl->raw = content;
    m_impl->state = State::Read;
    return true;
}

TMySettingsFile::Lock::Lock(const wxString& settingsPath)
{
    wxString ignored;
    const wxString dir = wxFileName(settingsPath).GetPath();
    m_fd = EnsureDirectory(dir, ignored)
        ? ::open(NativePath(dir).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
        : -1;
    if (m_fd >= 0)
        ::flock(m_fd, LOCK_EX);
}

TMySettingsFile::Lock::~Lock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}
