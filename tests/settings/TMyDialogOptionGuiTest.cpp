/*
 * Tests the options dialog by building it directly on the test main frame and checking it. A table
 * gives one row per named window: its id, the public member pointer, the page it sits on, its
 * kind, and its expected label, choices or spin range. ExpectControl checks one row. Other tests
 * check notebook pages, dialog placement, the stored page selection, the notes under two check
 * boxes and the colour swatches. A swatch click runs a modal colour dialog, so the test creates a
 * ColourDialogAnswer before queueing the click; RunEventLoopAcrossModal then pumps events until
 * the timer-driven answer has closed that dialog.
 */
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/colordlg.h>
#include <wx/dcclient.h>
#include <wx/evtloop.h>
#include <wx/modalhook.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <glib-object.h>

#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "base/TMyAppStrings.h"
#include "operations/DialogPlacementChecks.h"
#include "operations/DialogTestFixture.h"
#include "settings/TMyDialogOption.h"
#include "settings/TMyOptionStore.h"
#include "support/GuiTestSupport.h"
#include "support/TMyRealInput.h"

namespace {

using DO = TMyDialogOption;

// Chooses the branch of ExpectControl that checks a window. Note is a static text that must also
// be drawn in red; Text is a plain label.
enum class Kind { CheckBox, RadioBox, Spin, Swatch, Text, Note };

// One row per named window of the dialog. It holds what a freshly built dialog must show, before
// any stored option is put into it.
struct ControlCase {
    const char* name;
    wxWindowID id;
    std::function<wxWindow*(DO&)> member;  // the public pointer, null for plain texts
    const char* page;                       // the page panel it sits on
    Kind kind;
    // Checked for check boxes, radio boxes, texts and notes; left empty for spin controls and
    // swatches, whose branches never read it.
    const char* label;
    // Used only by radio boxes, in display order; index i must equal the radio box's string i.
    std::vector<const char*> choices;
    int max;      // spin range min..max
    int min = 0;  // also the value of a new dialog's spin control
};

// The vector is built once on the first call, as a function-local static, and the same object is
// returned on every later call. HasEveryControl relies on no two rows sharing an id.
const std::vector<ControlCase>& Controls()
{
    static const std::vector<ControlCase> cases = {
        {"ID_CHECKBOX_SHOWSPLASHWINDOW", DO::ID_CHECKBOX_SHOWSPLASHWINDOW,
         [](DO& d) { return d.CheckBoxShowSplashWindow; }, "ID_PANEL_APPEARANCE", Kind::CheckBox,
         "Show splash window", {}, 0},
        {"ID_RADIOBOX_FOLDERPANELOCATION", DO::ID_RADIOBOX_FOLDERPANELOCATION,
         [](DO& d) { return d.RadioBoxFolderPaneLocation; }, "ID_PANEL_APPEARANCE", Kind::RadioBox,
         "Folder pane location", {"Top", "Right", "Bottom", "Left"}, 0},
        {"ID_STATICTEXT_SPACINGCOLUMNS", DO::ID_STATICTEXT_SPACINGCOLUMNS, nullptr, "ID_PANEL_APPEARANCE",
         Kind::Text, "Column gutter [pixels]", {}, 0},
        {"ID_SPINCTRL_SPACINGCOLUMNS", DO::ID_SPINCTRL_SPACINGCOLUMNS, [](DO& d) { return d.SpinCtrlSpacingColumns; },
         "ID_PANEL_APPEARANCE", Kind::Spin, "", {}, 10000},
        {"ID_STATICTEXT_SPACINGROWS", DO::ID_STATICTEXT_SPACINGROWS, nullptr, "ID_PANEL_APPEARANCE", Kind::Text,
         "Row gutter [pixels]", {}, 0},
        {"ID_SPINCTRL_SPACINGROWS", DO::ID_SPINCTRL_SPACINGROWS, [](DO& d) { return d.SpinCtrlSpacingRows; },
         "ID_PANEL_APPEARANCE", Kind::Spin, "", {}, 10000},
        {"ID_STATICTEXT_SPACINGMARGIN", DO::ID_STATICTEXT_SPACINGMARGIN, nullptr, "ID_PANEL_APPEARANCE", Kind::Text,
         "Margin [pixels]", {}, 0},
        {"ID_SPINCTRL_SPACINGMARGIN", DO::ID_SPINCTRL_SPACINGMARGIN, [](DO& d) { return d.SpinCtrlSpacingMargin; },
         "ID_PANEL_APPEARANCE", Kind::Spin, "", {}, 10000},
        {"ID_STATICTEXT_BACKGROUNDCOLOR", DO::ID_STATICTEXT_BACKGROUNDCOLOR, nullptr, "ID_PANEL_COLOR", Kind::Text,
         "Background", {}, 0},
        {"ID_PANEL_BACKGROUNDCOLOR", DO::ID_PANEL_BACKGROUNDCOLOR, [](DO& d) { return d.PanelBackgroundColor; },
         "ID_PANEL_COLOR", Kind::Swatch, "", {}, 0},
        {"ID_STATICTEXT_INVALIDIMAGECOLOR", DO::ID_STATICTEXT_INVALIDIMAGECOLOR, nullptr, "ID_PANEL_COLOR",
         Kind::Text, "Invalid image", {}, 0},
        {"ID_PANEL_INVALIDIMAGECOLOR", DO::ID_PANEL_INVALIDIMAGECOLOR, [](DO& d) { return d.PanelInvalidImageColor; },
         "ID_PANEL_COLOR", Kind::Swatch, "", {}, 0},
        {"ID_CHECKBOX_DROPFILEINHERITPROPERTY", DO::ID_CHECKBOX_DROPFILEINHERITPROPERTY,
         [](DO& d) { return d.CheckBoxDropFileInheritProperty; }, "ID_PANEL_SYSTEM", Kind::CheckBox,
         "Inherit overwritten element property if exists", {}, 0},
        {"ID_STATICTEXT_INHERITPROPERTY", DO::ID_STATICTEXT_INHERITPROPERTY,
         [](DO& d) { return d.StaticTextInheritProperty; }, "ID_PANEL_SYSTEM", Kind::Note,
         "If image size of a dropped file is not enough to have trimmed pixels which an overwritten element has, "
         "the operation will fail.",
         {}, 0},
        {"ID_CHECKBOX_DROPFILEACCEPTFROMOTHERS", DO::ID_CHECKBOX_DROPFILEACCEPTFROMOTHERS,
         [](DO& d) { return d.CheckBoxDropFileAcceptFromOthers; }, "ID_PANEL_SYSTEM", Kind::CheckBox,
         "Accept from other applications", {}, 0},
        {"ID_CHECKBOX_USEEXIFORIENTATION", DO::ID_CHECKBOX_USEEXIFORIENTATION,
         [](DO& d) { return d.CheckBoxUseExifOrientation; }, "ID_PANEL_SYSTEM", Kind::CheckBox,
         "Use Exif orientation if available", {}, 0},
        {"ID_STATICTEXT_USEEXIFORIENTATION", DO::ID_STATICTEXT_USEEXIFORIENTATION,
         [](DO& d) { return d.StaticTextUseExifOrientation; }, "ID_PANEL_SYSTEM", Kind::Note,
         "Cannot be changed if construct is not empty.", {}, 0},
        {"ID_STATICTEXT_UNDOREDOMAXIMUM", DO::ID_STATICTEXT_UNDOREDOMAXIMUM, nullptr, "ID_PANEL_SYSTEM", Kind::Text,
         "Maximum level", {}, 0},
        {"ID_SPINCTRL_UNDOREDOMAXIMUM", DO::ID_SPINCTRL_UNDOREDOMAXIMUM,
         [](DO& d) { return d.SpinCtrlUndoRedoMaximum; }, "ID_PANEL_SYSTEM", Kind::Spin, "", {}, 100},
        {"ID_STATICTEXT_JPEGQUALITY", DO::ID_STATICTEXT_JPEGQUALITY, nullptr, "ID_PANEL_JPEG", Kind::Text,
         "Level [0-100]", {}, 0},
        {"ID_SPINCTRL_JPEGQUALITY", DO::ID_SPINCTRL_JPEGQUALITY, [](DO& d) { return d.SpinCtrlJpegQuality; },
         "ID_PANEL_JPEG", Kind::Spin, "", {}, 100},
        {"ID_RADIOBOX_BMP_FORMAT", DO::ID_RADIOBOX_BMP_FORMAT, [](DO& d) { return d.RadioBoxBmpFormat; },
         "ID_PANEL_BMP", Kind::RadioBox, "Format",
         {"24 bit color", "8 bit color with palette", "8 bit gray scale", "8 bit gray scale by red element",
          "4 bit color with palette", "Black and white binary by red element"},
         0},
        {"ID_RADIOBOX_TIFFFORMAT", DO::ID_RADIOBOX_TIFFFORMAT, [](DO& d) { return d.RadioBoxTiffFormat; },
         "ID_PANEL_TIFF", Kind::RadioBox, "Format", {"Color", "Gray scale", "Black and white binary"}, 0},
        {"ID_RADIOBOX_TIFFCOMPRESSION", DO::ID_RADIOBOX_TIFFCOMPRESSION,
         [](DO& d) { return d.RadioBoxTiffCompression; }, "ID_PANEL_TIFF", Kind::RadioBox, "Compression",
         {"None", "LZW", "JPEG"}, 0},
        {"ID_RADIOBOX_PNGFORMAT", DO::ID_RADIOBOX_PNGFORMAT, [](DO& d) { return d.RadioBoxPngFormat; },
         "ID_PANEL_PNG", Kind::RadioBox, "Format",
         {"Color", "Color with palette (ineffective at more than 256 colors)", "Gray scale",
          "Gray scale by red element"},
         0},
        {"ID_STATICTEXT_PNGCOMPRESSIONLEVEL", DO::ID_STATICTEXT_PNGCOMPRESSIONLEVEL, nullptr, "ID_PANEL_PNG",
         Kind::Text, "Level [0-9]", {}, 0},
        {"ID_SPINCTRL_PNGCOMPRESSIONLEVEL", DO::ID_SPINCTRL_PNGCOMPRESSIONLEVEL,
         [](DO& d) { return d.SpinCtrlPngCompressionLevel; }, "ID_PANEL_PNG", Kind::Spin, "", {}, 9},
        {"ID_STATICTEXT_WEBPQUALITY", DO::ID_STATICTEXT_WEBPQUALITY, nullptr, "ID_PANEL_WEBP", Kind::Text,
         "Level [1-100]", {}, 0},
        {"ID_SPINCTRL_WEBPQUALITY", DO::ID_SPINCTRL_WEBPQUALITY, [](DO& d) { return d.SpinCtrlWebpQuality; },
         "ID_PANEL_WEBP", Kind::Spin, "", {}, 100, 1},
        {"ID_CHECKBOX_WEBPLOSSLESS", DO::ID_CHECKBOX_WEBPLOSSLESS, [](DO& d) { return d.CheckBoxWebpLossless; },
         "ID_PANEL_WEBP", Kind::CheckBox, "Lossless", {}, 0},
        {"ID_STATICTEXT_AVIFQUALITY", DO::ID_STATICTEXT_AVIFQUALITY, nullptr, "ID_PANEL_AVIF", Kind::Text,
         "Level [1-100]", {}, 0},
        {"ID_SPINCTRL_AVIFQUALITY", DO::ID_SPINCTRL_AVIFQUALITY, [](DO& d) { return d.SpinCtrlAvifQuality; },
         "ID_PANEL_AVIF", Kind::Spin, "", {}, 100, 1},
        {"ID_STATICTEXT_AVIFSPEED", DO::ID_STATICTEXT_AVIFSPEED, nullptr, "ID_PANEL_AVIF", Kind::Text,
         "Encoder speed [0 slowest - 9 fastest]", {}, 0},
        {"ID_SPINCTRL_AVIFSPEED", DO::ID_SPINCTRL_AVIFSPEED, [](DO& d) { return d.SpinCtrlAvifSpeed; },
         "ID_PANEL_AVIF", Kind::Spin, "", {}, 9},
        {"ID_STATICTEXT_THREADINTERVAL", DO::ID_STATICTEXT_THREADINTERVAL, nullptr, "ID_PANEL_ADVANCED", Kind::Text,
         "Watch cycle [msec]", {}, 0},
        {"ID_SPINCTRL_THREADINTERVAL", DO::ID_SPINCTRL_THREADINTERVAL, [](DO& d) { return d.SpinCtrlThreadInterval; },
         "ID_PANEL_ADVANCED", Kind::Spin, "", {}, 1000, 1},
        {"ID_STATICTEXT_IMAGECOUNTMAX", DO::ID_STATICTEXT_IMAGECOUNTMAX, nullptr, "ID_PANEL_ADVANCED", Kind::Text,
         "Images obtained in a cycle", {}, 0},
        {"ID_SPINCTRL_GOTIMAGECOUNTMAX", DO::ID_SPINCTRL_GOTIMAGECOUNTMAX,
         [](DO& d) { return d.SpinCtrlGotImageCountMax; }, "ID_PANEL_ADVANCED", Kind::Spin, "", {}, 10, 1},
    };
    return cases;
}

void ExpectControl(DO& dialog, const ControlCase& c)
{
    SCOPED_TRACE(c.name);
    // Finds the window by its name among the dialog's descendants, so a renamed window fails here
    // and not through a stale member pointer.
    wxWindow* window = dialog.FindWindow(c.name);
    // In a void helper ASSERT only returns from ExpectControl, so the next row of the table is
    // still checked.
    ASSERT_NE(window, nullptr);
    // Rows for plain texts carry no member and skip the pointer comparison.
    if (c.member) {
        EXPECT_EQ(window, c.member(dialog));
    }
    EXPECT_EQ(window->GetId(), c.id);
    EXPECT_EQ(window->GetName(), c.name);
    wxWindow* page = dialog.FindWindow(c.page);
    ASSERT_NE(page, nullptr);
    // IsDescendant on the page is true when the window lies anywhere under that page panel, not
    // only when it is a direct child.
    EXPECT_TRUE(page->IsDescendant(window)) << "not on " << c.page;

    // Each branch first checks the window's real class with dynamic_cast and asserts on a wrong
    // class, so the kind-specific calls below never run on a null pointer.
    switch (c.kind) {
    case Kind::CheckBox: {
        auto* check = dynamic_cast<wxCheckBox*>(window);
        ASSERT_NE(check, nullptr);
        EXPECT_EQ(check->GetLabel(), c.label);
        EXPECT_FALSE(check->Is3State());
        // A newly built dialog starts with every check box cleared.
        EXPECT_FALSE(check->GetValue());
        break;
    }
    case Kind::RadioBox: {
        auto* radio = dynamic_cast<wxRadioBox*>(window);
        ASSERT_NE(radio, nullptr);
        EXPECT_EQ(radio->GetLabel(), c.label);
        // Asserting the count first keeps the loop below from indexing past the end of c.choices.
        ASSERT_EQ(radio->GetCount(), c.choices.size());
        for (unsigned i = 0; i < radio->GetCount(); ++i)
            EXPECT_EQ(radio->GetString(i), c.choices[i]);
        // All choices must stand in a single column.
        EXPECT_EQ(radio->GetColumnCount(), 1u);
        break;
    }
    case Kind::Spin: {
        auto* spin = dynamic_cast<wxSpinCtrl*>(window);
        ASSERT_NE(spin, nullptr);
        // A new spin control shows its minimum. For example, the WebP quality row has min 1 and
        // max 100, so it must show 1; rows that give no min expect 0.
        EXPECT_EQ(spin->GetMin(), c.min);
        EXPECT_EQ(spin->GetMax(), c.max);
        EXPECT_EQ(spin->GetValue(), c.min);
        // The spin controls must be created without the arrow-keys style.
        EXPECT_FALSE(spin->HasFlag(wxSP_ARROW_KEYS));
        // Each spin control must be at least 75 pixels wide and no narrower than its own best
        // size, so its number is never cut off.
        EXPECT_GE(spin->GetSize().x, 75);
        EXPECT_LE(spin->GetBestSize().x, spin->GetSize().x);
        break;
    }
    case Kind::Swatch: {
        auto* panel = dynamic_cast<wxPanel*>(window);
        ASSERT_NE(panel, nullptr);
        // A swatch is a 25-pixel-high panel with a sunken border, both as its minimum and as its
        // laid-out size.
        EXPECT_EQ(panel->GetMinSize().y, 25);
        EXPECT_EQ(panel->GetSize().y, 25);
        EXPECT_EQ(panel->GetBorder(), wxBORDER_SUNKEN);
        EXPECT_TRUE(panel->HasFlag(wxTAB_TRAVERSAL));
        break;
    }
    case Kind::Text:
    case Kind::Note: {
        auto* text = dynamic_cast<wxStaticText*>(window);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->GetLabel(), c.label);
        // Only notes are checked for the pure red foreground; plain texts keep the default colour.
        if (c.kind == Kind::Note) {
            EXPECT_EQ(text->GetForegroundColour(), wxColour(255, 0, 0));
        }
        break;
    }
    }
}

