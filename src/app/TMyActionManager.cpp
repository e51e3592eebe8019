/*
 * Turns each declared command into a toolbar tool and, for groups tied to a window, a context menu
 * item with the same identifier, and runs the command's handler when a menu event with that
 * identifier reaches the owner. The manager keeps one group per (window, toolbar) pair, and each
 * group keeps its item records keyed by identifier. The public handles are raw pointers into these
 * records, so they stay usable while the manager lives. All commands are declared first, and
 * RealizeToolbars is called after the last one.
 */
#include "app/TMyActionManager.h"

#include <wx/menu.h>
#include <wx/regex.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include <map>
#include <set>
#include <utility>

#include "base/TMyAppStrings.h"

namespace {

// Translated labels carry their mnemonic as "(&X)" after the text; it has no
// place in a tooltip. GTK tooltips also show a plain "&" literally (unlike the
// native Windows one), so the remaining mnemonic marks go as well.
wxString ShortHelpOf(const wxString& label)
{
    // The regex only takes an upper-case letter in parentheses, so "Save (&S)" becomes "Save ".
    // wxStripMenuCodes then drops any other mnemonic mark, turning "&Open" into "Open".
    wxString text = label;
    wxRegEx("\\(&[A-Z]\\)").Replace(&text, wxString());
    return wxStripMenuCodes(text, wxStrip_Mnemonics);
}

// Menus know no drop-down items; the drop-down part belongs to the tool only.
wxItemKind MenuKindOf(wxItemKind kind)
{
    return kind == wxITEM_DROPDOWN ? wxITEM_NORMAL : kind;
}

} // namespace

// Record behind a TMyActionItem handle. It holds the tool and the menu item without owning them,
// and pushes the combined enabled state to both whenever one input changes.
class TMyActionItem::Impl {
public:
    // A command without handler is shown disabled from the start.
    Impl(std::function<void()> handler, wxToolBarToolBase* tool, wxMenuItem* menuItem,
         bool groupEnabled)
        : m_handler(std::move(handler)), m_tool(tool), m_menuItem(menuItem),
          m_groupEnabled(groupEnabled)
    {
        // Applying the state at once means an item added to a disabled group, or one without a
        // handler, never shows as enabled.
        ApplyEffectiveState();
    }

    void Run() const
    {
        if (m_handler)
            m_handler();
    }

    void SetGroupEnabled(bool enabled)
    {
        m_groupEnabled = enabled;
        ApplyEffectiveState();
    }

    void SetEnabled(bool enabled)
    {
        m_enabled = enabled;
        ApplyEffectiveState();
    }

    wxToolBarToolBase* Tool() const { return m_tool; }
    wxMenuItem* MenuItem() const { return m_menuItem; }

private:
    void ApplyEffectiveState()
    {
        // For example, a command without a handler stays disabled even after SetEnabled(true) in
        // an enabled group.
        const bool effective = m_groupEnabled && m_enabled && static_cast<bool>(m_handler);
        m_tool->GetToolBar()->EnableTool(m_tool->GetId(), effective);
        if (m_menuItem)
            m_menuItem->Enable(effective);
    }

    std::function<void()> m_handler;
    wxToolBarToolBase* m_tool;
    wxMenuItem* m_menuItem;
    bool m_groupEnabled;
    bool m_enabled = true;
};

// One (window, toolbar) pair. It owns the context menu, which exists only when a window is given,
// and the item records keyed by their final identifier.
class TMyActionGroup::Impl {
public:
    Impl(wxToolBar* toolbar, wxWindow* window)
        : m_toolbar(toolbar), m_window(window), m_menu(window ? new wxMenu : nullptr)
    {
        if (m_window)
            m_window->Bind(wxEVT_CONTEXT_MENU, &Impl::OnContextMenu, this);
    }

    ~Impl()
    {
        if (m_window)
            m_window->Unbind(wxEVT_CONTEXT_MENU, &Impl::OnContextMenu, this);
        delete m_menu;
    }

    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    TMyActionItem::Impl* AddItem(std::function<void()> handler, int id,
                                 const TMyCommandDefinition& definition, wxItemKind kind)
    {
        // Records are keyed by the tool's final identifier, so wxID_ANY finds no record and passes
        // this check.
        if (m_items.count(id) != 0)
            return nullptr;
        wxToolBarToolBase* tool = m_toolbar->AddTool(
            id, definition.label, definition.icon, wxNullBitmap, kind,
            ShortHelpOf(definition.label), definition.help, nullptr);
        // The menu item reuses the tool's identifier, so one entry in m_items serves both a
        // toolbar click and a context menu choice. The record starts with the group's current
        // flag.
        auto item = std::make_shared<TMyActionItem::Impl>(
            std::move(handler), tool, AppendMenuItem(tool->GetId(), definition, kind), m_enabled);
        m_items[tool->GetId()] = item;
        return item.get();
    }

    void AddSeparator()
    {
        m_toolbar->AddSeparator();
        AppendMenuSeparator();
    }

    void AddStretchableSpace()
    {
        m_toolbar->AddStretchableSpace();
        AppendMenuSeparator();
    }

