/*
 * Tests the layout document: a construct is saved with TMyLayoutDocument::FromConstruct and Save,
 * read back with Load, and put into another construct with ApplyTo, whose report lists missing
 * sources and clamped trims. The fixture's Make helpers fill m_construct through Put with pattern
 * pictures written into m_dir. RoundTrip runs the save, load and apply in that order, and Picture
 * renders a construct to a file and loads it, so two constructs can be compared pixel by pixel.
 * Other tests write layout text by hand to check which damaged files Load refuses, how spacing
 * picks the format number, and that neither saving nor opening touches the source files.
 */
#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include <unistd.h>

#include <cstring>
#include <functional>

#include "ConstructTestSupport.h"
#include "base/TMyAppStrings.h"
#include "construct/TMyLayoutDocument.h"

namespace {

using Key = TMyElementKey;

// Compares the RGB bytes only, three per pixel, so alpha is ignored. The size check comes first,
// so memcmp never reads past the smaller picture, and a picture that failed to load on either side
// makes the result false.
bool SamePixels(const wxImage& a, const wxImage& b)
{
    return a.IsOk() && b.IsOk() && a.GetSize() == b.GetSize()
           && std::memcmp(a.GetData(), b.GetData(), size_t(a.GetWidth()) * a.GetHeight() * 3) == 0;
}

// Writes the bytes exactly as given, in binary mode. A failed ASSERT here returns only from this
// helper, so the test itself carries on.
void WriteText(const wxString& path, const std::string& text)
{
    wxFFile file(path, "wb");
    ASSERT_TRUE(file.IsOpened()) << path;
    ASSERT_TRUE(file.Write(text.data(), text.size()) == text.size());
}

std::string ReadText(const wxString& path)
{
    const std::vector<unsigned char> bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Builds a spacing element from raw attribute text without checking it, so damaged values such as
// Spacing("0", "0", "wide") can be written as easily as good ones.
std::string Spacing(const std::string& columns, const std::string& rows, const std::string& margin)
{
    return "<spacing columns=\"" + columns + "\" rows=\"" + rows + "\" margin=\"" + margin + "\"/>\n";
}

// Each of the low four bits of bits goes to one argument in order, so 9 sets the first and fourth
// and 6 the second and third.
TMyAlignFlags FlagsOf(int bits)
{
    return TMyAlignFlags(bits & 1, bits & 2, bits & 4, bits & 8);
}

class LayoutDocumentTest : public ::testing::Test, protected TMyConstructFixtureBase {
protected:
    const TMyAppStrings& S() const { return GetAppStrings(); }

    // The picture of `construct` written to `name` by the construct's own save.
    wxImage Picture(const TMyConstruct& construct, const wxString& name)
    {
        // A fresh layout is updated from construct, so the result does not depend on m_layout. The
        // loop over png, bmp, tif and jpg names relies on the extension of name choosing the
        // written format.
        TMyConstructLayout layout;
        layout.Update(construct);
        const wxString path = m_dir.File(name);
        EXPECT_TRUE(layout.Save(construct, path)) << path;
        return LoadImage(path);
    }

    // Saves m_construct as a layout and opens it into `reopened`.
    TMyLayoutOpenReport RoundTrip(const wxString& layoutName, TMyConstruct& reopened)
    {
        wxString error;
        const wxString path = m_dir.File(layoutName);
        // Zoom 1.0 is stored, and reopened is given the same zoom before ApplyTo. The returned
        // report is what callers check for missing and clamped sources.
        EXPECT_TRUE(TMyLayoutDocument::FromConstruct(m_construct, 1.0).Save(path, error)) << error;
        TMyLayoutDocument document;
        EXPECT_TRUE(document.Load(path, error)) << error;
        reopened.SetZoom(1.0);
        return document.ApplyTo(reopened);
    }

public:
    // Constructs for the round trip table.
    void MakeRotations()
    {
        // Index turns 0 to 3 lands at column turns % 2 and row turns / 2, so 3 goes to (1, 1).
        // Each picture is turned as many times as its index and gets a distinct pattern seed.
        for (int turns = 0; turns < 4; ++turns) {
            const Key key(turns % 2, turns / 2);
            Put(WritePattern(m_dir, wxString::Format("r%d.png", turns), 30, 20, 10 + turns), key);
            for (int i = 0; i < turns; ++i)
                m_construct.RotateElement(key, true);
        }
    }

    // Every combination of align flags on a small picture in a large cell.
    void MakeAlignFlags()
    {
        const wxString big = WritePattern(m_dir, "big.png", 30, 30, 1);
        const wxString small = WritePattern(m_dir, "small.png", 10, 6, 2);
        // Row bits holds the small picture with the align flags made from bits, so all sixteen
        // combinations appear, each beside a 30 by 30 picture in column 0. The 30 by 4 picture is
        // placed below all of them, in row 16 of column 1.
        for (int bits = 0; bits < 16; ++bits) {
            Put(big, {0, std::uint64_t(bits)});
            Put(small, {1, std::uint64_t(bits)}, FlagsOf(bits), TMyTrims());
        }
        Put(WritePattern(m_dir, "wide.png", 30, 4, 3), {1, 16});
    }

    void MakeTrims()
    {
        // Trims are given north, east, south, west and mix cuts with negative values. t3's west
        // trim of -500 and east of 19 - 500 = -481 sit at and near the lowest value a layout
        // keeps, as the clamp test below shows with -501 becoming -500.
        Put(WritePattern(m_dir, "t1.png", 40, 30, 4), {0, 0}, FlagsOf(0), TMyTrims(-12, 5, 3, -7));
        Put(WritePattern(m_dir, "t2.png", 25, 35, 5), {1, 0}, FlagsOf(9), TMyTrims(4, -20, -3, 6));
        Put(WritePattern(m_dir, "t3.png", 20, 20, 6), {0, 1}, FlagsOf(6), TMyTrims(0, 19 - 500, 0, -500));
    }

    // Splits leave halves of one source with grown trims, and a column that
    // only west-aligned narrow pictures leave empty.
    void MakeSplitsAndGaps()
    {
        Put(WritePattern(m_dir, "s1.png", 60, 40, 7), {0, 0});
        Put(WritePattern(m_dir, "s2.png", 50, 30, 8), {0, 1}, FlagsOf(8), TMyTrims());
        Put(WritePattern(m_dir, "s3.png", 10, 50, 9), {1, 0}, FlagsOf(8), TMyTrims());
        Put(WritePattern(m_dir, "s4.png", 20, 20, 10), {2, 0});
        Put(WritePattern(m_dir, "s5.png", 20, 20, 11), {2, 1});
        // Before the splits the highest column is 2, so the erase of {4, 1} must come after them:
        // that key names a cell of the grid the three splits leave.
        m_construct.SplitColumn(0, 60, 7);
        m_construct.SplitRow(0, 50, -4);
        m_construct.SplitColumn(2, 10, 4);
        m_construct.EraseElement({4, 1});
    }

    // The second picture's file is gone after it was placed.
    void MakeMissing()
    {
        // The file is removed after Put, so the saved layout holds the placement values of a
        // source that no longer exists, and reopening it must report that path as missing.
        Put(WritePattern(m_dir, "m1.png", 20, 30, 12), {0, 0});
        const wxString gone = WritePattern(m_dir, "m2.png", 25, 15, 13);
        Put(gone, {1, 0}, FlagsOf(1), TMyTrims(2, 3, 1, -4));
        m_construct.RotateElement({1, 0}, false);
        ASSERT_TRUE(wxRemoveFile(gone));
        m_construct.SetZoom(1.0);
    }
};

TEST_F(LayoutDocumentTest, ReopenedLayoutsWriteTheSamePictureInEveryFormat)
{
    struct Case {
        const char* name;
        std::function<void(LayoutDocumentTest&)> make;
    };
    const Case cases[] = {
        {"rotations", &LayoutDocumentTest::MakeRotations},
        {"align flags", &LayoutDocumentTest::MakeAlignFlags},
        {"trims", &LayoutDocumentTest::MakeTrims},
        {"splits and gaps", &LayoutDocumentTest::MakeSplitsAndGaps},
        {"missing file", &LayoutDocumentTest::MakeMissing},
    };
    // Each case starts from a cleared construct and reuses the layout.mosaic path, so nothing
    // carries over between cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_construct.Clear();
        c.make(*this);
        // The Make helpers use ASSERT, which returns only from the helper. A failure there is
        // caught here, before the round trip runs on a half-built construct.
        ASSERT_FALSE(HasFailure());
        TMyConstruct reopened;
        const TMyLayoutOpenReport report = RoundTrip("layout.mosaic", reopened);
        EXPECT_TRUE(report.clamped.empty());
        // Only the missing-file case has an absent source, and no case may need any trim clamped.
        EXPECT_EQ(c.name == std::string("missing file") ? 1u : 0u, report.missing.size());
        EXPECT_EQ(m_construct.GetElements().size(), reopened.GetElements().size());
        // Exact equality is required even for jpg, so the two constructs must hand identical
        // pictures to the same encoder.
        for (const char* format : {"png", "bmp", "tif", "jpg"}) {
            SCOPED_TRACE(format);
            const wxImage original = Picture(m_construct, wxString("original.") + format);
            const wxImage again = Picture(reopened, wxString("reopened.") + format);
            EXPECT_TRUE(SamePixels(original, again));
        }
    }
}

TEST_F(LayoutDocumentTest, KeysAndElementValuesSurviveTheRoundTrip)
{
    // Both makers fill one construct, and every stored field is compared per key, validity
    // included. The missing source must therefore come back as an invalid element with its
    // rotation, align, trim and size.
    MakeSplitsAndGaps();
    MakeMissing();
    TMyConstruct reopened;
    RoundTrip("layout.mosaic", reopened);
    ASSERT_EQ(Keys().size(), reopened.GetElements().size());
    for (const auto& [key, element] : m_construct.GetElements()) {
        const TMyImageData& copy = reopened.FindElement(key);
        // A failed lookup is caught before its fields are read, and the message prints the key as
        // column, row.
        ASSERT_TRUE(copy) << key.first << "," << key.second;
        EXPECT_EQ(element.GetPath(), copy.GetPath());
        EXPECT_EQ(element.GetRotation(), copy.GetRotation());
        EXPECT_EQ(element.GetAlign(), copy.GetAlign());
        EXPECT_EQ(element.GetTrim(), copy.GetTrim());
        EXPECT_EQ(element.GetWidth(), copy.GetWidth());
        EXPECT_EQ(element.GetHeight(), copy.GetHeight());
        EXPECT_EQ(element.IsValid(), copy.IsValid());
    }
}

TEST_F(LayoutDocumentTest, SourcesUnderTheLayoutsFolderMoveWithIt)
{
    // Sources inside the layout's folder are written relative to it, as pics/a.png and b.png,
    // while the one outside keeps its full path. After the folder is renamed, the relative ones
    // resolve under the new folder and the outside one is unchanged.
    const wxString before = m_dir.File("before");
    const wxString after = m_dir.File("after");
    ASSERT_TRUE(wxFileName::Mkdir(before + "/pics", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    const wxString outside = WritePattern(m_dir, "outside.png", 8, 8, 1);
    ASSERT_TRUE(PatternImage(12, 10, 2).SaveFile(before + "/pics/a.png"));
    ASSERT_TRUE(PatternImage(9, 14, 3).SaveFile(before + "/b.png"));
    Put(before + "/pics/a.png", {0, 0});
    Put(before + "/b.png", {1, 0});
    Put(outside, {0, 1});
    wxString error;
    ASSERT_TRUE(TMyLayoutDocument::FromConstruct(m_construct, 0.5).Save(before + "/l.mosaic", error)) << error;
    const std::string text = ReadText(before + "/l.mosaic");
    EXPECT_NE(std::string::npos, text.find(">pics/a.png<")) << text;
    EXPECT_NE(std::string::npos, text.find(">b.png<")) << text;
    EXPECT_NE(std::string::npos, text.find(">" + outside.ToStdString() + "<")) << text;

    // wxRename returns 0 on success, like rename.
    ASSERT_EQ(0, wxRename(before, after));
    TMyLayoutDocument document;
    ASSERT_TRUE(document.Load(after + "/l.mosaic", error)) << error;
    // The zoom of 0.5 given to FromConstruct is read back from the file.
    EXPECT_DOUBLE_EQ(0.5, document.GetZoom());
    TMyConstruct reopened;
    reopened.SetZoom(1.0);
    // The report must be clean, since every source exists under its new path, which the validity
    // loop below checks again.
    EXPECT_TRUE(document.ApplyTo(reopened).IsClean());
    EXPECT_EQ(after + "/pics/a.png", reopened.FindElement({0, 0}).GetPath().ToStdString());
    EXPECT_EQ(outside.ToStdString(), reopened.FindElement({0, 1}).GetPath().ToStdString());
    for (const auto& [key, element] : reopened.GetElements())
        EXPECT_TRUE(element.IsValid()) << element.GetPath();
}

TEST_F(LayoutDocumentTest, DamagedLayoutsAreRefusedAndChangeNothing)
{
    const std::string head = "<?xml version=\"1.0\"?>\n<mosaic version=\"1\" zoom=\"1\">\n";
    const std::string element =
        "<element column=\"0\" row=\"0\" rotation=\"0\" width=\"4\" height=\"4\"><source>a.png</source>"
        "<align north=\"0\" east=\"0\" south=\"0\" west=\"0\"/><trim north=\"0\" east=\"0\" south=\"0\" west=\"0\"/>"
        "</element>\n";
    // Replaces the first occurrence of from in one element. So "east=\"0\" south" hits the align
    // element, which comes before the trim, and the trim's west is reached through the unique
    // "west=\"0\"/></element>".
    const auto with = [&element](const std::string& from, const std::string& to) {
        std::string changed = element;
        changed.replace(changed.find(from), from.size(), to);
        return changed;
    };
    const std::string valid = head + element + "</mosaic>\n";
    // Version 2 is the format that may hold a spacing. The spacing cases use this head so that
    // only the spacing values are at fault.
    const std::string spaced = "<?xml version=\"1.0\"?>\n<mosaic version=\"2\" zoom=\"1\">\n";
    struct Case {
        const char* name;
        std::string text;
    };
    // The column value is the largest 64-bit unsigned number, and 4294967296 is one past the
    // 32-bit unsigned range. 10 << 20 makes a path of 10485760 characters, and 10001 is one above
    // the 10000 that the spacing test round-trips.
    const Case cases[] = {
        {"empty", ""},
        {"truncated", valid.substr(0, valid.size() / 2)},
        {"not xml", "column,row\n0,0\n"},
        {"other root", "<layout version=\"1\" zoom=\"1\"/>"},
        {"newer version", "<mosaic version=\"3\" zoom=\"1\"/>"},
        {"version not a number", "<mosaic version=\"one\" zoom=\"1\"/>"},
        {"no version", "<mosaic zoom=\"1\"/>"},
        {"zoom not a number", "<mosaic version=\"1\" zoom=\"big\"/>"},
        {"zero zoom", "<mosaic version=\"1\" zoom=\"0\"/>"},
        {"column not a number", head + with("column=\"0\"", "column=\"x\"") + "</mosaic>"},
        {"negative row", head + with("row=\"0\"", "row=\"-1\"") + "</mosaic>"},
        {"column out of range", head + with("column=\"0\"", "column=\"18446744073709551615\"") + "</mosaic>"},
        {"rotation out of range", head + with("rotation=\"0\"", "rotation=\"4\"") + "</mosaic>"},
        {"align not a flag", head + with("east=\"0\" south", "east=\"2\" south") + "</mosaic>"},
        {"trim not a number", head + with("west=\"0\"/></element>", "west=\"1.5\"/></element>") + "</mosaic>"},
        {"zero width", head + with("width=\"4\"", "width=\"0\"") + "</mosaic>"},
        {"no source", head + with("<source>a.png</source>", "") + "</mosaic>"},
        {"two sources",
         head + with("<source>a.png</source>", "<source>a</source><source>b</source>") + "</mosaic>"},
        {"no trims", head + with("<trim north=\"0\" east=\"0\" south=\"0\" west=\"0\"/>", "") + "</mosaic>"},
        {"unknown element", head + "<picture/>" + element + "</mosaic>"},
        {"cell given twice", head + element + element + "</mosaic>"},
        {"10 MB path", head + with("a.png", std::string(10 << 20, 'a')) + "</mosaic>"},
        {"spacing in format 1", head + Spacing("1", "1", "1") + element + "</mosaic>"},
        {"gutter beyond the range", spaced + Spacing("10001", "0", "0") + element + "</mosaic>"},
        {"negative gutter", spaced + Spacing("0", "-1", "0") + element + "</mosaic>"},
        {"margin not a number", spaced + Spacing("0", "0", "wide") + element + "</mosaic>"},
        {"margin beyond int", spaced + Spacing("0", "0", "4294967296") + element + "</mosaic>"},
        {"spacing without margin", spaced + "<spacing columns=\"1\" rows=\"1\"/>" + element + "</mosaic>"},
        {"spacing after an element", spaced + element + Spacing("1", "1", "1") + "</mosaic>"},
        {"two spacings", spaced + Spacing("1", "1", "1") + Spacing("2", "2", "2") + element + "</mosaic>"},
    };
    TMyLayoutDocument document;
    wxString error;
    const wxString path = m_dir.File("l.mosaic");
    // The entries loaded here have width 7, not the 4 of the damaged texts, so each failed Load
    // shows that it left the earlier entries in place.
    WriteText(m_dir.File("good.mosaic"), head + with("width=\"4\"", "width=\"7\"") + "</mosaic>");
    ASSERT_TRUE(document.Load(m_dir.File("good.mosaic"), error)) << error;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(path, c.text);
        error.clear();
        EXPECT_FALSE(document.Load(path, error));
        EXPECT_FALSE(error.empty());
        // Holds even for the 10 MB path, so a message cannot quote the whole value.
        EXPECT_LT(error.length(), 300u) << "the message stays readable";
        ASSERT_EQ(1u, document.GetEntries().size());
        EXPECT_EQ(7, document.GetEntries()[0].size.x);
    }
    // A file that does not exist and the folder itself both fail without touching the entries.
    for (const wxString& unreadable : {m_dir.File("none.mosaic"), m_dir.Path()}) {
        EXPECT_FALSE(document.Load(unreadable, error)) << unreadable;
        EXPECT_EQ(1u, document.GetEntries().size());
    }
    // The valid text shares the element of the damaged cases, so its success shows that the
    // refusals come from the damage alone.
    WriteText(path, valid);
    EXPECT_TRUE(document.Load(path, error)) << error;
}

// A spacing makes the layout format 2 with the spacing first; without one
// the layout stays format 1, as older programs read it. (The elements' round
// trip is the table above.)
TEST_F(LayoutDocumentTest, TheSpacingSurvivesTheRoundTripAndOnlyItNeedsFormatTwo)
{
    MakeTrims();
    // {0, 0, 1} has only a margin and still counts as a spacing, and 10000 is the largest gutter
    // and margin saved here.
    const TMySpacing cases[] = {{0, 0, 0}, {12, 8, 20}, {0, 0, 1}, {10000, 0, 10000}};
    for (const TMySpacing& spacing : cases) {
        SCOPED_TRACE(testing::PrintToString(spacing));
        m_construct.SetSpacing(spacing);
        // The reopened construct starts with spacing 3, 3, 3, so equality after opening proves the
        // value came from the file.
        TMyConstruct reopened(TMySpacing{3, 3, 3});
        RoundTrip("layout.mosaic", reopened);
        EXPECT_EQ(spacing, reopened.GetSpacing());
        const std::string text = ReadText(m_dir.File("layout.mosaic"));
        if (spacing.IsNone()) {
            EXPECT_NE(std::string::npos, text.find("<mosaic version=\"1\"")) << text;
            EXPECT_EQ(std::string::npos, text.find("spacing")) << text;
        } else {
            EXPECT_NE(std::string::npos, text.find("<mosaic version=\"2\"")) << text;
            const std::string first = "<spacing columns=\"" + std::to_string(spacing.columns) + "\" rows=\"" +
                                      std::to_string(spacing.rows) + "\" margin=\"" +
                                      std::to_string(spacing.margin) + "\"/>";
            // The spacing must come before the first element. If it is absent, find gives npos,
            // the largest value, and the check fails.
            EXPECT_LT(text.find(first), text.find("<element")) << text;
        }
    }
}

// Opening replaces the construct's spacing: a layout without one (format 1,
// or format 2 without the element) gives none.
TEST_F(LayoutDocumentTest, ALayoutWithoutSpacingOpensWithNone)
{
    const std::string element =
        "<element column=\"0\" row=\"0\" rotation=\"0\" width=\"4\" height=\"4\"><source>a.png</source>"
        "<align north=\"0\" east=\"0\" south=\"0\" west=\"0\"/><trim north=\"0\" east=\"0\" south=\"0\" "
        "west=\"0\"/>"
        "</element>\n";
    // The source is written 4 by 4 to match the element's width and height, so ApplyTo has nothing
    // to report.
    WritePattern(m_dir, "a.png", 4, 4, 1);
    struct Case {
        const char* name;
        std::string text;
        TMySpacing spacing;
    };
    // The third case puts an XML comment and whitespace before the spacing, and the spacing must
    // still count as coming first.
    const Case cases[] = {
        {"format 1", "<mosaic version=\"1\" zoom=\"1\">" + element + "</mosaic>", {}},
        {"format 2 without spacing", "<mosaic version=\"2\" zoom=\"1\">" + element + "</mosaic>", {}},
        {"format 2 with spacing",
         "<mosaic version=\"2\" zoom=\"1\">\n  <!-- gutters -->\n  " + Spacing("5", "6", "7") + element +
             "</mosaic>",
         {5, 6, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const wxString path = m_dir.File("l.mosaic");
        WriteText(path, c.text);
        TMyLayoutDocument document;
        wxString error;
        ASSERT_TRUE(document.Load(path, error)) << error;
        // The construct starts with spacing 1, 2, 3, so a layout without spacing must clear it
        // rather than leave it.
        TMyConstruct construct(TMySpacing{1, 2, 3});
        construct.SetZoom(1.0);
        EXPECT_TRUE(document.ApplyTo(construct).IsClean());
        EXPECT_EQ(c.spacing, construct.GetSpacing());
        EXPECT_EQ(1u, construct.GetElements().size());
    }
}

TEST_F(LayoutDocumentTest, MissingSourcesBecomePlaceholdersOfTheirSizeAndAreListedOnce)
{
    const wxColour invalid(10, 200, 30);
    // A distinct placeholder colour lets the saved picture show where invalid elements were drawn.
    SetColourOption(S().ValInvalidImageColor, invalid);
    std::vector<wxString> gone;
    // Widths 10 to 21 give each placeholder in row 0 its own size, all 8 high.
    for (int i = 0; i < 12; ++i) {
        gone.push_back(WritePattern(m_dir, wxString::Format("g%02d.png", i), 10 + i, 8, 1));
        Put(gone.back(), {std::uint64_t(i), 0});
    }
    Put(WritePattern(m_dir, "kept.png", 10, 8, 2), {0, 1});
    for (const wxString& path : gone)
        ASSERT_TRUE(wxRemoveFile(path));
    TMyConstruct reopened;
    const TMyLayoutOpenReport report = RoundTrip("l.mosaic", reopened);
    EXPECT_EQ(gone, report.missing);
    const wxString message = report.Message();
    for (size_t i = 0; i < gone.size(); ++i)
        EXPECT_EQ(i < 10, message.Contains(gone[i])) << gone[i];
    EXPECT_TRUE(message.Contains("and 2 more")) << message;
    EXPECT_FALSE(message.Contains("kept.png"));
    const TMyImageData& first = reopened.FindElement({0, 0});
    EXPECT_FALSE(first.IsValid());
    EXPECT_EQ(wxSize(10, 8), wxSize(first.GetWidth(), first.GetHeight()));
    const wxImage out = Picture(reopened, "out.png");
    // Row 0 is 10 + 11 + ... + 21 = 120 + 66 = 186 wide, and row 1 adds the kept 8-high picture,
    // making 16 high. The ends of row 0 are placeholder colour, and the kept picture starts at y
    // 8.
    ASSERT_EQ(wxSize(10 * 12 + 66, 16), out.GetSize());
    EXPECT_EQ(invalid, PixelAt(out, 0, 0));
    EXPECT_EQ(invalid, PixelAt(out, 10 * 12 + 65, 7));
    EXPECT_EQ(PatternColour(0, 0, 2), PixelAt(out, 0, 8));
}

TEST_F(LayoutDocumentTest, TrimsThatNoLongerFitAChangedSourceAreClampedAndListed)
{
    const wxString changing = WritePattern(m_dir, "c.png", 40, 30, 1);
    Put(changing, {0, 0}, TMyAlignFlags(), TMyTrims(20, 25, 5, 10));
    Put(WritePattern(m_dir, "same.png", 40, 30, 2), {1, 0}, TMyAlignFlags(), TMyTrims(20, 25, 5, 10));
    // Rewrites c.png as 10 by 10 after placing it, so trims saved for 40 by 30 no longer fit,
    // while same.png keeps its size and its trims.
    WritePattern(m_dir, "c.png", 10, 10, 1);
    TMyConstruct reopened;
    const TMyLayoutOpenReport report = RoundTrip("l.mosaic", reopened);
    EXPECT_EQ(std::vector<wxString>{changing}, report.clamped);
    EXPECT_TRUE(report.missing.empty());
    // Clamped in the align/trim dialog's order: north, east, south, west.
    EXPECT_EQ(TMyTrims(4, -1, 5, 9), reopened.FindElement({0, 0}).GetTrim());
    EXPECT_EQ(TMyTrims(20, 25, 5, 10), reopened.FindElement({1, 0}).GetTrim());
    EXPECT_TRUE(report.Message().Contains(changing));
    // The unchanged picture shows 40 - 25 - 10 = 5 by 30 - 20 - 5 = 5. The clamped one is 10 + 1 -
    // 9 = 2 wide by 10 - 4 - 5 = 1 high, so the row is 2 + 5 wide and 5 high.
    EXPECT_EQ(wxSize(2 + 5, 5), Picture(reopened, "out.png").GetSize());
}

TEST_F(LayoutDocumentTest, MarginsBeyondTheLowestTrimAreClampedToIt)
{
    const wxString path = m_dir.File("l.mosaic");
    const wxString source = WritePattern(m_dir, "a.png", 10, 10, 1);
    // North -501 is one below the lowest trim, while west sits exactly at -500.
    WriteText(path, "<mosaic version=\"1\" zoom=\"1\"><element column=\"0\" row=\"0\" rotation=\"0\" width=\"10\" "
                    "height=\"10\"><source>a.png</source><align north=\"0\" east=\"0\" south=\"0\" west=\"0\"/>"
                    "<trim north=\"-501\" east=\"0\" south=\"0\" west=\"-500\"/></element></mosaic>");
    TMyLayoutDocument document;
    wxString error;
    ASSERT_TRUE(document.Load(path, error)) << error;
    TMyConstruct reopened;
    const TMyLayoutOpenReport report = document.ApplyTo(reopened);
    EXPECT_EQ(std::vector<wxString>{source}, report.clamped);
    // Only north changes, and the source is listed once as clamped.
    EXPECT_EQ(TMyTrims(-500, 0, 0, -500), reopened.FindElement({0, 0}).GetTrim());
}

TEST_F(LayoutDocumentTest, SavingAndOpeningNeverWritesTheSources)
{
    MakeTrims();
    std::vector<std::vector<unsigned char>> before;
    std::vector<time_t> times;
    // Bytes and modification times, in seconds, of each source are taken first. The comparison
    // loop relies on GetElements giving the same order both times.
    for (const auto& [key, element] : m_construct.GetElements()) {
        before.push_back(ReadBytes(element.GetPath()));
        times.push_back(wxFileName(element.GetPath()).GetModificationTime().GetTicks());
    }
    TMyConstruct reopened;
    RoundTrip("l.mosaic", reopened);
    // Rendering the reopened construct is included, so writing output must leave the sources alone
    // too.
    Picture(reopened, "out.png");
    size_t i = 0;
    for (const auto& [key, element] : m_construct.GetElements()) {
        EXPECT_EQ(before[i], ReadBytes(element.GetPath()));
        EXPECT_EQ(times[i], wxFileName(element.GetPath()).GetModificationTime().GetTicks());
        ++i;
    }
}

TEST_F(LayoutDocumentTest, ALayoutIsNeverWrittenOverASourceOrIntoAMissingFolder)
{
    const wxString source = WritePattern(m_dir, "a.png", 10, 10, 1);
    Put(source, {0, 0});
    const std::vector<unsigned char> sourceBytes = ReadBytes(source);
    // symlink returns 0 on success. The link reaches the source's bytes, so writing through it
    // would change the source.
    ASSERT_EQ(0, symlink(source.fn_str(), m_dir.File("link.png").fn_str()));
    // Three targets are refused: a path in a folder that does not exist, the source itself, and
    // the link to it. Each must fail with a message.
    for (const wxString& target : {m_dir.Path() + "/no/such/l.mosaic", source, m_dir.File("link.png")}) {
        wxString error;
        EXPECT_FALSE(TMyLayoutDocument::FromConstruct(m_construct, 1.0).Save(target, error)) << target;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_EQ(sourceBytes, ReadBytes(source));
}

} // namespace
