/*
 * Runs the built program as a child process without DISPLAY or WAYLAND_DISPLAY and checks its
 * command line: --render, --option, --spacing, --help and --version. Each render is compared byte
 * for byte, or by RMSE for decoded formats, with what the in-process construct saves through
 * ModelSave under the same options. The shared m_dir, m_construct and m_layout come from
 * TMyConstructFixtureBase. Tests that change options in-process call ResetOptions afterwards so
 * later steps start from the defaults. Failure cases check the exit status (1 for a bad input or
 * output, 2 for a usage error), a single stderr line, and that no file was written or changed.
 */
#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/tokenzr.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>

#include "../construct/ConstructTestSupport.h"
#include "base/TMyAppStrings.h"
#include "construct/TMyLayoutDocument.h"
#include "construct/TMyRecoveryStore.h"
#include "platform/SettingsTestSupport.h"
#include "platform/TMyRegKey.h"
#include "support/TMyFormatFixtures.h"

namespace {

// Result of one child run; status stays -1 when popen fails or the child did not exit normally.
struct Outcome {
    int status = -1;
    wxString out;
    wxString err;
};

// Wraps text in POSIX single quotes so the shell takes it as one word; each embedded quote closes
// the quoting, adds an escaped quote and reopens, so it's becomes 'it'\''s'.
wxString Quoted(const wxString& text)
{
    wxString quoted = text;
    quoted.Replace("'", "'\\''");
    return "'" + quoted + "'";
}

// The program run without a display, as a script on a server would run it.
Outcome RunProgram(const TMyTempDir& dir, const wxString& arguments)
{
    // stderr goes to a file while stdout is read through the pipe, so the two streams stay apart
    // and neither blocks the other.
    const wxString errors = dir.File("stderr.txt");
    const wxString command = "env -u DISPLAY -u WAYLAND_DISPLAY " + Quoted(MOSAICOR_EXECUTABLE) + " " + arguments
                             + " 2>" + Quoted(errors);
    Outcome outcome;
    FILE* pipe = popen(command.utf8_str(), "r");
    if (!pipe)
        return outcome;
    std::string text;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, n);
    // pclose waits for the child, so the stderr file is complete before it is read below.
    const int status = pclose(pipe);
    // A child killed by a signal gets -1, which never matches an expected exit code.
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.out = wxString::FromUTF8(text);
    const std::vector<unsigned char> bytes = ReadBytes(errors);
    outcome.err = wxString::FromUTF8(std::string(bytes.begin(), bytes.end()));
    return outcome;
}

