/*
 * Tests how options travel between the global option store and the options dialog opened through
 * the store's ShowOptionsDialog. Each test sets values in the store, lets TMyOptionsDialogDriver
 * play a script of steps inside the dialog's modal loop, and checks the store's values and changed
 * flags after Run returns. Value holds a number or a colour; Shown and Enter convert between a
 * control and a Value, and Current and SetCurrent do the same for the store. The fixture releases
 * the store before and after each test, so a store created in one test never carries over into the
 * next. Locals captured by reference in the steps are only read after Run has returned.
 */
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/colordlg.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <variant>
#include <vector>

#include "base/TMyAppStrings.h"
#include "operations/DialogTestFixture.h"
#include "settings/OptionsDialogDriver.h"
#include "settings/TMyDialogOption.h"
#include "settings/TMyOptionStore.h"

namespace {

using Step = TMyOptionsDialogDriver::Step;
using Value = std::variant<long, wxColour>;

// What a control of the options dialog shows, as an option value.
Value Shown(wxWindow* control)
{
    // A check box gives 0 or 1, a radio box its selection and a spin control its value. Any other
    // window is taken as a colour swatch and gives its background colour.
    if (auto* check = dynamic_cast<wxCheckBox*>(control))
        return long{check->GetValue()};
    if (auto* radio = dynamic_cast<wxRadioBox*>(control))
        return long{radio->GetSelection()};
    if (auto* spin = dynamic_cast<wxSpinCtrl*>(control))
        return long{spin->GetValue()};
    return control->GetBackgroundColour();
}

// Puts `value` into a control as the user would leave it there.
void Enter(wxWindow* control, const Value& value)
{
    // std::get throws std::bad_variant_access when the value's type does not match the control's
    // kind, for example a colour given for a spin control.
    if (auto* check = dynamic_cast<wxCheckBox*>(control))
        check->SetValue(std::get<long>(value) != 0);
    else if (auto* radio = dynamic_cast<wxRadioBox*>(control))
        radio->SetSelection(static_cast<int>(std::get<long>(value)));
    else if (auto* spin = dynamic_cast<wxSpinCtrl*>(control))
        spin->SetValue(static_cast<int>(std::get<long>(value)));
    else
        control->SetBackgroundColour(std::get<wxColour>(value));
}

Value Current(const char* name)
{
    // The wxAny holds either a colour or something convertible to long, so the colour case is
    // checked first.
    const wxAny value = GetOptionStore().FindOption(name)->GetValue();
    if (value.CheckType<wxColour>())
        return value.As<wxColour>();
    return value.As<long>();
}

void SetCurrent(const char* name, const Value& value)
{
    // In a void helper the ASSERT ends only this call, and the option's name is streamed into the
    // failure message.
    if (const long* number = std::get_if<long>(&value))
        ASSERT_TRUE(GetOptionStore().SetOption(name, *number)) << name;
    else
        ASSERT_TRUE(GetOptionStore().SetOption(name, std::get<wxColour>(value))) << name;
}

// Turns values into strings so a failed EXPECT_EQ prints both sides readably. A colour prints in
// CSS syntax, for example rgb(200, 100, 50).
std::string Describe(const Value& value)
{
    if (const long* number = std::get_if<long>(&value))
        return std::to_string(*number);
    return std::string(std::get<wxColour>(value).GetAsString(wxC2S_CSS_SYNTAX).utf8_str());
}

// Every option with the window that must show it, a value it is opened with
// and a different value the user leaves in the control.
struct OptionCase {
    const char* name;
    const char* window;
    Value opened;
    Value entered;
};

// For every row the opened and entered values differ, so a value that never reached the control or
// never came back shows up as a mismatch.
std::vector<OptionCase> OptionCases()
{
    const TMyAppStrings& s = GetAppStrings();
    return {
        {s.ValShowSplashScreen, "ID_CHECKBOX_SHOWSPLASHWINDOW", 0L, 1L},
        {s.ValFolderPaneLocation, "ID_RADIOBOX_FOLDERPANELOCATION", 3L, 0L},
        {s.ValBackgroundColor, "ID_PANEL_BACKGROUNDCOLOR", wxColour(12, 34, 56), wxColour(200, 100, 50)},
        {s.ValInvalidImageColor, "ID_PANEL_INVALIDIMAGECOLOR", wxColour(1, 2, 3), wxColour(90, 80, 70)},
        {s.ValDropFileInheritProperty, "ID_CHECKBOX_DROPFILEINHERITPROPERTY", 1L, 0L},
        {s.ValDropFileAcceptFromOthers, "ID_CHECKBOX_DROPFILEACCEPTFROMOTHERS", 1L, 0L},
        {s.ValUseExifOrientation, "ID_CHECKBOX_USEEXIFORIENTATION", 0L, 1L},
        {s.ValUndoRedoMaximum, "ID_SPINCTRL_UNDOREDOMAXIMUM", 7L, 100L},
        {s.ValJpegQuality, "ID_SPINCTRL_JPEGQUALITY", 33L, 0L},
        {s.ValBmpFormat, "ID_RADIOBOX_BMP_FORMAT", 5L, 2L},
        {s.ValTiffFormat, "ID_RADIOBOX_TIFFFORMAT", 2L, 1L},
        {s.ValTiffCompression, "ID_RADIOBOX_TIFFCOMPRESSION", 1L, 2L},
        {s.ValPngFormat, "ID_RADIOBOX_PNGFORMAT", 3L, 1L},
        {s.ValPngCompressionLevel, "ID_SPINCTRL_PNGCOMPRESSIONLEVEL", 4L, 0L},
        {s.ValThreadInterval, "ID_SPINCTRL_THREADINTERVAL", 1000L, 250L},
        {s.ValGotImageCountMax, "ID_SPINCTRL_GOTIMAGECOUNTMAX", 10L, 3L},
    };
}

// Kept in the order of OptionCases, so two snapshots compare element by element.
std::vector<Value> AllCurrent()
{
    std::vector<Value> values;
    for (const OptionCase& c : OptionCases())
        values.push_back(Current(c.name));
    return values;
}

// Lists the options the store flags as changed, in the order of OptionCases.
std::vector<const char*> ChangedOptions()
{
    std::vector<const char*> changed;
    for (const OptionCase& c : OptionCases())
        if (GetOptionStore().IsChanged(c.name))
            changed.push_back(c.name);
    return changed;
}

class OptionsDialogTest : public DialogTest {
protected:
    void SetUp() override
    {
        // A store left by an earlier test writes its options when released.
        ReleaseOptionStore();
        DialogTest::SetUp();
    }

