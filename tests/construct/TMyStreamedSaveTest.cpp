// The saved file against an oracle: the construct composed here pixel by
// pixel from the toolkit's decoded pictures and written with the toolkit's
// own handler and the same options. JPEG, TIFF and BMP files must be the
// same bytes, which also pins headers, palettes, strip layout, compression
// and resolution, not only the pixels; a PNG the same chunks and pixels.
#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/wfstream.h>

#include <sys/resource.h>
#include <tiff.h>

#include <csignal>
#include <cstring>
#include <new>
#include <random>

#include "ConstructTestSupport.h"
#include "base/TMyAppStrings.h"
#include "construct/NMyImageOutput.h"
#include "construct/TMyBandComposer.h"
#include "construct/TMyRowWriter.h"
#include "image/NMyBoxAverage.h"
#include "image/TMyImageRead.h"
#include "settings/TMyOptionStore.h"
#include "support/OutsideFileSupport.h"
#include "support/TMyBusyDisplayWorkers.h"

namespace {

using Key = TMyElementKey;
using Bytes = std::vector<unsigned char>;

// A JPEG whose APP1 records Exif orientation `orientation` (little-endian
// IFD0 with the one entry), right after the start-of-image marker.
wxString WriteExifJpeg(const TMyTempDir& dir, const wxString& name, const wxImage& picture, int orientation)
{
    const wxString path = WriteImage(dir, name, picture);
    Bytes bytes = ReadBytes(path);
    const Bytes tiff = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0,
                        static_cast<unsigned char>(orientation), 0, 0, 0, 0, 0, 0, 0};
    Bytes segment = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
    segment.insert(segment.end(), tiff.begin(), tiff.end());
    segment[2] = static_cast<unsigned char>((segment.size() - 2) >> 8);
    segment[3] = static_cast<unsigned char>(segment.size() - 2);
    bytes.insert(bytes.begin() + 2, segment.begin(), segment.end());
    wxFile(path, wxFile::write).Write(bytes.data(), bytes.size());
    return path;
}

// The picture of a construct as a reader expects it, pixel by pixel: every
// element upright and turned, placed by its align flags in its cell, cut by
// its trims (negative ones leave the background), a stand-in of the invalid
// colour for a file that cannot be read.
wxImage ExpectedPicture(const TMyConstruct& construct, const TMyConstructLayout& layout)
{
    const TMyOptionStore& options = GetOptionStore();
    const std::vector<int>& columns = layout.GetOutputColumnEdges();
    const std::vector<int>& rows = layout.GetOutputRowEdges();
    wxImage picture = FilledImage(columns.back(), rows.back(), options.BackgroundColor());
    for (const auto& [key, element] : construct.GetElements()) {
        const wxRect cell(columns[key.first], rows[key.second], columns[key.first + 1] - columns[key.first],
                          rows[key.second + 1] - rows[key.second]);
        const wxSize trimmed(element.GetTrimmedWidth(), element.GetTrimmedHeight());
        const wxPoint placed = TMyConstructLayout::PlaceInCell(cell, trimmed, element.GetAlign());
        wxImage full = TMyImageRead(element.GetPath()).GetOriented(element.GetRotation());
        if (!full.IsOk())
            full = FilledImage(element.GetWidth(), element.GetHeight(), options.InvalidImageColor());
        const TMyTrims& trims = element.GetTrim();
        for (int y = 0; y < trimmed.y; ++y)
            for (int x = 0; x < trimmed.x; ++x) {
                const wxPoint out = placed + wxPoint(x, y);
                const wxPoint in(x + trims.West(), y + trims.North());
                if (wxRect(picture.GetSize()).Contains(out) && wxRect(full.GetSize()).Contains(in))
                    picture.SetRGB(out.x, out.y, full.GetRed(in.x, in.y), full.GetGreen(in.x, in.y),
                                   full.GetBlue(in.x, in.y));
            }
    }
    return picture;
}