std::string ReadText(const wxString& path)
{
    const std::vector<unsigned char> bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

size_t LineCount(const wxString& text)
{
    // wxTOKEN_STRTOK drops empty tokens, so "msg\n" counts as 1 line and an empty stream as 0.
    return wxStringTokenize(text, "\n", wxTOKEN_STRTOK).size();
}

class RenderTest : public ::testing::Test, protected TMyConstructFixtureBase {
protected:
    const TMyAppStrings& S() const { return GetAppStrings(); }

    // Several sources, a turn, align flags and both kinds of trim.
    wxString MakeLayout()
    {
        // EXPECT rather than ASSERT in this helper, because gtest's ASSERT macros only work in
        // functions that return void.
        Put(WritePattern(m_dir, "a.png", 40, 30, 1), {0, 0});
        Put(WritePattern(m_dir, "b.png", 25, 35, 2), {1, 0}, TMyAlignFlags(true, false, false, true),
            TMyTrims(3, -6, 2, 5));
        Put(WritePattern(m_dir, "c.png", 30, 20, 3), {0, 1});
        // Element {0, 1} is turned and then given its own flags and trims, so the saved layout
        // covers both a turn and a non-default align setting.
        m_construct.RotateElement({0, 1}, true);
        m_construct.SetAlignTrim({0, 1}, TMyAlignFlags(false, true, false, false), TMyTrims(-4, 0, 1, 0));
        wxString error;
        const wxString path = m_dir.File("layout.mosaic");
        EXPECT_TRUE(TMyLayoutDocument::FromConstruct(m_construct, 1.0).Save(path, error)) << error;
        return path;
    }

    // The bytes "Save as..." writes for the construct with the current options.
    std::vector<unsigned char> ModelSave(const wxString& name)
    {
        // Update pulls the construct into m_layout before saving, so the expected bytes reflect
        // the construct as it is now and the options set through SetOption.
        m_layout.Update(m_construct);
        const wxString path = m_dir.File(name);
        EXPECT_TRUE(m_layout.Save(m_construct, path));
        return ReadBytes(path);
    }
};

TEST_F(RenderTest, RenderWritesTheSameBytesAsSaveAsWithoutADisplay)
{
    const wxString layout = MakeLayout();
    // Every output format the render must reproduce; the file extension alone selects the format.
    for (const char* format : {"png", "jpg", "bmp", "tif", "webp", "avif"}) {
        SCOPED_TRACE(format);
        const wxString output = m_dir.File(wxString("rendered.") + format);
        const Outcome outcome = RunProgram(m_dir, "--render " + Quoted(layout) + " " + Quoted(output));
        EXPECT_EQ(0, outcome.status) << outcome.err;
        // A clean run prints nothing on stderr, not even warnings.
        EXPECT_TRUE(outcome.err.empty()) << outcome.err;
        const std::vector<unsigned char> expected = ModelSave(wxString("saved.") + format);
        // Guards against two empty results passing the equality check below.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(expected, ReadBytes(output));
    }
}

// A render is no session: a copy left by an ended program is neither offered
// nor touched, and none is written.
TEST_F(RenderTest, RenderLeavesRecoveryCopiesAlone)
{
    const wxString layout = MakeLayout();
    const wxString state = m_dir.Path() + "/state";
    const wxString recovery = state + "/mosaicor/recovery";
    wxString error;
    // Plants a recovery copy under the test's own state directory, then records the file list and
    // the copy's bytes for comparison after the run.
    ASSERT_TRUE(TMyRecoveryStore(recovery, "4194305-1-an-earlier-boot")
                    .Write(TMyLayoutDocument::FromConstruct(m_construct, 1.0), {}, error))
        << error;
    const std::vector<wxString> left = FilesIn(recovery);
    const std::vector<unsigned char> bytes = ReadBytes(recovery + "/4194305-1-an-earlier-boot.mosaic");
    wxString oldState;
    // The child inherits this environment through popen, so pointing XDG_STATE_HOME at the temp
    // state dir lets the test observe the child's recovery directory; the old value is restored
    // right after so later tests are unaffected.
    const bool hadState = wxGetEnv("XDG_STATE_HOME", &oldState);
    wxSetEnv("XDG_STATE_HOME", state);
    const Outcome outcome = RunProgram(m_dir, "--render " + Quoted(layout) + " " + Quoted(m_dir.File("r.png")));
    if (hadState)
        wxSetEnv("XDG_STATE_HOME", oldState);
    else
        wxUnsetEnv("XDG_STATE_HOME");
    EXPECT_EQ(0, outcome.status) << outcome.err;
    EXPECT_TRUE(wxFileExists(m_dir.File("r.png")));
    EXPECT_EQ(left, FilesIn(recovery));
    EXPECT_EQ(bytes, ReadBytes(recovery + "/4194305-1-an-earlier-boot.mosaic"));
}

TEST_F(RenderTest, OptionsGivenOnTheCommandLineHoldForThatRunOnly)
{
    const wxString layout = MakeLayout();
    const wxString output = m_dir.File("q.jpg");
    const wxString background = m_dir.File("bg.png");
    // Both option spellings are exercised: "--option K=V" before --render, and "--option=K=V"
    // placed between the layout and the output.
    Outcome outcome = RunProgram(m_dir, "--option JpegQuality=35 --render " + Quoted(layout) + " " + Quoted(output));
    ASSERT_EQ(0, outcome.status) << outcome.err;
    outcome = RunProgram(m_dir, "--render " + Quoted(layout) + " --option=BackgroundColor=#102030 "
                                    + Quoted(background));
    ASSERT_EQ(0, outcome.status) << outcome.err;

    SetOption(S().ValJpegQuality, 35);
    EXPECT_EQ(ModelSave("q-saved.jpg"), ReadBytes(output));
    // JPEG quality goes back to its default before the background check, so the PNG expectation
    // differs only in background colour.
    SetOption(S().ValJpegQuality, S().DefaultJpegQuality);
    SetColourOption(S().ValBackgroundColor, wxColour(0x10, 0x20, 0x30));
    EXPECT_EQ(ModelSave("bg-saved.png"), ReadBytes(background));
    ResetOptions();

    // The next run without options uses the stored ones again.
    const wxString plain = m_dir.File("plain.jpg");
    ASSERT_EQ(0, RunProgram(m_dir, "--render " + Quoted(layout) + " " + Quoted(plain)).status);
    EXPECT_EQ(ModelSave("plain-saved.jpg"), ReadBytes(plain));
}

TEST_F(RenderTest, HelpAndVersionNeedNoDisplay)
{
    // --help and --version must succeed even though the display variables are unset.
    const Outcome help = RunProgram(m_dir, "--help");
    EXPECT_EQ(0, help.status);
    EXPECT_TRUE(help.out.Contains("--render")) << help.out;
    EXPECT_TRUE(help.out.Contains("--option")) << help.out;
    EXPECT_TRUE(help.out.Contains("--spacing")) << help.out;
    const Outcome version = RunProgram(m_dir, "--version");
    EXPECT_EQ(0, version.status);
    EXPECT_TRUE(version.out.Contains(S().Version)) << version.out;
}

TEST_F(RenderTest, FailuresExitNonZeroWithOneLineAndWriteNothing)
{
    const wxString layout = MakeLayout();
    const wxString source = m_dir.File("a.png");
    const std::vector<unsigned char> sourceBytes = ReadBytes(source);
    const wxString damaged = m_dir.File("damaged.mosaic");
    {
        // The inner block closes the file before the program reads it; the content is deliberately
        // cut off mid-element.
        wxFFile file(damaged, "w");
        file.Write(wxString("<mosaic version=\"1\" zoom=\"1\"><element column=\"x\""));
    }
    const wxString empty = m_dir.File("empty.mosaic");
    wxString error;
    // A default-constructed document saved as-is gives a layout with no elements.
    ASSERT_TRUE(TMyLayoutDocument().Save(empty, error)) << error;
    const wxString out = m_dir.File("out.png");
    struct Case {
        const char* name;
        wxString arguments;
        int status;
    };
    // Status 1 marks a failure reading the layout or writing the output; status 2 marks a rejected
    // command line.
    const Case cases[] = {
        {"missing layout", "--render " + Quoted(m_dir.File("none.mosaic")) + " " + Quoted(out), 1},
        {"damaged layout", "--render " + Quoted(damaged) + " " + Quoted(out), 1},
        {"empty layout", "--render " + Quoted(empty) + " " + Quoted(out), 1},
        {"unknown option", "--option Colour=1 --render " + Quoted(layout) + " " + Quoted(out), 2},
        {"bad option value", "--option JpegQuality=high --render " + Quoted(layout) + " " + Quoted(out), 2},
        {"colour as number", "--option BackgroundColor=12 --render " + Quoted(layout) + " " + Quoted(out), 2},
        {"unknown format", "--render " + Quoted(layout) + " " + Quoted(m_dir.File("out.xyz")), 1},
        {"unwritable output", "--render " + Quoted(layout) + " " + Quoted(m_dir.Path() + "/no/out.png"), 1},
        {"output over a source", "--render " + Quoted(layout) + " " + Quoted(source), 1},
        {"output over the layout", "--render " + Quoted(layout) + " " + Quoted(layout), 1},
        {"no output", "--render " + Quoted(layout), 2},
        {"unknown argument", "--render " + Quoted(layout) + " --frobnicate " + Quoted(out), 2},
        // Without --render too: a mistyped option never opens the window.
        {"mistyped option alone", "--frobnicate", 2},
        {"mistyped option before a layout", "--frobnicate " + Quoted(layout), 2},
        {"mistyped short option", "-x " + Quoted(layout), 2},
        {"two spacing values", "--spacing 1,2 --render " + Quoted(layout) + " " + Quoted(out), 2},
        {"four spacing values", "--spacing 1,2,3,4 --render " + Quoted(layout) + " " + Quoted(out), 2},
        {"negative gutter", "--spacing=-1,0,0 --render " + Quoted(layout) + " " + Quoted(out), 2},
        {"gutter beyond the range", "--spacing 10001,0,0 --render " + Quoted(layout) + " " + Quoted(out), 2},
        {"margin beyond int", "--spacing 0,0,4294967296 --render " + Quoted(layout) + " " + Quoted(out), 2},
        {"spacing not numbers", "--spacing a,b,c --render " + Quoted(layout) + " " + Quoted(out), 2},
        {"empty spacing", "--spacing '' --render " + Quoted(layout) + " " + Quoted(out), 2},
        {"spacing without render", "--spacing 1,2,3 " + Quoted(out), 2},
    };
    const std::vector<unsigned char> layoutBytes = ReadBytes(layout);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = RunProgram(m_dir, c.arguments);
        EXPECT_EQ(c.status, outcome.status) << outcome.err;
        // Each failure reports exactly one line on stderr.
        EXPECT_EQ(1u, LineCount(outcome.err)) << outcome.err;
        if (wxString(c.name).StartsWith("mistyped ")) {
            EXPECT_TRUE(outcome.err.Contains("usage: mosaicor")) << outcome.err;
        }
        // All cases share the path out, so a file left by any case also fails every case after it.
        EXPECT_FALSE(wxFileName::FileExists(out));
    }
    EXPECT_EQ(sourceBytes, ReadBytes(source));
    EXPECT_EQ(layoutBytes, ReadBytes(layout));
}