    void TearDown() override
    {
        // The script is dropped before the store is released.
        m_user.Reset();
        ReleaseOptionStore();
        DialogTest::TearDown();
    }

    // Shows the options dialog through the store while `steps` play the user.
    bool Run(std::vector<Step> steps, bool constructIsEmpty = true)
    {
        // The flag is captured by value, since the lambda runs later inside the driver.
        return m_user.Run([constructIsEmpty] { return GetOptionStore().ShowOptionsDialog(constructIsEmpty); },
                          std::move(steps));
    }

    TMyDialogOption* Dialog() const { return m_user.Dialog(); }
    Step WaitForDialog() { return m_user.WaitForDialog(); }
    std::vector<Step> ShowPageOf(const char* window) { return m_user.ShowPageOf(window); }
    Step Press(wxWindowID button) { return m_user.Press(button); }
    static std::vector<Step> Steps(std::initializer_list<std::vector<Step>> groups)
    {
        return TMyOptionsDialogDriver::Steps(groups);
    }

    TMyOptionsDialogDriver m_user;
};

// Sets every option, records what each control shows while typing in the new value, presses OK,
// then compares against the store.
TEST_F(OptionsDialogTest, EveryOptionTravelsThroughItsControl)
{
    const std::vector<OptionCase> cases = OptionCases();
    for (const OptionCase& c : cases)
        SetCurrent(c.name, c.opened);

    std::vector<Value> shown;
    // This step runs inside the dialog's modal loop; shown is only read after Run has returned.
    const bool accepted = Run({WaitForDialog(), Do([&] {
                                   for (const OptionCase& c : cases) {
                                       wxWindow* control = Dialog()->FindWindow(c.window);
                                       shown.push_back(Shown(control));
                                       Enter(control, c.entered);
                                   }
                               }),
                               Press(wxID_OK)});

    EXPECT_TRUE(accepted);
    ASSERT_EQ(shown.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const OptionCase& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Describe(shown[i]), Describe(c.opened)) << "the dialog shows the current value";
        EXPECT_EQ(Describe(Current(c.name)), Describe(c.entered)) << "OK takes the control's value";
        EXPECT_TRUE(GetOptionStore().IsChanged(c.name));
    }
    // The typed accessors see the new values too.
    EXPECT_EQ(GetOptionStore().JpegQuality(), 0);
    // BmpFormat() returns 9 for the entered radio index 2, so this accessor does not return the
    // index itself.
    EXPECT_EQ(GetOptionStore().BmpFormat(), 9);
    EXPECT_EQ(GetOptionStore().BackgroundColor(), wxColour(200, 100, 50));
}

