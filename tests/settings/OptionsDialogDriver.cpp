/*
 * Drives the options dialog through a TMyModalScript. Run creates the script and then calls the
 * opener, which shows the dialog and returns only once the dialog has closed. The step builders
 * find controls through Dialog(), which resolves to the innermost modal dialog, so each step acts
 * on whichever dialog is on top when it runs.
 */
#include "settings/OptionsDialogDriver.h"

#include <gtest/gtest.h>
#include <wx/notebook.h>

#include "settings/TMyDialogOption.h"

bool TMyOptionsDialogDriver::Run(const std::function<bool()>& open, std::vector<Step> steps)
{
    // The script is created before open, so the hook is already registered when the dialog
    // appears. By the time open returns, every step should have run.
    m_script = std::make_unique<TMyModalScript>(std::move(steps));
    const bool result = open();
    EXPECT_TRUE(m_script->Finished());
    return result;
}

TMyDialogOption* TMyOptionsDialogDriver::Dialog() const
{
    // This is null when there is no script, or when the top dialog is not an options dialog.
    return m_script ? dynamic_cast<TMyDialogOption*>(m_script->TopModal()) : nullptr;
}

wxDialog* TMyOptionsDialogDriver::TopModal() const
{
    return m_script ? m_script->TopModal() : nullptr;
}

TMyOptionsDialogDriver::Step TMyOptionsDialogDriver::WaitForDialog()
{
    return WaitShown([this]() -> wxWindow* { return Dialog(); });
}

std::vector<TMyOptionsDialogDriver::Step> TMyOptionsDialogDriver::ShowPageOf(const char* window)
{
    // On each of the two notebooks, the page that holds the control is selected; the second step
    // then waits until the control is on screen.
    return {Do([this, window] {
                wxWindow* control = Dialog()->FindWindow(window);
                for (wxNotebook* book : {Dialog()->Notebook, Dialog()->NotebookOutput})
                    for (size_t i = 0; i < book->GetPageCount(); ++i)
                        if (book->GetPage(i)->IsDescendant(control))
                            book->SetSelection(i);
            }),
            WaitShown([this, window] { return Dialog()->FindWindow(window); })};
}

TMyOptionsDialogDriver::Step TMyOptionsDialogDriver::Press(wxWindowID id)
{
    // Only a click is queued, so the dialog closes on a later tick.
    return Do([this, id] { QueueClick(Dialog()->FindWindow(id)); });
}

// The groups are joined in the order given.
std::vector<TMyOptionsDialogDriver::Step> TMyOptionsDialogDriver::Steps(std::initializer_list<std::vector<Step>> groups)
{
    std::vector<Step> steps;
    for (const std::vector<Step>& group : groups)
        steps.insert(steps.end(), group.begin(), group.end());
    return steps;
}
