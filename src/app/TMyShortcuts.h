#pragma once

#include <wx/accel.h>

#include <functional>
#include <memory>
#include <vector>

#include "app/TMyActionManager.h"
#include "base/TMyAppStrings.h"

class wxFrame;

// The keyboard shortcuts every GTK program has, as an accelerator table on the
// main frame: Ctrl+N New, Ctrl+S Save, Shift+Ctrl+S Save as, Ctrl+O Open
// layout, Ctrl+Z Undo, Shift+Ctrl+Z and Ctrl+Y Redo, Ctrl+A Select All (of the
// pane with the focus), Ctrl+plus and Ctrl+minus zoom, Ctrl+comma Options,
// F1 Help, Ctrl+Q Exit. A key runs its command exactly as a click on its tool
// does, and only while the tool is enabled. A text field of the frame keeps
// the keys it edits with; a dialog is a window of its own, which the frame's
// table never sees. Each command's tooltip and status help name its keys.
// GUI thread only.
class TMyShortcuts {
public:
    struct Key {
        int flags;
        int keyCode;
        TMyCommandIndex command;
        // The key named in the tool's texts; the others are alternatives
        // (another keyboard layout's plus, the keypad's).
        bool shown;
    };

    // The commands are declared already: `command` gives each one's item.
    // `folderHasFocus` tells whether Ctrl+A selects the folder pane's files
    // rather than the elements.
    TMyShortcuts(wxFrame& frame, std::function<TMyActionItem(TMyCommandIndex)> command,
                 std::function<bool()> folderHasFocus);
    ~TMyShortcuts();
    TMyShortcuts(const TMyShortcuts&) = delete;
    TMyShortcuts& operator=(const TMyShortcuts&) = delete;

    static const std::vector<Key>& Keys();
    // The shown keys of `command` as the toolkit writes them ("Ctrl+N"),
    // separated by ", "; empty for a command without a key.
    static wxString KeysText(TMyCommandIndex command);

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};
