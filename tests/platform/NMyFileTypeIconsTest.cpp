/*
 * Checks that FileTypeIcon returns a 128x128 image with a picture no larger than the system icon
 * metric, centred on a transparent square, for known extensions and for an unknown one. It also
 * checks that the image kept for an extension is returned again only for the same spelling.
 */
#include <gtest/gtest.h>
#include <wx/settings.h>

#include "platform/NMyFileTypeIcons.h"

using NMyFileTypeIcons::FileTypeIcon;

namespace {

// An alpha channel decides when present; otherwise only a mask can make a pixel transparent, so an
// image with neither counts as fully opaque.
bool IsTransparent(const wxImage& image, int x, int y)
{
    if (image.HasAlpha())
        return image.GetAlpha(x, y) == 0;
    return image.HasMask() && image.IsTransparent(x, y);
}

// The smallest rectangle holding every visible pixel.
wxRect VisibleArea(const wxImage& image)
{
    // The first visible pixel replaces the empty starting rectangle instead of being unioned with
    // it.
    wxRect area;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (!IsTransparent(image, x, y))
                area = area.IsEmpty() ? wxRect(x, y, 1, 1) : area.Union(wxRect(x, y, 1, 1));
    return area;
}

TEST(FileTypeIcon, AnIconCentredOnATransparentThumbnailSquare)
{
    const int iconSide = wxSystemSettings::GetMetric(wxSYS_ICON_X);
    // With a 32-pixel system icon, for example, the allowed box is x=48, y=48, 32 wide and 32
    // high.
    const wxRect iconBox((128 - iconSide) / 2, (128 - iconSide) / 2, iconSide, iconSide);
    for (const char* extension : {"jpg", "png", "tif", "no-such-type-here"}) {
        const wxImage icon = FileTypeIcon(extension);
        ASSERT_TRUE(icon.IsOk()) << extension;
        EXPECT_EQ(icon.GetSize(), wxSize(128, 128)) << extension;
        const wxRect visible = VisibleArea(icon);
        EXPECT_FALSE(visible.IsEmpty()) << extension;
        EXPECT_TRUE(iconBox.Contains(visible)) << extension << ": " << visible.x << "," << visible.y << " "
                                               << visible.width << "x" << visible.height;
        // Transparent corners show that the icon was padded out to the square and not stretched to
        // fill it.
        for (const wxPoint corner : {wxPoint(0, 0), wxPoint(127, 0), wxPoint(0, 127), wxPoint(127, 127)})
            EXPECT_TRUE(IsTransparent(icon, corner.x, corner.y)) << extension;
    }
}

TEST(FileTypeIcon, KeptPerExtensionAsWritten)
{
    const wxImage first = FileTypeIcon("jpeg");
    // IsSameAs compares shared image data, so this passes only if the second call hands back the
    // kept image rather than a fresh load of equal pixels.
    EXPECT_TRUE(FileTypeIcon("jpeg").IsSameAs(first));
    // The cache key is the extension as written, with no case folding, so "JPEG" gets its own
    // entry.
    EXPECT_FALSE(FileTypeIcon("JPEG").IsSameAs(first));
}

} // namespace
