/*
 * Checks the texts GetAppStrings returns when no translation catalog is loaded. It covers the size
 * of the command table, some labels and help texts, and how the title and status formats read once
 * their arguments are filled in. It also checks the image extension sets derived from the open and
 * save wildcards.
 */
#include <gtest/gtest.h>

#include "base/TMyAppStrings.h"
#include "base/TMyAppUtility.h"

namespace {

TEST(TMyAppStringsTest, EnglishTextsAreTheSourceTextsWithoutACatalog)
{
    const TMyAppStrings& s = GetAppStrings();
    // The command table must hold one entry per command id, up to CmdCountWithLayouts, so indexing
    // by any of these ids is in range.
    ASSERT_EQ(s.Commands.size(), size_t(CmdCountWithLayouts));
    EXPECT_EQ(s.Commands[CmdOpenLayout].label, "Open &layout...");
    EXPECT_EQ(s.Commands[CmdSaveLayout].label, "Save la&yout...");
    EXPECT_EQ(s.Commands[CmdSpacing].label, "&Spacing...");
    EXPECT_EQ(s.Commands[CmdSave].help, "Save cocnstruct to file");
    EXPECT_EQ(s.Commands[CmdSaveAs].help, "Save cocnstruct to file under a different name");
    EXPECT_EQ(s.Commands[CmdExit].label, "E&xit");
    // Selecting all files and selecting all elements share one label.
    EXPECT_EQ(s.Commands[CmdSelectAllFiles].label, s.Commands[CmdSelectAllElements].label);
    EXPECT_EQ(s.MsgConstructNotSaved, "Construct has not been saved after last modification.\nContinue?");
}

TEST(TMyAppStringsTest, ModifiedTitleDiffersOnlyByLeadingStar)
{
    const TMyAppStrings& s = GetAppStrings();
    // The modified title is built by prefixing a star, so both titles take the same arguments.
    EXPECT_EQ(s.TitleFormatModified, "*" + s.TitleFormat);
    EXPECT_EQ(wxString::Format(s.TitleFormat, "Untitled", 10.0), "Untitled - Mosaicor [10%]");
}

TEST(TMyAppStringsTest, SizeFormatsFormatSizeValues)
{
    const TMyAppStrings& s = GetAppStrings();
    // The count is passed as size_t, so the format's size conversion must match that type on this
    // platform.
    EXPECT_EQ(wxString::Format(s.StatusSelectionCountFormat, size_t(5)), "5 elements are selected");
    // Thirteen arguments, in this order: row and column, width and height, a character, a side
    // name, three width numbers, three height numbers, and the path.
    EXPECT_EQ(wxString::Format(s.StatusElementFormat, size_t(1), size_t(2), size_t(30), size_t(40), wchar_t('E'),
                               "NW", 30, -1, 2, 40, 0, -3, "/a.png"),
              "[1,2]:30Wx40H | E:NW:(30W-1+2)x(40H+0-3) | /a.png");
}

// The extensions of the formats written and of those only read.
TEST(TMyAppStringsTest, ImageExtensionsComeFromTheWildcards)
{
    // The read-only formats (heic, heif) are included here, so this set covers everything that can
    // be opened.
    const std::set<wxString> expected{"avif", "bmp", "heic", "heif", "jpeg", "jpg", "png", "tif", "tiff", "webp"};
    EXPECT_EQ(GetAppStrings().ImageExtensions, expected);
    // The save dialog offers only what is written: HEIC and HEIF are read only.
    EXPECT_EQ(ExtractFilterExtensions(GetAppStrings().SaveWildcard),
              (std::set<wxString>{"avif", "bmp", "jpeg", "jpg", "png", "tif", "tiff", "webp"}));
}

} // namespace
