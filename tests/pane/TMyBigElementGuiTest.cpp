// An element whose display picture is longer than the toolkit's drawing
// surfaces can be (32767 pixels a side) is zoomed, scrolled, dragged and
// saved on a real canvas.
#include <wx/image.h>

#include <cstring>
#include <set>

#include "base/TMyAppStrings.h"
#include "image/TMyImageData.h"
#include "pane/PaneTestSupport.h"

namespace {

// The shipped program silences toolkit assertions; here one fails the test
// instead of waiting for an answer to its dialog.
void FailOnAssert(const wxString& file, int line, const wxString& function, const wxString& condition,
                  const wxString& message)
{
    ADD_FAILURE() << "toolkit assertion " << condition << " in " << function << " at " << file << ":" << line
                  << ": " << message;
}

// Stripes of 20 pixels: a whole number of shown pixels at each zoom checked,
// and the middle pixel of a shown stripe averages that stripe alone.
constexpr int StripeLength = 20;
constexpr int LongSide = 300000;
constexpr int Stripes = LongSide / StripeLength;

struct TMyZoomCase {
    double zoom;
    int shownStripe;
};

// A picture one pixel thin and 300000 long, lying in either direction.
class BigElementGui : public PaneGuiTest, public ::testing::WithParamInterface<wxSize> {
protected:
    void SetUp() override
    {
        wxSetAssertHandler(FailOnAssert);
        PaneGuiTest::SetUp();
    }

    void TearDown() override
    {
        PaneGuiTest::TearDown();
        wxSetDefaultAssertHandler();
    }

    bool Upright() const { return GetParam().x == 1; }
    // The display point `along` the shown line and `across` from the edge it is drawn at.
    wxPoint At(int across, int along) const
    {
        return Upright() ? wxPoint(50 + across, 50 + along) : wxPoint(50 + along, 50 + across);
    }
    static int Middle(const TMyZoomCase& c, int stripe) { return stripe * c.shownStripe + c.shownStripe / 2; }

    // Scrolls the view along the line so that display point `along` is at its start.
    void ScrollAlong(int along)
    {
        int rateX = 0;
        int rateY = 0;
        Canvas()->GetScrollPixelsPerUnit(&rateX, &rateY);
        if (Upright())
            Canvas()->Scroll(0, along / rateY);
        else
            Canvas()->Scroll(along / rateX, 0);
    }

    // Expects the screen to show stripes [first, last] of the line, drawn
    // `across` from its own place, with the canvas background beside it.
    void ExpectStripesShown(const TMyZoomCase& c, int first, int last, int across = 0)
    {
        const wxImage screen = CaptureCanvas();
        ASSERT_TRUE(screen.IsOk());
        const wxRect client(screen.GetSize());
        for (int stripe = first; stripe <= last; ++stripe) {
            const wxPoint on = Canvas()->CalcScrolledPosition(At(across, Middle(c, stripe)));
            ASSERT_TRUE(client.Contains(on)) << stripe;
            EXPECT_TRUE(SameColour(screen, on, StripeColour(stripe))) << c.zoom << " stripe " << stripe;
            const wxPoint beside = Upright() ? wxPoint(1, 0) : wxPoint(0, 1);
            EXPECT_TRUE(SameColour(screen, on + beside, GetAppStrings().CanvasBackground)) << stripe;
        }
    }

    // Lifts the line at stripe `stripe`, carries it 200 pixels aside, checks
    // it is shown there, and lets it go where it cannot land.
    void DragAside(const TMyZoomCase& c, int stripe)
    {
        const wxPoint grab = At(1, Middle(c, stripe));
        const wxPoint aside = At(201, Middle(c, stripe));
        MoveTo(grab);
        Press();
        MoveInSteps(grab, aside);
        ExpectStripesShown(c, stripe - 3, stripe + 2, 200);
        Release();
    }

    static bool SamePixels(const wxImage& a, const wxImage& b)
    {
        return a.IsOk() && b.IsOk() && a.GetSize() == b.GetSize() &&
               std::memcmp(a.GetData(), b.GetData(), size_t(a.GetWidth()) * a.GetHeight() * 3) == 0;
    }
};

TEST_P(BigElementGui, ZoomedBeyondTheSurfaceLimitItPaintsScrollsDragsAndSaves)
{
    const wxImage picture = StripedPicture(GetParam(), StripeLength);
    const wxString path = m_files.File("sliver.png");
    ASSERT_TRUE(picture.SaveFile(path, wxBITMAP_TYPE_PNG));
    ASSERT_EQ(DragFileFromAnotherWindow(path, wxPoint(300, 300)).result, wxDragCopy);
    ASSERT_TRUE(Pane().FindElement({0, 0}));

    for (const TMyZoomCase& c : {TMyZoomCase{0.15, 3}, TMyZoomCase{0.5, 10}}) {
        while (Pane().GetZoom() < c.zoom - 1e-9 && Pane().CanZoomIn())
            Pane().ZoomIn();
        ASSERT_DOUBLE_EQ(Pane().GetZoom(), c.zoom);
        const int shown = Stripes * c.shownStripe;
        const TMyImageData& element = Pane().FindElement({0, 0});
        EXPECT_EQ(element.GetDisplayImage().GetSize(), Upright() ? wxSize(1, shown) : wxSize(shown, 1));
        EXPECT_EQ(CanvasExtent(), element.GetDisplayImage().GetSize() + wxSize(100, 100)) << c.zoom;

        ScrollAlong(0);
        ExpectStripesShown(c, 0, 5);
        ScrollAlong(shown);
        ExpectStripesShown(c, Stripes - 6, Stripes - 1);
        DragAside(c, Stripes - 4);
        EXPECT_EQ(ElementKeys(), (std::set<TMyElementKey>{{0, 0}})) << c.zoom;
        ExpectStripesShown(c, Stripes - 6, Stripes - 1);
    }
    EXPECT_TRUE(m_messages.messages.empty());

    const wxString out = m_files.File("out.png");
    ASSERT_TRUE(Pane().Save(out));
    EXPECT_TRUE(SamePixels(wxImage(out, wxBITMAP_TYPE_PNG), picture));
}

INSTANTIATE_TEST_SUITE_P(BothWays, BigElementGui, ::testing::Values(wxSize(1, LongSide), wxSize(LongSide, 1)),
                         [](const ::testing::TestParamInfo<wxSize>& info) {
                             return info.param.x == 1 ? std::string("Upright") : std::string("Lying");
                         });

} // namespace
