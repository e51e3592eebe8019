// The toolbars on a display scaled by two (GDK_SCALE=2, set by this test's
// ctest entry): every tool shows its picture drawn for 32 device pixels, not
// its 16-pixel picture enlarged.
#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include <cmath>
#include <limits>

#include "app/FrameTestSupport.h"
#include "app/ToolbarOverflow.h"
#include "folder/TMyFolderPane.h"

namespace {

// The whole screen in device pixels, as a screenshot tool takes it.
wxImage Screenshot(const TMyTempDir& dir)
{
    const wxString path = dir.File("screen.png");
    EXPECT_EQ(0, wxExecute("import -window root " + path, wxEXEC_SYNC | wxEXEC_NODISABLE));
    return wxImage(path, wxBITMAP_TYPE_PNG);
}

// `picture` laid over `background`, as the toolbar draws it.
wxImage Over(const wxImage& picture, const wxColour& background)
{
    wxImage result(picture.GetSize());
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x) {
            const double a = picture.HasAlpha() ? picture.GetAlpha(x, y) / 255.0 : 1.0;
            auto mix = [a](unsigned char c, unsigned char b) {
                return static_cast<unsigned char>(std::lround(c * a + b * (1.0 - a)));
            };
            result.SetRGB(x, y, mix(picture.GetRed(x, y), background.Red()),
                          mix(picture.GetGreen(x, y), background.Green()),
                          mix(picture.GetBlue(x, y), background.Blue()));
        }
    return result;
}

// The root mean square difference of `picture` from the part of `shot` at `at`.
double Rmse(const wxImage& shot, const wxPoint& at, const wxImage& picture)
{
    double sum = 0;
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x)
            for (int c = 0; c < 3; ++c) {
                const double d = shot.GetData()[((at.y + y) * shot.GetWidth() + at.x + x) * 3 + c] -
                                 picture.GetData()[(y * picture.GetWidth() + x) * 3 + c];
                sum += d * d;
            }
    return std::sqrt(sum / (picture.GetWidth() * picture.GetHeight() * 3));
}

// The smallest difference of `picture` from any place of `area` in `shot`.
double BestMatch(const wxImage& shot, const wxRect& area, const wxImage& picture)
{
    double best = std::numeric_limits<double>::max();
    for (int y = area.y; y + picture.GetHeight() <= area.GetBottom() + 1; ++y)
        for (int x = area.x; x + picture.GetWidth() <= area.GetRight() + 1; ++x)
            best = std::min(best, Rmse(shot, wxPoint(x, y), picture));
    return best;
}

class HiDpiTest : public TMyCommandSession {};

TEST_F(HiDpiTest, EveryToolShowsItsPictureAtFullResolution)
{
    MosaicorFrame& frame = StartFrame();
    ASSERT_EQ(2.0, frame.GetContentScaleFactor()) << "run with GDK_SCALE=2";
    // Enabled, every tool shows its picture as drawn, not greyed.
    for (size_t command = 0; command < CmdCountWithLayouts; ++command)
        frame.GetCommand(TMyCommandIndex(command)).SetEnabled(true);
    ASSERT_TRUE(SettleWindows());
    const wxImage shot = Screenshot(m_home);
    ASSERT_TRUE(shot.IsOk());

    for (wxToolBar* toolbar : {frame.GetToolBar(), frame.GetFolderPane().GetToolBar()}) {
        for (size_t position = 0; position < toolbar->GetToolsCount(); ++position) {
            const wxToolBarToolBase* tool = toolbar->GetToolByPos(int(position));
            if (tool->IsSeparator() || tool->IsStretchableSpace())
                continue;
            SCOPED_TRACE(tool->GetShortHelp().ToStdString());
            const wxRect logical = ToolScreenRect(toolbar, int(position));
            ASSERT_FALSE(logical.IsEmpty()) << "the tool is not in its bar";
            const wxRect device(logical.GetPosition() * 2, logical.GetSize() * 2);
            const wxColour background(shot.GetRed(device.x + 1, device.y + 1),
                                      shot.GetGreen(device.x + 1, device.y + 1),
                                      shot.GetBlue(device.x + 1, device.y + 1));
            const wxBitmapBundle& icon = tool->GetNormalBitmapBundle();
            const wxImage sharp = Over(icon.GetBitmap(wxSize(32, 32)).ConvertToImage(), background);
            const wxImage enlarged = Over(icon.GetBitmap(wxSize(16, 16)).ConvertToImage(), background)
                                         .Scale(32, 32, wxIMAGE_QUALITY_NEAREST);
            ASSERT_GT(Rmse(sharp, wxPoint(0, 0), enlarged), 5.0) << "the 32-pixel picture has no more detail";
            EXPECT_LT(BestMatch(shot, device, sharp), 3.0) << "the 32-pixel picture is not on the screen";
            EXPECT_GT(BestMatch(shot, device, enlarged), 5.0) << "the screen shows the enlarged 16-pixel picture";
        }
    }
}

// A disabled tool keeps the toolkit's greyed look of its picture.
TEST_F(HiDpiTest, ADisabledToolIsGreyed)
{
    MosaicorFrame& frame = StartFrame();
    wxToolBar* toolbar = frame.GetToolBar();
    const wxToolBarToolBase* tool = frame.GetCommand(CmdUndo).GetTool();
    const int position = toolbar->GetToolPos(tool->GetId());
    auto toolShot = [&] {
        EXPECT_TRUE(SettleWindows());
        const wxRect logical = ToolScreenRect(toolbar, position);
        return Screenshot(m_home).GetSubImage(wxRect(logical.GetPosition() * 2, logical.GetSize() * 2));
    };
    frame.GetCommand(CmdUndo).SetEnabled(true);
    const wxImage enabled = toolShot();
    frame.GetCommand(CmdUndo).SetEnabled(false);
    const wxImage disabled = toolShot();
    ASSERT_EQ(enabled.GetSize(), disabled.GetSize());
    // Greyed: every pixel lies closer to the background than where it is enabled.
    double enabledSpread = 0;
    double disabledSpread = 0;
    const unsigned char* background = enabled.GetData();
    for (int i = 0; i < enabled.GetWidth() * enabled.GetHeight() * 3; ++i) {
        enabledSpread += std::abs(enabled.GetData()[i] - background[i % 3]);
        disabledSpread += std::abs(disabled.GetData()[i] - background[i % 3]);
    }
    EXPECT_GT(enabledSpread, 0);
    EXPECT_LT(disabledSpread, enabledSpread * 0.8);
}

} // namespace
