/*
 * Keeps a menu of recently used directories. The current one is held outside the menu, earlier
 * ones are listed at the top in order, and a separator and a latest-output item close the menu.
 * Making a directory current puts the old current one first in the list, takes the new one out of
 * it and trims the list to the configured length. GetHistory and SetHistory handle the whole
 * sequence with the current directory first. Choosing an item passes its directory to the
 * callback.
 */
#include "app/TMyDirHistoryMenu.h"

#include <utility>

#include "base/NMyCommonUtility.h"
#include "base/TMyAppStrings.h"

namespace {

// A directory is shown as it is: a "&" in its name must not turn into a
// mnemonic (which would also drop it from the text read back).
wxString LabelOf(const wxString& directory)
{
    wxString label = directory;
    // GetItemLabelText turns "&&" back into "&", so a label reads back as the directory itself.
    // TakeListedOrNew relies on that comparison.
    label.Replace("&", "&&");
    return label;
}

} // namespace

class TMyDirHistoryMenu::Impl {
public:
    Impl(TMyDirHistoryMenu& menu, std::function<void(const wxString&)> callback)
        : m_menu(menu), m_callback(std::move(callback))
    {
        const TMyAppStrings& strings = GetAppStrings();
        m_menu.Append(new wxMenuItem(&m_menu, wxID_SEPARATOR, wxString(), wxString()));
        m_latestOutputItem = NewItem(strings.LatestOutputLabel, strings.LatestOutputHelp);
        m_menu.Append(m_latestOutputItem);
        m_latestOutputItem->Enable(false);
        m_menu.Bind(wxEVT_MENU, &Impl::OnChoose, this);
    }

    ~Impl()
    {
        m_menu.Unbind(wxEVT_MENU, &Impl::OnChoose, this);
        // The current item is not in the menu, so the menu never deletes it and it is deleted
        // here.
        delete m_currentItem;
    }

    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    void SetCurrentDir(const wxString& directory)
    {
        // Example: with A current and [B, C] listed, making C current puts A at position 0, giving
        // [A, B, C]. C is then taken out, leaving [A, B] with C current.
        if (m_currentItem)
            m_menu.Insert(0, std::exchange(m_currentItem, nullptr));
        // An empty text is no directory; listing it would also end the stored
        // history early, since an empty string terminates that list.
        if (!directory.empty())
            m_currentItem = TakeListedOrNew(directory);
        // Trims from the bottom, so the oldest listed directories go first.
        while (HistoryCount() > GetAppStrings().HistoryLength)
            m_menu.Delete(m_menu.FindItemByPosition(HistoryCount() - 1));
    }

    void SetLatestOutputDir(const wxString& directory)
    {
        m_latestOutputDir = directory;
        m_latestOutputItem->Enable(!m_latestOutputDir.empty());
    }

    void SetHistory(const wxArrayString& history)
    {
        // Removes only the listed items; the two fixed items stay. An empty history leaves the
        // current item as it was.
        while (HistoryCount() > 0)
            m_menu.Delete(m_menu.FindItemByPosition(0));
        if (history.empty())
            return;
        delete std::exchange(m_currentItem, NewDirItem(history[0]));
        // history[0] becomes the current item, and the rest are inserted at rising positions so
        // they keep their order.
        for (size_t i = 1; i < history.size(); ++i)
            m_menu.Insert(i - 1, NewDirItem(history[i]));
    }

    wxArrayString GetHistory() const
    {
        wxArrayString history;
        if (m_currentItem)
            history.push_back(m_currentItem->GetItemLabelText());
        for (size_t i = 0; i < HistoryCount(); ++i)
            history.push_back(m_menu.FindItemByPosition(i)->GetItemLabelText());
        return history;
    }

private:
    // The separator and the latest-output item close the menu.
    static constexpr size_t FixedCount = 2;

    size_t HistoryCount() const
    {
        // The two fixed items are added in the constructor and no deletion loop reaches them, so
        // this unsigned subtraction stays at zero or above.
        return m_menu.GetMenuItemCount() - FixedCount;
    }

    wxMenuItem* NewItem(const wxString& label, const wxString& help)
    {
        auto* item = new wxMenuItem(&m_menu, wxID_ANY, label, help);
        const wxBitmapBundle& bitmap = GetAppStrings().HistoryItemBitmap;
        if (bitmap.IsOk())
            item->SetBitmap(bitmap);
        return item;
    }

    wxMenuItem* NewDirItem(const wxString& directory)
    {
        return NewItem(LabelOf(directory), GetAppStrings().HistoryItemHelp);
    }

    // The listed item of `directory`, taken out of the menu, or a new one.
    wxMenuItem* TakeListedOrNew(const wxString& directory)
    {
        for (size_t i = 0; i < HistoryCount(); ++i) {
            wxMenuItem* item = m_menu.FindItemByPosition(i);
            if (item->GetItemLabelText() == directory)
                return m_menu.Remove(item);
        }
        return NewDirItem(directory);
    }

    void OnChoose(wxCommandEvent& event)
    {
        // The current item is outside the menu and so is never found here. Identifiers of other
        // menus are skipped on.
        const wxMenuItem* item = m_menu.FindItem(event.GetId());
        if (!item) {
            event.Skip();
            return;
        }
        m_callback(item == m_latestOutputItem ? m_latestOutputDir : item->GetItemLabelText());
    }

    TMyDirHistoryMenu& m_menu;
    std::function<void(const wxString&)> m_callback;
    wxMenuItem* m_latestOutputItem = nullptr;
    wxMenuItem* m_currentItem = nullptr;
    wxString m_latestOutputDir;
};

TMyDirHistoryMenu::TMyDirHistoryMenu(std::function<void(const wxString&)> callback)
    : m_impl(std::make_unique<Impl>(*this, std::move(callback)))
{
}

TMyDirHistoryMenu::~TMyDirHistoryMenu() = default;

void TMyDirHistoryMenu::SetCurrentDir(const wxString& directory)
{
    m_impl->SetCurrentDir(directory);
}

void TMyDirHistoryMenu::SetLatestOutputDir(const wxString& directory)
{
    m_impl->SetLatestOutputDir(directory);
}

void TMyDirHistoryMenu::SetHistory(const wxArrayString& history)
{
    m_impl->SetHistory(history);
}

wxArrayString TMyDirHistoryMenu::GetHistory() const
{
    return m_impl->GetHistory();
}

TMyRegValues::ValueSet TMyDirHistoryMenu::HistoryValueSet()
{
    // Pairs the reader and writer of the whole history with the value name and an empty default.
    return TMyRegValues::ValueSet(
        NMyCommonUtility::CreateClosure(&TMyDirHistoryMenu::FillHistory, static_cast<const TMyDirHistoryMenu*>(this)),
        NMyCommonUtility::CreateClosure(&TMyDirHistoryMenu::SetHistory, this),
        std::pair<wxString, wxArrayString>(GetAppStrings().ValDirNameSourceHistory, wxArrayString()));
}

void TMyDirHistoryMenu::FillHistory(wxArrayString& history) const
{
    history = GetHistory();
}