// A PNG file's chunks in order, image data left out, and the image data joined.
struct PngChunks {
    std::vector<std::pair<std::string, Bytes>> others;
    Bytes data;
};

PngChunks ReadPngChunks(const Bytes& bytes)
{
    constexpr size_t SignatureSize = 8;
    PngChunks chunks;
    for (size_t at = SignatureSize; at + 12 <= bytes.size();) {
        const size_t length = size_t(bytes[at]) << 24 | size_t(bytes[at + 1]) << 16 | size_t(bytes[at + 2]) << 8
                              | bytes[at + 3];
        const std::string name(bytes.begin() + at + 4, bytes.begin() + at + 8);
        const Bytes content(bytes.begin() + at + 8, bytes.begin() + std::min(bytes.size(), at + 8 + length));
        if (name == "IDAT")
            chunks.data.insert(chunks.data.end(), content.begin(), content.end());
        else
            chunks.others.emplace_back(name, content);
        at += length + 12;
    }
    return chunks;
}

wxBitmapType TypeOf(const wxString& path)
{
    return wxImage::FindHandler(wxFileName(path).GetExt().Lower(), wxBITMAP_TYPE_ANY)->GetType();
}

// The toolkit's single-channel writers do not write the picture's grey: the
// TIFF writer takes the green channel alone (pure red turns black), and the
// PNG grey writer's weights add up to more than one, so the lightest greys
// wrap round to black. The expected file is written from the luminance, and a
// grey PNG from its red channel, which is that grey.
void PrepareGrey(wxImage& picture, wxBitmapType type)
{
    const std::size_t pixels = std::size_t(picture.GetWidth()) * picture.GetHeight();
    if (type == wxBITMAP_TYPE_TIFF) {
        const int photometric = picture.GetOptionInt(wxIMAGE_OPTION_TIFF_PHOTOMETRIC);
        if (photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK)
            NMyImageOutput::ToLuminance(picture.GetData(), pixels);
    } else if (type == wxBITMAP_TYPE_PNG && picture.GetOptionInt(wxIMAGE_OPTION_PNG_FORMAT) == wxPNG_TYPE_GREY) {
        NMyImageOutput::ToLuminance(picture.GetData(), pixels);
        picture.SetOption(wxIMAGE_OPTION_PNG_FORMAT, wxPNG_TYPE_GREY_RED);
    }
}

// The file the toolkit's handler writes for the expected picture with the
// options a save sets (resolution of the first element), its greys made
// right. False when the handler fails.
bool WriteExpected(const TMyConstruct& construct, const TMyConstructLayout& layout, const wxString& path)
{
    wxImage picture = ExpectedPicture(construct, layout);
    const TMyImageData& first = construct.GetElements().begin()->second;
    NMyImageOutput::SetFormatOptions(picture, first.GetResolutionX(), first.GetResolutionY(),
                                     first.GetResolutionUnit());
    wxFileOutputStream out(path);
    PrepareGrey(picture, TypeOf(path));
    return picture.SaveFile(out, TypeOf(path)) && out.Close();
}

class StreamedSaveTest : public ::testing::Test, protected TMyConstructFixtureBase {
protected:
    const TMyAppStrings& S() const { return GetAppStrings(); }

