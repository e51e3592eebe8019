/*
 * Builds TMyFilePropertiesDialog for files of several formats and checks its title and the name,
 * folder, size, modified, picture size and format labels. It also checks that pressing the Close
 * button of the modeless dialog ends with the dialog gone from the top-level windows. Fixture
 * pictures come from encoder helpers; HEIF and WebP are written to a temporary file and read back
 * as bytes.
 */
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/stattext.h>

#include "image/ImageTestSupport.h"
#include "platform/TMyFilePropertiesDialog.h"
#include "support/GuiTestSupport.h"
#include "support/TMyFormatFixtures.h"
#include "support/TestSupport.h"

namespace {

// Only the digits are compared, so grouping separators in the formatted size do not affect the
// test.
wxString Digits(const wxString& text)
{
    wxString digits;
    for (const wxUniChar c : text)
        if (wxIsdigit(c))
            digits += c;
    return digits;
}

// A HEIF file of `picture` turned by its own transformation.
TMyBytes HeifBytes(const TMyTempDir& dir, const wxImage& picture, int transformation)
{
    // Written to disk and read back so that the case table below can hold plain bytes like the
    // other formats.
    TMyHeifFixture how;
    how.transformation = transformation;
    const wxString path = dir.File("fixture.heic");
    EXPECT_TRUE(WriteHeif(path, picture, how));
    return ReadBytes(path);
}

TMyBytes WebpBytes(const TMyTempDir& dir, const wxImage& picture)
{
    const wxString path = dir.File("fixture.webp");
    EXPECT_TRUE(WriteWebp(path, picture));
    return ReadBytes(path);
}

struct Expected {
    const char* name;
    TMyBytes bytes;
    const char* pictureSize;
    const char* format;
};

TEST(FilePropertiesDialog, ShowsTheFileAndItsUprightPicture)
{
    TMyTempDir dir;
    TMyExifLayout turned;
    // With orientation 6 set, the expected picture size has its width and height swapped, because
    // the dialog reports the upright picture.
    turned.orientation = 6;
    const TMyBytes jpeg = Encode(BlockPicture(4, 2, 10), wxBITMAP_TYPE_JPEG);
    const std::vector<Expected> cases = {
        {"turned.jpg", InsertSegments(jpeg, 0, {ExifSegment(turned)}), "20Wx40H", "JPEG file"},
        {"plain.png", Encode(BlockPicture(7, 5, 1), wxBITMAP_TYPE_PNG), "7Wx5H", "PNG file"},
        {"noise.jpg", TMyBytes(1500, 'x'), "Unknown size", "Not a readable picture"},
        {"turned.heic", HeifBytes(dir, BlockPicture(4, 2, 10), 6), "20Wx40H", "HEIF file"},
        {"plain.webp", WebpBytes(dir, BlockPicture(7, 5, 1)), "7Wx5H", "WebP file"},
    };
    wxFrame frame(nullptr, wxID_ANY, "owner");
    for (const Expected& c : cases) {
        const wxString path = dir.File(c.name);
        ASSERT_TRUE(WriteBytes(path, c.bytes));
        // A fixed modification time lets the label be compared with the same time formatted by
        // wxDateTime's default format.
        const wxDateTime when(3, wxDateTime::Mar, 2015, 4, 5, 6);
        ASSERT_TRUE(wxFileName(path).SetTimes(nullptr, &when, nullptr));

        // Created with new and ended with Destroy, as wxWidgets top-level windows are deleted by
        // the framework.
        auto* dialog = new TMyFilePropertiesDialog(&frame, path);

        EXPECT_EQ(dialog->GetTitle(), wxString(c.name) + " Properties");
        EXPECT_EQ(dialog->name->GetLabel(), c.name);
        // The folder label is the directory with a trailing slash.
        EXPECT_EQ(dialog->folder->GetLabel(), dir.Path() + "/");
        EXPECT_TRUE(dialog->size->GetLabel().EndsWith(" bytes")) << dialog->size->GetLabel();
        EXPECT_EQ(Digits(dialog->size->GetLabel()), wxString::Format("%zu", c.bytes.size()));
        EXPECT_EQ(dialog->modified->GetLabel(), when.Format());
        EXPECT_EQ(dialog->pictureSize->GetLabel(), c.pictureSize);
        EXPECT_EQ(dialog->format->GetLabel(), c.format);
        dialog->Destroy();
    }
}

// Modeless: closing takes the dialog away for good.
TEST(FilePropertiesDialog, TheCloseButtonDestroysIt)
{
    TMyTempDir dir;
    ASSERT_TRUE(WriteBytes(dir.File("a.png"), Encode(BlockPicture(2, 2, 3), wxBITMAP_TYPE_PNG)));
    wxFrame frame(nullptr, wxID_ANY, "owner");
    frame.Show();
    auto* dialog = new TMyFilePropertiesDialog(&frame, dir.File("a.png"));
    dialog->Show();
    auto* close = dynamic_cast<wxButton*>(dialog->FindWindow(wxID_CLOSE));
    ASSERT_NE(close, nullptr);

    // The click is delivered straight to the button's handler, so no real input is needed.
    wxCommandEvent click(wxEVT_BUTTON, wxID_CLOSE);
    click.SetEventObject(close);
    close->GetEventHandler()->ProcessEvent(click);

    // Destroying a top-level window may be deferred until the event loop runs, so the loop is
    // pumped until the dialog leaves wxTopLevelWindows.
    EXPECT_TRUE(RunEventLoopUntil([&] { return wxTopLevelWindows.Find(dialog) == nullptr; }));
}

} // namespace
