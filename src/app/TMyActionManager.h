#pragma once

#include <wx/defs.h>

#include <functional>
#include <memory>

class wxEvtHandler;
class wxMenuItem;
class wxToolBar;
class wxToolBarToolBase;
class wxWindow;
struct TMyCommandDefinition;

// One declared command: a toolbar tool and, when its group belongs to a
// window, an item of that window's context menu. The handle points at a
// record owned by its group; an empty handle stands for "no command".
class TMyActionItem {
public:
    class Impl;

    TMyActionItem() = default;
    explicit TMyActionItem(Impl* impl);

    explicit operator bool() const { return m_impl != nullptr; }

    // Tool and menu item are enabled exactly when the group is enabled, this
    // flag is set and the command has a handler.
    void SetEnabled(bool enabled);

    wxToolBarToolBase* GetTool() const;
    // The context menu item, or null when the group has no context menu.
    wxMenuItem* GetMenuItem() const;

private:
    Impl* m_impl = nullptr;
};

// Commands that share a toolbar and, optionally, a window whose right-click
// shows them as a context menu.
class TMyActionGroup {
public:
    class Impl;

    TMyActionGroup() = default;
    explicit TMyActionGroup(Impl* impl);

    explicit operator bool() const { return m_impl != nullptr; }

    // Adds the command as the next tool (and context menu item). Returns the
    // empty handle when the group already holds `id`; with wxID_ANY the toolbar
    // chooses the identifier.
    TMyActionItem AddItem(std::function<void()> handler, int id,
                          const TMyCommandDefinition& definition, wxItemKind kind);
    void AddSeparator();
    // A toolbar space that takes up the free width; a separator in the menu.
    void AddStretchableSpace();

    void SetEnabled(bool enabled);

private:
    Impl* m_impl = nullptr;
};

// Realises declared commands as toolbar tools and context menu items and
// dispatches their menu events, received on the owner, to the handlers.
class TMyActionManager {
public:
    explicit TMyActionManager(wxEvtHandler* owner);
    ~TMyActionManager();
    TMyActionManager(const TMyActionManager&) = delete;
    TMyActionManager& operator=(const TMyActionManager&) = delete;

    // The group of this window (or null for no context menu) and toolbar,
    // created on the first request.
    TMyActionGroup GetGroup(wxWindow* window, wxToolBar* toolbar);

    // Realises every toolbar used by any group, once all commands are declared.
    void RealizeToolbars();

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

