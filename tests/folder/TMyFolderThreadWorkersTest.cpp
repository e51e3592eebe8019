/*
 * Tests that the folder thread's parallel thumbnail workers give the same result as a single
 * worker. A mixed folder of readable pictures and two unreadable files is scanned once with one
 * worker to get reference thumbnails, then again with four. The second scan must deliver each list
 * index exactly once, keep each batch in index order, and make thumbnails identical to the
 * reference in pixels and original-size options. A second test stops the watcher in the middle of
 * a parallel cycle.
 */
#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/image.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "FolderWatchTestSupport.h"

namespace {

// Smooth in both directions, so that every scaling step shows in the pixels.
wxImage GradientPicture(int w, int h)
{
    // Red follows x, green follows y and blue their sum, so a wrong crop or scale changes the
    // bytes; e.g. for w=1600 the pixel at x=800 gets red 800*255/1600 = 127.
    wxImage image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.SetRGB(x, y, static_cast<unsigned char>(x * 255 / w),
                         static_cast<unsigned char>(y * 255 / h),
                         static_cast<unsigned char>((x + y) % 256));
    return image;
}

// The thumbnails of a pane that has settled, by name.
std::map<wxString, wxImage> ThumbnailsByName(const PaneModel& pane)
{
    std::map<wxString, wxImage> thumbnails;
    // If two items share a name, the later one in list order replaces the earlier.
    for (const PaneModel::Item& item : pane.items)
        thumbnails[item.name] = item.thumbnail;
    return thumbnails;
}

void ExpectSamePicture(const wxImage& made, const wxImage& expected)
{
    // Checked first so that GetData below is never read from an empty image.
    ASSERT_TRUE(made.IsOk() && expected.IsOk());
    ASSERT_EQ(made.GetSize(), expected.GetSize());
    // Compares all RGB bytes, three per pixel; alpha values themselves are not compared, only
    // whether both pictures have an alpha channel.
    EXPECT_EQ(std::memcmp(made.GetData(), expected.GetData(),
                          static_cast<size_t>(made.GetWidth()) * made.GetHeight() * 3),
              0);
    EXPECT_EQ(made.HasAlpha(), expected.HasAlpha());
    ASSERT_EQ(made.HasMask(), expected.HasMask());
    // Mask colours are compared whether or not a mask is present.
    EXPECT_EQ((Rgb{made.GetMaskRed(), made.GetMaskGreen(), made.GetMaskBlue()}),
              (Rgb{expected.GetMaskRed(), expected.GetMaskGreen(), expected.GetMaskBlue()}));
    // Both pictures must record the same original size, which is separate from the thumbnail's own
    // size.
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
        // Each picture is a gradient saved in its own format, and every save must succeed.
        for (const Picture& picture : pictures) {
            EXPECT_TRUE(GradientPicture(picture.w, picture.h).SaveFile(dir.File(picture.name), picture.type));
            names.push_back(picture.name);
        }
        WriteNoise(dir.File("e.jpg"));
        WriteBytes(dir.File("f.png"), "");
        // Placing the two unreadable files after "d.png" keeps the vector in alphabetical order,
        // matching the names of files a to j.
        names.insert(names.begin() + 4, {"e.jpg", "f.png"});
        return names;
    }
};

TEST_F(FolderWorkersTest, SeveralWorkersMakeTheSamePicturesInTheSameOrderAsOne)
{
    const std::vector<wxString> names = WriteMixedFolder();
    // The last field is the worker count, so this reference run uses a single worker.
    Start({true, 10, 1, 1});
    WaitUntilSettled(names);
    const std::map<wxString, wxImage> byOne = ThumbnailsByName(pane);
    // The first watcher is destroyed and the pane cleared so the second run starts from nothing.
    watch.reset();

    const int workers = 4;
    pane = PaneModel();
    Start({true, 1000, 100, workers});
    WaitUntilSettled(names);
    const std::vector<UpdateLists> batches = pane.Batches();
    // Only batches after the first are checked for thumbnails.
    ASSERT_GE(batches.size(), 2u);
    // With four workers, the first thumbnail batch must hold at least four thumbnails.
    EXPECT_GE(batches[1].thumbnails.size(), static_cast<size_t>(workers))
        << "each worker's first thumbnail of a cycle is always made";
    std::multiset<uint64_t> delivered;
    // A multiset is used so that a thumbnail delivered twice would show up as an extra copy.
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
    // Each index from 0 to 9 must appear exactly once across all batches: none lost, none
    // repeated.
    EXPECT_EQ(delivered, everyIndexOnce);

    const std::map<wxString, wxImage> bySeveral = ThumbnailsByName(pane);
    for (const wxString& name : names) {
        SCOPED_TRACE(name);
        ExpectSamePicture(bySeveral.at(name), byOne.at(name));
    }
    for (const char* unreadable : {"e.jpg", "f.png"})
        EXPECT_EQ(bySeveral.at(unreadable).GetOptionInt(TMyFolderThread::OptionOriginalWidth), 0);
    // The original width is the file's full width of 1600, whatever size the thumbnail was decoded
    // at.
    EXPECT_EQ(bySeveral.at("a.jpg").GetOptionInt(TMyFolderThread::OptionOriginalWidth), 1600);
    // Unreadable files must not add entries to the pane's error list.
    EXPECT_TRUE(pane.errors.empty());
}

TEST_F(FolderWorkersTest, StopDuringAParallelCycleEndsWithinAFile)
{
    // The stop check is run for two and for four workers, with eight files each time.
    for (const unsigned workers : {2u, 4u}) {
        SCOPED_TRACE(testing::Message() << workers << " workers");
        ExpectDestructionWithinAFile(8, workers);
    }
}

} // namespace
