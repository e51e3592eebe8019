#include "construct/TMyRecoveryStore.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/utils.h>
#include <wx/xml/xml.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "construct/TMyLayoutDocument.h"
#include "platform/NMyFileReplace.h"
#include "platform/TMyRegularFile.h"

namespace {

const char* const LayoutExtension = "mosaic";
const char* const InfoExtension = "info";
const char* const DamagedName = "damaged";
const char* const InfoRootName = "recovery";
const char* const SelectedName = "selected";
// An info file holds a file name and some keys; anything longer is not one of ours.
constexpr wxFileOffset MaxInfoSize = 1 << 20;
constexpr size_t MaxNameLength = 4096;

std::string FirstLine(const char* path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// The boot this process runs in; a copy written in another boot has no writer left.
wxString CurrentBoot()
{
    return wxString::FromUTF8(FirstLine("/proc/sys/kernel/random/boot_id"));
}

// The moment the process started, in clock ticks since boot (field 22 of
// /proc/<pid>/stat), or empty when there is no such process. The command name
// before it is in parentheses and may itself hold spaces and parentheses.
std::string StartTime(unsigned long pid)
{
    const std::string stat = FirstLine(("/proc/" + std::to_string(pid) + "/stat").c_str());
    const size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos)
        return {};
    std::istringstream fields(stat.substr(nameEnd + 1));
    std::string field;
    // After the name come the fields from the third on: the 22nd is the 20th of them.
    for (int index = 3; index <= 22 && fields >> field; ++index)
        if (index == 22)
            return field;
    return {};
}

struct WriterName {
    unsigned long pid = 0;
    wxString start;
    wxString boot;
};

// "<pid>-<start>-<boot>"; false for any other name.
bool ParseWriter(const wxString& writer, WriterName& name)
{
    const wxString pid = writer.BeforeFirst('-');
    const wxString rest = writer.AfterFirst('-');
    name.start = rest.BeforeFirst('-');
    name.boot = rest.AfterFirst('-');
    unsigned long long start = 0;
    return pid.ToULong(&name.pid) && name.pid > 0 && name.start.ToULongLong(&start) && !name.boot.empty();
}

wxString SystemError(const wxString& path, int error)
{
    return wxString::Format("\"%s\": %s", path, wxSysErrorMsgStr(error));
}

// Creates `directory` with its parents, private to the user as state is.
bool MakeDirectory(const wxString& directory, wxString& error)
{
    if (wxFileName::DirExists(directory) || wxFileName::Mkdir(directory, 0700, wxPATH_MKDIR_FULL))
        return true;
    error = SystemError(directory, errno);
    return false;
}

// Removes `path`; a file that is not there counts as removed.
bool RemoveFile(const wxString& path, wxString& error)
{
    if (::unlink(path.fn_str()) == 0 || errno == ENOENT)
        return true;
    error = SystemError(path, errno);
    return false;
}

// Renames `from` to `to`; a missing `from` is fine when `optional`.
bool RenameFile(const wxString& from, const wxString& to, bool optional, wxString& error)
{
    if (::rename(from.fn_str(), to.fn_str()) == 0 || (optional && errno == ENOENT))
        return true;
    error = SystemError(from, errno);
    return false;
}

bool WriteInfo(const wxString& path, const TMyRecoveryInfo& info, wxString& error)
{
    wxXmlDocument document;
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, InfoRootName);
    root->AddAttribute("output", info.outputName);
    document.SetRoot(root);
    for (const TMyElementKey& key : info.selection) {
        auto* selected = new wxXmlNode(wxXML_ELEMENT_NODE, SelectedName);
        selected->AddAttribute("column", wxString::Format("%llu", static_cast<unsigned long long>(key.first)));
        selected->AddAttribute("row", wxString::Format("%llu", static_cast<unsigned long long>(key.second)));
        root->AddChild(selected);
    }
    // Put together in memory: the XML writer hands over every name and value
    // on its own, which would be as many writes to the file.
    wxMemoryOutputStream xml;
    document.Save(xml, 1);
    std::vector<char> bytes(static_cast<size_t>(xml.GetLength()));
    xml.CopyTo(bytes.data(), bytes.size());
    const auto write = [&bytes](wxOutputStream& out) { return out.WriteAll(bytes.data(), bytes.size()); };
    return NMyFileReplace::Replace(path, write, error);
}

bool ReadKey(const wxXmlNode& node, TMyElementKey& key)
{
    unsigned long long column = 0;
    unsigned long long row = 0;
    if (!node.GetAttribute("column").ToULongLong(&column) || !node.GetAttribute("row").ToULongLong(&row))
        return false;
    key = TMyElementKey(column, row);
    return true;
}

} // namespace

TMyRecoveryStore::TMyRecoveryStore(const wxString& directory, const wxString& writer)
    : m_directory(directory), m_writer(writer)
{
}

wxString TMyRecoveryStore::DefaultDirectory()
{
    wxString state;
    if (!wxGetEnv("XDG_STATE_HOME", &state) || !wxIsAbsolutePath(state))
        state = wxGetHomeDir() + "/.local/state";
    wxFileName directory = wxFileName::DirName(state);
    directory.AppendDir("mosaicor");
    directory.AppendDir("recovery");
    return directory.GetPath();
}