TEST_F(OptionsDialogTest, OkWithoutTouchingAnythingChangesNothing)
{
    for (const OptionCase& c : OptionCases())
        SetCurrent(c.name, c.opened);
    // SetCurrent marks every option as changed before the dialog opens.
    ASSERT_EQ(ChangedOptions().size(), OptionCases().size());
    const std::vector<Value> before = AllCurrent();

    // OK with untouched controls must write back the same values.
    EXPECT_TRUE(Run({WaitForDialog(), Press(wxID_OK)}));

    EXPECT_EQ(AllCurrent(), before);
    // The message is only built when the expectation fails, so front() is never called on an empty
    // vector.
    EXPECT_TRUE(ChangedOptions().empty()) << ChangedOptions().front();
}

TEST_F(OptionsDialogTest, CancelAfterChangesLeavesEveryOptionAsItWas)
{
    const std::vector<OptionCase> cases = OptionCases();
    const std::vector<Value> before = AllCurrent();
    // Every option counts as changed at first start, until the dialog has shown it.
    ASSERT_EQ(ChangedOptions().size(), cases.size());

    // Types a new value into every control and then cancels.
    const bool accepted = Run({WaitForDialog(), Do([&] {
                                   for (const OptionCase& c : cases)
                                       Enter(Dialog()->FindWindow(c.window), c.entered);
                               }),
                               Press(wxID_CANCEL)});

    EXPECT_FALSE(accepted);
    EXPECT_EQ(AllCurrent(), before);
    // Showing the dialog clears the first-start changed flags even though the user cancelled.
    EXPECT_TRUE(ChangedOptions().empty()) << ChangedOptions().front();
}

struct ExifCase {
    const char* name;
    bool constructIsEmpty;
};

void PrintTo(const ExifCase& c, std::ostream* os)
{
    *os << c.name;
}

class ExifCheckBoxTest : public OptionsDialogTest, public ::testing::WithParamInterface<ExifCase> {};

// Pictures already in the construct were read with the current setting, so
// it may change only while the construct is empty; a click on the disabled
// check box changes nothing.
TEST_P(ExifCheckBoxTest, CanBeChangedOnlyForAnEmptyConstruct)
{
    // The locals start at the opposite of the expected outcome, so a step that never ran fails the
    // checks below.
    const bool empty = GetParam().constructIsEmpty;
    const char* exif = GetAppStrings().ValUseExifOrientation;
    bool enabled = !empty, noteShown = empty;
    const bool accepted = Run(Steps({{WaitForDialog()},
                                     ShowPageOf("ID_CHECKBOX_USEEXIFORIENTATION"),
                                     {Do([&] {
                                          enabled = Dialog()->CheckBoxUseExifOrientation->IsEnabled();
                                          noteShown = Dialog()->StaticTextUseExifOrientation->IsShownOnScreen();
                                          // The click is only queued; Pause(200) leaves time for
                                          // it to be handled before OK is pressed.
                                          QueueClick(Dialog()->CheckBoxUseExifOrientation);
                                      }),
                                      Pause(200),
                                      Press(wxID_OK)}}),
                              empty);

    EXPECT_TRUE(accepted);
    EXPECT_EQ(enabled, empty);
    EXPECT_EQ(noteShown, !empty);
    EXPECT_EQ(GetOptionStore().UseExifOrientation(), !empty) << "the click toggles only an enabled check box";
    // With elements in the construct the disabled box ignores the click, and the option does not
    // count as changed.
    EXPECT_EQ(GetOptionStore().IsChanged(exif), empty);
}

INSTANTIATE_TEST_SUITE_P(Construct, ExifCheckBoxTest,
                         ::testing::Values(ExifCase{"Empty", true}, ExifCase{"WithElements", false}),
                         [](const ::testing::TestParamInfo<ExifCase>& info) { return std::string(info.param.name); });