    // Every kind of element a save meets, in a 3 x 3 grid.
    void MakeMixedConstruct()
    {
        SetColourOption(S().ValBackgroundColor, wxColour(12, 34, 56));
        SetColourOption(S().ValInvalidImageColor, wxColour(250, 0, 250));
        // Streamed JPEG, trimmed on every side.
        Put(WritePattern(m_dir, "trimmed.jpg", 60, 40, 1), {0, 0}, TMyAlignFlags(), TMyTrims(3, 5, 2, 4));
        // A PNG turned right, aligned north-west in a wider and taller cell.
        Put(WritePattern(m_dir, "turned.png", 50, 70, 2), {1, 0}, TMyAlignFlags(true, false, false, true),
            TMyTrims(1, 0, 6, 2));
        m_construct.RotateElement({1, 0}, true);
        // A JPEG that the Exif data turns.
        Put(WriteExifJpeg(m_dir, "exif.jpg", PatternImage(40, 30, 3), 6), {2, 0});
        // Margins all round, aligned west.
        Put(WritePattern(m_dir, "margins.jpg", 30, 30, 4), {0, 1}, TMyAlignFlags(false, false, false, true),
            TMyTrims(-5, -3, -4, -6));
        // Files deleted after they were placed: stand-ins.
        const wxString gone = WritePattern(m_dir, "gone.png", 20, 25, 5);
        Put(gone, {1, 1}, TMyAlignFlags(), TMyTrims(2, 1, 0, 3));
        const wxString goneJpeg = WritePattern(m_dir, "gone.jpg", 30, 15, 9);
        Put(goneJpeg, {1, 2}, TMyAlignFlags(false, false, true, false), TMyTrims(0, 0, 0, -2));
        EXPECT_TRUE(wxRemoveFile(gone));
        EXPECT_TRUE(wxRemoveFile(goneJpeg));
        // A BMP aligned south-east.
        Put(WritePattern(m_dir, "plain.bmp", 45, 20, 6), {2, 1}, TMyAlignFlags(false, true, true, false),
            TMyTrims());
        // A streamed JPEG whose top rows are trimmed away and one turned twice.
        Put(WritePattern(m_dir, "top.jpg", 70, 20, 7), {0, 2}, TMyAlignFlags(), TMyTrims(7, 0, 0, 0));
        Put(WritePattern(m_dir, "upside.jpg", 33, 21, 8), {2, 2}, TMyAlignFlags(), TMyTrims(0, 2, 1, 0));
        m_construct.RotateElement({2, 2}, true);
        m_construct.RotateElement({2, 2}, true);
        m_layout.Update(m_construct);
    }

    // Saves to `name` and writes the oracle beside it; both must agree on
    // success, and a written file must have the oracle's bytes.
    void ExpectOracleBytes(const wxString& name, const std::string& what)
    {
        const wxString path = m_dir.File(name);
        const wxString expected = m_dir.File("expected." + wxFileName(name).GetExt());
        const bool written = WriteExpected(m_construct, m_layout, expected);
        ASSERT_EQ(written, m_layout.Save(m_construct, path)) << what;
        if (!written)
            return;
        const Bytes ours = ReadBytes(path);
        const Bytes theirs = ReadBytes(expected);
        if (TypeOf(path) == wxBITMAP_TYPE_PNG) {
            ExpectSamePng(path, expected, what);
            return;
        }
        EXPECT_EQ(theirs.size(), ours.size()) << what;
        EXPECT_TRUE(ours == theirs) << what;
    }

    // PNG image data is deflated on several threads, so its bytes may differ
    // from the toolkit's; every other chunk, the compression level class in
    // the zlib header and the decoded pixels may not.
    void ExpectSamePng(const wxString& path, const wxString& expected, const std::string& what)
    {
        const PngChunks ours = ReadPngChunks(ReadBytes(path));
        const PngChunks theirs = ReadPngChunks(ReadBytes(expected));
        EXPECT_EQ(theirs.others, ours.others) << what;
        ASSERT_GE(ours.data.size(), 2u) << what;
        ASSERT_GE(theirs.data.size(), 2u) << what;
        EXPECT_EQ(theirs.data[1] >> 6, ours.data[1] >> 6) << what;
        const wxImage ourPicture = LoadImage(path);
        const wxImage theirPicture = LoadImage(expected);
        ASSERT_EQ(theirPicture.GetSize(), ourPicture.GetSize()) << what;
        const size_t size = size_t(ourPicture.GetWidth()) * ourPicture.GetHeight() * 3;
        EXPECT_EQ(0, std::memcmp(theirPicture.GetData(), ourPicture.GetData(), size)) << what;
    }
};

