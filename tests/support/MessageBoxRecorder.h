#pragma once

#include <wx/modalhook.h>
#include <wx/string.h>

#include <vector>

// While it lives, every message box of the program is answered with `answer`
// instead of being shown, and what it said is kept. Other modal dialogs are
// shown as usual.
class TMyMessageBoxRecorder : public wxModalDialogHook {
public:
    struct Box {
        wxString caption;
        wxString message;
    };

    explicit TMyMessageBoxRecorder(int answer = wxID_OK);
    ~TMyMessageBoxRecorder() override;

    const std::vector<Box>& Boxes() const { return m_boxes; }
    void Clear() { m_boxes.clear(); }

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

private:
    int m_answer;
    std::vector<Box> m_boxes;
};