// The spacing given on the command line replaces the layout's for that run,
// whichever the layout has; the layout file stays as it is.
TEST_F(RenderTest, SpacingGivenOnTheCommandLineReplacesTheLayoutsForThatRun)
{
    struct Case {
        TMySpacing layout;
        const char* argument;
        TMySpacing used;
    };
    // A null argument means no --spacing is passed, so the layout's own spacing must be used;
    // "0,0,0" expects the default-constructed spacing.
    const Case cases[] = {
        {{}, "12,8,20", {12, 8, 20}},
        {{5, 6, 7}, "0,0,0", {}},
        {{5, 6, 7}, "0,9,300", {0, 9, 300}},
        {{5, 6, 7}, nullptr, {5, 6, 7}},
    };
    // MakeLayout starts from a default spacing; each case then re-saves the layout with its own
    // spacing.
    m_construct.SetSpacing(TMySpacing());
    const wxString layout = MakeLayout();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument ? c.argument : "no --spacing");
        m_construct.SetSpacing(c.layout);
        wxString error;
        ASSERT_TRUE(TMyLayoutDocument::FromConstruct(m_construct, 1.0).Save(layout, error)) << error;
        const std::vector<unsigned char> layoutBytes = ReadBytes(layout);
        const wxString output = m_dir.File("spaced.png");
        const wxString spacing = c.argument ? wxString("--spacing ") + c.argument + " " : wxString();
        const Outcome outcome = RunProgram(m_dir, spacing + "--render " + Quoted(layout) + " " + Quoted(output));
        ASSERT_EQ(0, outcome.status) << outcome.err;
        // The in-process save uses the spacing the run should have applied, not the one stored in
        // the layout.
        m_construct.SetSpacing(c.used);
        EXPECT_EQ(ModelSave("expected.png"), ReadBytes(output));
        // The override applies to the run only; the layout file must keep the bytes it was saved
        // with.
        EXPECT_EQ(layoutBytes, ReadBytes(layout));
    }
}