struct OptionCase {
    const char* extension;
    std::vector<std::pair<const char*, long>> options;
};

std::string Describe(const OptionCase& c)
{
    std::string text = c.extension;
    for (const auto& [name, value] : c.options)
        text += std::string(" ") + name + "=" + std::to_string(value);
    return text;
}

TEST_F(StreamedSaveTest, EveryFormatAndOptionWritesTheToolkitsFile)
{
    const TMyAppStrings& s = S();
    std::vector<OptionCase> cases;
    for (const long quality : {0, 1, 50, 75, 90, 100})
        cases.push_back({"jpg", {{s.ValJpegQuality, quality}}});
    for (const long format : {0, 1, 2, 3})
        for (const long level : {0, 1, 6, 9})
            cases.push_back({"png", {{s.ValPngFormat, format}, {s.ValPngCompressionLevel, level}}});
    for (const long format : {0, 1, 2})
        for (const long compression : {0, 1, 2})
            cases.push_back({"tif", {{s.ValTiffFormat, format}, {s.ValTiffCompression, compression}}});
    for (const long format : {0, 1, 2, 3, 4, 5})
        cases.push_back({"bmp", {{s.ValBmpFormat, format}}});
    MakeMixedConstruct();
    for (const OptionCase& c : cases) {
        for (const auto& [name, value] : c.options)
            SetOption(name, value);
        ExpectOracleBytes(wxString("out.") + c.extension, Describe(c));
    }
}

TEST_F(StreamedSaveTest, ResolutionsReachEveryFormatAsTheToolkitWritesThem)
{
    struct Case {
        const char* source;
        int x;
        int y;
        int unit;
    };
    const Case cases[] = {
        {"first.png", 72, 72, wxIMAGE_RESOLUTION_INCHES},  {"first.png", 300, 150, wxIMAGE_RESOLUTION_CM},
        {"first.jpg", 96, 200, wxIMAGE_RESOLUTION_INCHES}, {"first.jpg", 1, 1, wxIMAGE_RESOLUTION_NONE},
        {"first.tif", 600, 601, wxIMAGE_RESOLUTION_INCHES},
    };
    for (const Case& c : cases) {
        m_construct.Clear();
        wxImage picture = PatternImage(40, 30, 9);
        if (c.unit != wxIMAGE_RESOLUTION_NONE) {
            picture.SetOption(wxIMAGE_OPTION_RESOLUTIONX, c.x);
            picture.SetOption(wxIMAGE_OPTION_RESOLUTIONY, c.y);
            picture.SetOption(wxIMAGE_OPTION_RESOLUTIONUNIT, c.unit);
        }
        Put(WriteImage(m_dir, c.source, picture), {0, 0});
        Put(WritePattern(m_dir, "second.jpg", 20, 30, 10), {1, 0});
        m_layout.Update(m_construct);
        for (const char* name : {"out.jpg", "out.png", "out.tif", "out.bmp"})
            ExpectOracleBytes(name, std::string(c.source) + " " + std::to_string(c.x) + " -> " + name);
    }
}

// Wider than a band holds, so the picture goes out in several bands and
// elements straddle the band edges.
TEST_F(StreamedSaveTest, APictureOfSeveralBandsWritesTheToolkitsFile)
{
    SetColourOption(S().ValBackgroundColor, wxColour(200, 10, 90));
    SetOption(S().ValPngCompressionLevel, 1);
    Put(WritePattern(m_dir, "a.jpg", 1500, 500, 1), {0, 0}, TMyAlignFlags(), TMyTrims(11, 0, 0, 0));
    Put(WritePattern(m_dir, "b.png", 1400, 520, 2), {1, 0});
    Put(WritePattern(m_dir, "c.jpg", 1600, 450, 3), {0, 1}, TMyAlignFlags(), TMyTrims(-20, 5, 9, -3));
    Put(WritePattern(m_dir, "d.jpg", 1300, 470, 4), {1, 1});
    m_construct.RotateElement({1, 1}, false);
    m_layout.Update(m_construct);
    for (const char* name : {"out.jpg", "out.png", "out.tif", "out.bmp"})
        ExpectOracleBytes(name, name);
}