// Lists the tab text and page window name of each page in notebook order, so one comparison checks
// both the labels and their order.
std::vector<std::pair<wxString, wxString>> Pages(wxNotebook* book)
{
    std::vector<std::pair<wxString, wxString>> pages;
    for (size_t i = 0; i < book->GetPageCount(); ++i)
        pages.emplace_back(book->GetPageText(i), book->GetPage(i)->GetName());
    return pages;
}

wxPoint Centre(wxWindow* window)
{
    // Screen coordinates, because both the real click and the simulator move the mouse on the
    // screen. With integer division, a rect at x 100 and width 81 gives a centre x of 140.
    const wxRect r = window->GetScreenRect();
    return {r.x + r.width / 2, r.y + r.height / 2};
}

// Clicks a window for real; returns once the program has handled the click.
void Click(wxWindow* window)
{
    TMyRealInput().Click(Centre(window));
}

// Clicks a window whose click runs a modal dialog: the click is only queued
// here, so that no waiting loop of the test is caught under the modal one.
void ClickOpeningModal(wxWindow* window)
{
    // The simulator only posts the move and the click; the click is handled later, once the test
    // pumps events.
    wxUIActionSimulator sim;
    sim.MouseMove(Centre(window));
    sim.MouseClick();
}

// Answers the colour dialog the swatch opens, from a timer, since the dialog
// runs its own modal loop: records the colour it was opened with, picks
// `choice` (when given) and closes it with `answer`. The toolkit's modal
// hook tells which colour dialog is up.
class ColourDialogAnswer : public wxModalDialogHook {
public:
    // Registers as a modal hook before any click is queued, so Enter sees the colour dialog when
    // it starts. The 50 ms timer keeps trying until a colour dialog is up.
    explicit ColourDialogAnswer(int answer, const wxColour& choice = wxNullColour)
        : m_answer(answer), m_choice(choice)
    {
        Register();
        m_timer.Bind(wxEVT_TIMER, &ColourDialogAnswer::OnTimer, this);
        m_timer.Start(50);
    }
    // Unregistering keeps the toolkit from calling a hook that no longer exists once the test
    // scope ends.
    ~ColourDialogAnswer() override { Unregister(); }