// The note under "Inherit overwritten element property if exists" follows
// the check box at once, and shows from the start when the option is on.
TEST_F(OptionsDialogTest, InheritNoteFollowsItsCheckBoxAtOnce)
{
    const char* inherit = GetAppStrings().ValDropFileInheritProperty;
    // Runs once with the option off and once with it on.
    for (const long opened : {0L, 1L}) {
        SCOPED_TRACE(opened);
        SetCurrent(inherit, opened);
        // Each flag starts at the opposite of its expected value, so a step that never ran fails.
        bool shownAtOpen = !opened, shownAfterClick = !!opened, below = false;
        const bool accepted =
            Run(Steps({{WaitForDialog()},
                       ShowPageOf("ID_CHECKBOX_DROPFILEINHERITPROPERTY"),
                       {Do([&] {
                            shownAtOpen = Dialog()->StaticTextInheritProperty->IsShownOnScreen();
                            QueueClick(Dialog()->CheckBoxDropFileInheritProperty);
                        }),
                        WaitFor([&] { return Dialog()->CheckBoxDropFileInheritProperty->GetValue() != (opened != 0); }),
                        Do([&] {
                            wxStaticText* note = Dialog()->StaticTextInheritProperty;
                            shownAfterClick = note->IsShown();
                            // The note must lie between the bottom of its check box and the top of
                            // the next check box.
                            below = note->GetScreenRect().y >
                                        Dialog()->CheckBoxDropFileInheritProperty->GetScreenRect().GetBottom() &&
                                    Dialog()->CheckBoxDropFileAcceptFromOthers->GetScreenRect().y >
                                        note->GetScreenRect().GetBottom();
                        }),
                        Press(wxID_OK)}}));
        EXPECT_TRUE(accepted);
        EXPECT_EQ(shownAtOpen, opened != 0);
        EXPECT_EQ(shownAfterClick, opened == 0);
        // Position is only checked when the click made the note appear.
        if (!opened) {
            EXPECT_TRUE(below) << "the page made room for the note";
        }
        EXPECT_EQ(GetOptionStore().DropFileInheritProperty(), opened == 0);
        EXPECT_TRUE(GetOptionStore().IsChanged(inherit));
    }
}

struct ColourCase {
    const char* name;
    int answer;
};

void PrintTo(const ColourCase& c, std::ostream* os)
{
    *os << c.name;
}

class ColourSwatchTest : public OptionsDialogTest, public ::testing::WithParamInterface<ColourCase> {};

// A colour chosen and confirmed becomes the option when the options dialog
// closes with OK; a cancelled colour dialog changes nothing.
TEST_P(ColourSwatchTest, ChosenColourReachesTheOptionOnlyWhenConfirmed)
{
    const TMyAppStrings& s = GetAppStrings();
    const int answer = GetParam().answer;
    const wxColour before = GetOptionStore().BackgroundColor();
    const wxColour invalidBefore = GetOptionStore().InvalidImageColor();
    const wxColour chosen(10, 200, 30);
    wxColour openedWith;
    // TopModal is the innermost modal dialog. The cast gives null while the options dialog itself
    // is innermost, so WaitShown waits until the colour dialog has started.
    auto colourDialog = [this] { return dynamic_cast<wxColourDialog*>(m_user.TopModal()); };

    const bool accepted =
        Run(Steps({{WaitForDialog()},
                   ShowPageOf("ID_PANEL_BACKGROUNDCOLOR"),
                   {Do([this] { QueueClick(Dialog()->PanelBackgroundColor); }),
                    WaitShown([&]() -> wxWindow* { return colourDialog(); }),
                    Do([&] {
                        wxColourDialog* dialog = colourDialog();
                        openedWith = dialog->GetColourData().GetColour();
                        ChooseColour(dialog, chosen);
                        // Ends the colour dialog with the case's answer; the step after it waits
                        // until the options dialog is back on top.
                        dialog->EndModal(answer);
                    }),
                    WaitShown([this] { return Dialog(); }),
                    Press(wxID_OK)}}));

    EXPECT_TRUE(accepted);
    EXPECT_EQ(openedWith, before) << "the colour dialog starts from the swatch";
    const bool confirmed = answer == wxID_OK;
    // Only a confirmed colour reaches the store, and only for the clicked swatch.
    EXPECT_EQ(GetOptionStore().BackgroundColor(), confirmed ? chosen : before);
    EXPECT_EQ(GetOptionStore().IsChanged(s.ValBackgroundColor), confirmed);
    EXPECT_EQ(GetOptionStore().InvalidImageColor(), invalidBefore);
    EXPECT_FALSE(GetOptionStore().IsChanged(s.ValInvalidImageColor));
}

INSTANTIATE_TEST_SUITE_P(ColourDialog, ColourSwatchTest,
                         ::testing::Values(ColourCase{"Confirmed", wxID_OK}, ColourCase{"Cancelled", wxID_CANCEL}),
                         [](const ::testing::TestParamInfo<ColourCase>& info) { return std::string(info.param.name); });