// JPEG sources of every kind ImageMagick writes, CMYK ones too, are streamed
// with the toolkit's pixels.
TEST_F(StreamedSaveTest, JpegSourcesOfEveryKindAreWrittenAsTheToolkitReadsThem)
{
    if (!RunCommand("convert -version > /dev/null 2>&1"))
        GTEST_SKIP() << "ImageMagick convert is not installed";
    const wxString pattern = WritePattern(m_dir, "pattern.png", 61, 43, 12);
    const char* const variants[] = {"-colorspace Gray", "-interlace JPEG", "-sampling-factor 1x1",
                                    "-sampling-factor 2x1 -quality 40", "-colorspace CMYK"};
    int column = 0;
    for (const char* variant : variants) {
        const wxString path = m_dir.File(wxString::Format("variant%d.jpg", column));
        ASSERT_TRUE(RunCommand("convert " + pattern + " " + variant + " " + path)) << variant;
        Put(path, Key(column % 3, column / 3), TMyAlignFlags(), TMyTrims(column, 0, 0, 1));
        ++column;
    }
    m_layout.Update(m_construct);
    for (const char* name : {"out.jpg", "out.png", "out.bmp"})
        ExpectOracleBytes(name, name);
}

// Composes the mixed construct in bands of `bandRows` with `threads`
// readers into a file of `type`; its bytes.
Bytes ComposeToFile(const TMyConstruct& construct, const TMyConstructLayout& layout, const wxString& path,
                    int bandRows, unsigned threads)
{
    const TMyOptionStore& options = GetOptionStore();
    TMyBandComposer composer(
        construct, layout,
        {options.BackgroundColor(), options.InvalidImageColor(), options.UseExifOrientation(), threads, bandRows});
    wxImage formatOptions(1, 1, false);
    const TMyImageData& first = construct.GetElements().begin()->second;
    NMyImageOutput::SetFormatOptions(formatOptions, first.GetResolutionX(), first.GetResolutionY(),
                                     first.GetResolutionUnit());
    {
        wxFileOutputStream out(path);
        const std::unique_ptr<TMyRowWriter> writer = TMyRowWriter::Create(TypeOf(path), formatOptions, threads);
        EXPECT_TRUE(writer->Start(out, composer.GetSize()));
        EXPECT_TRUE(composer.Compose([&writer](unsigned char* rows, int count) {
            return writer->WriteRows(rows, count);
        }));
        EXPECT_TRUE(writer->Finish());
    }
    return ReadBytes(path);
}

TEST_F(StreamedSaveTest, BandHeightAndThreadCountNeverChangeTheFile)
{
    MakeMixedConstruct();
    for (const char* name : {"whole.jpg", "whole.bmp", "whole.png", "whole.tif"}) {
        const wxString path = m_dir.File(name);
        ASSERT_TRUE(m_layout.Save(m_construct, path));
        const Bytes saved = ReadBytes(path);
        for (const int bandRows : {1, 7, 64})
            for (const unsigned threads : {1u, 2u, 3u}) {
                const Bytes banded = ComposeToFile(m_construct, m_layout, m_dir.File(wxString("banded.") +
                                                                                      wxFileName(name).GetExt()),
                                                   bandRows, threads);
                EXPECT_TRUE(saved == banded) << name << " in bands of " << bandRows << " rows, " << threads
                                             << " threads";
            }
    }
}

// A writer that throws (out of memory) ends the composition: the exception
// reaches the caller once the reading thread has let go of the bands.
TEST_F(StreamedSaveTest, AnExceptionOfTheSinkReachesTheCaller)
{
    MakeMixedConstruct();
    const TMyOptionStore& options = GetOptionStore();
    TMyBandComposer composer(
        m_construct, m_layout,
        {options.BackgroundColor(), options.InvalidImageColor(), options.UseExifOrientation(), 2, 7});
    int bands = 0;
    EXPECT_THROW(composer.Compose([&bands](unsigned char*, int) {
        if (++bands == 2)
            throw std::bad_alloc();
        return true;
    }),
                 std::bad_alloc);
    EXPECT_EQ(bands, 2);
}