    bool Answered() const { return m_answered; }
    const wxColour& OpenedWith() const { return m_openedWith; }

protected:
    // Remembers only colour dialogs. Returning wxID_NONE lets every dialog run its modal loop
    // normally instead of being skipped.
    int Enter(wxDialog* dialog) override
    {
        if (auto* colour = dynamic_cast<wxColourDialog*>(dialog))
            m_dialog = colour;
        return wxID_NONE;
    }
    // Clears the pointer when the colour dialog leaves its modal loop, so a later tick never
    // reaches a closed dialog.
    void Exit(wxDialog* dialog) override
    {
        if (dialog == m_dialog)
            m_dialog = nullptr;
    }

private:
    // Acts once. m_answered and stopping the timer keep a later tick from ending the dialog a
    // second time.
    void OnTimer(wxTimerEvent&)
    {
        if (!m_dialog || m_answered)
            return;
        m_answered = true;
        m_timer.Stop();
        // Read before Choose runs, so OpenedWith is the colour the dialog was opened with, not the
        // chosen one.
        m_openedWith = m_dialog->GetColourData().GetColour();
        // With the default wxNullColour, IsOk is false: nothing is picked and the dialog only
        // closes.
        if (m_choice.IsOk())
            Choose(m_dialog, m_choice);
        // ShowModal in the swatch's click handler returns m_answer, so the handler sees OK or
        // Cancel as if a user had pressed it.
        m_dialog->EndModal(m_answer);
    }

