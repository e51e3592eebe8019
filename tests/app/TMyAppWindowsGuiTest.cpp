/*
 * Checks four pieces of the application window code: the version text, the welcome box, the splash
 * screen and the partial image drawer. The version text is compared line by line with the app
 * strings and with facts about the build and the running system. A modal dialog hook catches the
 * welcome box, so no dialog waits for an answer. The splash screen is found among the top-level
 * windows, its bitmap is compared with the program icon drawn on grey, and the test then waits for
 * it to time out. DrawImagePart is fed a picture taller than any drawing surface, and any toolkit
 * assertion counts as a test failure.
 */
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/regex.h>
#include <wx/splash.h>
#include <wx/weakref.h>

#include <unistd.h>

#include <vector>

#include "app/FrameTestSupport.h"
#include "base/TMyAppUtility.h"
#include "app/TMyAppWindows.h"
#include "base/TMyCommandIcons.h"

namespace {

wxString ConfiguredLibcVersion()
{
    // Zero-filled, so the result is an empty string if confstr writes nothing; a longer version
    // string is cut short to fit the 64 bytes.
    char buffer[64] = {};
    confstr(_CS_GNU_LIBC_VERSION, buffer, sizeof buffer);
    return wxString(buffer);
}

TEST(VersionInfoTest, NamesTheRealBuildInTheBoxLayout)
{
    const TMyAppStrings& s = GetAppStrings();
    // A '\0' escape character turns off escaping, so backslashes in the text split like any other
    // character.
    const wxArrayString lines = wxSplit(VersionInfoText(), '\n', '\0');

    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], s.ProgramName);
    EXPECT_EQ(lines[1], s.Description);
    EXPECT_EQ(lines[2], s.OwnerNotice);
    EXPECT_EQ(lines[3], "");
    // On a 64-bit build this is "64bit " followed by the operating system's description.
    EXPECT_EQ(lines[4], wxString::Format("%zubit ", sizeof(void*) * 8) + wxGetOsDescription());
    EXPECT_EQ(lines[5], s.Version);
    EXPECT_EQ(lines[6], s.ReleaseDate);
    EXPECT_EQ(lines[7], "");
    // Only the first word of the compiler's version string is expected after "GCC ".
    EXPECT_EQ(lines[8], "GCC " + wxString(__VERSION__).BeforeFirst(' '));
    EXPECT_EQ(lines[9], ConfiguredLibcVersion());
    EXPECT_TRUE(lines[10].StartsWith(wxGetLibraryVersionInfo().GetVersionString() + "-GTK ")) << lines[10];
    // The toolkit line must end in a three-part version number followed by "-Unicode build".
    EXPECT_TRUE(wxRegEx("-GTK [0-9]+\\.[0-9]+\\.[0-9]+-Unicode build$").Matches(lines[10])) << lines[10];
    EXPECT_EQ(VersionInfoText().Find("Windows"), wxNOT_FOUND);
}

TEST(VersionInfoTest, ShowsItsTextInTheWelcomeBox)
{
    // Registering the hook intercepts every modal dialog; returning wxID_OK from Enter keeps the
    // dialog from showing and makes that its result. The destructor unregisters it so that later
    // tests see real dialogs again.
    struct Catcher : wxModalDialogHook {
        Catcher() { Register(); }
        ~Catcher() override { Unregister(); }
        int Enter(wxDialog* dialog) override
        {
            if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
                message = box->GetMessage();
                caption = box->GetTitle();
            }
            return wxID_OK;
        }
        void Exit(wxDialog*) override {}
        wxString message, caption;
    } catcher;

    ShowVersionInfo();

    EXPECT_EQ(catcher.caption, "Welcome to...");
    EXPECT_EQ(catcher.message, VersionInfoText());
}

// Returns the first splash screen among the top-level windows, or null if there is none.
wxSplashScreen* FindSplash()
{
    for (wxWindow* window : wxTopLevelWindows) {
        if (auto* splash = dynamic_cast<wxSplashScreen*>(window))
            return splash;
    }
    return nullptr;
}

// Both edges are inclusive, since GetBottom and GetRight are the last row and column inside the
// rectangle.
int WhitePixels(const wxImage& image, const wxRect& rect)
{
    int count = 0;
    for (int y = rect.GetTop(); y <= rect.GetBottom(); ++y)
        for (int x = rect.GetLeft(); x <= rect.GetRight(); ++x)
            count += image.GetRed(x, y) == 255 && image.GetGreen(x, y) == 255 && image.GetBlue(x, y) == 255;
    return count;
}

