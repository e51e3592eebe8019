#include <gtest/gtest.h>
#include <wx/filename.h>

#include <sys/inotify.h>
#include <unistd.h>

#include "ImageTestSupport.h"
#include "base/TMyAppStrings.h"
#include "image/TMyImageData.h"
#include "image/TMyImageRead.h"
#include "settings/TMyOptionStore.h"
#include "support/OutsideFileSupport.h"
#include "support/TMyBusyDisplayWorkers.h"
#include "support/TestSupport.h"

namespace {

bool SharesPixels(const wxImage& a, const wxImage& b)
{
    return a.IsOk() && b.IsOk() && a.GetData() == b.GetData();
}

// Every pixel of the picture has the colour.
bool FilledWith(const wxImage& image, const wxColour& colour)
{
    if (!image.IsOk())
        return false;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)) != colour)
                return false;
    return true;
}

// Counts the times a file is opened from now on, by anyone.
class TMyOpenWatch {
public:
    explicit TMyOpenWatch(const wxString& path) : m_fd(inotify_init1(IN_NONBLOCK))
    {
        EXPECT_GE(inotify_add_watch(m_fd, path.fn_str(), IN_OPEN), 0);
    }
    ~TMyOpenWatch() { close(m_fd); }
    TMyOpenWatch(const TMyOpenWatch&) = delete;
    TMyOpenWatch& operator=(const TMyOpenWatch&) = delete;

    int Opens()
    {
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = read(m_fd, buffer, sizeof buffer)) > 0;)
            for (char* at = buffer; at < buffer + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                m_opens += (event->mask & IN_OPEN) != 0;
                at += sizeof(inotify_event) + event->len;
            }
        return m_opens;
    }

private:
    int m_fd;
    int m_opens = 0;
};

class ImageDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // 40 x 20 pixels at 300 x 150 dpi.
        wxImage picture = BlockPicture(4, 2, 10);
        picture.SetOption(wxIMAGE_OPTION_RESOLUTIONX, 300);
        picture.SetOption(wxIMAGE_OPTION_RESOLUTIONY, 150);
        picture.SetOption(wxIMAGE_OPTION_RESOLUTIONUNIT, wxIMAGE_RESOLUTION_CM);
        m_path = m_dir.File("picture.tif");
        ASSERT_TRUE(picture.SaveFile(m_path, wxBITMAP_TYPE_TIFF));
        m_invalidColour = GetOptionStore().InvalidImageColor();
    }

    void TearDown() override
    {
        GetOptionStore().SetOption(GetAppStrings().ValInvalidImageColor, m_invalidColour);
    }

    TMyTempDir m_dir;
    wxString m_path;
    wxColour m_invalidColour;
};

TEST_F(ImageDataTest, EmptyHandleMeansNoElement)
{
    EXPECT_FALSE(TMyImageData());
    EXPECT_TRUE(TMyImageData::Create(m_path, 0.5, 0));
}

// A readable file at each rotation: sizes and resolutions follow the turn,
// the display image is the reader's picture at the zoom.
TEST_F(ImageDataTest, CreateReadsSizeResolutionAndDisplayImage)
{
    const TMyImageRead read(m_path, true, TestBackground());
    for (int rotation = 0; rotation < 4; ++rotation) {
        const TMyImageData record = TMyImageData::Create(m_path, 0.5, rotation);
        const bool turned = rotation % 2 == 1;
        SCOPED_TRACE(rotation);
        EXPECT_TRUE(record.IsValid());
        EXPECT_EQ(record.GetPath(), m_path);
        EXPECT_EQ(record.GetRotation(), rotation);
        EXPECT_EQ(record.GetRotationLetter(), GetAppStrings().SideLetters[rotation]);
        EXPECT_EQ(record.GetWidth(), turned ? 20 : 40);
        EXPECT_EQ(record.GetHeight(), turned ? 40 : 20);
        EXPECT_EQ(record.GetResolutionX(), turned ? 150 : 300);
        EXPECT_EQ(record.GetResolutionY(), turned ? 300 : 150);
        EXPECT_EQ(record.GetResolutionUnit(), wxIMAGE_RESOLUTION_CM);
        EXPECT_EQ(record.GetAlign(), TMyAlignFlags());
        EXPECT_EQ(record.GetTrim(), TMyTrims());
        EXPECT_EQ(PixelDifference(record.GetDisplayImage(), read.GetScaledOriented(rotation, 0.5)), "");
        EXPECT_EQ(record.GetDisplayWidth(), turned ? 10 : 20);
        EXPECT_EQ(record.GetDisplayHeight(), turned ? 20 : 10);
    }
}

