#pragma once

#include <wx/listbase.h>
#include <wx/scrolwin.h>

#include <memory>
#include <vector>

class wxImageList;
class wxTextCtrl;

// An icon view as file managers show one: cells of a picture over its name,
// filling rows left to right and wrapping at the window's width, with a
// vertical scroll bar when they do not fit. GTK's generic list control lays
// its icons out in columns instead and cannot be told otherwise.
//
// It offers the part of wxListView's interface the folder pane uses, with
// the same meaning, and sends the same wxListEvent events: selected and
// deselected, begin drag with either button, begin and end of a label edit
// (a veto of the end keeps the old name), activated. Items are selected with
// the mouse (plain, Ctrl and Shift clicks) and the keyboard (arrows, Home,
// End, Page Up and Down, with Shift or Ctrl; Ctrl+A for all); F2 or a slow second click on a
// selected name edits it, a double click or Enter activates the item.
class TMyIconView : public wxScrolledCanvas {
public:
    TMyIconView(wxWindow* parent, wxWindowID id, const wxString& name);
    ~TMyIconView() override;
    TMyIconView(const TMyIconView&) = delete;
    TMyIconView& operator=(const TMyIconView&) = delete;

    // Takes ownership of `images`; every picture is drawn from it, so all
    // of them have its size.
    void AssignImageList(wxImageList* images);
    wxImageList* GetImageList() const;

    long GetItemCount() const;
    // Inserts before `index` (at the end when it is past the last item) and
    // returns the new item's index.
    long InsertItem(long index, const wxString& label, int image);
    bool DeleteItem(long item);
    void DeleteAllItems();
    wxString GetItemText(long item) const;
    int GetItemImage(long item) const;
    void SetItemImage(long item, int image);
    wxUIntPtr GetItemData(long item) const;
    void SetItemData(long item, wxUIntPtr data);
    // The first item after `start` (-1 for all) labelled `label`, or -1.
    long FindItem(long start, const wxString& label) const;

    void Select(long item, bool on = true);
    bool IsSelected(long item) const;
    long GetFirstSelected() const;
    long GetNextSelected(long item) const;
    int GetSelectedItemCount() const;
    long GetFocusedItem() const;
    void Focus(long item);
    void EnsureVisible(long item);

    // Rectangles in client coordinates: wxLIST_RECT_BOUNDS for the cell,
    // wxLIST_RECT_ICON for the picture, wxLIST_RECT_LABEL for the name.
    bool GetItemRect(long item, wxRect& rect, int code = wxLIST_RECT_BOUNDS) const;
    // The item at `point` (client coordinates) or wxNOT_FOUND; `flags`
    // tells whether the point is on its picture or its name.
    long HitTest(const wxPoint& point, int& flags) const;

    // Starts editing the item's name in a field over it.
    wxTextCtrl* EditLabel(long item);
    wxTextCtrl* GetEditControl() const;

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};
