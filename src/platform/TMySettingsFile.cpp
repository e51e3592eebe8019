#include "platform/TMySettingsFile.h"

#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/msgout.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/NMyFileReplace.h"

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

// Told by its first byte, so that a group line is known as one even when the
// rest of it cannot be read.
bool IsGroupLine(const char* line, size_t length)
{
    const char* end = line + length;
    const char* first = std::find_if(line, end, [](char c) { return c != ' ' && c != '\t'; });
    return first != end && *first == '[';
}

// A line that is UTF-8 throughout, holds no zero byte (a crash can leave a
// file padded with them) and is well formed; false for any other.
bool DecodeLine(const char* line, size_t length, wxString& decoded)
{
    if (std::memchr(line, '\0', length))
        return false;
    decoded = wxString::FromUTF8(line, length);
    return (length == 0 || !decoded.empty()) && IsWellFormedLine(decoded);
}

// The lines of a file that can be read, as text, and the numbers (from 1) of
// those that cannot.
struct SortedLines {
    wxString kept;
    std::vector<size_t> dropped;
};

// Every line is decoded on its own, so that one bad byte costs one line. The
// lines of a group whose header cannot be read go with it rather than into
// the group above.
SortedLines SortLines(const Bytes& text)
{
    SortedLines lines;
    bool inLostGroup = false;
    size_t number = 0;
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::find(text.begin() + start, text.end(), '\n') - text.begin();
        const char* line = text.data() + start;
        wxString decoded;
        const bool readable = DecodeLine(line, end - start, decoded);
        if (IsGroupLine(line, end - start))
            inLostGroup = !readable;
        ++number;
        if (readable && !inLostGroup)
            lines.kept << decoded << "\n";
        else
            lines.dropped.push_back(number);
        start = end + 1;
    }
    return lines;
}

// "3, 5-7, 10": runs of numbers as ranges, so that a file of noise gives a
// short list.
wxString NumberRanges(const std::vector<size_t>& numbers)
{
    wxString text;
    for (size_t i = 0; i < numbers.size();) {
        size_t last = i;
        while (last + 1 < numbers.size() && numbers[last + 1] == numbers[last] + 1)
            ++last;
        text << (text.empty() ? "" : ", ") << numbers[i];
        if (last > i)
            text << "-" << numbers[last];
        i = last + 1;
    }
    return text;
}

// Told on standard error, without a message box at every settings access:
// once for each damaged content of a file, however often it is read.
void TellDroppedLines(const wxString& path, const Bytes& raw, const std::vector<size_t>& dropped)
{
    static std::set<std::pair<wxString, size_t>> told;
    const size_t content = std::hash<std::string_view>()(std::string_view(raw.data(), raw.size()));
    if (!told.insert({path, content}).second)
        return;
    wxMessageOutputStderr().Printf(
        wxPLURAL("Line %s of \"%s\" cannot be read and is left out; the next save keeps the file as it was "
                 "in \"%s\".\n",
                 "Lines %s of \"%s\" cannot be read and are left out; the next save keeps the file as it was "
                 "in \"%s\".\n",
                 dropped.size()),
        NumberRanges(dropped), path, path + ".bad");
}

// The lines of `text`, each with its line end.
std::vector<std::string_view> LinesOf(const Bytes& text)
{
    std::vector<std::string_view> lines;
    for (auto start = text.begin(); start != text.end();) {
        const auto end = std::find(start, text.end(), '\n');
        const auto next = end == text.end() ? end : end + 1;
        lines.emplace_back(&*start, next - start);
        start = next;
    }
    return lines;
}

bool IsGroupLine(std::string_view line)
{
    return IsGroupLine(line.data(), line.size());
}

// Whether anything but blank lines (an entry, or a comment of the user's)
// stands under the group header `lines[header]`.
bool GroupHasContent(const std::vector<std::string_view>& lines, size_t header)
{
    for (size_t i = header + 1; i < lines.size() && !IsGroupLine(lines[i]); ++i)
        if (lines[i].find_first_not_of(" \t\r\n") != std::string_view::npos)
            return true;
    return false;
}

// wxFileConfig writes a header for every group above one with entries
// ("[Software]", "[Software/Quellvane]", ...); such a header says nothing
// and is left out. Reading the file back makes the same groups.
Bytes WithoutEmptyGroups(const Bytes& text)
{
    const std::vector<std::string_view> lines = LinesOf(text);
    Bytes kept;
    kept.reserve(text.size());
    for (size_t i = 0; i < lines.size(); ++i)
        if (!IsGroupLine(lines[i]) || GroupHasContent(lines, i))
            kept.insert(kept.end(), lines[i].begin(), lines[i].end());
    return kept;
}

bool ReplaceWith(const wxString& target, const Bytes& bytes, wxString& error)
{
    return NMyFileReplace::Replace(
        target, [&bytes](wxOutputStream& out) { return out.WriteAll(bytes.data(), bytes.size()); }, error);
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

    // The lines that are not text, or not lines of a settings file, are left
    // out, and the user is told which (the file itself is kept as
    // "<name>.bad" before it is replaced).
    State Understand(Bytes text)
    {
        if (text.size() >= 3 && std::memcmp(text.data(), Utf8Bom, 3) == 0)
            text.erase(text.begin(), text.begin() + 3);
        const SortedLines lines = SortLines(text);
        Parse(lines.kept);
        if (lines.dropped.empty())
            return State::Read;
        TellDroppedLines(path, raw, lines.dropped);
        return State::Damaged;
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
    Bytes written(stream.GetLength());
    stream.CopyTo(written.data(), written.size());
    const Bytes content = WithoutEmptyGroups(written);

    if (!EnsureDirectory(wxFileName(m_impl->path).GetPath(), error))
        return false;
    if (m_impl->state == State::Damaged && !ReplaceWith(m_impl->path + ".bad", m_impl->raw, error))
        return false;
    if (!ReplaceWith(m_impl->path, content, error))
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
