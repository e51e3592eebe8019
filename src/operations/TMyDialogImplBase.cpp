#include "operations/TMyDialogImplBase.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/weakref.h>

#include "base/NMyCommonUtility.h"
#include "base/TMyAppStrings.h"
#include "platform/TMyRegKey.h"
#include "platform/TMyWindowPlacement.h"
#include "platform/TMyWindowPlacementWindow.h"
#include "settings/TMyRegValues.h"

namespace {

// The window's placement as the system would report it.
TMyWindowPlacement CurrentPlacement(const wxTopLevelWindow& window)
{
    TMyWindowPlacement placement;
    if (window.IsIconized())
        placement.showCmd = TMyWindowPlacement::ShowMinimized;
    else if (window.IsMaximized())
        placement.showCmd = TMyWindowPlacement::ShowMaximized;
    const wxRect rect = window.GetRect();
    placement.normalPosition = {rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
    return placement;
}

// Moves and sizes the window to the normal rectangle and shows it in the
// placement's state.
void ApplyPlacement(wxTopLevelWindow& window, const TMyWindowPlacement& placement)
{
    TMyWindowPlacementWindow::SetNormalRect(window, placement.normalPosition);
    window.Show();
    if (placement.showCmd == TMyWindowPlacement::ShowMaximized)
        window.Maximize();
    else if (placement.showCmd == TMyWindowPlacement::ShowMinimized)
        window.Iconize();
}

// The area the dialog is centred over at first use: the application's main
// window, or the screen when there is none yet.
wxRect CentringArea()
{
    if (wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr)
        return top->GetScreenRect();
    return wxDisplay().GetClientArea();
}

bool IsInside(const wxWindow* window, const wxWindow* dialog)
{
    return window && wxGetTopLevelParent(const_cast<wxWindow*>(window)) == dialog;
}

} // namespace

class TMyDialogImplBase::Impl {
public:
    Impl(wxDialog* dialog, const char* keyPath);

    TMyRegValues& GetRegValues() { return m_values; }

private:
    // Makes a modeless dialog behave like the active part of the main window:
    // it activates when the pointer enters it and gives the focus back to the
    // control that had it when the dialog was last deactivated.
    class ManageFocus {
    public:
        explicit ManageFocus(wxDialog* dialog);
        ~ManageFocus();
        ManageFocus(const ManageFocus&) = delete;
        ManageFocus& operator=(const ManageFocus&) = delete;

    private:
        void OnEnterWindow(wxMouseEvent& event);
        void OnActivate(wxActivateEvent& event);
        void OnChildFocus(wxChildFocusEvent& event);

        wxDialog* m_dialog;
        // The control focused most recently while the dialog was active: GTK
        // takes the focus away before it reports the deactivation.
        wxWeakRef<wxWindow> m_focused;
        // The control to give the focus back to on the next activation.
        wxWeakRef<wxWindow> m_lastFocus;
    };

    void MakeOkDefault();
    TMyWindowPlacement DefaultPlacement() const;
    void RegisterPlacement();
    void FillPlacement(TMyWindowPlacement& placement);
    void ApplyStoredPlacement(const TMyWindowPlacement& storedOrNone);