    // The choice a user makes in the toolkit's colour selection widget.
    static void Choose(wxColourDialog* dialog, const wxColour& colour)
    {
        // The GTK colour selection takes four doubles from 0 to 1, in red, green, blue, alpha
        // order. For example, a red of 200 becomes 200/255, about 0.784. Alpha is 1.0 for an
        // opaque colour.
        struct Rgba { double red, green, blue, alpha; } rgba{colour.Red() / 255.0, colour.Green() / 255.0,
                                                             colour.Blue() / 255.0, 1.0};
        GObject* selection = nullptr;
        // g_object_get on an object property hands back a new reference, which g_object_unref
        // below releases. When the assert fails, nothing was returned, so there is nothing to
        // release.
        g_object_get(G_OBJECT(dialog->GetHandle()), "color-selection", &selection, nullptr);
        ASSERT_NE(selection, nullptr);
        g_object_set(selection, "current-rgba", &rgba, nullptr);
        g_object_unref(selection);
    }

    wxTimer m_timer;
    int m_answer;
    wxColour m_choice;
    // Null whenever no colour dialog is in its modal loop; OnTimer waits while it is null.
    wxColourDialog* m_dialog = nullptr;
    // Stays invalid until the dialog has been answered.
    wxColour m_openedWith;
    bool m_answered = false;
};