// Pictures the program rendered from data/examples/example.mosaic before
// layouts could hold a spacing: a format 1 layout still gives those bytes.
TEST_F(RenderTest, AFormatOneLayoutRendersTheBytesItAlwaysRenderedTo)
{
    const wxString example = wxString(MOSAICOR_SOURCE_DIR) + "/data/examples/example.mosaic";
    // Checks the example is still a format 1 file, so the test keeps covering that format.
    ASSERT_NE(std::string::npos, ReadText(example).find("<mosaic version=\"1\""));
    for (const char* format : {"png", "jpg"}) {
        SCOPED_TRACE(format);
        const wxString output = m_dir.File(wxString("example.") + format);
        const Outcome outcome = RunProgram(m_dir, "--render " + Quoted(example) + " " + Quoted(output));
        ASSERT_EQ(0, outcome.status) << outcome.err;
        const wxString golden = wxString(MOSAICOR_SOURCE_DIR) + "/tests/app/golden/example." + format;
        EXPECT_EQ(ReadBytes(golden), ReadBytes(output));
    }
}

// A red disc on a transparent 300 x 200 picture, a logo as users have them.
wxImage TransparentLogo()
{
    // Starts fully black; only the disc is painted red, so the edge and background pixels keep
    // black RGB under their alpha.
    wxImage image(300, 200, false);
    image.SetRGB(wxRect(0, 0, 300, 200), 0, 0, 0);
    image.SetAlpha();
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            const double distance = std::hypot(x - 150.0, y - 100.0);
            const bool inside = distance < 80;
            if (inside)
                image.SetRGB(x, y, 220, 20, 20);
            // A soft edge a few pixels wide, as drawing programs make them.
            image.SetAlpha(x, y, static_cast<unsigned char>(std::clamp((84 - distance) * 64, 0.0, 255.0)));
        }
    return image;
}

