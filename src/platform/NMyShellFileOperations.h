#pragma once

#include <wx/string.h>

#include <vector>

// The file commands of the folder pane on the user's files, through GIO: one
// call per user command. Nothing is ever deleted outright and no existing
// file is ever overwritten. Every file that cannot be handled is left as it
// was, and all failures of one call are shown together in one error box with
// the system's messages; the others are still handled.
namespace NMyShellFileOperations {

enum class Transfer { Copy, Move };

// Moves the files to the user's trash (freedesktop.org trash, so any file
// manager can restore them). True when every file went there.
bool TrashFiles(const std::vector<wxString>& paths);

// Copies or moves the files into `directory` (ending in a path separator or
// not). A name that is taken there gets the next free name, "name (2).ext",
// "name (3).ext", ..., so copying a file onto itself makes a second copy;
// moving a file into the directory it is in leaves it alone. True when every
// file was handled.
bool TransferFiles(Transfer transfer, const std::vector<wxString>& paths, const wxString& directory);

// Gives the file `path` the name `newName` in the same directory. Fails
// (reported) when the name is taken, empty or holds a path separator.
bool RenameFile(const wxString& path, const wxString& newName);

// The first of "name (2).ext", "name (3).ext", ... beside `path` that does
// not exist.
wxString NextFreeName(const wxString& path);

} // namespace NMyShellFileOperations
