/*
 * Runs the folder pane's trash, copy, move and rename commands through GIO. Each public call
 * gathers the per-file GIO errors in one Failures object and shows them together through Report at
 * the end. TransferFiles goes file by file through TransferFile, which builds the target name,
 * starts from a free one found by NextFreeName, and lets GIO refuse a taken name rather than
 * overwrite it. GFile and GError handles are owned by unique_ptr with the release functors below,
 * so every early return frees them.
 */
#include "platform/NMyShellFileOperations.h"

#include <gio/gio.h>
#include <sys/stat.h>
#include <wx/filename.h>

#include <memory>

#include "app/TMyAppWindows.h"

namespace NMyShellFileOperations {

namespace {

// Deleter for FilePtr: drops the reference that g_file_new_for_path handed over.
struct FileRelease {
    void operator()(GFile* file) const { g_object_unref(file); }
};
using FilePtr = std::unique_ptr<GFile, FileRelease>;

// Deleter for ErrorPtr: frees a GError that GIO filled in; an empty pointer is never passed to it.
struct ErrorRelease {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorRelease>;

// fn_str hands GIO the path in the file system's encoding, not as UTF-8 text.
FilePtr FileFor(const wxString& path)
{
    return FilePtr(g_file_new_for_path(path.fn_str()));
}

// A directory entry of any kind, a dangling symbolic link included, takes its name.
bool EntryExists(const wxString& path)
{
    struct stat status;
    return lstat(path.fn_str(), &status) == 0;
}

// Compares device and inode of the entries themselves (lstat follows no link), so a path and
// another name for the same file count as one entry. False when either is missing.
bool IsSameEntry(const wxString& first, const wxString& second)
{
    struct stat a;
    struct stat b;
    return lstat(first.fn_str(), &a) == 0 && lstat(second.fn_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

// What went wrong during one call, one line per file, shown together at the end.
class Failures {
public:
    // Only the file's name goes into the line, e.g. "/home/u/a.jpg" gives "a.jpg: <GIO message>".
    void Add(const wxString& path, const GError& error)
    {
        m_lines.push_back(wxFileName(path).GetFullName() + ": " + wxString::FromUTF8(error.message));
    }

    // True when nothing failed; otherwise shows the error box.
    bool Report() const
    {
        // Lines are joined with newlines and shown in one box, in the order the files were
        // handled.
        if (m_lines.empty())
            return true;
        wxString message;
        for (const wxString& line : m_lines)
            message += (message.empty() ? "" : "\n") + line;
        ShowError(message);
        return false;
    }

private:
    std::vector<wxString> m_lines;
};

// Copy keeps all metadata (times, permissions); move passes no flags. `error` is reset on every
// call, so it is empty after success.
bool TransferTo(Transfer transfer, GFile* source, const wxString& target, ErrorPtr& error)
{
    GError* raw = nullptr;
    const FilePtr destination = FileFor(target);
    // Without G_FILE_COPY_OVERWRITE both refuse a name that is taken.
    const bool done = transfer == Transfer::Copy
                          ? g_file_copy(source, destination.get(), G_FILE_COPY_ALL_METADATA, nullptr, nullptr,
                                        nullptr, &raw)
                          : g_file_move(source, destination.get(), G_FILE_COPY_NONE, nullptr, nullptr, nullptr,
                                        &raw);
    error.reset(raw);
    return done;
}

void TransferFile(Transfer transfer, const wxString& path, const wxString& directory, Failures& failures)
{
    // wxFileName(directory, name) accepts a directory with or without a trailing separator.
    const wxString target = wxFileName(directory, wxFileName(path).GetFullName()).GetFullPath();
    // Moving a file into its own directory would otherwise rename it to "name (2)"; a copy goes on
    // and makes a second copy.
    if (transfer == Transfer::Move && IsSameEntry(path, target))
        return;
    const FilePtr source = FileFor(path);
    wxString candidate = EntryExists(target) ? NextFreeName(target) : target;
    // Another program may take the free name first; a few more tries cover that.
    const int attempts = 5;
    ErrorPtr error;
    // Up to 5 tries in all. Only G_IO_ERROR_EXISTS (the name was taken meanwhile) leads to another
    // try; any other error is recorded at once.
    for (int attempt = 1; !TransferTo(transfer, source.get(), candidate, error); ++attempt) {
        if (!g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_EXISTS) || attempt == attempts) {
            failures.Add(path, *error);
            return;
        }
        // Searched again from the original target, so the name just taken by another program is
        // now skipped.
        candidate = NextFreeName(target);
    }
}

} // namespace

bool TrashFiles(const std::vector<wxString>& paths)
{
    Failures failures;
    for (const wxString& path : paths) {
        GError* raw = nullptr;
        // Each file is trashed on its own; a failure is recorded and the loop goes on. The
        // temporary ErrorPtr frees the GError after Add copies its message.
        if (!g_file_trash(FileFor(path).get(), nullptr, &raw))
            failures.Add(path, *ErrorPtr(raw));
    }
    return failures.Report();
}

bool TransferFiles(Transfer transfer, const std::vector<wxString>& paths, const wxString& directory)
{
    Failures failures;
    for (const wxString& path : paths)
        TransferFile(transfer, path, directory, failures);
    return failures.Report();
}

bool RenameFile(const wxString& path, const wxString& newName)
{
    Failures failures;
    GError* raw = nullptr;
    // Refuses a name that is taken (G_IO_ERROR_EXISTS) or that holds a separator.
    GFile* renamed = g_file_set_display_name(FileFor(path).get(), newName.utf8_str(), nullptr, &raw);
    // GIO returns a new GFile for the renamed file, which is not needed, so it is dropped at once.
    if (renamed)
        g_object_unref(renamed);
    else
        failures.Add(path, *ErrorPtr(raw));
    return failures.Report();
}

// wxFileName splits off the last extension only: "/p/a.tar.gz" gives "/p/a.tar (2).gz", and
// "notes" gives "notes (2)".
wxString NextFreeName(const wxString& path)
{
    const wxFileName original(path);
    wxFileName candidate(original);
    // Counts up with no bound until lstat finds no entry. A dangling link also takes its number.
    for (unsigned number = 2;; ++number) {
        candidate.SetName(wxString::Format("%s (%u)", original.GetName(), number));
        if (!EntryExists(candidate.GetFullPath()))
            return candidate.GetFullPath();
    }
}

} // namespace NMyShellFileOperations