// The layout of one element showing `source` at full size.
wxString SingleLayout(const TMyTempDir& dir, TMyConstruct& construct, const wxString& source, const wxString& name)
{
    // Clearing first leaves exactly one element, at {0, 0}.
    construct.Clear();
    EXPECT_TRUE(construct.PutFile({false, false}, source, {0, 0})) << source;
    wxString error;
    const wxString path = dir.File(name);
    EXPECT_TRUE(TMyLayoutDocument::FromConstruct(construct, 1.0).Save(path, error)) << error;
    return path;
}

// HEIC, AVIF and WebP sources render to the picture libvips decodes from the
// same files; a turned HEIF picture as libheif turns it.
TEST_F(RenderTest, NewSourceFormatsRenderAsLibvipsDecodesThem)
{
    TMyHeifFixture heic;
    TMyHeifFixture avif;
    avif.avif = true;
    TMyHeifFixture turned;
    turned.transformation = 6;
    TMyWebpFixture webp;
    const struct {
        const char* name;
        bool written;
        // WriteHeif and WriteWebp run while the array is built, so all four sources exist before
        // the loop; the loop asserts each write succeeded.
        wxString file;
    } cases[] = {
        {"HEIC", WriteHeif(m_dir.File("s.heic"), FormatFixturePicture(), heic), "s.heic"},
        {"AVIF", WriteHeif(m_dir.File("s.avif"), FormatFixturePicture(), avif), "s.avif"},
        {"HEIC with irot", WriteHeif(m_dir.File("turned.HEIC"), FormatFixturePicture(), turned), "turned.HEIC"},
        {"WebP", WriteWebp(m_dir.File("s.webp"), FormatFixturePicture(), webp), "s.webp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.written);
        const wxString source = m_dir.File(c.file);
        const wxString layout = SingleLayout(m_dir, m_construct, source, c.file + ".mosaic");
        const wxString output = m_dir.File(c.file + ".png");
        const Outcome outcome = RunProgram(m_dir, "--render " + Quoted(layout) + " " + Quoted(output));
        ASSERT_EQ(0, outcome.status) << outcome.err;
        const wxImage oracle = VipsDecode(source, m_dir.Path());
        ASSERT_TRUE(oracle.IsOk());
        // Decoded formats are compared to libvips' own decoding within an RMSE of 0.01, not byte
        // for byte.
        EXPECT_LE(Rmse(LoadImage(output), oracle), 0.01);
    }
    // The turned picture stands upright: 48 wide, 64 high.
    EXPECT_EQ(LoadImage(m_dir.File("turned.HEIC.png")).GetSize(), wxSize(48, 64));
}

// A transparent PNG, TIFF and WebP render over the background colour, as
// libvips' flatten lays them over it; the colour under transparent pixels
// (black here) never shows.
TEST_F(RenderTest, TransparentPicturesRenderOverTheBackgroundColour)
{
    const wxImage logo = TransparentLogo();
    ASSERT_TRUE(logo.SaveFile(m_dir.File("logo.png"), wxBITMAP_TYPE_PNG));
    ASSERT_TRUE(logo.SaveFile(m_dir.File("logo.tif"), wxBITMAP_TYPE_TIFF));
    TMyWebpFixture lossless;
    lossless.lossless = true;
    // Lossless so the WebP logo carries the same pixels and alpha as the PNG and TIFF.
    ASSERT_TRUE(WriteWebp(m_dir.File("logo.webp"), logo, lossless));
    const struct {
        const char* option;
        wxColour background;
    } backgrounds[] = {{"", S().DefaultBackgroundColor}, {"--option BackgroundColor=#2050A0 ", wxColour(0x20, 0x50, 0xA0)}};
    for (const char* file : {"logo.png", "logo.tif", "logo.webp"}) {
        const wxString layout = SingleLayout(m_dir, m_construct, m_dir.File(file), wxString(file) + ".mosaic");
        for (const auto& b : backgrounds) {
            SCOPED_TRACE(wxString(file) + " " + b.option);
            const wxString output = m_dir.File("flat.png");
            const Outcome outcome = RunProgram(m_dir, wxString(b.option) + "--render " + Quoted(layout) + " " + Quoted(output));
            ASSERT_EQ(0, outcome.status) << outcome.err;
            const wxImage rendered = LoadImage(output);
            const wxImage oracle = VipsDecode(m_dir.File(file), m_dir.Path(), b.background);
            ASSERT_TRUE(oracle.IsOk());
            EXPECT_LE(Rmse(rendered, oracle), 0.01);
            // The corner is fully transparent, so it must show exactly the background; the centre
            // is opaque red.
            EXPECT_EQ(PixelAt(rendered, 0, 0), b.background);
            EXPECT_EQ(PixelAt(rendered, 150, 100), wxColour(220, 20, 20));
        }
    }
}

// The WebP and AVIF options are options of the command line like any other;
// a construct too large for WebP is refused with the reason, and the file
// that was there stays.
TEST_F(RenderTest, WebpAndAvifOptionsAndTheWebpSizeLimit)
{
    const wxString layout = MakeLayout();
    const wxString webp = m_dir.File("q.webp");
    // AVIF options must be accepted even though the output here is WebP.
    const Outcome quality = RunProgram(m_dir, "--option WebpQuality=20 --option WebpLossless=0 --option AvifSpeed=9 "
                                              "--option AvifQuality=30 --render " + Quoted(layout) + " " + Quoted(webp));
    ASSERT_EQ(0, quality.status) << quality.err;
    // Only WebpQuality is set in-process; the expected bytes come from that single change.
    SetOption(S().ValWebpQuality, 20);
    EXPECT_EQ(ModelSave("q-saved.webp"), ReadBytes(webp));
    ResetOptions();

    // 16400 pixels exceeds WebP's 16383-pixel limit on either dimension, so this construct cannot
    // be written as WebP.
    ASSERT_TRUE(FilledImage(16400, 3, *wxBLUE).SaveFile(m_dir.File("wide.png"), wxBITMAP_TYPE_PNG));
    const wxString wide = SingleLayout(m_dir, m_construct, m_dir.File("wide.png"), "wide.mosaic");
    const wxString existing = m_dir.File("existing.webp");
    {
        wxFFile file(existing, "w");
        file.Write(wxString("keep me"));
    }
    const Outcome refused = RunProgram(m_dir, "--render " + Quoted(wide) + " " + Quoted(existing));
    EXPECT_EQ(1, refused.status);
    EXPECT_EQ(1u, LineCount(refused.err)) << refused.err;
    EXPECT_TRUE(refused.err.Contains("16383")) << refused.err;
    // The refused render leaves the existing file's contents untouched.
    EXPECT_EQ(ReadBytes(existing), std::vector<unsigned char>({'k', 'e', 'e', 'p', ' ', 'm', 'e'}));
}

// Each value the options dialog could not give is refused before the layout
// is read: the layout named here does not exist, and the message is still
// the option's.
TEST_F(RenderTest, OptionValuesOutsideTheDialogsRangeAreRefusedBeforeAnythingIsRead)
{
    struct Case {
        const char* assignment;
        const char* range;
    };
    // Each value lies outside the range shown beside it; "90x" has trailing characters after a
    // valid number.
    const Case cases[] = {
        {"JpegQuality=500", "0 to 100"},
        {"JpegQuality=-3", "0 to 100"},
        {"BmpFormat=77", "0 to 5"},
        {"PngCompressionLevel=42", "0 to 9"},
        {"TiffCompression=3", "0 to 2"},
        {"UseExifOrientation=2", "0 to 1"},
        {"JpegQuality=90x", "0 to 100"},
    };
    const wxString out = m_dir.File("out.jpg");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assignment);
        // The layout does not exist, so exit status 2 with the option's message proves the option
        // was checked before the layout was read; a read failure would give 1.
        const Outcome outcome = RunProgram(m_dir, wxString("--option ") + c.assignment + " --render "
                                                      + Quoted(m_dir.File("none.mosaic")) + " " + Quoted(out));
        EXPECT_EQ(2, outcome.status) << outcome.err;
        EXPECT_EQ(1u, LineCount(outcome.err)) << outcome.err;
        // The message must name the option, the rejected value and the allowed range.
        const wxString name = wxString(c.assignment).BeforeFirst('=');
        const wxString value = wxString(c.assignment).AfterFirst('=');
        EXPECT_TRUE(outcome.err.Contains(name) && outcome.err.Contains(value) && outcome.err.Contains(c.range))
            << outcome.err;
        EXPECT_FALSE(wxFileName::FileExists(out));
    }
    // The bounds themselves are values the dialog offers.
    const wxString layout = MakeLayout();
    // Both bounds are accepted.
    EXPECT_EQ(0, RunProgram(m_dir, "--option JpegQuality=100 --render " + Quoted(layout) + " " + Quoted(out)).status);
    EXPECT_EQ(0, RunProgram(m_dir, "--option JpegQuality=0 --render " + Quoted(layout) + " " + Quoted(out)).status);
}

