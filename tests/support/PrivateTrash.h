#pragma once

#include <wx/string.h>

// Linking PrivateTrash.cpp into a test program gives it a trash of its own:
// HOME and XDG_DATA_HOME point at a fresh temporary directory before main
// runs, because GLib fixes both on first use (GTK's start-up uses them), and
// the trash of files on the home directory's file system lives in the user
// data directory. Test files must be made on that file system (the system
// temp directory) so that trashing never reaches a trash outside it.
wxString PrivateTrashDir();
