#include <gtest/gtest.h>
#include <libheif/heif.h>
#include <webp/encode.h>
#include <wx/dir.h>
#include <wx/file.h>
#include <wx/mstream.h>

#include <cmath>
#include <set>

#include "ConstructTestSupport.h"
#include "base/TMyAppStrings.h"
#include "construct/NMyImageOutput.h"
#include "construct/TMyRowWriter.h"
#include "image/NMyImageTypes.h"
#include "settings/TMyOptionStore.h"
#include "support/TMyFormatFixtures.h"

namespace {

// Smooth gradients and a few hard edges, as a photograph has: what lossy
// coding is made for, so that its error stays small.
wxImage PhotoLike(int width, int height, int seed)
{
    wxImage image(width, height, false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool disc = std::hypot(x - width / 3, y - height / 2) < height / 4;
            image.SetRGB(x, y, static_cast<unsigned char>(disc ? 200 : x * 255 / width),
                         static_cast<unsigned char>(y * 200 / height + seed * 20),
                         static_cast<unsigned char>(disc ? 40 : 128 + seed * 20));
        }
    return image;
}

std::set<wxString> Listing(const wxString& directory)
{
    std::set<wxString> names;
    wxDir dir(directory);
    wxString name;
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN); more; more = dir.GetNext(&name))
        names.insert(name);
    return names;
}

// The bytes libwebp writes for the whole picture at once, with the
// settings the writer uses.
std::vector<unsigned char> WholePictureWebp(const wxImage& picture, int quality)
{
    WebPConfig config;
    WebPConfigInit(&config);
    config.quality = static_cast<float>(quality);
    config.thread_level = 1;
    WebPPicture source;
    WebPPictureInit(&source);
    source.width = picture.GetWidth();
    source.height = picture.GetHeight();
    WebPPictureImportRGB(&source, picture.GetData(), picture.GetWidth() * 3);
    WebPMemoryWriter memory;
    WebPMemoryWriterInit(&memory);
    source.writer = WebPMemoryWrite;
    source.custom_ptr = &memory;
    std::vector<unsigned char> bytes;
    if (WebPEncode(&config, &source))
        bytes.assign(memory.mem, memory.mem + memory.size);
    WebPMemoryWriterClear(&memory);
    WebPPictureFree(&source);
    return bytes;
}

