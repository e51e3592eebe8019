#pragma once

#include <wx/toolbar.h>

#include <memory>

class wxFrame;

// Shows the help string of the tool or popup menu item under the pointer in
// the frame's status bar and restores the earlier text afterwards. The
// program has one frame; the toolbars find it through the manager.
class TMyGiveHelpManager {
public:
    explicit TMyGiveHelpManager(wxFrame* frame);
    ~TMyGiveHelpManager();
    TMyGiveHelpManager(const TMyGiveHelpManager&) = delete;
    TMyGiveHelpManager& operator=(const TMyGiveHelpManager&) = delete;

    // A toolbar whose tools show their long help in the managed frame's
    // status bar, wherever the toolbar sits in the window tree.
    class ToolBar : public wxToolBar {
    public:
        using wxToolBar::wxToolBar;

        void OnMouseEnter(int toolid) override;
    };

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};
