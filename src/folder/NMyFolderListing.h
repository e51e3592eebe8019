#pragma once

#include <wx/datetime.h>
#include <wx/string.h>

#include <vector>

#include "folder/TMyFolderThread.h"

// The folder pane's list as the watch makes it from one reading of the
// source directory, and the changes that turn one such listing into the
// next. Pure functions of their arguments, so they run without a thread:
// reading the directory and making thumbnails belong to the watch.
namespace NMyFolderListing {

// One listed file.
struct Entry {
    wxString name;      // file name without directory
    wxString stem;      // name without extension
    wxString extension;
    wxDateTime time;    // modification time
    bool thumbnailDone; // a thumbnail went out for the file as it was at `time`
};

// Entries in the order of Sort, each name once.
using Listing = std::vector<Entry>;

// True when the extension of `path` (file name or full path) is one of the
// image extensions of the save dialog, in any case.
bool HasAcceptedExtension(const wxString& path);

// The entry of the file `name` modified at `time`, without a thumbnail yet.
Entry MakeEntry(const wxString& name, const wxDateTime& time);

// Name without extension, then extension, both ignoring case. Names that
// differ only in case are distinct files on this platform: the exact name
// orders them, so a case-only rename shows as a removal and an insertion.
void Sort(Listing& listing);

struct Difference {
    // The deletions (indices into the previous listing) and insertions
    // (indices into the current one) that turn the pane's list from the
    // previous listing into the current one; no thumbnails.
    TMyFolderThread::UpdateLists changes;
    // The current listing, in which a file that was listed before with the
    // same modification time keeps its thumbnail; a changed one needs a new one.
    Listing listing;
};

// A file is the same in both listings when its name is; so a rename is a
// deletion and an insertion, and a changed file stays in the list.
Difference Compare(const Listing& previous, Listing current);

} // namespace NMyFolderListing