// A script run beside the open window must not change or race its settings.
TEST_F(RenderTest, HeadlessRunsNeverWriteTheSettingsFile)
{
    const wxString layout = MakeLayout();
    const wxString settings = TMyRegKey::GetSettingsFilePath();
    ASSERT_TRUE(wxFileName::Mkdir(wxFileName(settings).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    {
        wxFFile file(settings, "w");
        // Seeds a settings file with a stored JPEG quality, so a render without --option has a
        // non-default value to use.
        ASSERT_TRUE(file.Write(wxString("[Software/Quellvane/Mosaicor/Option]\nJpegQuality=dword:00000037\n")));
    }
    const std::vector<unsigned char> before = ReadBytes(settings);
    // Covers plain, optioned, refused and failed renders plus --help and --version; none of them
    // may rewrite the settings file.
    const wxString runs[] = {
        "--render " + Quoted(layout) + " " + Quoted(m_dir.File("plain.png")),
        "--option BackgroundColor=#102030 --option JpegQuality=20 --render " + Quoted(layout) + " "
            + Quoted(m_dir.File("options.jpg")),
        "--option JpegQuality=500 --render " + Quoted(layout) + " " + Quoted(m_dir.File("refused.jpg")),
        "--render " + Quoted(m_dir.File("none.mosaic")) + " " + Quoted(m_dir.File("failed.png")),
        "--help",
        "--version",
    };
    for (const wxString& arguments : runs) {
        SCOPED_TRACE(arguments);
        // The status is ignored here; only the settings file's bytes matter.
        RunProgram(m_dir, arguments);
        EXPECT_EQ(before, ReadBytes(settings));
    }
    // The stored quality (55) is what a render without --option uses.
    SetOption(S().ValJpegQuality, 55);
    const wxString stored = m_dir.File("stored.jpg");
    // Shows that the stored value is read even though it is never written back.
    ASSERT_EQ(0, RunProgram(m_dir, "--render " + Quoted(layout) + " " + Quoted(stored)).status);
    EXPECT_EQ(ModelSave("stored-saved.jpg"), ReadBytes(stored));
    ResetOptions();
}

TEST_F(RenderTest, TheExampleLayoutRendersWithAllItsPictures)
{
    const wxString example = wxString(MOSAICOR_SOURCE_DIR) + "/data/examples/example.mosaic";
    const std::vector<unsigned char> exampleBytes = ReadBytes(example);
    const wxString output = m_dir.File("example.png");
    const Outcome outcome = RunProgram(m_dir, "--render " + Quoted(example) + " " + Quoted(output));
    EXPECT_EQ(0, outcome.status) << outcome.err;
    // Any stderr output means a picture the example names could not be found.
    EXPECT_TRUE(outcome.err.empty()) << "every picture of the example is found: " << outcome.err;

    TMyLayoutDocument document;
    wxString error;
    ASSERT_TRUE(document.Load(example, error)) << error;
    // Loads the example in-process; a clean apply with four elements gives the model that the
    // render's bytes are compared against.
    EXPECT_TRUE(document.ApplyTo(m_construct).IsClean());
    EXPECT_EQ(4u, m_construct.GetElements().size());
    EXPECT_EQ(ModelSave("example-saved.png"), ReadBytes(output));
    // Rendering must not rewrite the example layout.
    EXPECT_EQ(exampleBytes, ReadBytes(example));
}

} // namespace
