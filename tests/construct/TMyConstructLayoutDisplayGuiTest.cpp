/*
 * Draws the laid-out construct into a memory bitmap and compares its pixels with the pattern
 * pictures, the background colour option and the canvas colour. Draw updates the layout first,
 * because the bitmap takes its size from CanvasSize. Mismatches then checks a rectangle pixel by
 * pixel against an expectation function.
 */
#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include "ConstructTestSupport.h"
#include "base/TMyAppStrings.h"

namespace {

using Key = TMyElementKey;

class DisplayTest : public ::testing::Test, protected TMyConstructFixtureBase {
protected:
    // Draws the construct on a canvas-coloured bitmap the size of the canvas.
    wxImage Draw()
    {
        m_layout.Update(m_construct);
        wxBitmap bitmap(m_layout.CanvasSize(), 24);
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(m_canvas));
        dc.Clear();
        m_layout.DrawDisplay(dc, m_construct);
        // Deselecting the bitmap ends the drawing on it before it is converted to an image.
        dc.SelectObject(wxNullBitmap);
        return bitmap.ConvertToImage();
    }

    // Counts pixels of `rect` in `drawn` that differ from `expected(x, y)`.
    template <class Expected>
    int Mismatches(const wxImage& drawn, const wxRect& rect, Expected expected)
    {
        int wrong = 0;
        // Counting goes on over every pixel, but only the first four mismatches are reported as
        // failures, so one wrong area does not flood the output.
        for (int y = rect.y; y < rect.y + rect.height; ++y)
            for (int x = rect.x; x < rect.x + rect.width; ++x)
                if (PixelAt(drawn, x, y) != expected(x, y) && ++wrong < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << ::testing::PrintToString(PixelAt(drawn, x, y))
                                  << ", not " << ::testing::PrintToString(expected(x, y));
        return wrong;
    }

    const wxColour m_canvas{255, 255, 255};
    const wxColour m_background{10, 20, 30};
};

TEST_F(DisplayTest, DrawsTrimmedElementsOnTheBackgroundInsideTheMargin)
{
    SetColourOption(GetAppStrings().ValBackgroundColor, m_background);
    // Column 0: 34 wide from the first element; the second is 20 x 10 and west-aligned.
    Put(WritePattern(m_dir, "a.png", 40, 30, 1), {0, 0}, TMyAlignFlags(), TMyTrims(3, 0, 5, 6));
    Put(WritePattern(m_dir, "b.png", 20, 10, 2), {0, 1}, TMyAlignFlags(false, false, false, true),
        TMyTrims(-4, 0, 0, 0));
    const wxImage drawn = Draw();
    // Column 0 is 40 - 0 - 6 = 34 wide and row 0 is 30 - 3 - 5 = 22 high. Row 1 is 10 + 4 = 14
    // high, because the negative north trim adds four rows. The canvas adds a 50-pixel margin on
    // every side.
    ASSERT_EQ(wxSize(50 + 34 + 50, 50 + 22 + 14 + 50), drawn.GetSize());

    const wxRect grid(50, 50, 34, 36);
    // Inside the grid the expectation is the drawn pixel itself, so only the margin is tested
    // here.
    EXPECT_EQ(0, Mismatches(drawn, wxRect(wxPoint(0, 0), drawn.GetSize()), [&](int x, int y) {
                  return grid.Contains(x, y) ? PixelAt(drawn, x, y) : m_canvas;
              })) << "the margin keeps the canvas colour";
    // Row 0 shows picture a with its west trim of 6 and north trim of 3 cut away.
    EXPECT_EQ(0, Mismatches(drawn, wxRect(50, 50, 34, 22),
                            [](int x, int y) { return PatternColour(x - 50 + 6, y - 50 + 3, 1); }));
    // Row 1 (14 high): 4 background rows, then the picture from x 50; the rest of the cell is background.
    const wxRect picture(50, 72 + 4, 20, 10);
    EXPECT_EQ(0, Mismatches(drawn, wxRect(50, 72, 34, 14), [&](int x, int y) {
                  return picture.Contains(x, y) ? PatternColour(x - picture.x, y - picture.y, 2) : m_background;
              }));
}

TEST_F(DisplayTest, TrimsAreScaledToTheDisplayZoom)
{
    Put(WritePattern(m_dir, "a.png", 40, 30, 1), {0, 0}, TMyAlignFlags(), TMyTrims(3, 4, 5, 7));
    m_construct.SetZoom(0.5);
    const wxImage drawn = Draw();
    const TMyImageData& element = m_construct.FindElement({0, 0});
    // 20 x 15 on screen; trims int(3 * 0.5) = 1, int(4 * 0.5) = 2, int(5 * 0.5) = 2, int(7 * 0.5) = 3.
    ASSERT_EQ(20 - 2 - 3, element.GetDisplayTrimmedWidth());
    ASSERT_EQ(15 - 1 - 2, element.GetDisplayTrimmedHeight());
    const wxImage& display = element.GetDisplayImage();
    // The expected pixels come from the element's scaled display image, offset by the display west
    // trim 3 and north trim 1.
    EXPECT_EQ(0, Mismatches(drawn, wxRect(50, 50, 15, 12),
                            [&](int x, int y) { return PixelAt(display, x - 50 + 3, y - 50 + 1); }));
}

TEST_F(DisplayTest, AnEmptyConstructDrawsNothing)
{
    const wxImage drawn = Draw();
    EXPECT_EQ(0, Mismatches(drawn, wxRect(wxPoint(0, 0), drawn.GetSize()), [&](int, int) { return m_canvas; }));
}

} // namespace