TEST_F(ImageDataTest, MissingFileGivesAnInvalidEmptyRecord)
{
    const TMyImageData record = TMyImageData::Create(m_dir.File("missing.png"), 0.5, 1);
    EXPECT_FALSE(record.IsValid());
    EXPECT_EQ(record.GetWidth(), 0);
    EXPECT_EQ(record.GetHeight(), 0);
    EXPECT_FALSE(record.GetDisplayImage().IsOk());
    EXPECT_EQ(record.GetDisplayWidth(), 0);
    EXPECT_EQ(record.GetDisplayTrimmedWidth(), 0);
    EXPECT_EQ(record.GetDisplayTrimmedHeight(), 0);
    EXPECT_EQ(record.GetRotation(), 1);
}

// A JPEG whose data fails although its header reads is an unreadable file,
// at every zoom and for every picture the reader hands out.
TEST_F(ImageDataTest, AJpegWhoseDataFailsIsInvalid)
{
    const wxString path = m_dir.File("broken.jpg");
    ASSERT_TRUE(WriteUndecodableJpeg(path, BlockPicture(8, 8, 16)));
    wxImage toolkit;
    ASSERT_FALSE(toolkit.LoadFile(path, wxBITMAP_TYPE_JPEG));
    for (const double zoom : {0.1, 0.5, 1.0}) {
        SCOPED_TRACE(zoom);
        const TMyImageData record = TMyImageData::Create(path, zoom, 0, wxSize(128, 128));
        EXPECT_FALSE(record.IsValid());
        EXPECT_TRUE(FilledWith(record.GetDisplayImage(), GetOptionStore().InvalidImageColor()));
    }
    const TMyImageRead read(path, true, TestBackground());
    EXPECT_FALSE(read.GetOriented(0).IsOk());
    EXPECT_FALSE(read.GetScaledOriented(0, 0.25).IsOk());
    EXPECT_FALSE(read.GetThumbnail(0, wxSize(32, 32)).IsOk());
}

// A deleted file keeps the element's size and shows a placeholder in the
// invalid-image colour at the current zoom; once readable again it is
// a normal element.
TEST_F(ImageDataTest, ReloadOfDeletedFileShowsPlaceholderOfOldSize)
{
    TMyImageData record = TMyImageData::Create(m_path, 0.5, 1);
    record.SetAlignTrim(TMyAlignFlags(true, false, false, true), TMyTrims(1, 2, 3, 4));
    const wxImage picture = TMyImageRead(m_path, true, TestBackground()).GetOriented(0);
    ASSERT_TRUE(wxRemoveFile(m_path));

    record.Reload(0.25);
    EXPECT_FALSE(record.IsValid());
    EXPECT_EQ(record.GetWidth(), 20);
    EXPECT_EQ(record.GetHeight(), 40);
    EXPECT_EQ(record.GetResolutionX(), 150);
    EXPECT_EQ(record.GetRotation(), 1);
    EXPECT_EQ(record.GetTrim(), TMyTrims(1, 2, 3, 4));
    EXPECT_EQ(record.GetAlign(), TMyAlignFlags(true, false, false, true));
    EXPECT_EQ(record.GetDisplayImage().GetSize(), wxSize(5, 10));
    EXPECT_TRUE(FilledWith(record.GetDisplayImage(), GetOptionStore().InvalidImageColor()));

    ASSERT_TRUE(picture.SaveFile(m_path, wxBITMAP_TYPE_TIFF));
    record.Reload(0.5);
    EXPECT_TRUE(record.IsValid());
    EXPECT_EQ(record.GetDisplayImage().GetSize(), wxSize(10, 20));
    EXPECT_FALSE(FilledWith(record.GetDisplayImage(), GetOptionStore().InvalidImageColor()));
}

