// Gutters and margin on the canvas: the screen shows them where the saved
// picture has them, scaled like the pictures; clicks and drops on them; the
// grid around them; New and the options' spacing.
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include <cstdlib>
#include <vector>

#include "base/TMyAppStrings.h"
#include "construct/TMyConstruct.h"
#include "construct/TMyConstructLayout.h"
#include "image/TMyImageCache.h"
#include "image/TMyImageData.h"
#include "pane/PaneTestSupport.h"
#include "pane/TMyDrawObjBase.h"
#include "pane/TMyShowImages.h"
#include "pane/TMyShowTooltipDrawObj.h"
#include "settings/TMyOptionStore.h"

namespace {

const wxColour Red(200, 30, 30);
const wxColour Green(30, 160, 30);
const wxColour Blue(30, 30, 200);
const wxColour Yellow(220, 200, 40);
const wxColour Background(10, 20, 30);
const wxColour GridGrey(150, 150, 150);

// A stretch of one colour along a scan line: which of the known colours, and how long.
struct Run {
    int colour;
    int length;
    bool operator==(const Run& other) const { return colour == other.colour && length == other.length; }
};

void PrintTo(const Run& run, std::ostream* out)
{
    *out << run.colour << "x" << run.length;
}

// The index of the known colour `pixel` is nearest to (scaled pictures may
// be a step off), or -1 for none of them.
int Classify(const wxImage& image, const wxPoint& pixel, const std::vector<wxColour>& colours)
{
    for (size_t i = 0; i < colours.size(); ++i) {
        const wxColour& c = colours[i];
        if (std::abs(image.GetRed(pixel.x, pixel.y) - c.Red()) <= 3 &&
            std::abs(image.GetGreen(pixel.x, pixel.y) - c.Green()) <= 3 &&
            std::abs(image.GetBlue(pixel.x, pixel.y) - c.Blue()) <= 3)
            return int(i);
    }
    return -1;
}

// The runs along `length` pixels from `start` in `step` direction.
std::vector<Run> Runs(const wxImage& image, wxPoint start, const wxPoint& step, int length,
                      const std::vector<wxColour>& colours)
{
    std::vector<Run> runs;
    for (int i = 0; i < length; ++i, start += step) {
        const int colour = Classify(image, start, colours);
        if (!runs.empty() && runs.back().colour == colour)
            ++runs.back().length;
        else
            runs.push_back({colour, 1});
    }
    return runs;
}

// Each run as long as the canvas shows a length at `zoom`: pictures,
// gutters and margin alike.
std::vector<Run> Scaled(std::vector<Run> runs, double zoom)
{
    for (Run& run : runs)
        run.length = TMyImageCache::ScaledSize(wxSize(run.length, 0), zoom).x;
    return runs;
}

int Sum(const std::vector<Run>& runs)
{
    int sum = 0;
    for (const Run& run : runs)
        sum += run.length;
    return sum;
}

// Where the middle of each run of a picture colour lies (not the background's).
std::vector<int> Middles(const std::vector<Run>& runs, int background)
{
    std::vector<int> middles;
    int position = 0;
    for (const Run& run : runs) {
        if (run.colour != background)
            middles.push_back(position + run.length / 2);
        position += run.length;
    }
    return middles;
}

// Scans the saved picture through the middle of every cell, across and down,
// and expects the same runs on `screen` (the canvas's client area, the
// picture at display point (50, 50)), each scaled to `zoom`.
void ExpectSameRuns(const wxImage& saved, const wxImage& screen, double zoom, const std::vector<wxColour>& colours)
{
    const int background = 0;
    const std::vector<Run> down = Runs(saved, wxPoint(saved.GetWidth() / 4, 0), wxPoint(0, 1), saved.GetHeight(),
                                       colours);
    const std::vector<Run> across = Runs(saved, wxPoint(0, saved.GetHeight() / 4), wxPoint(1, 0), saved.GetWidth(),
                                         colours);
    const std::vector<int> savedRows = Middles(down, background);
    const std::vector<int> savedColumns = Middles(across, background);
    const std::vector<int> screenRows = Middles(Scaled(down, zoom), background);
    const std::vector<int> screenColumns = Middles(Scaled(across, zoom), background);
    ASSERT_EQ(savedRows.size(), screenRows.size());
    ASSERT_EQ(savedColumns.size(), screenColumns.size());
    const wxPoint origin(50, 50);
    for (size_t row = 0; row < savedRows.size(); ++row) {
        const std::vector<Run> expected = Scaled(
            Runs(saved, wxPoint(0, savedRows[row]), wxPoint(1, 0), saved.GetWidth(), colours), zoom);
        EXPECT_EQ(expected,
                  Runs(screen, origin + wxPoint(0, screenRows[row]), wxPoint(1, 0), Sum(expected), colours))
            << "across row " << row << " at " << zoom;
    }
    for (size_t column = 0; column < savedColumns.size(); ++column) {
        const std::vector<Run> expected = Scaled(
            Runs(saved, wxPoint(savedColumns[column], 0), wxPoint(0, 1), saved.GetHeight(), colours), zoom);
        EXPECT_EQ(expected,
                  Runs(screen, origin + wxPoint(screenColumns[column], 0), wxPoint(0, 1), Sum(expected), colours))
            << "down column " << column << " at " << zoom;
    }
}

// A canvas that paints the image pane's own picture layer over a construct
// of the test's, so that it can show any zoom.
class TMyPictureCanvas : public wxScrolledCanvas {
public:
    TMyPictureCanvas(wxWindow* parent, const TMyConstruct& construct, const TMyConstructLayout& layout)
        : wxScrolledCanvas(parent, wxID_ANY), m_layer(construct, layout)
    {
        SetBackgroundColour(GetAppStrings().CanvasBackground);
        SetScrollRate(10, 10);
    }
    void OnDraw(wxDC& dc) override { m_layer.Draw(dc); }

private:
    TMyShowImages m_layer;
};

class SpacingGui : public PaneGuiTest {
protected:
    void SetUp() override
    {
        PaneGuiTest::SetUp();
        ASSERT_TRUE(GetOptionStore().SetOption(GetAppStrings().ValBackgroundColor, Background));
    }