// Gives the tests a way to bring a page forward without a real click on its tab.
class DialogOptionTest : public DialogTest {
protected:
    // Brings `page` of the outer notebook to the front.
    static void ShowPage(DO& dialog, const char* pageName)
    {
        // ChangeSelection switches the page without sending page-change events. A name that
        // matches no page leaves the selection as it was.
        for (size_t i = 0; i < dialog.Notebook->GetPageCount(); ++i)
            if (dialog.Notebook->GetPage(i)->GetName() == pageName)
                dialog.Notebook->ChangeSelection(i);
        // Lets the new page lay out before the test reads screen rects.
        Settle();
    }
};

} // namespace

// Checks the dialog's title and window name, every table row, and that OK and Cancel exist with OK
// as the default item.
TEST_F(DialogOptionTest, HasEveryControl)
{
    DO dialog(MainFrame());
    EXPECT_EQ(dialog.GetTitle(), "Option");
    EXPECT_EQ(dialog.GetName(), "wxID_ANY");
    std::set<wxWindowID> ids;
    for (const ControlCase& c : Controls()) {
        ExpectControl(dialog, c);
        ids.insert(c.id);
    }
    // A duplicate id in the table would make the set smaller than the row count.
    EXPECT_EQ(ids.size(), Controls().size());
    auto* ok = dynamic_cast<wxButton*>(dialog.FindWindow(wxID_OK));
    ASSERT_NE(ok, nullptr);
    EXPECT_NE(dynamic_cast<wxButton*>(dialog.FindWindow(wxID_CANCEL)), nullptr);
    EXPECT_EQ(dialog.GetDefaultItem(), ok);
}