TEST_F(ImageDataTest, ReloadOfReplacedFileTakesNewSizeAndKeepsTrims)
{
    TMyImageData record = TMyImageData::Create(m_path, 0.5, 0);
    record.SetAlignTrim(TMyAlignFlags(), TMyTrims(-5, 2, 3, 4));
    ASSERT_TRUE(BlockPicture(6, 3, 10).SaveFile(m_path, wxBITMAP_TYPE_PNG));
    record.Reload(0.5);
    EXPECT_TRUE(record.IsValid());
    EXPECT_EQ(record.GetWidth(), 60);
    EXPECT_EQ(record.GetHeight(), 30);
    EXPECT_EQ(record.GetResolutionX(), 72);
    EXPECT_EQ(record.GetResolutionUnit(), 1);
    EXPECT_EQ(record.GetTrim(), TMyTrims(-5, 2, 3, 4));
    EXPECT_EQ(record.GetTrimmedWidth(), 60 - 4 - 2);
    EXPECT_EQ(record.GetTrimmedHeight(), 30 - 3 + 5);
    EXPECT_EQ(record.GetDisplayImage().GetSize(), wxSize(30, 15));
}

// Display trims are scaled by display size / size and truncated one by one:
// east 3 and west 5 at half size cut int(1.5) + int(2.5) = 3 pixels.
TEST_F(ImageDataTest, DisplayTrimmedSizesTruncateEachScaledTrim)
{
    TMyImageData record = TMyImageData::Create(m_path, 0.5, 0);
    record.SetAlignTrim(TMyAlignFlags(), TMyTrims(-3, 3, 1, 5));
    EXPECT_EQ(record.GetTrimmedWidth(), 32);
    EXPECT_EQ(record.GetTrimmedHeight(), 22);
    EXPECT_EQ(record.GetDisplayTrimmedWidth(), 20 - 1 - 2);
    EXPECT_EQ(record.GetDisplayTrimmedHeight(), 10 + 1 - 0);
}

TEST_F(ImageDataTest, AlignLettersFollowNorthSouthEastWest)
{
    TMyImageData record = TMyImageData::Create(m_path, 0.5, 0);
    const struct {
        TMyAlignFlags align;
        const char* letters;
    } cases[] = {
        {TMyAlignFlags(), ""},
        {TMyAlignFlags(true, true, true, true), "NSEW"},
        {TMyAlignFlags(false, true, true, false), "SE"},
        {TMyAlignFlags(false, false, false, true), "W"},
    };
    for (const auto& c : cases) {
        record.SetAlignTrim(c.align, TMyTrims());
        EXPECT_EQ(record.GetAlignLetters(), c.letters);
    }
}

TEST_F(ImageDataTest, DeepCopyIsIndependentAndSharesPixels)
{
    TMyImageData record = TMyImageData::Create(m_path, 0.5, 0);
    record.SetAlignTrim(TMyAlignFlags(true, false, false, false), TMyTrims(1, 2, 3, 4));
    TMyImageData copy = record.DeepCopy();
    EXPECT_TRUE(SharesPixels(copy.GetDisplayImage(), record.GetDisplayImage()));
    EXPECT_EQ(copy.GetPath(), record.GetPath());
    EXPECT_EQ(copy.GetTrim(), record.GetTrim());
    EXPECT_EQ(copy.GetAlign(), record.GetAlign());
    EXPECT_EQ(copy.GetResolutionY(), record.GetResolutionY());

    copy.Rotate(true);
    copy.SetAlignTrim(TMyAlignFlags(), TMyTrims());
    EXPECT_EQ(record.GetRotation(), 0);
    EXPECT_EQ(record.GetWidth(), 40);
    EXPECT_EQ(record.GetDisplayImage().GetSize(), wxSize(20, 10));
    EXPECT_EQ(record.GetTrim(), TMyTrims(1, 2, 3, 4));

    TMyImageData shared = record;
    shared.SetAlignTrim(TMyAlignFlags(), TMyTrims());
    EXPECT_EQ(record.GetTrim(), TMyTrims());
}

TEST_F(ImageDataTest, HasSamePathComparesExactly)
{
    const TMyImageData record = TMyImageData::Create(m_path, 0.5, 0);
    EXPECT_TRUE(record.HasSamePath(m_path));
    EXPECT_FALSE(record.HasSamePath(m_path.Upper()));
    EXPECT_FALSE(record.HasSamePath(m_path + "x"));
}