TEST_F(StreamedSaveTest, AFailedWriteLeavesTheOldFileInEveryFormat)
{
    // Noise does not compress, so every file is far larger than the file
    // size limit that stands in for a full disk.
    std::mt19937 random(5);
    wxImage noise(300, 200, false);
    for (size_t i = 0; i < 300u * 200u * 3u; ++i)
        noise.GetData()[i] = static_cast<unsigned char>(random());
    Put(WriteImage(m_dir, "noise.png", noise), {0, 0});
    Put(WriteImage(m_dir, "noise.jpg", noise), {0, 1});
    m_layout.Update(m_construct);
    rlimit saved{};
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &saved));
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    for (const char* name : {"old.jpg", "old.png", "old.tif", "old.bmp", "old.pcx"}) {
        const wxString target = m_dir.File(name);
        wxFile(target, wxFile::write).Write("old");
        rlimit limited = saved;
        limited.rlim_cur = 16 * 1024;
        ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &limited));
        const bool written = m_layout.Save(m_construct, target);
        setrlimit(RLIMIT_FSIZE, &saved);
        EXPECT_FALSE(written) << name;
        EXPECT_EQ(Bytes({'o', 'l', 'd'}), ReadBytes(target)) << name;
    }
    std::signal(SIGXFSZ, oldHandler);
}

// A JPEG whose header reads but whose data does not decode, drawn upright
// (streamed) or turned (decoded whole): its cell shows the invalid colour and
// the save goes on, as for any file that cannot be read.
TEST_F(StreamedSaveTest, AJpegWhoseDataFailsIsSavedAsTheInvalidColour)
{
    SetColourOption(S().ValInvalidImageColor, wxColour(250, 0, 250));
    const wxString upright = WritePattern(m_dir, "upright.jpg", 40, 30, 1);
    const wxString turned = WritePattern(m_dir, "turned.jpg", 40, 30, 2);
    Put(WritePattern(m_dir, "good.jpg", 40, 30, 3), {0, 0});
    Put(upright, {1, 0});
    Put(turned, {0, 1});
    m_construct.RotateElement({0, 1}, true);
    m_layout.Update(m_construct);
    ASSERT_TRUE(WriteUndecodableJpeg(upright, LoadImage(upright)));
    ASSERT_TRUE(WriteUndecodableJpeg(turned, LoadImage(turned)));

    for (const char* name : {"out.bmp", "out.jpg"}) {
        const wxString path = m_dir.File(name);
        ASSERT_TRUE(m_layout.Save(m_construct, path)) << name;
        const wxImage saved = LoadImage(path);
        const std::vector<int>& columns = m_layout.GetOutputColumnEdges();
        const std::vector<int>& rows = m_layout.GetOutputRowEdges();
        const wxPoint uprightMiddle((columns[1] + columns[2]) / 2, (rows[0] + rows[1]) / 2);
        const wxPoint turnedMiddle((columns[0] + columns[1]) / 2, (rows[1] + rows[2]) / 2);
        for (const wxPoint& middle : {uprightMiddle, turnedMiddle}) {
            const wxColour shown(saved.GetRed(middle.x, middle.y), saved.GetGreen(middle.x, middle.y),
                                 saved.GetBlue(middle.x, middle.y));
            EXPECT_NEAR(shown.Red(), 250, 4) << name;
            EXPECT_NEAR(shown.Green(), 0, 4) << name;
            EXPECT_NEAR(shown.Blue(), 250, 4) << name;
        }
    }
    ExpectOracleBytes("oracle.bmp", "bmp");
}

