/*
 * Tests two helpers. ExtractFilterExtensions should return the set of extensions named in the
 * pattern fields of a file dialog wildcard. FixSizeFormat should leave format text unchanged,
 * while formatting with size_t arguments still gives the right numbers.
 */
#include <gtest/gtest.h>

#include "base/TMyAppUtility.h"

namespace {

struct ExtensionCase {
    const char* wildcard;
    std::set<wxString> expected;
};

class ExtractFilterExtensionsTest : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(ExtractFilterExtensionsTest, TakesEveryPatternExactlyAsWritten)
{
    EXPECT_EQ(ExtractFilterExtensions(GetParam().wildcard), GetParam().expected);
}

// Extensions keep their case, and a space after a semicolon is dropped. Text without a bar yields
// nothing, even when it contains "*.jpg". Duplicates collapse in the set. Patterns without a
// concrete extension ("*.*", "*") add nothing.
INSTANTIATE_TEST_SUITE_P(Wildcards, ExtractFilterExtensionsTest, ::testing::Values(
    ExtensionCase{"JPEG image (*.jpg;*.jpeg)|*.jpg;*.jpeg|Bitmap image (*.bmp)|*.bmp|"
                  "TIFF image (*.tif;*.tiff)|*.tif;*.tiff|PNG image (*.png)|*.png",
                  {"bmp", "jpeg", "jpg", "png", "tif", "tiff"}},
    ExtensionCase{"JPEG (*.JPG)|*.JPG; *.jpg|PNG|*.PNG", {"JPG", "jpg", "PNG"}},
    ExtensionCase{"no bar at all *.jpg", {}},
    ExtensionCase{"Last entry without bar|*.png", {"png"}},
    ExtensionCase{"Duplicates|*.png;*.png|Again|*.png", {"png"}},
    ExtensionCase{"Any file|*.*|Dotless|*", {}}));

TEST(FixSizeFormatTest, KeepsEveryTextButTheSizeConversion)
{
    EXPECT_EQ(FixSizeFormat("%zu elements are selected"), "%zu elements are selected");
    EXPECT_EQ(FixSizeFormat("%d and %s stay"), "%d and %s stay");
    // Formatting 3 and 12 through the fixed format must print the numbers, not garbage, for size_t
    // arguments.
    EXPECT_EQ(wxString::Format(FixSizeFormat("%zu of %zu"), size_t(3), size_t(12)), "3 of 12");
}

} // namespace