// A quarter turn right moves each side's trim one side on; the display
// image is the reader's picture at the new rotation; left undoes it.
TEST_F(ImageDataTest, RotateTurnsImageSizesResolutionsAndTrims)
{
    TMyImageData record = TMyImageData::Create(m_path, 0.5, 3);
    record.SetAlignTrim(TMyAlignFlags(true, false, false, false), TMyTrims(1, 2, 3, 4));
    record.Rotate(true);
    EXPECT_EQ(record.GetRotation(), 0);
    EXPECT_EQ(record.GetWidth(), 40);
    EXPECT_EQ(record.GetResolutionX(), 300);
    EXPECT_EQ(record.GetTrim(), TMyTrims(4, 1, 2, 3));
    EXPECT_EQ(record.GetAlign(), TMyAlignFlags(true, false, false, false));
    EXPECT_EQ(PixelDifference(record.GetDisplayImage(),
                              TMyImageRead(m_path, true, TestBackground()).GetScaledOriented(0, 0.5)),
              "");

    record.Rotate(false);
    record.Rotate(false);
    EXPECT_EQ(record.GetRotation(), 2);
    EXPECT_EQ(record.GetTrim(), TMyTrims(2, 3, 4, 1));
    record.Rotate(true);
    EXPECT_EQ(record.GetRotation(), 3);
    EXPECT_EQ(record.GetWidth(), 20);
    EXPECT_EQ(record.GetHeight(), 40);
    EXPECT_EQ(record.GetResolutionX(), 150);
    EXPECT_EQ(record.GetTrim(), TMyTrims(1, 2, 3, 4));
}

// Five records sharing one display image are turned with one rotation and
// end sharing the turned pixels; without the scope each turns its own.
TEST_F(ImageDataTest, RotationScopeTurnsSharedDisplayImageOnce)
{
    const TMyImageData original = TMyImageData::Create(m_path, 0.5, 0);
    std::vector<TMyImageData> records;
    for (int i = 0; i < 5; ++i)
        records.push_back(original.DeepCopy());
    {
        TMyImageData::CacheScope scope;
        for (TMyImageData& record : records)
            record.Rotate(true);
    }
    for (const TMyImageData& record : records) {
        EXPECT_TRUE(SharesPixels(record.GetDisplayImage(), records.front().GetDisplayImage()));
        EXPECT_EQ(record.GetDisplayImage().GetSize(), wxSize(10, 20));
    }
    EXPECT_FALSE(SharesPixels(records.front().GetDisplayImage(), original.GetDisplayImage()));

    for (TMyImageData& record : records)
        record.Rotate(true);
    EXPECT_FALSE(SharesPixels(records[0].GetDisplayImage(), records[1].GetDisplayImage()));
    EXPECT_EQ(PixelDifference(records[0].GetDisplayImage(), records[1].GetDisplayImage()), "");
}

// A new invalid-image colour repaints placeholders only.
TEST_F(ImageDataTest, RefillPlaceholderRepaintsOnlyInvalidRecords)
{
    const wxString other = m_dir.File("other.tif");
    ASSERT_TRUE(wxCopyFile(m_path, other));
    TMyImageData invalid = TMyImageData::Create(other, 0.5, 0);
    TMyImageData valid = TMyImageData::Create(m_path, 0.5, 0);
    ASSERT_TRUE(wxRemoveFile(other));
    invalid.Reload(0.5);
    const wxImage validBefore = valid.GetDisplayImage();

    const wxColour colour(10, 200, 30);
    ASSERT_TRUE(GetOptionStore().SetOption(GetAppStrings().ValInvalidImageColor, colour));
    invalid.RefillPlaceholder();
    valid.RefillPlaceholder();
    EXPECT_EQ(invalid.GetDisplayImage().GetSize(), wxSize(20, 10));
    EXPECT_TRUE(FilledWith(invalid.GetDisplayImage(), colour));
    EXPECT_TRUE(SharesPixels(valid.GetDisplayImage(), validBefore));
}

// A JPEG of 25 x 17 blocks of 10 pixels (odd sizes at every zoom), with an
// Exif orientation unless it is 1.
wxString WriteBlockJpeg(const TMyTempDir& dir, const wxString& name, int orientation)
{
    TMyBytes jpeg = Encode(BlockPicture(25, 17, 10), wxBITMAP_TYPE_JPEG);
    if (orientation != 1) {
        TMyExifLayout layout;
        layout.orientation = static_cast<std::uint16_t>(orientation);
        jpeg = InsertSegments(jpeg, 1, {ExifSegment(layout)});
    }
    const wxString path = dir.File(name);
    EXPECT_TRUE(WriteBytes(path, jpeg));
    return path;
}

