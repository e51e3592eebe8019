#pragma once

#include <wx/button.h>
#include <wx/image.h>
#include <wx/scrolwin.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "construct/TMyConstruct.h"
#include "construct/TMyConstructLayout.h"
#include "operations/DialogTestFixture.h"
#include "pane/PaneTestSupport.h"
#include "pane/TMyCanvasOperation.h"
#include "support/TMyRealInput.h"
#include "support/TestSupport.h"

class wxDialog;

// Calls `run` (a controller's Run) with `script` started from a timer inside
// its private event loop. After the script, the button `closeId` names (OK or
// Cancel; Cancel unless the script says otherwise) of `dialog` is pressed,
// also when the script stopped at a failed assertion; wxID_NONE says that the
// script has closed the dialog itself. Returns Run's result.
bool RunScripted(const std::function<bool()>& run, wxDialog* const& dialog,
                 const std::function<void(int& closeId)>& script);

// Presses a button of a dialog as the toolkit does for a click.
void PressButton(wxDialog* dialog, int id);

// Counts how often a button of a dialog is activated, by a click or by a key
// the dialog turns into a click (Escape for Cancel). Sees each activation
// before the dialog's owner does, which still gets it.
class TMyButtonSpy {
public:
    TMyButtonSpy(wxDialog* dialog, int id);
    ~TMyButtonSpy();
    TMyButtonSpy(const TMyButtonSpy&) = delete;
    TMyButtonSpy& operator=(const TMyButtonSpy&) = delete;

    int Count() const { return m_count; }

private:
    void OnButton(wxCommandEvent& event);

    // The dialog may go first.
    wxWeakRef<wxButton> m_button;
    int m_count = 0;
};

// A construct shown on a scrolled canvas that fills the main window, with a
// selection, and the canvas operation the dialogs make painted over it, as
// the image pane would host them. Pictures are made in a temporary
// directory; the construct's zoom starts at 50 %.
class OperationCanvasTest : public DialogTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Places a picture of `size` full-resolution pixels at `key`.
    void Put(const TMyElementKey& key, const wxSize& size, const wxColour& colour);
    void SetZoom(double zoom);
    void SetAlignTrim(const TMyElementKey& key, const TMyAlignFlags& align, const TMyTrims& trims);
    // Recomputes the layout and repaints, as the pane does after a change.
    void UpdateView();

    TMyOperationContext Context();
    // Makes the canvas operation for `dialog` (null removes it).
    void SetOperation(wxDialog* dialog);

    // The canvas as the construct and the operation paint it, in display coordinates.
    wxImage Render();
    // Screen position of a display point of the canvas.
    wxPoint Screen(const wxPoint& display) const;
    // Display rectangle an element occupies (placed in its cell, trimmed size).
    wxRect ElementRect(const TMyElementKey& key) const;

    TMyTempDir m_files;
    wxScrolledCanvas* m_canvas = nullptr;
    TMyConstruct m_construct;
    TMyConstructLayout m_layout;
    std::set<TMyElementKey> m_selection;
    std::unique_ptr<TMyDrawObjBase> m_operation;
    // Every call of the split callback: columns, rows, offsets.
    struct SplitCall {
        std::vector<std::uint64_t> columns;
        std::vector<std::uint64_t> rows;
        int columnOffset;
        int rowOffset;
    };
    std::vector<SplitCall> m_splitCalls;
    TMyRealInput m_input;
};

// The first and last rows and columns of `image` where `colour` appears,
// inside `area`; an empty rectangle when it does not.
wxRect ColourBounds(const wxImage& image, const wxColour& colour, const wxRect& area);
