#pragma once

#include <wx/string.h>

#include <map>
#include <memory>

// The whole per-user settings file in memory: read afresh, changed, and
// written back by replacing the file atomically. Groups are slash-separated
// paths ("/Software/Quellvane/Mosaicor/Option"); entries are texts.
class TMySettingsFile {
public:
    enum class State {
        Missing,     // no file yet: empty
        Read,        // read and understood
        Damaged,     // not a settings file throughout: what could be understood is kept
        Unreadable   // exists but cannot be read (no permission, a directory, ...): empty
    };

    explicit TMySettingsFile(const wxString& path);
    ~TMySettingsFile();
    TMySettingsFile(const TMySettingsFile&) = delete;
    TMySettingsFile& operator=(const TMySettingsFile&) = delete;

    // Replaces the content in memory with the file as it is now. Lines that
    // cannot be read (not UTF-8, not settings lines) are left out, with the
    // lines of a group whose header is one of them; the user is told on
    // standard error which, once for each damaged content.
    State Load();

    std::map<wxString, wxString> ReadGroup(const wxString& group) const;
    void Write(const wxString& group, const wxString& name, const wxString& text);

    // Replaces the file with the content through NMyFileReplace (a link to
    // the file stays a link). A group with nothing in it gets no header. A
    // damaged file is first kept beside it as "<name>.bad"; an unreadable one
    // is never replaced. False (and the target untouched) on any failure, with
    // the reason in `error`.
    bool Save(wxString& error);

    // Serialises load-change-save cycles of all instances on this file.
    class Lock {
    public:
        explicit Lock(const wxString& settingsPath);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        int m_fd;
    };

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