// The picture through a row writer of `type`, in bands of `bandRows`.
std::vector<unsigned char> WriteInBands(wxBitmapType type, const wxImage& picture, const wxImage& options,
                                        int bandRows)
{
    wxMemoryOutputStream out;
    const std::unique_ptr<TMyRowWriter> writer = TMyRowWriter::Create(type, options, 2);
    if (!writer->Start(out, picture.GetSize()))
        return {};
    std::vector<unsigned char> rows(picture.GetData(), picture.GetData() + picture.GetWidth() * picture.GetHeight() * 3);
    const size_t stride = size_t(picture.GetWidth()) * 3;
    for (int row = 0; row < picture.GetHeight(); row += bandRows) {
        const int count = std::min(bandRows, picture.GetHeight() - row);
        if (!writer->WriteRows(rows.data() + row * stride, count))
            return {};
    }
    if (!writer->Finish())
        return {};
    std::vector<unsigned char> bytes(out.GetSize());
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

wxImage OutputOptions()
{
    wxImage options(1, 1, false);
    NMyImageOutput::SetFormatOptions(options, 72, 72, 1);
    return options;
}

class FormatOutputTest : public ::testing::Test, protected TMyConstructFixtureBase {
protected:
    const TMyAppStrings& S() const { return GetAppStrings(); }

    // Two photographs side by side and one below.
    void MakeConstruct()
    {
        Put(WriteImage(m_dir, "a.png", PhotoLike(96, 64, 0)), {0, 0});
        Put(WriteImage(m_dir, "b.png", PhotoLike(64, 64, 1)), {1, 0});
        Put(WriteImage(m_dir, "c.png", PhotoLike(80, 48, 2)), {0, 1});
        m_layout.Update(m_construct);
    }

    wxString Saved(const wxString& name)
    {
        const wxString path = m_dir.File(name);
        EXPECT_TRUE(m_layout.Save(m_construct, path)) << name;
        return path;
    }
};

// libwebp converts each pair of rows to YUV on its own, so the writer's
// band-by-band conversion gives libwebp's own file for the whole picture,
// byte for byte, whatever the bands, odd ones and an odd height included.
TEST_F(FormatOutputTest, WebpWrittenInBandsIsTheWholePicturesFile)
{
    for (const wxSize size : {wxSize(64, 48), wxSize(37, 29)}) {
        const wxImage picture = PhotoLike(size.x, size.y, 3);
        const std::vector<unsigned char> whole = WholePictureWebp(picture, S().DefaultWebpQuality);
        ASSERT_FALSE(whole.empty());
        for (const int bandRows : {1, 2, 3, 7, 16, size.y})
            EXPECT_EQ(WriteInBands(NMyImageTypes::Webp, picture, OutputOptions(), bandRows), whole)
                << size.x << "x" << size.y << " in bands of " << bandRows;
    }
}

// Each format's file, decoded by libvips, shows the picture the PNG output
// shows: within the lossy codecs' error, or exactly for lossless WebP.
TEST_F(FormatOutputTest, WebpAndAvifOutputsShowThePngOutputsPicture)
{
    MakeConstruct();
    const wxImage png = LoadImage(Saved("out.png"));
    const struct {
        const char* name;
        const char* file;
        double rmse;
    } cases[] = {
        {"WebP at the default quality", "out.webp", 0.03},
        {"AVIF at the default quality and speed", "out.AVIF", 0.03},
    };
    for (const auto& c : cases) {
        const wxImage decoded = VipsDecode(Saved(c.file), m_dir.Path());
        ASSERT_TRUE(decoded.IsOk()) << c.name;
        EXPECT_LE(Rmse(decoded, png), c.rmse) << c.name;
        EXPECT_GT(Rmse(decoded, png), 0.0) << c.name << " is lossy";
    }
    SetOption(S().ValWebpLossless, 1);
    const wxImage lossless = VipsDecode(Saved("lossless.webp"), m_dir.Path());
    EXPECT_EQ(Rmse(lossless, png), 0.0);
}

// The quality options reach the encoders: a lower quality makes a smaller
// file and a larger error, and the speed option changes the AVIF file.
TEST_F(FormatOutputTest, QualityAndSpeedReachTheEncoders)
{
    MakeConstruct();
    const wxImage png = LoadImage(Saved("out.png"));
    const struct {
        const char* name;
        const char* option;
        const char* file;
    } cases[] = {
        {"WebP", S().ValWebpQuality, "q.webp"},
        {"AVIF", S().ValAvifQuality, "q.avif"},
    };
    for (const auto& c : cases) {
        SetOption(c.option, 95);
        const wxString fine = Saved(wxString("fine-") + c.file);
        SetOption(c.option, 5);
        const wxString coarse = Saved(wxString("coarse-") + c.file);
        EXPECT_LT(ReadBytes(coarse).size(), ReadBytes(fine).size()) << c.name;
        EXPECT_GT(Rmse(VipsDecode(coarse, m_dir.Path()), png), Rmse(VipsDecode(fine, m_dir.Path()), png)) << c.name;
    }
    SetOption(S().ValAvifQuality, S().DefaultAvifQuality);
    SetOption(S().ValAvifSpeed, 9);
    const std::vector<unsigned char> quick = ReadBytes(Saved("quick.avif"));
    SetOption(S().ValAvifSpeed, 2);
    EXPECT_NE(ReadBytes(Saved("slow.avif")), quick);
}

// A WebP picture can be at most 16383 pixels on a side: a larger construct
// is refused with the program's message before anything is written, and
// the file that was there stays.
TEST_F(FormatOutputTest, AWebpLargerThanTheFormatAllowsIsRefusedBeforeWriting)
{
    const wxImage wide = FilledImage(16384, 2, wxColour(10, 120, 200));
    Put(WriteImage(m_dir, "wide.png", wide), {0, 0});
    m_layout.Update(m_construct);
    const wxString existing = m_dir.File("existing.webp");
    wxFile(existing, wxFile::write).Write("keep me");
    const std::set<wxString> before = Listing(m_dir.Path());
    const wxString refusal = m_layout.SaveRefusal(m_construct, existing);
    EXPECT_EQ(refusal, wxString::Format(S().MsgWebpTooLarge, 16384, 2));
    EXPECT_NE(refusal.Find("16383"), wxNOT_FOUND);
    EXPECT_FALSE(m_layout.Save(m_construct, existing));
    EXPECT_EQ(Listing(m_dir.Path()), before);
    EXPECT_EQ(ReadBytes(existing), std::vector<unsigned char>({'k', 'e', 'e', 'p', ' ', 'm', 'e'}));
    // Other formats take the picture, and a WebP at the limit is written.
    EXPECT_TRUE(m_layout.SaveRefusal(m_construct, m_dir.File("wide.png")).empty());
    m_construct.Clear();
    Put(WriteImage(m_dir, "limit.png", FilledImage(16383, 2, wxColour(10, 120, 200))), {0, 0});
    m_layout.Update(m_construct);
    EXPECT_TRUE(m_layout.SaveRefusal(m_construct, existing).empty());
    EXPECT_TRUE(m_layout.Save(m_construct, existing));
    EXPECT_EQ(VipsDecode(existing, m_dir.Path()).GetSize(), wxSize(16383, 2));
}

// Transparent pixels show the background colour in the display pictures
// the canvas draws, and a new background colour has the pictures read again
// over it, those an undo brings back as well.
TEST_F(FormatOutputTest, DisplayPicturesFollowTheBackgroundColour)
{
    wxImage logo = FilledImage(20, 10, *wxRED);
    logo.SetAlpha();
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            logo.SetAlpha(x, y, x < 10 ? 0 : 255);
    Put(WriteImage(m_dir, "logo.png", logo), {0, 0});
    m_construct.Push();
    const auto shown = [this](int x) { return PixelAt(m_construct.FindElement({0, 0}).GetDisplayImage(), x, 5); };
    EXPECT_EQ(shown(2), S().DefaultBackgroundColor);
    EXPECT_EQ(shown(15), *wxRED);
    Put(WriteImage(m_dir, "other.png", FilledImage(5, 5, *wxBLUE)), {1, 0});
    m_construct.Push();

    const wxColour background(20, 90, 160);
    SetColourOption(S().ValBackgroundColor, background);
    m_construct.ApplyOptions();
    EXPECT_EQ(shown(2), background);
    EXPECT_EQ(shown(15), *wxRED);
    ASSERT_TRUE(m_construct.CanUndo());
    m_construct.Undo();
    ASSERT_EQ(m_construct.GetElements().size(), 1u);
    EXPECT_EQ(shown(2), background) << "the entry before was read over the old colour";
    m_layout.Update(m_construct);
    const wxImage saved = SaveAndLoad("logo-out.png");
    EXPECT_EQ(PixelAt(saved, 2, 5), background);
}

TEST_F(FormatOutputTest, TheOutputTypeFollowsTheExtensionInAnyCase)
{
    const struct {
        const char* path;
        wxBitmapType type;
    } cases[] = {
        {"/tmp/a.webp", NMyImageTypes::Webp}, {"/tmp/a.WebP", NMyImageTypes::Webp},
        {"/tmp/a.avif", NMyImageTypes::Avif}, {"/tmp/a.AVIF", NMyImageTypes::Avif},
        {"/tmp/a.jpg", wxBITMAP_TYPE_JPEG},   {"/tmp/a.PNG", wxBITMAP_TYPE_PNG},
        {"/tmp/a.heic", wxBITMAP_TYPE_INVALID}, {"/tmp/webp", wxBITMAP_TYPE_INVALID},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NMyImageOutput::OutputType(c.path), c.type) << c.path;
}

// The AVIF speed option starts where libheif's AV1 encoder starts and
// offers exactly its range.
TEST(AvifSpeedOption, IsTheEncodersOwnDefaultAndRange)
{
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    ASSERT_EQ(heif_context_get_encoder_for_format(context, heif_compression_AV1, &encoder).code, heif_error_Ok);
    int speed = -1;
    heif_encoder_get_parameter_integer(encoder, "speed", &speed);
    int hasMinimum = 0, hasMaximum = 0, minimum = 0, maximum = 0, count = 0;
    const int* values = nullptr;
    for (const heif_encoder_parameter* const* parameter = heif_encoder_list_parameters(encoder); *parameter;
         ++parameter)
        if (std::string(heif_encoder_parameter_get_name(*parameter)) == "speed")
            heif_encoder_parameter_get_valid_integer_values(*parameter, &hasMinimum, &hasMaximum, &minimum, &maximum,
                                                            &count, &values);
    heif_encoder_release(encoder);
    heif_context_free(context);
    EXPECT_EQ(GetAppStrings().DefaultAvifSpeed, speed);
    const TMyOptionValue::Range range = TMyOptionStore::AcceptedRange(GetAppStrings().ValAvifSpeed);
    EXPECT_TRUE(hasMinimum && hasMaximum);
    EXPECT_EQ(range.min, minimum);
    EXPECT_EQ(range.max, maximum);
}

} // namespace