wxString TMyRecoveryStore::CurrentWriter()
{
    const unsigned long pid = static_cast<unsigned long>(::getpid());
    return wxString::Format("%lu-%s-%s", pid, StartTime(pid), CurrentBoot());
}

bool TMyRecoveryStore::IsRunning(const wxString& writer)
{
    WriterName name;
    return ParseWriter(writer, name) && name.boot == CurrentBoot() && wxString(StartTime(name.pid)) == name.start;
}

const wxString& TMyRecoveryStore::GetDirectory() const
{
    return m_directory;
}

const wxString& TMyRecoveryStore::GetWriter() const
{
    return m_writer;
}

wxString TMyRecoveryStore::LayoutPath(const wxString& writer) const
{
    return wxFileName(m_directory, writer, LayoutExtension).GetFullPath();
}

wxString TMyRecoveryStore::InfoPath(const wxString& writer) const
{
    return wxFileName(m_directory, writer, InfoExtension).GetFullPath();
}

// The info goes first: whoever finds a layout finds the info that belongs to
// it, or a newer one.
bool TMyRecoveryStore::Write(const TMyLayoutDocument& document, const TMyRecoveryInfo& info, wxString& error) const
{
    // The toolkit would log what `error` says anyway.
    wxLogNull quiet;
    return MakeDirectory(m_directory, error) && WriteInfo(InfoPath(m_writer), info, error) &&
           document.Save(LayoutPath(m_writer), error);
}

// The layout goes first: without it, a left info file is never offered.
bool TMyRecoveryStore::Remove(wxString& error) const
{
    return RemoveFile(LayoutPath(m_writer), error) && RemoveFile(InfoPath(m_writer), error);
}

std::vector<TMyRecoveryCopy> TMyRecoveryStore::LeftBehind() const
{
    std::vector<TMyRecoveryCopy> copies;
    wxLogNull quiet;
    if (!wxDir::Exists(m_directory))
        return copies;
    wxDir directory(m_directory);
    wxString name;
    const wxString pattern = wxString("*.") + LayoutExtension;
    for (bool found = directory.IsOpened() && directory.GetFirst(&name, pattern, wxDIR_FILES); found;
         found = directory.GetNext(&name)) {
        const wxString writer = wxFileName(name).GetName();
        WriterName parsed;
        if (!ParseWriter(writer, parsed) || writer == m_writer || IsRunning(writer))
            continue;
        const wxFileName layout(m_directory, name);
        copies.push_back({writer, layout.GetFullPath(), InfoPath(writer), layout.GetModificationTime()});
    }
    std::sort(copies.begin(), copies.end(), [](const TMyRecoveryCopy& a, const TMyRecoveryCopy& b) {
        return a.written.IsValid() && (!b.written.IsValid() || a.written.IsLaterThan(b.written));
    });
    return copies;
}

TMyRecoveryInfo TMyRecoveryStore::ReadInfo(const TMyRecoveryCopy& copy)
{
    TMyRecoveryInfo info;
    TMyRegularFile file(copy.infoPath);
    const wxFileOffset size = file.IsOpened() ? file.GetStream().GetSize() : -1;
    if (size <= 0 || size > MaxInfoSize)
        return info;
    std::vector<char> bytes(static_cast<size_t>(size));
    if (!file.GetStream().ReadAll(bytes.data(), bytes.size()))
        return info;
    wxMemoryInputStream in(bytes.data(), bytes.size());
    wxXmlDocument document;
    wxLogNull quiet;
    if (!document.Load(in) || !document.GetRoot() || document.GetRoot()->GetName() != InfoRootName)
        return info;
    const wxString output = document.GetRoot()->GetAttribute("output");
    if (output.length() <= MaxNameLength && (output.empty() || wxIsAbsolutePath(output)))
        info.outputName = output;
    for (const wxXmlNode* child = document.GetRoot()->GetChildren(); child; child = child->GetNext()) {
        TMyElementKey key;
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == SelectedName && ReadKey(*child, key))
            info.selection.insert(key);
    }
    return info;
}

// The info follows the layout; a copy without one loses only its output
// name and selection.
bool TMyRecoveryStore::Adopt(const TMyRecoveryCopy& copy, wxString& error) const
{
    return RenameFile(copy.layoutPath, LayoutPath(m_writer), false, error) &&
           RenameFile(copy.infoPath, InfoPath(m_writer), true, error);
}

bool TMyRecoveryStore::Delete(const TMyRecoveryCopy& copy, wxString& error) const
{
    return RemoveFile(copy.layoutPath, error) && RemoveFile(copy.infoPath, error);
}

bool TMyRecoveryStore::MoveToDamaged(const TMyRecoveryCopy& copy, wxString& kept, wxString& error) const
{
    wxLogNull quiet;
    const wxString damaged = wxFileName(m_directory, DamagedName).GetFullPath();
    if (!MakeDirectory(damaged, error))
        return false;
    wxString name = copy.writer;
    for (int number = 2; wxFileName::Exists(wxFileName(damaged, name, LayoutExtension).GetFullPath()); ++number)
        name = wxString::Format("%s-%d", copy.writer, number);
    kept = wxFileName(damaged, name, LayoutExtension).GetFullPath();
    return RenameFile(copy.layoutPath, kept, false, error) &&
           RenameFile(copy.infoPath, wxFileName(damaged, name, InfoExtension).GetFullPath(), true, error);
}