// A save right after the drops makes the display pictures still waiting for
// a worker from the rows it decodes anyway: the box average of the whole
// decoded file. A file whose rows it does not all decode (trimmed at the
// bottom) or decodes whole to turn it (Exif) leaves its picture to the
// worker. The file written is the same either way.
TEST_F(StreamedSaveTest, ASaveMakesTheWaitingDisplayPicturesFromTheRowsItDecodes)
{
    const double zoom = 0.25;
    const wxString upright = WritePattern(m_dir, "upright.jpg", 80, 60, 1);
    const wxString bottom = WritePattern(m_dir, "bottom.jpg", 80, 60, 2);
    const wxString exif = WriteExifJpeg(m_dir, "exif.jpg", PatternImage(80, 60, 3), 6);
    TMyBusyDisplayWorkers busy;
    m_construct.SetZoom(zoom);
    Put(upright, {0, 0});
    Put(bottom, {1, 0}, TMyAlignFlags(), TMyTrims(0, 0, 5, 0));
    Put(exif, {0, 1});
    m_layout.Update(m_construct);
    const auto record = [this](const Key& key) -> const TMyImageData& { return m_construct.GetElements().at(key); };
    for (const Key& key : Keys())
        ASSERT_TRUE(record(key).IsDisplayPending());

    ASSERT_TRUE(m_layout.Save(m_construct, m_dir.File("during.jpg")));
    ASSERT_FALSE(record({0, 0}).IsDisplayPending());
    const wxImage& made = record({0, 0}).GetDisplayImage();
    const wxImage expected = NMyBoxAverage::Scale(LoadImage(upright), wxSize(20, 15));
    ASSERT_EQ(made.GetSize(), expected.GetSize());
    EXPECT_EQ(0, std::memcmp(made.GetData(), expected.GetData(), 20 * 15 * 3));
    EXPECT_TRUE(record({1, 0}).IsDisplayPending());
    EXPECT_TRUE(record({0, 1}).IsDisplayPending());

    busy.Release();
    for (const auto& [key, path] : {std::pair<Key, wxString>({1, 0}, bottom), {{0, 1}, exif}}) {
        const wxImage fromWorker = TMyImageRead(path, true, TestBackground()).GetScaledOriented(0, zoom);
        const wxImage& shown = record(key).GetDisplayImage();
        ASSERT_EQ(shown.GetSize(), fromWorker.GetSize()) << path;
        EXPECT_EQ(0, std::memcmp(shown.GetData(), fromWorker.GetData(), size_t(shown.GetWidth()) * shown.GetHeight() * 3))
            << path;
    }
    ASSERT_TRUE(m_layout.Save(m_construct, m_dir.File("after.jpg")));
    EXPECT_TRUE(ReadBytes(m_dir.File("during.jpg")) == ReadBytes(m_dir.File("after.jpg")));
}