    // The colours a scan tells apart; the background first.
    const std::vector<wxColour> m_colours{Background, Red, Green, Blue, Yellow, GetAppStrings().CanvasBackground};
};

TEST_F(SpacingGui, TheCanvasAt25And100PercentShowsTheGuttersWhereTheSavedPictureHasThem)
{
    TMyConstruct construct;
    const std::pair<TMyElementKey, wxString> pictures[] = {
        {{0, 0}, Picture("red.png", Red, wxSize(80, 60))},
        {{1, 0}, Picture("green.png", Green, wxSize(40, 60))},
        {{0, 1}, Picture("blue.png", Blue, wxSize(80, 40))},
        {{1, 1}, Picture("yellow.png", Yellow, wxSize(40, 40))},
    };
    for (const auto& [key, path] : pictures)
        ASSERT_TRUE(construct.PutFile(TMyInsertFlags(false, false), path, key));
    construct.SetSpacing(TMySpacing{12, 8, 20});
    TMyConstructLayout layout;
    layout.Update(construct);
    const wxString savedPath = m_files.File("saved.png");
    ASSERT_TRUE(layout.Save(construct, savedPath));
    const wxImage saved(savedPath, wxBITMAP_TYPE_PNG);
    ASSERT_EQ(wxSize(20 + 80 + 12 + 40 + 20, 20 + 60 + 8 + 40 + 20), saved.GetSize());

    auto* frame = new wxFrame(nullptr, wxID_ANY, "zoom", wxPoint(0, 0), wxSize(400, 400));
    auto* canvas = new TMyPictureCanvas(frame, construct, layout);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(canvas, 1, wxEXPAND);
    frame->SetSizer(sizer);
    for (const double zoom : {1.0, 0.25}) {
        SCOPED_TRACE(zoom);
        construct.SetZoom(zoom);
        ASSERT_TRUE(RunEventLoopUntil([&] {
            for (const auto& [key, element] : construct.GetElements())
                if (element.IsDisplayPending())
                    return false;
            return true;
        }));
        layout.Update(construct);
        canvas->SetVirtualSize(layout.CanvasSize());
        canvas->Refresh();
        ASSERT_TRUE(ShowAndWaitUntilPainted(canvas));
        SyncWithXServer();
        const wxImage screen = CaptureClientArea(canvas, m_files.File("screen.png"));
        ASSERT_TRUE(screen.IsOk());
        ExpectSameRuns(saved, screen, zoom, m_colours);
        if (zoom == 1.0) {
            const wxImage shown = screen.GetSubImage(wxRect(wxPoint(50, 50), saved.GetSize()));
            EXPECT_TRUE(std::equal(shown.GetData(), shown.GetData() + saved.GetWidth() * saved.GetHeight() * 3,
                                   saved.GetData()))
                << "at 100 % the canvas shows the saved picture itself";
        }
    }
    EXPECT_TRUE(DestroyAndWaitUntilGone(frame));
}

// The image pane at its own zoom: the gutters on screen, a click on one
// selects nothing, and a file dragged from another window onto the gutter
// between two columns replaces the element left of it.
TEST_F(SpacingGui, AFileDroppedOnAGutterLandsInTheCellLeftOfIt)
{
    Build({{{0, 0}, Picture("red.png", Red)},
           {{1, 0}, Picture("green.png", Green, wxSize(500, 600))},
           {{0, 1}, Picture("blue.png", Blue, wxSize(1000, 400))},
           {{1, 1}, Picture("yellow.png", Yellow, wxSize(500, 400))}});
    const int steps = HistorySteps();
    Pane().PreviewSpacing(TMySpacing{120, 80, 200});
    Pane().EndSpacing(TMySpacing(), true);
    EXPECT_EQ(steps + 1, HistorySteps()) << "one step for the new spacing";

    // At 10 %: margin 20, column gutter 12, row gutter 8; the columns 100 and 50 wide.
    const wxRect left = wxRect(70, 70, 100, 60);
    const wxPoint gutter(left.GetRight() + 1 + 6, left.y + 30);
    Click(gutter);
    EXPECT_TRUE(Pane().GetSelection().empty()) << "a gutter is no cell";

    const wxString savedPath = m_files.File("saved.png");
    ASSERT_TRUE(Pane().Save(savedPath));
    const wxImage saved(savedPath, wxBITMAP_TYPE_PNG);
    ExpectSameRuns(saved, CaptureCanvas(), Pane().GetZoom(), m_colours);

    const wxString dropped = Picture("dropped.png", Yellow, wxSize(900, 500));
    const TMyFileDrag drag = DragFileFromAnotherWindow(dropped, gutter);
    EXPECT_TRUE(drag.started && drag.finished);
    EXPECT_EQ(dropped, Pane().FindElement({0, 0}).GetPath());
    EXPECT_EQ(ElementKeys(), (std::set<TMyElementKey>{{0, 0}, {1, 0}, {0, 1}, {1, 1}})) << "nothing inserted";
    EXPECT_TRUE(Pane().FindElement({1, 0}).GetPath().EndsWith("green.png"));
    EXPECT_EQ(Pane().GetSelection(), (std::set<TMyElementKey>{{0, 0}}));
    EXPECT_EQ((TMySpacing{120, 80, 200}), Pane().GetSpacing());
}

// An element dragged onto a gutter lands in the cell left of it or above
// it; dragged onto the margin left of the grid it starts a new first column,
// as left of the grid without a margin.
TEST_F(SpacingGui, AnElementDraggedOntoAGutterLandsInTheCellLeftOfItOrAbove)
{
    const wxString red = Picture("red.png", Red);
    const wxString green = Picture("green.png", Green, wxSize(500, 600));
    const wxString blue = Picture("blue.png", Blue, wxSize(1000, 400));
    const wxString yellow = Picture("yellow.png", Yellow, wxSize(500, 400));
    Build({{{0, 0}, red}, {{1, 0}, green}, {{0, 1}, blue}, {{1, 1}, yellow}});
    Pane().PreviewSpacing(TMySpacing{120, 80, 200});
    Pane().EndSpacing(TMySpacing(), true);
    // At 10 %: columns x 70..170 and 182..232, rows y 70..130 and 138..178.
    const wxPoint greenCentre(207, 100);
    const wxPoint blueCentre(120, 158);
    const wxPoint yellowCentre(207, 158);
    struct Case {
        const char* name;
        wxPoint from;
        wxPoint to;
        std::vector<std::pair<TMyElementKey, wxString>> result;
    };
    const Case cases[] = {
        {"onto the row gutter below red", yellowCentre, {120, 134}, {{{0, 0}, yellow}, {{1, 1}, red}}},
        {"onto the column gutter right of red", blueCentre, {176, 100}, {{{0, 0}, blue}, {{0, 1}, red}}},
        {"onto the gutter crossing", yellowCentre, {176, 134}, {{{0, 0}, yellow}, {{1, 1}, red}}},
        {"onto the margin left of the grid",
         greenCentre,
         {60, 100},
         {{{0, 0}, green}, {{1, 0}, red}, {{1, 1}, blue}, {{2, 0}, wxString()}, {{2, 1}, yellow}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int steps = HistorySteps();
        MoveTo(c.from);
        Press();
        MoveInSteps(c.from, c.to);
        Release();
        for (const auto& [key, path] : c.result)
            EXPECT_EQ(path, Pane().FindElement(key) ? Pane().FindElement(key).GetPath() : wxString())
                << key.first << "," << key.second;
        EXPECT_EQ(Pane().GetSelection(), (std::set<TMyElementKey>{{0, 0}}));
        EXPECT_EQ(steps + 1, HistorySteps());
        EXPECT_EQ((TMySpacing{120, 80, 200}), Pane().GetSpacing());
        Pane().Undo();
        EXPECT_EQ(red, Pane().FindElement({0, 0}).GetPath());
    }
}

// The tooltip names the element under the pointer where the canvas shows
// it, beside gutters and inside the margin, and nothing over them.
TEST_F(SpacingGui, TheTooltipFindsEachPictureBesideTheGutters)
{
    const wxString red = Picture("red.png", Red);
    const wxString green = Picture("green.png", Green, wxSize(500, 600));
    const wxString blue = Picture("blue.png", Blue, wxSize(1000, 400));
    const wxString yellow = Picture("yellow.png", Yellow, wxSize(500, 400));
    Build({{{0, 0}, red}, {{1, 0}, green}, {{0, 1}, blue}, {{1, 1}, yellow}});
    Pane().PreviewSpacing(TMySpacing{120, 80, 200});
    Pane().EndSpacing(TMySpacing(), true);
    ASSERT_EQ(wxPoint(0, 0), Canvas()->CalcUnscrolledPosition(wxPoint(0, 0)))
        << "client points are display points";
    auto* tooltip = dynamic_cast<TMyShowTooltip*>(Pane().FindDrawObj(KindShowTooltip));
    ASSERT_NE(tooltip, nullptr);
    // At 10 %: columns x 70..170 and 182..232, rows y 70..130 and 138..178;
    // the tip's rectangle is the picture's, one pixel in as hit tests count.
    struct Case {
        wxPoint at;
        wxString path;
        wxRect rect;
    };
    const Case cases[] = {
        {{120, 100}, red, {71, 71, 100, 60}},
        {{207, 100}, green, {183, 71, 50, 60}},
        {{120, 158}, blue, {71, 139, 100, 40}},
        {{207, 158}, yellow, {183, 139, 50, 40}},
        {{176, 100}, wxString(), {}}, // column gutter
        {{120, 134}, wxString(), {}}, // row gutter
        {{176, 134}, wxString(), {}}, // where they cross
        {{60, 100}, wxString(), {}},  // margin
        {{240, 158}, wxString(), {}}, // margin right of the grid
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        wxRect rect;
        wxString text;
        tooltip->ProvideText(c.at, rect, text);
        EXPECT_EQ(c.path, text);
        EXPECT_EQ(c.rect, rect);
    }
}

// The grid draws both sides of every cell, so each gutter shows as the space
// between two lines; the labels give the cells' output sizes and the corner
// the whole picture's.
TEST_F(SpacingGui, TheGridFramesTheCellsOnBothSidesOfEachGutter)
{
    Build({{{0, 0}, Picture("red.png", Red)}, {{1, 0}, Picture("blue.png", Blue, wxSize(700, 400))}});
    Pane().PreviewSpacing(TMySpacing{120, 0, 200});
    Pane().EndSpacing(TMySpacing(), true);
    Pane().ShowGrid(true);
    ASSERT_NE(Pane().FindDrawObj(KindShowGrid), nullptr);
    wxBitmap bitmap(Canvas()->GetVirtualSize());
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        Pane().FindDrawObj(KindShowGrid)->Draw(dc);
    }
    const wxImage grid = bitmap.ConvertToImage();
    // Cells at 70..170 and 182..252 across, 70..130 down; below the row's label.
    for (const int x : {70, 170, 182, 252})
        EXPECT_TRUE(SameColour(grid, wxPoint(x, 120), GridGrey)) << x;
    for (const int x : {69, 171, 176, 181, 253})
        EXPECT_TRUE(SameColour(grid, wxPoint(x, 120), *wxWHITE)) << x;
    for (const int y : {70, 130})
        EXPECT_TRUE(SameColour(grid, wxPoint(176, y), GridGrey)) << "the rows' lines cross the gutter at " << y;

    // A label as the grid draws it (at the rectangle's corner for a negative
    // alignment), compared inside `compared` only.
    const auto labelled = [&](const wxString& text, const wxRect& label, int align, const wxRect& compared) {
        return ShowsGridLabel(grid, text, label, align, compared, GridGrey);
    };
    const int top = wxALIGN_BOTTOM | wxALIGN_CENTRE_HORIZONTAL | wxALIGN_CENTRE_VERTICAL;
    EXPECT_TRUE(labelled("1000", wxRect(70, 0, 100, 70), top, wxRect(71, 45, 99, 25)));
    EXPECT_TRUE(labelled("700", wxRect(182, 0, 70, 70), top, wxRect(183, 45, 69, 25)));
    EXPECT_TRUE(labelled("2220Wx1000H", wxRect(0, 0, 1, 1), -1, wxRect(0, 0, 69, 20)))
        << "the whole picture, margin and gutter included";
}

// New starts from the spacing the options give a new construct; an undo
// brings the construct's own back.
TEST_F(SpacingGui, NewTakesTheSpacingOfTheOptionsAndUndoGivesTheOldOneBack)
{
    const TMyAppStrings& s = GetAppStrings();
    Build({{{0, 0}, Picture("red.png", Red)}});
    Pane().PreviewSpacing(TMySpacing{1, 2, 3});
    Pane().EndSpacing(TMySpacing(), true);
    TMyOptionStore& options = GetOptionStore();
    ASSERT_TRUE(options.SetOption(s.ValSpacingColumns, 16L));
    ASSERT_TRUE(options.SetOption(s.ValSpacingRows, 9L));
    ASSERT_TRUE(options.SetOption(s.ValSpacingMargin, 40L));
    EXPECT_EQ((TMySpacing{1, 2, 3}), Pane().GetSpacing()) << "the options are for new constructs only";

    Pane().New();
    EXPECT_EQ((TMySpacing{16, 9, 40}), Pane().GetSpacing());
    Pane().Undo();
    EXPECT_EQ((TMySpacing{1, 2, 3}), Pane().GetSpacing());
    EXPECT_TRUE(Pane().FindElement({0, 0}));
}

} // namespace
