#pragma once

#include <wx/arrstr.h>
#include <wx/menu.h>

#include <functional>
#include <memory>

#include "settings/TMyRegValues.h"

// The drop-down menu of the source directory tool: the source directories
// used before, most recent first, then a separator and an item for the
// directory of the latest output file. Choosing an entry hands its directory
// to the callback. The current directory is kept out of the list but is the
// first entry of the history as a whole (GetHistory / SetHistory).
class TMyDirHistoryMenu : public wxMenu {
public:
    explicit TMyDirHistoryMenu(std::function<void(const wxString&)> callback);
    ~TMyDirHistoryMenu() override;

    // Makes `directory` the current one: the previous current directory moves
    // to the top of the list, and `directory` leaves the list if it was there.
    // The list keeps the history length of most recent entries.
    void SetCurrentDir(const wxString& directory);

    // The latest-output item is enabled exactly when `directory` is not empty.
    void SetLatestOutputDir(const wxString& directory);

    // Replaces the whole history: history[0] becomes the current directory,
    // the rest the list in order. An empty history keeps the current directory.
    void SetHistory(const wxArrayString& history);
    // The current directory (if any) followed by the listed ones, top down.
    wxArrayString GetHistory() const;

    // The persistent history (`DirNameSourceHistory`, empty by default):
    // reading it calls SetHistory, writing stores GetHistory.
    TMyRegValues::ValueSet HistoryValueSet();

private:
    void FillHistory(wxArrayString& history) const;

    class Impl;
    std::unique_ptr<Impl> m_impl;
};
