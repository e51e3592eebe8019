#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/image.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "FolderWatchTestSupport.h"
#include "image/TMyImageRead.h"

namespace {

// Smooth in both directions, so that every scaling step shows in the pixels.
wxImage GradientPicture(int w, int h)
{
    wxImage image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.SetRGB(x, y, static_cast<unsigned char>(x * 255 / w),
                         static_cast<unsigned char>(y * 255 / h),
                         static_cast<unsigned char>((x + y) % 256));
    return image;
}

// Noise does not compress, so decoding takes real time.
void WriteNoiseJpeg(const wxString& path, int w, int h)
{
    wxImage noise(w, h);
    std::mt19937 random(1);
    unsigned char* data = noise.GetData();
    for (size_t i = 0; i < static_cast<size_t>(w) * h * 3; ++i)
        data[i] = static_cast<unsigned char>(random());
    ASSERT_TRUE(noise.SaveFile(path, wxBITMAP_TYPE_JPEG)) << path;
}

// The thumbnails of a pane that has settled, by name.
std::map<wxString, wxImage> ThumbnailsByName(const PaneModel& pane)
{
    std::map<wxString, wxImage> thumbnails;
    for (const PaneModel::Item& item : pane.items)
        thumbnails[item.name] = item.thumbnail;
    return thumbnails;
}

void ExpectSamePicture(const wxImage& made, const wxImage& expected)
{
    ASSERT_TRUE(made.IsOk() && expected.IsOk());
    ASSERT_EQ(made.GetSize(), expected.GetSize());
    EXPECT_EQ(std::memcmp(made.GetData(), expected.GetData(),
                          static_cast<size_t>(made.GetWidth()) * made.GetHeight() * 3),
              0);
    EXPECT_EQ(made.HasAlpha(), expected.HasAlpha());
    ASSERT_EQ(made.HasMask(), expected.HasMask());
    EXPECT_EQ((Rgb{made.GetMaskRed(), made.GetMaskGreen(), made.GetMaskBlue()}),
              (Rgb{expected.GetMaskRed(), expected.GetMaskGreen(), expected.GetMaskBlue()}));
    for (const char* option :
         {TMyFolderThread::OptionOriginalWidth, TMyFolderThread::OptionOriginalHeight})
        EXPECT_EQ(made.GetOptionInt(option), expected.GetOptionInt(option)) << option;
}

class FolderWorkersTest : public FolderWatchTest {
protected:
    // JPEGs and PNGs of several sizes (reduced JPEG decodes of 1/8 to 1/1,
    // pictures smaller than a thumbnail) and two files that cannot be read.
    std::vector<wxString> WriteMixedFolder()
    {
        struct Picture {
            const char* name;
            int w, h;
            wxBitmapType type;
        };
        const std::vector<Picture> pictures{
            {"a.jpg", 1600, 1000, wxBITMAP_TYPE_JPEG}, {"b.png", 50, 100, wxBITMAP_TYPE_PNG},
            {"c.jpg", 40, 400, wxBITMAP_TYPE_JPEG},    {"d.png", 3, 2, wxBITMAP_TYPE_PNG},
            {"g.jpg", 300, 200, wxBITMAP_TYPE_JPEG},   {"h.png", 700, 128, wxBITMAP_TYPE_PNG},
            {"i.bmp", 200, 60, wxBITMAP_TYPE_BMP},     {"j.jpg", 128, 128, wxBITMAP_TYPE_JPEG}};
        std::vector<wxString> names;
        for (const Picture& picture : pictures) {
            EXPECT_TRUE(GradientPicture(picture.w, picture.h).SaveFile(dir.File(picture.name), picture.type));
            names.push_back(picture.name);
        }
        std::mt19937 random(7);
        std::string noise(3000, '\0');
        for (char& byte : noise)
            byte = static_cast<char>(random());
        WriteBytes(dir.File("e.jpg"), noise);
        WriteBytes(dir.File("f.png"), "");
        names.insert(names.begin() + 4, {"e.jpg", "f.png"});
        return names;
    }
};

TEST_F(FolderWorkersTest, SeveralWorkersMakeTheSamePicturesInTheSameOrderAsOne)
{
    const std::vector<wxString> names = WriteMixedFolder();
    Start({true, 10, 1, 1});
    WaitUntilSettled(names);
    const std::map<wxString, wxImage> byOne = ThumbnailsByName(pane);
    watch.reset();

    const int workers = 4;
    pane = PaneModel();
    Start({true, 1000, 100, workers});
    WaitUntilSettled(names);
    const std::vector<UpdateLists> batches = pane.Batches();
    ASSERT_GE(batches.size(), 2u);
    EXPECT_GE(batches[1].thumbnails.size(), static_cast<size_t>(workers))
        << "each worker's first thumbnail of a cycle is always made";
    std::multiset<uint64_t> delivered;
    for (size_t b = 1; b < batches.size(); ++b) {
        const std::vector<UpdateLists::Thumbnail>& thumbnails = batches[b].thumbnails;
        EXPECT_TRUE(std::is_sorted(thumbnails.begin(), thumbnails.end(),
                                   [](const auto& x, const auto& y) { return x.index < y.index; }))
            << "batch " << b << " in list order";
        for (const UpdateLists::Thumbnail& thumbnail : thumbnails)
            delivered.insert(thumbnail.index);
    }
    std::multiset<uint64_t> everyIndexOnce;
    for (uint64_t index = 0; index < names.size(); ++index)
        everyIndexOnce.insert(index);
    EXPECT_EQ(delivered, everyIndexOnce);

    const std::map<wxString, wxImage> bySeveral = ThumbnailsByName(pane);
    for (const wxString& name : names) {
        SCOPED_TRACE(name);
        ExpectSamePicture(bySeveral.at(name), byOne.at(name));
    }
    for (const char* unreadable : {"e.jpg", "f.png"})
        EXPECT_EQ(bySeveral.at(unreadable).GetOptionInt(TMyFolderThread::OptionOriginalWidth), 0);
    EXPECT_EQ(bySeveral.at("a.jpg").GetOptionInt(TMyFolderThread::OptionOriginalWidth), 1600);
    EXPECT_TRUE(pane.errors.empty());
}

TEST_F(FolderWorkersTest, StopDuringAParallelCycleEndsWithinAFile)
{
    const int files = 8;
    WriteNoiseJpeg(dir.File("big0.jpg"), 3000, 2000);
    for (int i = 1; i < files; ++i)
        ASSERT_TRUE(wxCopyFile(dir.File("big0.jpg"), dir.File(wxString::Format("big%d.jpg", i))));
    const Clock::time_point measuring = Clock::now();
    TMyImageRead(dir.File("big0.jpg"), true).GetThumbnail(0, wxSize(Side, Side * 2 / 3));
    const long long oneFile = MillisecondsSince(measuring);

    for (const unsigned workers : {2u, 4u}) {
        SCOPED_TRACE(testing::Message() << workers << " workers");
        pane = PaneModel();
        // The listing cycle, then the wait, then a cycle long enough for every file.
        const int interval = static_cast<int>(std::max<long long>(1000, oneFile * (files + 2)));
        Start({true, interval, files, workers});
        ASSERT_TRUE(PumpUntil([&] { return !pane.deliveries.empty(); }));
        wxMilliSleep(static_cast<unsigned long>(interval + oneFile / 2));
        const Clock::time_point stopping = Clock::now();
        watch.reset();
        // Workers sharing the cores each decode slower, but each looks at the
        // stop between bands of rows.
        EXPECT_LT(MillisecondsSince(stopping), 2 * oneFile + 100) << "one file takes " << oneFile
                                                                 << " ms";
    }
}

} // namespace
