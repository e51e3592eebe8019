// The options store's side of the options dialog. It lives in the GUI
// library so that the store itself never needs a display.
#include "settings/TMyOptionStore.h"

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/spinctrl.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <variant>

#include "base/TMyAppStrings.h"
#include "settings/TMyDialogOption.h"

namespace {

// The member of the dialog that points to an option's control.
template <class Control>
using ControlMember = Control* TMyDialogOption::*;

using NumberMember = std::variant<ControlMember<wxCheckBox>, ControlMember<wxRadioBox>, ControlMember<wxSpinCtrl>>;
using ColourMember = ControlMember<wxPanel>;

long ReadControl(const wxCheckBox& check)
{
    return check.GetValue() ? 1 : 0;
}

long ReadControl(const wxRadioBox& radio)
{
    // The selected index is stored as the option's choice.
    return radio.GetSelection();
}

long ReadControl(const wxSpinCtrl& spin)
{
    return spin.GetValue();
}

void WriteControl(wxCheckBox& check, long value)
{
    check.SetValue(value != 0);
}

// A stored choice outside the list (a hand-edited settings file) shows the
// first choice, the one the output formats fall back to as well.
void WriteControl(wxRadioBox& radio, long value)
{
    // GetCount is unsigned, so it is cast before comparing with a possibly negative value.
    const bool listed = value >= 0 && value < static_cast<long>(radio.GetCount());
    radio.SetSelection(listed ? static_cast<int>(value) : 0);
}

void WriteControl(wxSpinCtrl& spin, long value)
{
    // The value is clamped to the spin control's own range: a stored 150 shown in a 0..100 control
    // reads 100, and GetFromDialog then stores 100 and marks the option changed.
    spin.SetValue(static_cast<int>(std::clamp<long>(value, spin.GetMin(), spin.GetMax())));
}

// Linear search by name content; the first match is returned, no match gives nullopt.
template <class Member>
std::optional<Member> FindMember(const std::pair<const char*, Member>* begin,
                                 const std::pair<const char*, Member>* end, const char* valueName)
{
    const auto found = std::find_if(begin, end, [valueName](const std::pair<const char*, Member>& entry) {
        return std::strcmp(entry.first, valueName) == 0;
    });
    if (found == end)
        return std::nullopt;
    return found->second;
}

std::optional<NumberMember> FindNumberMember(const char* valueName)
{
    const TMyAppStrings& s = GetAppStrings();
    using D = TMyDialogOption;
    // Must list every number option by the same name as the store; a missing one makes the control
    // accessors fail their check.
    const std::pair<const char*, NumberMember> members[] = {
        {s.ValShowSplashScreen, &D::CheckBoxShowSplashWindow},
        {s.ValFolderPaneLocation, &D::RadioBoxFolderPaneLocation},
        {s.ValDropFileInheritProperty, &D::CheckBoxDropFileInheritProperty},
        {s.ValDropFileAcceptFromOthers, &D::CheckBoxDropFileAcceptFromOthers},
        {s.ValUseExifOrientation, &D::CheckBoxUseExifOrientation},
        {s.ValUndoRedoMaximum, &D::SpinCtrlUndoRedoMaximum},
        {s.ValJpegQuality, &D::SpinCtrlJpegQuality},
        {s.ValBmpFormat, &D::RadioBoxBmpFormat},
        {s.ValTiffFormat, &D::RadioBoxTiffFormat},
        {s.ValTiffCompression, &D::RadioBoxTiffCompression},
        {s.ValPngFormat, &D::RadioBoxPngFormat},
        {s.ValPngCompressionLevel, &D::SpinCtrlPngCompressionLevel},
        {s.ValThreadInterval, &D::SpinCtrlThreadInterval},
        {s.ValGotImageCountMax, &D::SpinCtrlGotImageCountMax},
        {s.ValSpacingColumns, &D::SpinCtrlSpacingColumns},
        {s.ValSpacingRows, &D::SpinCtrlSpacingRows},
        {s.ValSpacingMargin, &D::SpinCtrlSpacingMargin},
        {s.ValWebpQuality, &D::SpinCtrlWebpQuality},
        {s.ValWebpLossless, &D::CheckBoxWebpLossless},
        {s.ValAvifQuality, &D::SpinCtrlAvifQuality},
        {s.ValAvifSpeed, &D::SpinCtrlAvifSpeed},
    };
    return FindMember(std::begin(members), std::end(members), valueName);
}

std::optional<ColourMember> FindColourMember(const char* valueName)
{
    const TMyAppStrings& s = GetAppStrings();
    // Colours are kept apart so that a number lookup never finds a panel and a colour lookup never
    // finds a number control.
    const std::pair<const char*, ColourMember> members[] = {
        {s.ValBackgroundColor, &TMyDialogOption::PanelBackgroundColor},
        {s.ValInvalidImageColor, &TMyDialogOption::PanelInvalidImageColor},
    };
    return FindMember(std::begin(members), std::end(members), valueName);
}

// The dialog's controls as the option bindings see them, each found by the
// option's value name.
class DialogControls : public TMyOptionControls {
public:
    explicit DialogControls(TMyDialogOption& dialog) : m_dialog(dialog) {}

    long GetLongControl(const char* valueName) const override
    {
        const std::optional<NumberMember> member = FindNumberMember(valueName);
        // An unknown name fails the check, which reports the message and returns 0.
        wxCHECK_MSG(member, 0, wxString("no control for the option ") + valueName);
        // The visited alternative decides the control type, so the matching ReadControl overload
        // is chosen at compile time.
        return std::visit([this](auto control) { return ReadControl(*(m_dialog.*control)); }, *member);
    }

    void SetLongControl(const char* valueName, long value) override
    {
        const std::optional<NumberMember> member = FindNumberMember(valueName);
        wxCHECK_RET(member, wxString("no control for the option ") + valueName);
        std::visit([this, value](auto control) { WriteControl(*(m_dialog.*control), value); }, *member);
    }

    wxColour GetColourControl(const char* valueName) const override
    {
        const std::optional<ColourMember> member = FindColourMember(valueName);
        wxCHECK_MSG(member, wxColour(), wxString("no control for the option ") + valueName);
        // The colour is whatever the swatch panel's background holds, as set by SetColourControl
        // or by the dialog's own swatch handling.
        return (m_dialog.**member)->GetBackgroundColour();
    }

    void SetColourControl(const char* valueName, const wxColour& value) override
    {
        const std::optional<ColourMember> member = FindColourMember(valueName);
        wxCHECK_RET(member, wxString("no control for the option ") + valueName);
        wxPanel* panel = m_dialog.**member;
        panel->SetBackgroundColour(value);
        // Refresh repaints the swatch so the new colour shows at once.
        panel->Refresh();
    }

private:
    TMyDialogOption& m_dialog;
};

} // namespace

bool TMyOptionStore::ShowOptionsDialog(bool constructIsEmpty)
{
    // The top window becomes the parent only when an application object exists.
    TMyDialogOption dialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, wxID_ANY, wxDefaultPosition);
    // Images already in the construct were read with the current setting.
    dialog.CheckBoxUseExifOrientation->Enable(constructIsEmpty);
    DialogControls controls(dialog);
    // Showing the values clears every changed flag, so after Cancel IsChanged is false for every
    // option.
    SetToDialog(controls);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    // Read back only after OK; an option is marked changed only when its control's value differs
    // from the stored one.
    GetFromDialog(controls);
    return true;
}