// What the user can set is what the next start reads back from the settings
// file: each number control offers exactly the options store's accepted range.
TEST_F(DialogOptionTest, EveryNumberControlOffersWhatTheSettingsAccept)
{
    // Pairs each setting name with its control. A spin control offers its min..max, a radio box
    // 0..count-1 (the six BMP choices give 0..5), and a check box 0..1. The colour swatches have
    // no range and are left out.
    const TMyAppStrings& s = GetAppStrings();
    DO dialog(MainFrame());
    const std::vector<std::pair<const char*, wxWindow*>> controls = {
        {s.ValShowSplashScreen, dialog.CheckBoxShowSplashWindow},
        {s.ValFolderPaneLocation, dialog.RadioBoxFolderPaneLocation},
        {s.ValDropFileInheritProperty, dialog.CheckBoxDropFileInheritProperty},
        {s.ValDropFileAcceptFromOthers, dialog.CheckBoxDropFileAcceptFromOthers},
        {s.ValUseExifOrientation, dialog.CheckBoxUseExifOrientation},
        {s.ValUndoRedoMaximum, dialog.SpinCtrlUndoRedoMaximum},
        {s.ValJpegQuality, dialog.SpinCtrlJpegQuality},
        {s.ValBmpFormat, dialog.RadioBoxBmpFormat},
        {s.ValTiffFormat, dialog.RadioBoxTiffFormat},
        {s.ValTiffCompression, dialog.RadioBoxTiffCompression},
        {s.ValPngFormat, dialog.RadioBoxPngFormat},
        {s.ValPngCompressionLevel, dialog.SpinCtrlPngCompressionLevel},
        {s.ValThreadInterval, dialog.SpinCtrlThreadInterval},
        {s.ValGotImageCountMax, dialog.SpinCtrlGotImageCountMax},
    };
    for (const auto& [name, control] : controls) {
        SCOPED_TRACE(name);
        // A control of any other class keeps -1..-1 and so fails the comparison.
        std::pair<long, long> offered(-1, -1);
        if (auto* spin = dynamic_cast<wxSpinCtrl*>(control))
            offered = {spin->GetMin(), spin->GetMax()};
        else if (auto* radio = dynamic_cast<wxRadioBox*>(control))
            offered = {0, static_cast<long>(radio->GetCount()) - 1};
        else if (dynamic_cast<wxCheckBox*>(control))
            offered = {0, 1};
        // The store's own idea of the valid minimum and maximum for the named option.
        const TMyOptionValue::Range accepted = TMyOptionStore::AcceptedRange(name);
        EXPECT_EQ(offered, std::make_pair(accepted.min, accepted.max));
    }
}

// Checks the ids, names and tab texts of both notebooks, that the output notebook sits on the File
// output page, and that a new dialog shows the first page of each.
TEST_F(DialogOptionTest, HasFivePagesAndSixOutputPages)
{
    DO dialog(MainFrame());
    ASSERT_EQ(dialog.FindWindow("ID_NOTEBOOK"), dialog.Notebook);
    ASSERT_EQ(dialog.FindWindow("ID_NOTEBOOK_OUTPUT"), dialog.NotebookOutput);
    EXPECT_EQ(dialog.Notebook->GetId(), DO::ID_NOTEBOOK);
    EXPECT_EQ(dialog.NotebookOutput->GetId(), DO::ID_NOTEBOOK_OUTPUT);
    using P = std::vector<std::pair<wxString, wxString>>;
    EXPECT_EQ(Pages(dialog.Notebook), (P{{"Appearance", "ID_PANEL_APPEARANCE"},
                                         {"Color", "ID_PANEL_COLOR"},
                                         {"System", "ID_PANEL_SYSTEM"},
                                         {"File output", "ID_PANEL_OUTPUT"},
                                         {"Advanced", "ID_PANEL_ADVANCED"}}));
    EXPECT_EQ(Pages(dialog.NotebookOutput),
              (P{{"JPEG", "ID_PANEL_JPEG"},
                 {"BMP", "ID_PANEL_BMP"},
                 {"TIFF", "ID_PANEL_TIFF"},
                 {"PNG", "ID_PANEL_PNG"},
                 {"WebP", "ID_PANEL_WEBP"},
                 {"AVIF", "ID_PANEL_AVIF"}}));
    EXPECT_TRUE(dialog.FindWindow("ID_PANEL_OUTPUT")->IsDescendant(dialog.NotebookOutput));
    EXPECT_EQ(dialog.Notebook->GetSelection(), 0);
    EXPECT_EQ(dialog.NotebookOutput->GetSelection(), 0);
}

TEST_F(DialogOptionTest, FirstUseIsCentredOverTheMainWindow)
{
    ExpectCentredOverMainWindow<DO>(MainFrame());
}

TEST_F(DialogOptionTest, PlacementIsWrittenWhenTheDialogCloses)
{
    // The placement checks are shared with other dialogs. RegKeyDialogOption is the settings key
    // this dialog uses, and it also holds the page selections read further down.
    ExpectPlacementWrittenAtClose<DO>(MainFrame(), GetAppStrings().RegKeyDialogOption);
}

TEST_F(DialogOptionTest, ReopenedDialogKeepsItsPositionAndFittedSize)
{
    ExpectPositionRestored<DO>(MainFrame());
}