// Whether the dialog ended with OK or Cancel, it opens next time on the
// pages that were in front when it closed.
TEST_F(OptionsDialogTest, ReopensOnThePagesSelectedLastTime)
{
    struct Case {
        int page, outputPage;
        wxWindowID close;
    };
    // OK and Cancel alternate, so both ways of closing must store the pages in front.
    for (const Case& c : {Case{3, 2, wxID_OK}, Case{4, 3, wxID_CANCEL}, Case{1, 1, wxID_OK}, Case{0, 0, wxID_CANCEL}}) {
        SCOPED_TRACE(testing::Message() << c.page << "," << c.outputPage);
        Run({WaitForDialog(), Do([&] {
                 Dialog()->Notebook->SetSelection(c.page);
                 Dialog()->NotebookOutput->SetSelection(c.outputPage);
             }),
             Press(c.close)});
        int page = -1, outputPage = -1;
        // The second run reads the restored pages and cancels, which stores the same selection
        // again.
        Run({WaitForDialog(), Do([&] {
                 page = Dialog()->Notebook->GetSelection();
                 outputPage = Dialog()->NotebookOutput->GetSelection();
             }),
             Press(wxID_CANCEL)});
        EXPECT_EQ(page, c.page);
        EXPECT_EQ(outputPage, c.outputPage);
    }
}

// A hand-edited settings file may hold values no control can show: the
// dialog opens on the nearest value it can show, without complaint.
TEST_F(OptionsDialogTest, StoredValuesOutOfRangeShowTheNearestChoice)
{
    const TMyAppStrings& s = GetAppStrings();
    // Out of range: 7 for a four-choice radio box, -1 for BMP, 500 above the undo maximum of 100,
    // -20 below the watch-cycle minimum of 1.
    SetCurrent(s.ValFolderPaneLocation, 7L);
    SetCurrent(s.ValBmpFormat, -1L);
    SetCurrent(s.ValUndoRedoMaximum, 500L);
    SetCurrent(s.ValThreadInterval, -20L);
    long location = -1, bmp = -1, undo = -1, interval = -1;
    Run({WaitForDialog(), Do([&] {
             location = Dialog()->RadioBoxFolderPaneLocation->GetSelection();
             bmp = Dialog()->RadioBoxBmpFormat->GetSelection();
             undo = Dialog()->SpinCtrlUndoRedoMaximum->GetValue();
             interval = Dialog()->SpinCtrlThreadInterval->GetValue();
         }),
         Press(wxID_CANCEL)});
    // The radio boxes fall back to their first choice, and the spin controls are held within
    // min..max.
    EXPECT_EQ(location, 0);
    EXPECT_EQ(bmp, 0);
    EXPECT_EQ(undo, 100);
    EXPECT_EQ(interval, 1) << "the lowest watch cycle the dialog offers";
    EXPECT_EQ(GetOptionStore().FolderPaneLocation(), 7) << "cancel keeps even a value the dialog cannot show";
}

// Options changed in the dialog reach the settings file only when the
// program ends; another instance started before that reads the old values.
TEST_F(OptionsDialogTest, ChangedOptionsReachTheSettingsFileOnlyAtExit)
{
    const TMyAppStrings& s = GetAppStrings();
    // Written straight to the settings file; the store then reports 70.
    WriteSetting(s.RegKeyOption, s.ValJpegQuality, 70L);
    WriteSetting(s.RegKeyOption, s.ValFolderPaneLocation, 2L);
    ASSERT_EQ(GetOptionStore().JpegQuality(), 70);

    ASSERT_TRUE(Run({WaitForDialog(), Do([this] {
                         Dialog()->SpinCtrlJpegQuality->SetValue(55);
                         Dialog()->RadioBoxFolderPaneLocation->SetSelection(0);
                     }),
                     Press(wxID_OK)}));
    // The store takes the new value at once, but the file still holds 70.
    ASSERT_EQ(GetOptionStore().JpegQuality(), 55);

    long stored = -1;
    ASSERT_TRUE(ReadSetting(s.RegKeyOption, s.ValJpegQuality, stored));
    EXPECT_EQ(stored, 70);
    {
        // A second store reads the file and so sees only the old values.
        TMyOptionStore second;
        EXPECT_EQ(second.JpegQuality(), 70);
        EXPECT_EQ(second.FolderPaneLocation(), 2);
    }

    // Releasing the store writes its options; the next GetOptionStore reads 55 and 0 back from the
    // file.
    ReleaseOptionStore();
    ASSERT_TRUE(ReadSetting(s.RegKeyOption, s.ValJpegQuality, stored));
    EXPECT_EQ(stored, 55);
    EXPECT_EQ(GetOptionStore().JpegQuality(), 55);
    EXPECT_EQ(GetOptionStore().FolderPaneLocation(), 0);
}

} // namespace