TEST(SplashScreenTest, ShowsTheProgramIconNameAndVersionThenGoes)
{
    wxFrame* parent = new wxFrame(nullptr, wxID_ANY, "parent", wxPoint(10, 10), wxSize(300, 300));
    parent->Show();
    CreateSplashScreen(parent);
    // The weak reference turns null once the splash screen destroys itself, which is what the wait
    // further down watches for.
    wxWeakRef<wxSplashScreen> splash(FindSplash());
    ASSERT_TRUE(splash);
    EXPECT_EQ(splash->GetParent(), parent);
    EXPECT_EQ(splash->GetTimeout(), 1000);

    const wxImage picture = splash->GetSplashWindow()->GetBitmap().ConvertToImage();
    ASSERT_EQ(picture.GetSize(), wxSize(400, 200));
    EXPECT_EQ(wxColour(picture.GetRed(5, 5), picture.GetGreen(5, 5), picture.GetBlue(5, 5)), *wxLIGHT_GREY);
    // The icon's soft edges are drawn over the splash screen's grey.
    wxBitmap iconOnGrey(96, 96, 24);
    {
        // The icon goes onto the same light grey so that its blended edges come out byte for byte
        // as the splash screen drew them.
        wxMemoryDC dc(iconOnGrey);
        dc.SetBackground(*wxLIGHT_GREY_BRUSH);
        dc.Clear();
        dc.DrawIcon(ProgramIcons().GetIcon(wxSize(96, 96)), 0, 0);
    }
    const wxImage icon = iconOnGrey.ConvertToImage();
    ASSERT_EQ(icon.GetSize(), wxSize(96, 96));
    const wxImage placed = picture.GetSubImage(wxRect(64, 32, 96, 96));
    // Compares all 96 × 96 RGB triplets of the region at (64, 32) with the icon drawn on grey.
    EXPECT_EQ(0, memcmp(placed.GetData(), icon.GetData(), 96 * 96 * 3)) << "the 96 px icon at (64, 32)";
    // Columns 160 to 335, right of the icon, must hold some white text.
    EXPECT_GT(WhitePixels(picture, wxRect(160, 32, 176, 96)), 50) << "the program name";
    EXPECT_GT(WhitePixels(picture, wxRect(32, 130, 336, 60)), 50) << "version and date";
    // The leftmost 60 columns, which end before the icon's x of 64, must contain no white at all.
    EXPECT_EQ(WhitePixels(picture, wxRect(0, 0, 60, 200)), 0);

    // The one-second timeout should destroy the splash screen while the event loop runs.
    EXPECT_TRUE(RunEventLoopUntil([&] { return !splash; })) << "the splash screen stays";
    DestroyAndWaitUntilGone(parent);
}

// A picture far longer than a drawing surface (32767 pixels a side): each
// pixel's colour names its column and row.
wxImage LongPicture()
{
    // Every pixel is set below, so the image is left uncleared here. For example, pixel (2, 39005)
    // gets red 160, green 93 and blue 152.
    wxImage image(3, 40000, false);
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            image.SetRGB(x, y, static_cast<unsigned char>(80 * x), static_cast<unsigned char>(y % 256),
                         static_cast<unsigned char>(y / 256));
    return image;
}

// Here a toolkit assertion fails the test instead of waiting for an answer to its dialog.
void FailOnAssert(const wxString& file, int line, const wxString& function, const wxString& condition,
                  const wxString& message)
{
    ADD_FAILURE() << "toolkit assertion " << condition << " in " << function << " at " << file << ":" << line
                  << ": " << message;
}

class DrawImagePartTest : public ::testing::Test {
protected:
    // Installed for each test and put back in TearDown, so other tests keep the default assertion
    // dialog.
    void SetUp() override { wxSetAssertHandler(FailOnAssert); }
    void TearDown() override { wxSetDefaultAssertHandler(); }
};

struct TMyImagePartCase {
    wxPoint origin;       // logical point shown at the DC's top left, as a scrolled window sets it
    wxRect clip;          // logical clipping region; empty for none
    wxRect expectedShown; // device pixels the part covers
};

TEST_F(DrawImagePartTest, CopiesOnlyTheSourcePixelsInsideTheClippingBox)
{
    const wxImage picture = LongPicture();
    // Placed so that its row 39000 meets the DC's top.
    const wxRect source(1, 0, 2, 40000);
    // Both cases put the image's left edge at device x 10 and its row 39000 at device row 0. The
    // first is clipped to rows and columns 5 to 24, which leaves columns 10 and 11 in rows 5 to
    // 24. The second uses logical coordinates near 39000 with no clip, so all 30 rows show.
    const std::vector<TMyImagePartCase> cases{
        {wxPoint(0, 0), wxRect(5, 5, 20, 20), wxRect(10, 5, 2, 20)},
        {wxPoint(100, 39000), wxRect(), wxRect(10, 0, 2, 30)},
    };
    for (const TMyImagePartCase& c : cases) {
        wxBitmap bitmap(30, 30);
        {
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            // Negated so that the logical point c.origin lands on device pixel (0, 0).
            dc.SetDeviceOrigin(-c.origin.x, -c.origin.y);
            if (!c.clip.IsEmpty())
                dc.SetClippingRegion(c.clip);
            // Adding c.origin cancels the device origin, so the part is placed at the same device
            // spot, (10, -39000), in both cases.
            DrawImagePart(dc, picture, source, c.origin + wxPoint(10, -39000));
        }
        const wxImage drawn = bitmap.ConvertToImage();
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x) {
                const bool shown = c.expectedShown.Contains(x, y);
                // Device (x, y) shows source (1 + x - 10, y + 39000); for example, device (11, 7)
                // shows source pixel (2, 39007).
                const wxPoint from = source.GetPosition() + wxPoint(x - 10, y + 39000);
                const wxColour expected = shown ? wxColour(picture.GetRed(from.x, from.y),
                                                           picture.GetGreen(from.x, from.y),
                                                           picture.GetBlue(from.x, from.y))
                                                : *wxWHITE;
                const wxColour found(drawn.GetRed(x, y), drawn.GetGreen(x, y), drawn.GetBlue(x, y));
                // The colours are compared as HTML strings so a failure prints readable values.
                // ASSERT ends the test at the first mismatched pixel.
                ASSERT_EQ(found.GetAsString(wxC2S_HTML_SYNTAX), expected.GetAsString(wxC2S_HTML_SYNTAX))
                    << c.origin.x << "," << c.origin.y << " at " << x << "," << y;
            }
    }
}

} // namespace
