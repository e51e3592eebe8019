#pragma once

// Stand-ins for the user in front of the frame's dialogs: message boxes
// answered in turn, and GTK file and directory dialogs given a path.

#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <vector>

// Answers every message box with the next answer (the last one repeats)
// instead of showing it, and keeps its text and style.
class MessageBoxes : public wxModalDialogHook {
public:
    struct Box {
        wxString message;
        long style;
    };

    explicit MessageBoxes(std::vector<int> answers = {wxID_OK}) : m_answers(std::move(answers)) { Register(); }
    ~MessageBoxes() override { Unregister(); }

    std::vector<Box> boxes;

protected:
    int Enter(wxDialog* dialog) override
    {
        const auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
        if (!box)
            return wxID_NONE;
        boxes.push_back({box->GetMessage(), box->GetMessageDialogStyle()});
        return m_answers[std::min(boxes.size(), m_answers.size()) - 1];
    }
    void Exit(wxDialog*) override {}

private:
    std::vector<int> m_answers;
};

// Plays the user in front of the next GTK file or directory dialog: keeps
// what the dialog proposes, then either cancels it, or lets it show, puts the
// answer into it and presses Enter as a user who typed the path would. The
// session's dialog counter is off while the driver lives, so the dialog can
// show at all.
class NativeDialogDriver : public wxModalDialogHook {
public:
    struct Proposal {
        int shown = 0;
        wxString name;
        wxString message;
        wxString directory;
        wxString fileName;
        wxString wildcard;
        int filterIndex = -1;
        long style = 0;
    };

    // An empty `path` cancels the dialog without showing it. Hooks made
    // while the driver lives see the message boxes before it; the session's
    // counter comes back first in line when it ends.
    NativeDialogDriver(wxModalDialogHook& sessionCounter, const wxString& path, int filterIndex = 0)
        : m_counter(sessionCounter), m_path(path), m_filterIndex(filterIndex)
    {
        m_counter.Unregister();
        Register();
        m_timer.Bind(wxEVT_TIMER, &NativeDialogDriver::OnTimer, this);
    }

    ~NativeDialogDriver() override
    {
        m_timer.Stop();
        Unregister();
        m_counter.Register();
    }

    Proposal proposal;
    bool timedOut = false;

protected:
    int Enter(wxDialog* dialog) override
    {
        // The file dialog passes the hook twice on its way to the screen.
        const bool fileOrDir =
            dynamic_cast<wxFileDialog*>(dialog) || dynamic_cast<wxDirDialog*>(dialog);
        if (dialog == m_dialog || !fileOrDir)
            return wxID_NONE;
        m_dialog = dialog;
        Record(dialog);
        if (m_path.empty())
            return wxID_CANCEL;
        m_step = 0;
        m_enterPressed = false;
        m_timer.Start(250);
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    void Record(wxDialog* dialog)
    {
        ++proposal.shown;
        proposal.name = dialog->GetName();
        proposal.style = dialog->GetWindowStyleFlag();
        if (auto* file = dynamic_cast<wxFileDialog*>(dialog)) {
            proposal.message = file->GetMessage();
            proposal.directory = file->GetDirectory();
            proposal.fileName = file->GetFilename();
            proposal.wildcard = file->GetWildcard();
            proposal.filterIndex = file->GetFilterIndex();
            } else if (auto* dir = dynamic_cast<wxDirDialog*>(dialog)) {
            // GTK tells the path only once the user chose one.
            proposal.message = dir->GetMessage();
        }
    }

    // Fills in the dialog, presses Enter once the dialog has the keyboard
    // (the focus is in none of the program's own windows then: the native
    // dialog's widgets are not), and gives up rather than hang when the
    // dialog is still open after a generous time.
    void OnTimer(wxTimerEvent&)
    {
        if (m_step++ == 0) {
            if (auto* file = dynamic_cast<wxFileDialog*>(m_dialog)) {
                file->SetFilterIndex(m_filterIndex);
                file->SetPath(m_path);
            } else if (auto* dir = dynamic_cast<wxDirDialog*>(m_dialog)) {
                dir->SetPath(m_path);
            }
            m_dialog->Raise();
        } else if (!m_enterPressed && !wxWindow::FindFocus()) {
            m_enterPressed = true;
            wxUIActionSimulator().Char(WXK_RETURN);
        } else if (m_step > GiveUpSteps && m_dialog->IsModal()) {
            timedOut = true;
            m_timer.Stop();
            m_dialog->EndModal(wxID_CANCEL);
        }
    }

    static constexpr int GiveUpSteps = 120;

    wxModalDialogHook& m_counter;
    wxString m_path;
    int m_filterIndex;
    wxDialog* m_dialog = nullptr;
    wxTimer m_timer;
    int m_step = 0;
    bool m_enterPressed = false;
};