    void SetEnabled(bool enabled)
    {
        // The flag is kept so that items added later start in the same state.
        m_enabled = enabled;
        for (auto& entry : m_items)
            entry.second->SetGroupEnabled(enabled);
    }

    // The item of identifier `id`, or null when this group has none.
    const TMyActionItem::Impl* Find(int id) const
    {
        const auto found = m_items.find(id);
        return found == m_items.end() ? nullptr : found->second.get();
    }

private:
    wxMenuItem* AppendMenuItem(int id, const TMyCommandDefinition& definition, wxItemKind kind)
    {
        if (!m_menu)
            return nullptr;
        const wxItemKind menuKind = MenuKindOf(kind);
        auto* item = new wxMenuItem(m_menu, id, definition.label, definition.help, menuKind);
        // GTK draws check marks, not pictures, for check items.
        if (menuKind == wxITEM_NORMAL && definition.icon.IsOk())
            item->SetBitmap(definition.icon);
        return m_menu->Append(item);
    }

    void AppendMenuSeparator()
    {
        if (m_menu)
            m_menu->Append(new wxMenuItem(m_menu, wxID_SEPARATOR, wxString(), wxString()));
    }

    void OnContextMenu(wxContextMenuEvent& event)
    {
        m_window->PopupMenu(m_menu);
        event.Skip();
    }

    wxToolBar* m_toolbar;
    wxWindow* m_window;
    wxMenu* m_menu;
    std::map<int, std::shared_ptr<TMyActionItem::Impl>> m_items;
    bool m_enabled = true;
};

// Binds wxEVT_MENU on the owner for its whole lifetime. The toolbar set holds each toolbar once,
// even when several groups share it.
class TMyActionManager::Impl {
public:
    explicit Impl(wxEvtHandler* owner) : m_owner(owner)
    {
        m_owner->Bind(wxEVT_MENU, &Impl::Dispatch, this);
    }

    ~Impl()
    {
        m_owner->Unbind(wxEVT_MENU, &Impl::Dispatch, this);
    }

    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    TMyActionGroup::Impl* GetGroup(wxWindow* window, wxToolBar* toolbar)
    {
        const auto key = std::make_pair(window, toolbar);
        auto found = m_groups.find(key);
        // Asking again with the same window and toolbar returns the same record, so commands can
        // be added over several calls.
        if (found == m_groups.end()) {
            m_toolbars.insert(toolbar);
            found = m_groups.emplace(key, std::make_shared<TMyActionGroup::Impl>(toolbar, window)).first;
        }
        return found->second.get();
    }

    void RealizeToolbars()
    {
        for (wxToolBar* toolbar : m_toolbars)
            toolbar->Realize();
    }

private:
    // The first group holding the identifier takes the event, handler or not;
    // identifiers of no group go on to other handlers (the history menu's).
    void Dispatch(wxCommandEvent& event)
    {
        // m_groups is ordered by its pointer keys, not by creation. When two groups hold the same
        // identifier, the one that runs depends on those addresses.
        for (const auto& entry : m_groups) {
            if (const TMyActionItem::Impl* item = entry.second->Find(event.GetId())) {
                item->Run();
                return;
            }
        }
        event.Skip();
    }

    wxEvtHandler* m_owner;
    std::map<std::pair<wxWindow*, wxToolBar*>, std::shared_ptr<TMyActionGroup::Impl>> m_groups;
    std::set<wxToolBar*> m_toolbars;
};

// A null pointer, as from a refused AddItem, makes SetEnabled do nothing and the getters return
// null.
TMyActionItem::TMyActionItem(Impl* impl) : m_impl(impl) {}

void TMyActionItem::SetEnabled(bool enabled)
{
    if (m_impl)
        m_impl->SetEnabled(enabled);
}

wxToolBarToolBase* TMyActionItem::GetTool() const
{
    return m_impl ? m_impl->Tool() : nullptr;
}

wxMenuItem* TMyActionItem::GetMenuItem() const
{
    return m_impl ? m_impl->MenuItem() : nullptr;
}

TMyActionGroup::TMyActionGroup(Impl* impl) : m_impl(impl) {}

TMyActionItem TMyActionGroup::AddItem(std::function<void()> handler, int id,
                                      const TMyCommandDefinition& definition, wxItemKind kind)
{
    // A duplicate identifier gives a null record and so the empty handle.
    return TMyActionItem(m_impl->AddItem(std::move(handler), id, definition, kind));
}

void TMyActionGroup::AddSeparator()
{
    m_impl->AddSeparator();
}

void TMyActionGroup::AddStretchableSpace()
{
    m_impl->AddStretchableSpace();
}

void TMyActionGroup::SetEnabled(bool enabled)
{
    m_impl->SetEnabled(enabled);
}

TMyActionManager::TMyActionManager(wxEvtHandler* owner) : m_impl(std::make_unique<Impl>(owner)) {}

TMyActionManager::~TMyActionManager() = default;

TMyActionGroup TMyActionManager::GetGroup(wxWindow* window, wxToolBar* toolbar)
{
    return TMyActionGroup(m_impl->GetGroup(window, toolbar));
}

void TMyActionManager::RealizeToolbars()
{
    m_impl->RealizeToolbars();
}