    wxDialog* m_dialog;
    TMyRegKey m_key;
    TMyRegValues m_values;
    ManageFocus m_focus;
};

TMyDialogImplBase::Impl::Impl(wxDialog* dialog, const char* keyPath)
    : m_dialog(dialog),
      m_key(TMyRegKey::HKCU, wxString::FromUTF8(keyPath)),
      m_values(m_key),
      m_focus(dialog)
{
    MakeOkDefault();
    RegisterPlacement();
}

void TMyDialogImplBase::Impl::MakeOkDefault()
{
    if (auto* ok = dynamic_cast<wxButton*>(m_dialog->FindWindow(wxID_OK)))
        ok->SetDefault();
}

TMyWindowPlacement TMyDialogImplBase::Impl::DefaultPlacement() const
{
    const wxSize size = m_dialog->GetSize();
    const wxRect area = CentringArea();
    TMyWindowPlacement placement;
    const int left = area.x + (area.width - size.x) / 2;
    const int top = area.y + (area.height - size.y) / 2;
    placement.normalPosition = {left, top, left + size.x - 1, top + size.y - 1};
    return placement;
}

// The registered default is a record of length 0, which the settings never
// hold: it tells the reader that nothing is stored, and the dialog is then
// centred with the size it has when the value is read. A derived dialog that
// reads its own values after finishing its layout is thus centred with its
// final size.
void TMyDialogImplBase::Impl::RegisterPlacement()
{
    TMyWindowPlacement nothingStored;
    nothingStored.length = 0;
    TMyRegValues::Initiator initiator(m_values);
    initiator.Add(TMyRegValues::ValueSet(
        NMyCommonUtility::CreateClosure(&Impl::FillPlacement, this),
        NMyCommonUtility::CreateClosure(&Impl::ApplyStoredPlacement, this),
        std::pair<wxString, TMyWindowPlacement>(GetAppStrings().ValWindowPlacement, nothingStored)));
}

void TMyDialogImplBase::Impl::FillPlacement(TMyWindowPlacement& placement)
{
    placement = CurrentPlacement(*m_dialog);
}

// Only the position is taken over: the size stays the one the layout fitted.
void TMyDialogImplBase::Impl::ApplyStoredPlacement(const TMyWindowPlacement& storedOrNone)
{
    const TMyWindowPlacement stored = storedOrNone.length ? storedOrNone : DefaultPlacement();
    TMyWindowPlacement placement = CurrentPlacement(*m_dialog);
    const TMyWindowPlacement::Rect& current = placement.normalPosition;
    const int width = current.right - current.left;
    const int height = current.bottom - current.top;
    const int left = stored.normalPosition.left;
    const int top = stored.normalPosition.top;
    placement.normalPosition = {left, top, left + width, top + height};
    ApplyPlacement(*m_dialog, placement);
}

TMyDialogImplBase::Impl::ManageFocus::ManageFocus(wxDialog* dialog)
    : m_dialog(dialog)
{
    m_dialog->Bind(wxEVT_ENTER_WINDOW, &ManageFocus::OnEnterWindow, this);
    m_dialog->Bind(wxEVT_ACTIVATE, &ManageFocus::OnActivate, this);
    m_dialog->Bind(wxEVT_CHILD_FOCUS, &ManageFocus::OnChildFocus, this);
}

TMyDialogImplBase::Impl::ManageFocus::~ManageFocus()
{
    m_dialog->Unbind(wxEVT_CHILD_FOCUS, &ManageFocus::OnChildFocus, this);
    m_dialog->Unbind(wxEVT_ACTIVATE, &ManageFocus::OnActivate, this);
    m_dialog->Unbind(wxEVT_ENTER_WINDOW, &ManageFocus::OnEnterWindow, this);
}

void TMyDialogImplBase::Impl::ManageFocus::OnEnterWindow(wxMouseEvent& event)
{
    m_dialog->Raise();
    event.Skip();
}

void TMyDialogImplBase::Impl::ManageFocus::OnActivate(wxActivateEvent& event)
{
    if (event.GetActive()) {
        if (m_lastFocus)
            m_lastFocus->SetFocus();
    } else {
        wxWindow* focus = wxWindow::FindFocus();
        m_lastFocus = IsInside(focus, m_dialog) ? focus : m_focused.get();
    }
    event.Skip();
}

void TMyDialogImplBase::Impl::ManageFocus::OnChildFocus(wxChildFocusEvent& event)
{
    wxWindow* focus = wxWindow::FindFocus();
    if (IsInside(focus, m_dialog))
        m_focused = focus;
    event.Skip();
}

TMyDialogImplBase::TMyDialogImplBase(wxDialog* dialog, const char* keyPath)
    : m_impl(std::make_unique<Impl>(dialog, keyPath))
{
}

TMyDialogImplBase::~TMyDialogImplBase() = default;

TMyRegValues& TMyDialogImplBase::GetRegValues()
{
    return m_impl->GetRegValues();
}
