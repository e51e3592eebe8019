#pragma once

#include <wx/defs.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "settings/ModalScript.h"

class TMyDialogOption;

// Plays the user in front of the options dialog: `Run` opens the dialog
// through `open` (the store's show operation or the Option command) while a
// script of steps acts in it.
class TMyOptionsDialogDriver {
public:
    using Step = TMyModalScript::Step;

    // Returns what `open` returns; the test fails when the steps did not all run.
    bool Run(const std::function<bool()>& open, std::vector<Step> steps);
    // Drops the script of the last run.
    void Reset() { m_script.reset(); }

    // The options dialog while it runs (null otherwise).
    TMyDialogOption* Dialog() const;
    // The innermost modal dialog while the options dialog runs.
    wxDialog* TopModal() const;

    // Waits until the options dialog is on screen.
    Step WaitForDialog();
    // Brings the page (and output page) holding the window named `window` to
    // the front and waits until the window shows.
    std::vector<Step> ShowPageOf(const char* window);
    // Clicks the dialog's button `id` (OK or Cancel).
    Step Press(wxWindowID id);

    static std::vector<Step> Steps(std::initializer_list<std::vector<Step>> groups);

private:
    std::unique_ptr<TMyModalScript> m_script;
};
