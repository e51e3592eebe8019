#pragma once

#include <wx/datetime.h>
#include <wx/string.h>

#include <set>
#include <vector>

#include "construct/TMyElementKey.h"

class TMyLayoutDocument;

// What a recovery copy keeps beside the layout: the file the construct was
// last saved to (empty while untitled) and the selected elements.
struct TMyRecoveryInfo {
    wxString outputName;
    std::set<TMyElementKey> selection;
};

// A recovery copy in the recovery directory: the layout, its companion file
// with the TMyRecoveryInfo, the program that wrote them and when.
struct TMyRecoveryCopy {
    wxString writer;
    wxString layoutPath;
    wxString infoPath;
    wxDateTime written;
};

// The recovery copies of constructs that are not saved yet, one per running
// program, in one directory ($XDG_STATE_HOME/mosaicor/recovery, by default
// ~/.local/state/mosaicor/recovery). A copy is a layout document,
// "<writer>.mosaic", written by the layout document's own writer, and
// "<writer>.info" beside it. <writer> names the process that wrote it: its
// process id, its start time and the boot it ran in, so that two programs
// never take each other's copy and a copy whose writer has ended (a crash, a
// kill, a power cut) can be told from one that is still being kept.
//
// Runs without a display. The store holds nothing but its two names, so its
// calls may run on any thread; the calls on this program's own copy (Write,
// Remove) belong to one thread at a time, the recovery writer's.
class TMyRecoveryStore {
public:
    // `directory` holds the copies (created on the first write); `writer`
    // names the copy this store writes (CurrentWriter for the program).
    TMyRecoveryStore(const wxString& directory, const wxString& writer);

    // $XDG_STATE_HOME/mosaicor/recovery when that variable holds an absolute
    // path, else $HOME/.local/state/mosaicor/recovery.
    static wxString DefaultDirectory();
    // The name of this process as a writer of copies.
    static wxString CurrentWriter();
    // The process a writer's name stands for still runs (the same process
    // id, started at the same moment of the same boot).
    static bool IsRunning(const wxString& writer);

    const wxString& GetDirectory() const;
    const wxString& GetWriter() const;

    // Writes this program's copy: the info first, then the layout, each
    // through a safe replacement of the copy before. False with the reason.
    bool Write(const TMyLayoutDocument& document, const TMyRecoveryInfo& info, wxString& error) const;
    // Removes this program's copy; true also when there was none.
    bool Remove(wxString& error) const;

    // The copies whose writers have ended, the most recently written first.
    // Files that are not copies (another name, a directory) are left alone.
    std::vector<TMyRecoveryCopy> LeftBehind() const;
    // The info of a copy; an empty one when its file is missing or unreadable.
    static TMyRecoveryInfo ReadInfo(const TMyRecoveryCopy& copy);
    // Makes a left copy this program's own, renamed, so that the data stays
    // kept without a moment when it is not. False with the reason.
    bool Adopt(const TMyRecoveryCopy& copy, wxString& error) const;
    // Deletes a left copy. False with the reason.
    bool Delete(const TMyRecoveryCopy& copy, wxString& error) const;
    // Moves a left copy into the subdirectory "damaged", under a name no other
    // file there has; `kept` is the layout's new path. False with the reason.
    bool MoveToDamaged(const TMyRecoveryCopy& copy, wxString& kept, wxString& error) const;

private:
    wxString LayoutPath(const wxString& writer) const;
    wxString InfoPath(const wxString& writer) const;

    wxString m_directory;
    wxString m_writer;
};
