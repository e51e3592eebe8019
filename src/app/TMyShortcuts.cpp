/*
 * Installs a fixed key table on the frame as accelerators, each key with an identifier it
 * reserves. A key reaches OnKey, which sends the frame a menu event with the command tool's
 * identifier, the same event a click on that tool sends. Construction also appends each command's
 * shown keys to its tool's short and long help. Destruction clears the table, unbinds the keys and
 * releases the identifiers.
 */
#include "app/TMyShortcuts.h"

#include <wx/frame.h>
#include <wx/textentry.h>
#include <wx/toolbar.h>
#include <wx/window.h>

#include <algorithm>

namespace {

// The order sets the accelerator identifiers' order in m_ids. A command with two shown keys, as
// Redo here, lists both in KeysText.
const std::vector<TMyShortcuts::Key> AllKeys = {
    {wxACCEL_CTRL, 'N', CmdNew, true},
    {wxACCEL_CTRL, 'S', CmdSave, true},
    {wxACCEL_CTRL | wxACCEL_SHIFT, 'S', CmdSaveAs, true},
    {wxACCEL_CTRL, 'O', CmdOpenLayout, true},
    {wxACCEL_CTRL, 'Z', CmdUndo, true},
    {wxACCEL_CTRL | wxACCEL_SHIFT, 'Z', CmdRedo, true},
    {wxACCEL_CTRL, 'Y', CmdRedo, true},
    {wxACCEL_CTRL, 'A', CmdSelectAllElements, true},
    // Plus is a key of its own on some layouts and Shift with "=" on others.
    {wxACCEL_CTRL, '+', CmdZoomIn, true},
    {wxACCEL_CTRL | wxACCEL_SHIFT, '+', CmdZoomIn, false},
    {wxACCEL_CTRL, '=', CmdZoomIn, false},
    {wxACCEL_CTRL | wxACCEL_SHIFT, '=', CmdZoomIn, false},
    {wxACCEL_CTRL, WXK_NUMPAD_ADD, CmdZoomIn, false},
    {wxACCEL_CTRL, '-', CmdZoomOut, true},
    {wxACCEL_CTRL, WXK_NUMPAD_SUBTRACT, CmdZoomOut, false},
    {wxACCEL_CTRL, ',', CmdOption, true},
    {wxACCEL_NORMAL, WXK_F1, CmdHelp, true},
    {wxACCEL_CTRL, 'Q', CmdExit, true},
};

// A text field edits with these keys itself (select all, undo, ...).
bool TextFieldHasFocus()
{
    // With no window in focus FindFocus gives null, which counts as no text field.
    return dynamic_cast<wxTextEntry*>(wxWindow::FindFocus()) != nullptr;
}

} // namespace

class TMyShortcuts::Impl {
public:
    Impl(wxFrame& frame, std::function<TMyActionItem(TMyCommandIndex)> command,
         std::function<bool()> folderHasFocus)
        : m_frame(frame), m_command(std::move(command)), m_folderHasFocus(std::move(folderHasFocus))
    {
        std::vector<wxAcceleratorEntry> entries;
        for (const Key& key : AllKeys) {
            // Each identifier is reserved here and released in the destructor.
            m_ids.push_back(wxWindow::NewControlId());
            entries.emplace_back(key.flags, key.keyCode, m_ids.back());
            m_frame.Bind(wxEVT_MENU, &Impl::OnKey, this, m_ids.back());
        }
        m_frame.SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(entries.size()), entries.data()));
        // Commands without a shown key or without a tool are skipped in NameKeysInHelp.
        for (size_t command = 0; command < CmdCountWithLayouts; ++command)
            NameKeysInHelp(static_cast<TMyCommandIndex>(command));
    }

    ~Impl()
    {
        m_frame.SetAcceleratorTable(wxNullAcceleratorTable);
        for (int id : m_ids) {
            m_frame.Unbind(wxEVT_MENU, &Impl::OnKey, this, id);
            wxWindow::UnreserveControlId(id);
        }
    }

    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

private:
    void NameKeysInHelp(TMyCommandIndex command)
    {
        const wxString keys = KeysText(command);
        wxToolBarToolBase* tool = m_command(command).GetTool();
        if (keys.empty() || !tool)
            return;
        wxToolBarBase* toolbar = tool->GetToolBar();
        // The keys go in parentheses after both texts, so the tooltip and the status help name
        // them alike.
        toolbar->SetToolShortHelp(tool->GetId(), tool->GetShortHelp() + " (" + keys + ")");
        toolbar->SetToolLongHelp(tool->GetId(), tool->GetLongHelp() + " (" + keys + ")");
    }

    // Handing the key back lets a text field of the frame have it.
    void OnKey(wxCommandEvent& event)
    {
        if (TextFieldHasFocus()) {
            // Skipping also means no command runs for this key.
            event.Skip();
            return;
        }
        // Only identifiers from m_ids are bound to OnKey, so the search always finds one and the
        // index fits AllKeys.
        const size_t index = static_cast<size_t>(std::find(m_ids.begin(), m_ids.end(), event.GetId()) -
                                                 m_ids.begin());
        TMyCommandIndex command = AllKeys[index].command;
        // The folder pane has the focus, so the same Ctrl+A selects its files.
        if (command == CmdSelectAllElements && m_folderHasFocus())
            command = CmdSelectAllFiles;
        wxToolBarToolBase* tool = m_command(command).GetTool();
        // A disabled tool makes its key do nothing, just like a click on it.
        if (!tool->GetToolBar()->GetToolEnabled(tool->GetId()))
            return;
        wxCommandEvent click(wxEVT_MENU, tool->GetId());
        click.SetEventObject(tool->GetToolBar());
        // The frame handles this exactly as a click, with the toolbar as the event object.
        m_frame.ProcessWindowEvent(click);
    }

    wxFrame& m_frame;
    std::function<TMyActionItem(TMyCommandIndex)> m_command;
    std::function<bool()> m_folderHasFocus;
    // The accelerator identifier of each key, in table order.
    std::vector<int> m_ids;
};

TMyShortcuts::TMyShortcuts(wxFrame& frame, std::function<TMyActionItem(TMyCommandIndex)> command,
                           std::function<bool()> folderHasFocus)
    : m_impl(std::make_unique<Impl>(frame, std::move(command), std::move(folderHasFocus)))
{
}

TMyShortcuts::~TMyShortcuts() = default;

const std::vector<TMyShortcuts::Key>& TMyShortcuts::Keys()
{
    return AllKeys;
}

wxString TMyShortcuts::KeysText(TMyCommandIndex command)
{
    // One Ctrl+A selects the elements or the files, by the pane with the focus.
    if (command == CmdSelectAllFiles)
        command = CmdSelectAllElements;
    wxString text;
    for (const Key& key : AllKeys) {
        if (key.command != command || !key.shown)
            continue;
        if (!text.empty())
            text += ", ";
        // wxAcceleratorEntry writes the flags and key in the toolkit's own form.
        text += wxAcceleratorEntry(key.flags, key.keyCode).ToString();
    }
    return text;
}