TEST_F(DialogOptionTest, StoredPlacementGivesOnlyItsPosition)
{
    ExpectStoredRecordsHonoured<DO>(MainFrame(), GetAppStrings().RegKeyDialogOption);
}

TEST_F(DialogOptionTest, FarStoredPositionIsNotWrappedRound)
{
    ExpectFarPositionNotWrapped<DO>(MainFrame(), GetAppStrings().RegKeyDialogOption);
}

// Each case selects pages, destroys the dialog at the end of the inner block, reads both stored
// selections, then opens a new dialog. The last case, 0,0, leaves the stored pages back at the
// first ones.
TEST_F(DialogOptionTest, ReopensOnThePagesSelectedLastTime)
{
    const TMyAppStrings& s = GetAppStrings();
    struct Case { int page, outputPage; };
    for (const Case& c : {Case{3, 2}, Case{4, 3}, Case{1, 1}, Case{0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.page << "," << c.outputPage);
        {
            DO dialog(MainFrame());
            dialog.Notebook->SetSelection(c.page);
            dialog.NotebookOutput->SetSelection(c.outputPage);
        }
        long page = -1, outputPage = -1;
        // The selections are already stored once the dialog has been destroyed.
        ASSERT_TRUE(ReadSetting(s.RegKeyDialogOption, s.ValNotebookSelection, page));
        ASSERT_TRUE(ReadSetting(s.RegKeyDialogOption, s.ValNotebookOutputSelection, outputPage));
        EXPECT_EQ(page, c.page);
        EXPECT_EQ(outputPage, c.outputPage);
        DO reopened(MainFrame());
        EXPECT_EQ(reopened.Notebook->GetSelection(), c.page);
        EXPECT_EQ(reopened.NotebookOutput->GetSelection(), c.outputPage);
    }
}

// Settings from another version or edited by hand may name pages that do not exist.
TEST_F(DialogOptionTest, StoredPagesThatDoNotExistOpenTheFirstPage)
{
    const TMyAppStrings& s = GetAppStrings();
    // 5 is one past the last of the five pages, -1 is below the first, and 1000000 is far out. The
    // output value is stored+1: 6 is one past the last output page, -1 gives 0, which is valid,
    // and 1000000 gives 1000001.
    for (long stored : {5L, -1L, 1000000L}) {
        WriteSetting(s.RegKeyDialogOption, s.ValNotebookSelection, stored);
        WriteSetting(s.RegKeyDialogOption, s.ValNotebookOutputSelection, stored + 1);
        DO dialog(MainFrame());
        EXPECT_EQ(dialog.Notebook->GetSelection(), 0) << stored;
        EXPECT_EQ(dialog.NotebookOutput->GetSelection(), 0) << stored;
    }
}

// Uses real clicks so the check box's own event handler shows or hides the note and lays the page
// out again.
TEST_F(DialogOptionTest, InheritNoteFollowsItsCheckBox)
{
    DO dialog(MainFrame());
    ShowPage(dialog, "ID_PANEL_SYSTEM");
    EXPECT_FALSE(dialog.StaticTextInheritProperty->IsShown());
    // Recorded before the note shows, so the last check can prove that hiding the note gives its
    // room back.
    const int acceptTop = dialog.CheckBoxDropFileAcceptFromOthers->GetScreenRect().y;

    Click(dialog.CheckBoxDropFileInheritProperty);
    ASSERT_TRUE(dialog.CheckBoxDropFileInheritProperty->GetValue());
    EXPECT_TRUE(dialog.StaticTextInheritProperty->IsShown());
    // The page made room for the note under its check box.
    const wxRect note = dialog.StaticTextInheritProperty->GetScreenRect();
    EXPECT_GT(note.y, dialog.CheckBoxDropFileInheritProperty->GetScreenRect().GetBottom());
    EXPECT_GT(dialog.CheckBoxDropFileAcceptFromOthers->GetScreenRect().y, note.GetBottom());
    // The note is indented at least 20 pixels past the check box's left edge.
    EXPECT_GE(note.x, dialog.CheckBoxDropFileInheritProperty->GetScreenRect().x + 20);

    Click(dialog.CheckBoxDropFileInheritProperty);
    ASSERT_FALSE(dialog.CheckBoxDropFileInheritProperty->GetValue());
    EXPECT_FALSE(dialog.StaticTextInheritProperty->IsShown());
    EXPECT_EQ(dialog.CheckBoxDropFileAcceptFromOthers->GetScreenRect().y, acceptTop);
}

// The note's visibility is only re-read from the check box's enabled state when InitDialog sends
// the init event, so the test calls it after each change.
TEST_F(DialogOptionTest, ExifNoteShowsWhileTheCheckBoxIsDisabled)
{
    DO dialog(MainFrame());
    EXPECT_FALSE(dialog.StaticTextUseExifOrientation->IsShown());
    dialog.CheckBoxUseExifOrientation->Disable();
    dialog.InitDialog();
    EXPECT_TRUE(dialog.StaticTextUseExifOrientation->IsShown());
    dialog.CheckBoxUseExifOrientation->Enable();
    dialog.InitDialog();
    EXPECT_FALSE(dialog.StaticTextUseExifOrientation->IsShown());
}

// The notes wrap inside the page instead of widening the dialog, and the
// page keeps room for every line.
TEST_F(DialogOptionTest, NotesAreSizedToTheirWrappedText)
{
    // Both notes must be shown: the inherit note by a checked box and the Exif note by a disabled
    // box. InitDialog applies both states before the page is brought forward.
    DO dialog(MainFrame());
    dialog.CheckBoxDropFileInheritProperty->SetValue(true);
    dialog.CheckBoxUseExifOrientation->Disable();
    dialog.InitDialog();
    ShowPage(dialog, "ID_PANEL_SYSTEM");
    wxWindow* page = dialog.FindWindow("ID_PANEL_SYSTEM");
    const wxRect pageRect = page->GetScreenRect();

    for (wxStaticText* note : {dialog.StaticTextInheritProperty, dialog.StaticTextUseExifOrientation}) {
        SCOPED_TRACE(note->GetName());
        ASSERT_TRUE(note->IsShown());
        const wxRect rect = note->GetScreenRect();
        EXPECT_TRUE(pageRect.Contains(rect));

        wxClientDC dc(note);
        dc.SetFont(note->GetFont());
        const wxSize line = dc.GetTextExtent(note->GetLabel());
        // However the words fall, the lines together are at least as long
        // as the text on one line.
        const int lines = (line.x + rect.width - 1) / rect.width;
        EXPECT_GE(rect.height, lines * line.y);
        // The minimum height equals the shown height, so the sizer keeps the note's full height.
        EXPECT_EQ(rect.height, note->GetMinSize().y);
    }
    // The long note really wraps: the dialog is narrower than its text.
    wxClientDC dc(dialog.StaticTextInheritProperty);
    dc.SetFont(dialog.StaticTextInheritProperty->GetFont());
    // The long note's one-line width is larger than the whole dialog, so the note can only fit by
    // wrapping onto at least two lines.
    EXPECT_GT(dc.GetTextExtent(dialog.StaticTextInheritProperty->GetLabel()).x, dialog.GetSize().x);
    EXPECT_GE(dialog.StaticTextInheritProperty->GetSize().y, 2 * dc.GetCharHeight());
}

// A colour is picked and then the dialog is cancelled. Both swatches must keep their colours, and
// the dialog must have opened with the clicked swatch's colour.
TEST_F(DialogOptionTest, CancelledColourDialogChangesNothing)
{
    DO dialog(MainFrame());
    ShowPage(dialog, "ID_PANEL_COLOR");
    const wxColour before(12, 34, 56);
    dialog.PanelBackgroundColor->SetBackgroundColour(before);
    const wxColour invalidBefore = dialog.PanelInvalidImageColor->GetBackgroundColour();

    ColourDialogAnswer answer(wxID_CANCEL, wxColour(200, 100, 0));
    ClickOpeningModal(dialog.PanelBackgroundColor);
    // Pumps events through the modal loop until the timer has answered. The ASSERT ends the test
    // if the loop gives up first.
    ASSERT_TRUE(RunEventLoopAcrossModal([&] { return answer.Answered(); }));
    // Lets any work after the swatch's ShowModal finish before the colours are read.
    Settle();
    EXPECT_EQ(answer.OpenedWith(), before);
    EXPECT_EQ(dialog.PanelBackgroundColor->GetBackgroundColour(), before);
    EXPECT_EQ(dialog.PanelInvalidImageColor->GetBackgroundColour(), invalidBefore);
}

TEST_F(DialogOptionTest, ConfirmedColourBecomesTheSwatchColour)
{
    DO dialog(MainFrame());
    ShowPage(dialog, "ID_PANEL_COLOR");
    const wxColour backgroundBefore = dialog.PanelBackgroundColor->GetBackgroundColour();
    dialog.PanelInvalidImageColor->SetBackgroundColour(wxColour(255, 175, 175));

    const wxColour chosen(10, 200, 30);
    ColourDialogAnswer answer(wxID_OK, chosen);
    ClickOpeningModal(dialog.PanelInvalidImageColor);
    ASSERT_TRUE(RunEventLoopAcrossModal([&] { return answer.Answered(); }));
    // Polled rather than read once, since the swatch's new colour may be applied only after the
    // modal loop has returned.
    EXPECT_TRUE(BecomesEqual([&] { return dialog.PanelInvalidImageColor->GetBackgroundColour(); }, chosen));
    EXPECT_EQ(answer.OpenedWith(), wxColour(255, 175, 175));
    EXPECT_EQ(dialog.PanelBackgroundColor->GetBackgroundColour(), backgroundBefore);
}