// A new JPEG record is laid out from the header while its display image is
// made on a worker: sizes are right before the pixels come, and the pixels
// are the reader's picture, at every turn and orientation.
TEST_F(ImageDataTest, AJpegRecordsDisplayImageComesFromAWorkerWithTheSizeKnownBefore)
{
    for (const int orientation : {1, 6})
        for (const double zoom : {0.1, 0.3})
            for (int rotation = 0; rotation < 4; ++rotation) {
                SCOPED_TRACE(testing::Message() << "orientation " << orientation << " zoom " << zoom
                                                << " rotation " << rotation);
                const wxString path = WriteBlockJpeg(m_dir, "blocks.jpg", orientation);
                const TMyImageRead read(path, true, TestBackground());
                ASSERT_TRUE(read.CanScaleLater(zoom));
                const wxImage expected = read.GetScaledOriented(rotation, zoom);
                TMyBusyDisplayWorkers busy;
                const TMyImageData record = TMyImageData::Create(path, zoom, rotation);
                EXPECT_TRUE(record.IsDisplayPending());
                EXPECT_TRUE(record.IsValid());
                const wxSize upright = read.GetSize();
                EXPECT_EQ(wxSize(record.GetWidth(), record.GetHeight()),
                          rotation % 2 == 1 ? wxSize(upright.y, upright.x) : upright);
                EXPECT_EQ(wxSize(record.GetDisplayWidth(), record.GetDisplayHeight()), expected.GetSize());
                busy.Release();
                EXPECT_EQ(PixelDifference(record.GetDisplayImage(), expected), "");
                EXPECT_FALSE(record.IsDisplayPending());
                EXPECT_TRUE(record.IsValid());
            }
}

// The file goes before the worker comes to it: the record turns invalid and
// shows the placeholder of the size it was laid out with.
TEST_F(ImageDataTest, AJpegGoneBeforeItsWorkerCameShowsThePlaceholder)
{
    const wxString path = WriteBlockJpeg(m_dir, "blocks.jpg", 1);
    TMyBusyDisplayWorkers busy;
    const TMyImageData record = TMyImageData::Create(path, 0.1, 1);
    ASSERT_TRUE(record.IsDisplayPending());
    ASSERT_TRUE(wxRemoveFile(path));
    busy.Release();
    EXPECT_TRUE(FilledWith(record.GetDisplayImage(), GetOptionStore().InvalidImageColor()));
    EXPECT_EQ(record.GetDisplayImage().GetSize(), wxSize(17, 25));
    EXPECT_FALSE(record.IsValid());
    EXPECT_EQ(wxSize(record.GetWidth(), record.GetHeight()), wxSize(170, 250));
}

// The history keeps copies of a record made while its picture was on the
// way: all of them get the one picture.
TEST_F(ImageDataTest, CopiesOfARecordWaitingForItsPictureShareIt)
{
    const wxString path = WriteBlockJpeg(m_dir, "blocks.jpg", 1);
    TMyBusyDisplayWorkers busy;
    const TMyImageData record = TMyImageData::Create(path, 0.1, 0);
    const TMyImageData copy = record.DeepCopy();
    ASSERT_TRUE(copy.IsDisplayPending());
    busy.Release();
    EXPECT_TRUE(SharesPixels(copy.GetDisplayImage(), record.GetDisplayImage()));
    EXPECT_EQ(copy.GetDisplayImage().GetSize(), wxSize(25, 17));
}

// An element erased (and gone from the history) before a worker came to
// its display picture: the job is dropped and its file never read again.
// A kept element is the control that the file would have been read.
TEST_F(ImageDataTest, TheDisplayJobOfARecordThatIsGoneNeverRuns)
{
    for (const bool erased : {true, false}) {
        SCOPED_TRACE(erased ? "erased" : "kept");
        const wxString path = WriteBlockJpeg(m_dir, "blocks.jpg", 1);
        auto busy = std::make_unique<TMyBusyDisplayWorkers>();
        auto record = std::make_unique<TMyImageData>(TMyImageData::Create(path, 0.1, 0));
        ASSERT_TRUE(record->IsDisplayPending());
        TMyOpenWatch watch(path);
        if (erased)
            record.reset();
        busy.reset();
        // Every worker busy again means each has come past the job.
        TMyBusyDisplayWorkers past;
        EXPECT_EQ(watch.Opens() > 0, !erased);
    }
}

}  // namespace
