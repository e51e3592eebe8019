#include <gtest/gtest.h>
#include <wx/debug.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "base/TMyAppStrings.h"
#include "folder/FolderTestSupport.h"
#include "folder/TMyFolderPane.h"
#include "folder/TMyIconView.h"
#include "settings/TMyOptionStore.h"
#include "support/GuiTestSupport.h"
#include "support/MessageBoxRecorder.h"
#include "support/PrivateTrash.h"
#include "support/TestSupport.h"

namespace {

// What one item shows: its label and the colour in the middle of its picture.
using Shown = std::vector<std::pair<wxString, wxString>>;

const wxColour red(230, 20, 20);
const wxColour green(20, 200, 40);
const wxColour blue(30, 40, 220);
const wxColour yellow(220, 200, 30);
const wxColour purple(150, 40, 160);

wxString ColourText(const wxColour& colour)
{
    return colour.GetAsString(wxC2S_HTML_SYNTAX);
}

// The shipped program silences toolkit assertions; here one fails the test
// instead of waiting for an answer to its dialog.
void FailOnAssert(const wxString& file, int line, const wxString& function, const wxString& condition,
                  const wxString& message)
{
    ADD_FAILURE() << "toolkit assertion " << condition << " in " << function << " at " << file << ":" << line
                  << ": " << message;
}

void WritePicture(const wxString& path, const wxColour& colour)
{
    wxImage picture(8, 8);
    picture.SetRGB(wxRect(0, 0, 8, 8), colour.Red(), colour.Green(), colour.Blue());
    ASSERT_TRUE(picture.SaveFile(path, wxBITMAP_TYPE_PNG)) << path;
}

// A change made to the watched directory while its five pictures are shown,
// and what the list must show once the watch has reported it.
struct ChangeCase {
    const char* name;
    std::function<void(TMyFolderPane& pane, const TMyTempDir& dir)> change;
    Shown expected;
};

void PrintTo(const ChangeCase& c, std::ostream* out)
{
    *out << c.name;
}

// The real pane with its real watch thread on five pictures of distinct colours.
class FolderPaneAfterChange : public ::testing::TestWithParam<ChangeCase> {
protected:
    void SetUp() override
    {
        wxSetAssertHandler(FailOnAssert);
        const TMyAppStrings& s = GetAppStrings();
        // Cycles fast enough for tests, and all thumbnails in one cycle.
        GetOptionStore().SetOption(s.ValThreadInterval, 30);
        GetOptionStore().SetOption(s.ValGotImageCountMax, 1000);
        m_frame = new wxFrame(nullptr, wxID_ANY, "folder pane", wxPoint(0, 0), wxSize(820, 640));
        m_pane = std::make_unique<TMyFolderPane>(m_frame, [](bool) {}, [] {});
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        sizer->Add(m_pane->GetWindow(), 1, wxEXPAND);
        m_frame->SetSizer(sizer);
        m_frame->Show();
        m_frame->Layout();
        ASSERT_TRUE(RunEventLoopUntil([&] { return m_pane->GetList()->IsShownOnScreen(); }));
        const std::pair<const char*, wxColour> pictures[] = {
            {"a.png", red}, {"b.png", green}, {"c.png", blue}, {"d.png", yellow}, {"e.png", purple}};
        Shown all;
        for (const auto& [name, colour] : pictures) {
            WritePicture(m_dir.File(name), colour);
            all.emplace_back(name, ColourText(colour));
        }
        m_pane->SetDirectory(m_dir.Path() + "/");
        ASSERT_TRUE(WaitUntilShown(all)) << Describe(ShownNow());
    }

    void TearDown() override
    {
        m_pane.reset();
        m_frame->Destroy();
        RunEventLoopFor(20);
        wxSetDefaultAssertHandler();
    }

    // The colour in the middle of the picture the list draws for `item`: the
    // item's image index into the list's image list; "none" outside it.
    wxString ShownColour(long item) const
    {
        const wxColour shown = ::ShownColour(*m_pane->GetList(), item);
        return shown.IsOk() ? ColourText(shown) : wxString("none");
    }