// The mixed construct's picture with gutters and a margin, composed here
// from the rules alone: every line holds an element, so column c starts at
// margin + the widths before it + c gutters. Each source is decoded by the
// toolkit and turned upright here (the Exif JPEG carries orientation 6, a
// quarter turn right), then by the user's turns; a file that is gone is a
// rectangle of the invalid colour.
wxImage SpacedPicture(const TMyConstruct& construct, const TMySpacing& spacing)
{
    const TMyOptionStore& options = GetOptionStore();
    std::vector<int> widths;
    std::vector<int> heights;
    for (const auto& [key, element] : construct.GetElements()) {
        widths.resize(std::max<size_t>(widths.size(), key.first + 1), 0);
        heights.resize(std::max<size_t>(heights.size(), key.second + 1), 0);
        widths[key.first] = std::max(widths[key.first], element.GetTrimmedWidth());
        heights[key.second] = std::max(heights[key.second], element.GetTrimmedHeight());
    }
    const auto starts = [&spacing](const std::vector<int>& extents, int gutter) {
        std::vector<int> positions;
        int position = spacing.margin;
        for (const int extent : extents) {
            positions.push_back(position);
            position += extent + gutter;
        }
        positions.push_back(position - gutter + spacing.margin);
        return positions;
    };
    const std::vector<int> xs = starts(widths, spacing.columns);
    const std::vector<int> ys = starts(heights, spacing.rows);
    wxImage picture = FilledImage(xs.back(), ys.back(), options.BackgroundColor());
    for (const auto& [key, element] : construct.GetElements()) {
        wxImage upright;
        {
            wxLogNull quiet;
            upright.LoadFile(element.GetPath());
        }
        if (upright.IsOk() && element.GetPath().EndsWith("exif.jpg"))
            upright = upright.Rotate90(true);
        for (int turn = 0; upright.IsOk() && turn < element.GetRotation(); ++turn)
            upright = upright.Rotate90(true);
        if (!upright.IsOk())
            upright = FilledImage(element.GetWidth(), element.GetHeight(), options.InvalidImageColor());
        const TMyAlignFlags& align = element.GetAlign();
        const TMyTrims& trims = element.GetTrim();
        const wxSize size(element.GetTrimmedWidth(), element.GetTrimmedHeight());
        const int x0 = xs[key.first];
        const int x1 = x0 + widths[key.first];
        const int y0 = ys[key.second];
        const int y1 = y0 + heights[key.second];
        const int left = align.West() ? x0 : align.East() ? x1 - size.x : (x0 + x1) / 2 - size.x / 2;
        const int top = align.North() ? y0 : align.South() ? y1 - size.y : (y0 + y1) / 2 - size.y / 2;
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x) {
                const wxPoint in(x + trims.West(), y + trims.North());
                if (wxRect(upright.GetSize()).Contains(in))
                    picture.SetRGB(left + x, top + y, upright.GetRed(in.x, in.y), upright.GetGreen(in.x, in.y),
                                   upright.GetBlue(in.x, in.y));
            }
    }
    return picture;
}

bool SamePicture(const wxImage& a, const wxImage& b)
{
    return a.GetSize() == b.GetSize() &&
           std::memcmp(a.GetData(), b.GetData(), size_t(a.GetWidth()) * a.GetHeight() * 3) == 0;
}

// Gutters and margin in every format: the lossless files hold the oracle's
// pixels, the JPEG is the file the toolkit writes for the oracle.
TEST_F(StreamedSaveTest, GuttersAndMarginAreWrittenInEveryFormatAsComposedByHand)
{
    MakeMixedConstruct();
    const TMySpacing spacing{12, 8, 20};
    m_construct.SetSpacing(spacing);
    m_layout.Update(m_construct);
    wxImage expected = SpacedPicture(m_construct, spacing);
    ASSERT_EQ(m_layout.OutputSize(), expected.GetSize());
    const TMyImageData& first = m_construct.GetElements().begin()->second;
    NMyImageOutput::SetFormatOptions(expected, first.GetResolutionX(), first.GetResolutionY(),
                                     first.GetResolutionUnit());
    for (const char* name : {"spaced.png", "spaced.bmp", "spaced.tif", "spaced.jpg"}) {
        SCOPED_TRACE(name);
        const wxString path = m_dir.File(name);
        ASSERT_TRUE(m_layout.Save(m_construct, path));
        const wxImage saved = LoadImage(path);
        if (TypeOf(path) != wxBITMAP_TYPE_JPEG) {
            EXPECT_TRUE(SamePicture(expected, saved));
            continue;
        }
        const wxString oracle = m_dir.File("oracle.jpg");
        {
            wxImage copy = expected.Copy();
            NMyImageOutput::CopyFormatOptions(expected, copy);
            wxFileOutputStream out(oracle);
            ASSERT_TRUE(copy.SaveFile(out, wxBITMAP_TYPE_JPEG) && out.Close());
        }
        EXPECT_TRUE(ReadBytes(oracle) == ReadBytes(path));
        EXPECT_TRUE(SamePicture(LoadImage(oracle), saved));
    }
}

} // namespace