    Shown ShownNow() const
    {
        Shown shown;
        for (long item = 0; item < m_pane->GetList()->GetItemCount(); ++item)
            shown.emplace_back(m_pane->GetList()->GetItemText(item), ShownColour(item));
        return shown;
    }

    // Thumbnails arrive one watch cycle after the names, so the list is
    // polled until it shows everything, within a bound a busy machine keeps.
    bool WaitUntilShown(const Shown& expected)
    {
        return RunEventLoopUntil([&] { return ShownNow() == expected; }, 15000);
    }

    static std::string Describe(const Shown& shown)
    {
        std::string text;
        for (const auto& [name, colour] : shown)
            text += " " + name.ToStdString() + "=" + colour.ToStdString();
        return text;
    }

    TMyTempDir m_dir;
    TMyMessageBoxRecorder m_boxes;
    wxFrame* m_frame = nullptr;
    std::unique_ptr<TMyFolderPane> m_pane;
};

TEST_P(FolderPaneAfterChange, EveryItemShowsTheThumbnailOfItsOwnFile)
{
    const ChangeCase& c = GetParam();
    c.change(*m_pane, m_dir);
    EXPECT_TRUE(WaitUntilShown(c.expected)) << "expected" << Describe(c.expected) << "\nshown   "
                                            << Describe(ShownNow());
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

void SelectOnly(TMyFolderPane& pane, const wxString& name)
{
    TMyIconView* list = pane.GetList();
    for (long item = 0; item < list->GetItemCount(); ++item)
        list->Select(item, list->GetItemText(item) == name);
}

// The replacing file is given a time of its own: the watch tells a changed
// file by its modification time, and two files written within the same
// millisecond would look unchanged.
void ReplaceBy(const TMyTempDir& dir, const wxString& replaced, const wxString& replacing)
{
    const wxDateTime earlier = wxFileName(dir.File(replaced)).GetModificationTime() - wxTimeSpan::Minutes(5);
    ASSERT_TRUE(wxFileName(dir.File(replacing)).SetTimes(nullptr, &earlier, nullptr));
    ASSERT_TRUE(wxRenameFile(dir.File(replacing), dir.File(replaced), true));
}

INSTANTIATE_TEST_SUITE_P(Changes, FolderPaneAfterChange, ::testing::Values(
    ChangeCase{"DeleteOne",
               [](TMyFolderPane&, const TMyTempDir& dir) { ASSERT_TRUE(wxRemoveFile(dir.File("b.png"))); },
               {{"a.png", ColourText(red)}, {"c.png", ColourText(blue)}, {"d.png", ColourText(yellow)},
                {"e.png", ColourText(purple)}}},
    ChangeCase{"DeleteFileCommand",
               [](TMyFolderPane& pane, const TMyTempDir&) {
                   SelectOnly(pane, "b.png");
                   pane.DeleteFiles();
               },
               {{"a.png", ColourText(red)}, {"c.png", ColourText(blue)}, {"d.png", ColourText(yellow)},
                {"e.png", ColourText(purple)}}},
    ChangeCase{"RenameOutside",
               [](TMyFolderPane&, const TMyTempDir& dir) {
                   ASSERT_TRUE(wxRenameFile(dir.File("c.png"), dir.File("z.png"), false));
               },
               {{"a.png", ColourText(red)}, {"b.png", ColourText(green)}, {"d.png", ColourText(yellow)},
                {"e.png", ColourText(purple)}, {"z.png", ColourText(blue)}}},
    ChangeCase{"ReplaceByAnother",
               [](TMyFolderPane&, const TMyTempDir& dir) { ReplaceBy(dir, "b.png", "c.png"); },
               {{"a.png", ColourText(red)}, {"b.png", ColourText(blue)}, {"d.png", ColourText(yellow)},
                {"e.png", ColourText(purple)}}},
    ChangeCase{"SeveralAtOnce",
               [](TMyFolderPane&, const TMyTempDir& dir) {
                   for (const char* name : {"a.png", "c.png", "e.png"})
                       ASSERT_TRUE(wxRemoveFile(dir.File(name)));
               },
               {{"b.png", ColourText(green)}, {"d.png", ColourText(yellow)}}}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

} // namespace
