/*
 * Tests the folder watch worker through the FolderWatchTest fixture: each test writes pictures
 * into a temporary directory, starts a watch, pumps the event loop and inspects what a recording
 * pane model received. A delivery carries batches of deleted indices, inserted names with
 * modification times, and thumbnails by list index, while `states` records each report of whether
 * the directory is there. The tests cover listing order and filtering, thumbnail geometry and mask
 * colour, Exif orientation, directory changes, unreadable files, a vanishing directory, option
 * changes, exceptions in the worker and how promptly destruction ends it. The helpers here splice
 * an orientation tag into a JPEG, set nanosecond modification times and register a decoder that
 * throws.
 */
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/utils.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "FolderWatchTestSupport.h"
#include "image/TMyImageRead.h"

namespace {

// A JPEG whose APP1 Exif segment, right after the start marker, records `orientation`.
std::string JpegWithOrientation(int w, int h, int orientation)
{
    // Encodes a flat grey picture to JPEG in memory and copies its bytes into a string, so the
    // extra segment can be spliced in by plain string operations.
    wxMemoryOutputStream encoded;
    FlatPicture(w, h, {90, 90, 90}).SaveFile(encoded, wxBITMAP_TYPE_JPEG);
    std::string jpeg(encoded.GetLength(), '\0');
    encoded.CopyTo(&jpeg[0], jpeg.size());
    // The orientation goes in as a single byte through static_cast<char>, so only values up to 255
    // can be written; the test uses 6.
    const std::string tiff = std::string("MM\0\x2A\0\0\0\x08", 8) + std::string("\0\x01", 2) +
                             std::string("\x01\x12\0\x03\0\0\0\x01\0", 9) +
                             static_cast<char>(orientation) + std::string(6, '\0');
    const std::string payload = std::string("Exif\0\0", 6) + tiff;
    // The length field counts the payload plus its own two bytes but not the marker, and is stored
    // high byte first: the 26-byte tiff block makes a 32-byte payload, a length of 34, and the
    // bytes 0 and 34.
    const size_t length = payload.size() + 2;
    const std::string segment = std::string("\xFF\xE1", 2) + static_cast<char>(length >> 8) +
                                static_cast<char>(length & 0xFF) + payload;
    // The segment goes in right after the first two bytes of the encoded file, ahead of every
    // segment the encoder wrote.
    return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

void SetModificationTime(const wxString& path, time_t seconds, long nanoseconds)
{
    // The first entry is the access time and the second the modification time; both get the same
    // instant, and the nanosecond part lets a test change a file's time within a single second.
    const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.fn_str(), times, 0), 0) << path;
}

TEST_F(FolderWatchTest, NamesArriveAtOnceAndThumbnailsOnePerCycleWithTheDefaults)
{
    const std::vector<wxString> names = NumberedNames(50);
    for (const wxString& name : names)
        WritePicture(dir.File(name), 8, 6);
    Start();
    ASSERT_TRUE(PumpUntil([&] { return !pane.deliveries.empty(); }));
    // A single true means that the directory was found once and the watch never restarted.
    EXPECT_EQ(pane.states, std::vector<bool>{true});
    const UpdateLists first = pane.deliveries.front().batches.front();
    EXPECT_TRUE(first.deleted.empty());
    EXPECT_TRUE(first.thumbnails.empty());
    ASSERT_EQ(first.inserted.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(first.inserted[i].index, i);
        EXPECT_EQ(first.inserted[i].name, names[i]);
        EXPECT_TRUE(first.inserted[i].time.IsValid());
    }
    // The listing's arrival time is the reference for the lower bound on how long the later
    // thumbnail cycles took.
    const Clock::time_point listed = pane.deliveries.front().time;

    WaitUntilSettled(names);
    const std::vector<UpdateLists> batches = pane.Batches();
    // One listing batch plus one batch per thumbnail, so 51 batches for 50 files; the bound below
    // works out to 49 × 100 × 0.8 = 3920 ms.
    ASSERT_EQ(batches.size(), names.size() + 1);
    for (size_t i = 1; i < batches.size(); ++i) {
        EXPECT_TRUE(batches[i].deleted.empty() && batches[i].inserted.empty());
        ASSERT_EQ(batches[i].thumbnails.size(), 1u) << "cycle " << i;
        EXPECT_EQ(batches[i].thumbnails[0].index, i - 1) << "thumbnails follow the list order";
    }
    // 49 more cycles of 100 ms each at least, with room for timer slack.
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(pane.deliveries.back().time -
                                                                    listed)
                  .count(),
              49 * 100 * 8 / 10);
}

TEST_F(FolderWatchTest, BudgetBoundsTheThumbnailsOfEachCycle)
{
    struct Case {
        int interval;
        int64_t budget;
    };
    const std::vector<wxString> names = NumberedNames(10);
    for (const wxString& name : names)
        WritePicture(dir.File(name), 8, 6);
    // Each case takes a different interval and budget. Every cycle after the listing must carry
    // between one thumbnail and the budget, so ten files need at least ceil(10 / budget) cycles: 3
    // for a budget of 4, 4 for 3, 1 for 10.
    for (const Case& c : {Case{40, 4}, Case{0, 3}, Case{300, 10}}) {
        SCOPED_TRACE(testing::Message() << "interval " << c.interval << " budget " << c.budget);
        // A fresh pane model keeps batches from the previous case out of the count, and the reset
        // at the end of the loop stops that case's worker before the next Start.
        pane = PaneModel();
        Start({true, c.interval, c.budget});
        WaitUntilSettled(names);
        const std::vector<UpdateLists> batches = pane.Batches();
        for (size_t i = 1; i < batches.size(); ++i) {
            EXPECT_LE(batches[i].thumbnails.size(), static_cast<size_t>(c.budget));
            EXPECT_GE(batches[i].thumbnails.size(), 1u);
        }
        EXPECT_GE(batches.size() - 1, (names.size() + c.budget - 1) / c.budget);
        watch.reset();
    }
}

TEST_F(FolderWatchTest, ZeroBudgetListsNamesButMakesNoThumbnails)
{
    WritePicture(dir.File("a.png"), 8, 6);
    Start({true, 20, 0});
    ASSERT_TRUE(PumpUntil([&] { return pane.Names() == std::vector<wxString>{"a.png"}; }));
    PumpFor(300);
    // With a budget of zero, only the listing arrives during the 300 ms, so no later cycle sends
    // anything.
    EXPECT_EQ(pane.deliveries.size(), 1u);
    EXPECT_FALSE(pane.Thumbnail("a.png").IsOk());
}

// Works out where the scaled picture must lie. The longer side is scaled to Side, and the shorter
// one gets at least one pixel: 200 × 100 gives tw = Side, th = Side / 2, x0 = 0 and y0 = Side / 4,
// so only the vertical margin is checked, while 300 × 1 gives th = 1.
TEST_F(FolderWatchTest, ThumbnailIsTheFramedPictureCentredOnATransparentSquare)
{
    struct Case {
        int w, h;
    };
    const Rgb colour{10, 120, 250};
    const std::vector<Case> cases{{200, 100}, {50, 100}, {128, 128}, {3, 2}, {300, 1}, {20, 640}};
    std::vector<wxString> names;
    for (size_t i = 0; i < cases.size(); ++i) {
        names.push_back(wxString::Format("p%zu.png", i));
        WritePicture(dir.File(names.back()), cases[i].w, cases[i].h, colour);
    }
    Start({true, 10, 10});
    WaitUntilSettled(names);
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case c = cases[i];
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        const wxImage& thumbnail = pane.Thumbnail(names[i]);
        ASSERT_EQ(thumbnail.GetSize(), wxSize(Side, Side));
        EXPECT_EQ(thumbnail.GetOptionInt(TMyFolderThread::OptionOriginalWidth), c.w);
        EXPECT_EQ(thumbnail.GetOptionInt(TMyFolderThread::OptionOriginalHeight), c.h);
        const int longer = std::max(c.w, c.h);
        const int tw = std::max(1, Side * c.w / longer);
        const int th = std::max(1, Side * c.h / longer);
        const int x0 = (Side - tw) / 2;
        const int y0 = (Side - th) / 2;
        // All four corners of the scaled picture must carry the frame colour and be opaque, even
        // when the picture is one pixel thin and corners coincide.
        for (const wxPoint corner : {wxPoint(x0, y0), wxPoint(x0 + tw - 1, y0 + th - 1),
                                     wxPoint(x0 + tw - 1, y0), wxPoint(x0, y0 + th - 1)}) {
            EXPECT_EQ(PixelAt(thumbnail, corner.x, corner.y), FrameColour);
            EXPECT_FALSE(IsTransparent(thumbnail, corner.x, corner.y));
        }
        // Below three pixels in either direction the centre falls on the frame, so the picture's
        // own colour is checked only when there is an inside.
        if (tw >= 3 && th >= 3) {
            EXPECT_EQ(PixelAt(thumbnail, x0 + tw / 2, y0 + th / 2), colour);
        }
        // Margins exist only on a side where the picture is shorter than Side; there the pixel
        // just outside the picture and a point on the square's edge must both be transparent.
        if (x0 > 0) {
            EXPECT_TRUE(IsTransparent(thumbnail, x0 - 1, y0 + th / 2));
            EXPECT_TRUE(IsTransparent(thumbnail, 0, Side / 2));
        }
        if (y0 > 0) {
            EXPECT_TRUE(IsTransparent(thumbnail, x0 + tw / 2, y0 - 1));
            EXPECT_TRUE(IsTransparent(thumbnail, Side / 2, Side - 1));
        }
    }
}

// The area around the picture keeps the colour and mask the toolkit's
// wxImage::Size gives it: the first of (1, 0, 0), (2, 0, 0) ... (254, 0, 0),
// then (0, 1, 0) ..., that the framed picture does not use.
TEST_F(FolderWatchTest, CanvasHasTheMaskColourTheToolkitWouldChoose)
{
    // Each case fills some reds into the picture so that the first free mask colour moves: none
    // used leaves (1, 0, 0), reds 1 to 3 leave (4, 0, 0), and all 254 reds push it on to (0, 1,
    // 0).
    struct Case {
        const char* name;
        int usedReds; // the picture's inside cycles through reds 1 .. usedReds
        Rgb mask;
    };
    const int w = Side;
    const int h = Side / 2;
    const std::vector<Case> cases{{"a.png", 0, {1, 0, 0}}, {"b.png", 3, {4, 0, 0}},
                                  {"c.png", 254, {0, 1, 0}}};
    std::vector<wxString> names;
    for (const Case& c : cases) {
        wxImage picture = FlatPicture(w, h, {10, 120, 250});
        for (int i = 0; i < c.usedReds; ++i)
            picture.SetRGB(1 + i % (w - 2), 1 + i / (w - 2), static_cast<unsigned char>(1 + i), 0, 0);
        ASSERT_TRUE(picture.SaveFile(dir.File(c.name), wxBITMAP_TYPE_PNG));
        names.push_back(c.name);
    }
    Start({true, 10, 10});
    WaitUntilSettled(names);
    // A picture of Side × Side/2 fills the width, so it starts at x 0 and is centred vertically.
    const wxPoint origin(0, (Side - h) / 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const wxImage& thumbnail = pane.Thumbnail(c.name);
        ASSERT_TRUE(thumbnail.HasMask());
        EXPECT_EQ((Rgb{thumbnail.GetMaskRed(), thumbnail.GetMaskGreen(), thumbnail.GetMaskBlue()}),
                  c.mask);
        // Cuts the framed picture back out of the thumbnail and drops its mask, so that
        // wxImage::Size picks a mask colour afresh. The rebuilt square must then match the
        // thumbnail byte for byte over its three RGB bytes per pixel.
        wxImage framed = thumbnail.GetSubImage(wxRect(origin, wxSize(w, h)));
        framed.SetMask(false);
        const wxImage expected = framed.Size(wxSize(Side, Side), origin);
        ASSERT_EQ(thumbnail.GetSize(), expected.GetSize());
        EXPECT_EQ(std::memcmp(thumbnail.GetData(), expected.GetData(), Side * Side * 3), 0);
        EXPECT_EQ((Rgb{expected.GetMaskRed(), expected.GetMaskGreen(), expected.GetMaskBlue()}),
                  c.mask);
    }
}

TEST_F(FolderWatchTest, ExifOrientationFollowsTheOptionAndChangingItRestartsTheWatch)
{
    // Orientation 6 turns the stored 40 × 20 picture so that it is reported as 20 × 40.
    WriteBytes(dir.File("turned.jpg"), JpegWithOrientation(40, 20, 6));
    Start({true, 20, 1});
    WaitUntilSettled({"turned.jpg"});
    const wxImage upright = pane.Thumbnail("turned.jpg");
    EXPECT_EQ(upright.GetOptionInt(TMyFolderThread::OptionOriginalWidth), 20);
    EXPECT_EQ(upright.GetOptionInt(TMyFolderThread::OptionOriginalHeight), 40);
    // The top row at that x belongs to the frame, so the picture reaches the square's top edge:
    // the thumbnail is taller than it is wide.
    EXPECT_EQ(PixelAt(upright, (Side - 64) / 2, 0), FrameColour) << "a portrait thumbnail";

    // Options equal to the current ones must cause no restart, and so no second state report.
    watch->ApplyOptions({true, 20, 1});
    PumpFor(200);
    EXPECT_EQ(pane.states.size(), 1u) << "unchanged options keep the watch running";

    const size_t before = pane.deliveries.size();
    // With the first option false, the watch restarts. It reports a second state, lists the file
    // afresh, keeps its directory and stores the file's raw 40 × 20 size.
    watch->ApplyOptions({false, 20, 1});
    ASSERT_TRUE(PumpUntil([&] { return pane.states.size() == 2 && pane.AllThumbnailsDone(); }));
    EXPECT_EQ(pane.Batches(before).front().inserted.size(), 1u) << "listed afresh";
    const wxImage stored = pane.Thumbnail("turned.jpg");
    EXPECT_EQ(stored.GetOptionInt(TMyFolderThread::OptionOriginalWidth), 40);
    EXPECT_EQ(stored.GetOptionInt(TMyFolderThread::OptionOriginalHeight), 20);
    EXPECT_EQ(watch->GetDirectory(), dir.Path() + "/");
}

TEST_F(FolderWatchTest, ListsOnlyAcceptedRegularVisibleFilesInNameThenExtensionOrder)
{
    // The expected list below leaves out the hidden file, the .txt, the file without an extension,
    // the .gif, the directory named x.jpg and the named pipe. Order compares the part before the
    // extension without regard to case ("a" < "ab" < "ab-c"), then the extension (JPG before png),
    // and places "Same" before "same".
    for (const char* name : {"UPPER.JPG", "ab.png", "ab-c.jpg", "a.TIFF", "b.bmp", "c.jpeg",
                             "pic.png", "pic.JPG", "same.png", "Same.png", ".hidden.png",
                             "notes.txt", "noext", "anim.gif"})
        WritePicture(dir.File(name), 4, 4);
    ASSERT_TRUE(wxMkdir(dir.File("x.jpg")));
    // Opening a named pipe for reading waits for a writer, so the watch must skip it without
    // trying to decode it.
    ASSERT_EQ(mkfifo(dir.File("pipe.png").fn_str(), 0600), 0) << "a pipe would block a decoder";
    Start({true, 10, 20});
    const std::vector<wxString> expected{"a.TIFF", "ab.png", "ab-c.jpg", "b.bmp",    "c.jpeg",
                                         "pic.JPG", "pic.png", "Same.png", "same.png", "UPPER.JPG"};
    WaitUntilSettled(expected);
    // The extra pumping gives any entry that should have been rejected time to arrive after the
    // expected names.
    PumpFor(100);
    EXPECT_EQ(pane.Names(), expected);
    EXPECT_TRUE(pane.errors.empty());
}

TEST_F(FolderWatchTest, AddedDeletedAndRenamedFilesShowAsInsertionsAndDeletions)
{
    for (const char* name : {"a.png", "c.png", "e.png"})
        WritePicture(dir.File(name), 8, 6);
    Start({true, 20, 2});
    WaitUntilSettled({"a.png", "c.png", "e.png"});

    struct Step {
        std::function<void()> change;
        std::vector<uint64_t> deleted;
        std::vector<std::pair<uint64_t, wxString>> inserted;
        std::vector<wxString> names;
    };
    // Deleted indices refer to the list before the batch and inserted indices to the list after
    // it. Renaming a to f deletes index 0 of [a, b, e] and inserts f at index 2 of [b, e, f], and
    // a rename that only changes case still comes as a deletion plus an insertion.
    const std::vector<Step> steps{
        {[&] { WritePicture(dir.File("b.png"), 8, 6); }, {}, {{1, "b.png"}},
         {"a.png", "b.png", "c.png", "e.png"}},
        {[&] { wxRemoveFile(dir.File("c.png")); }, {2}, {}, {"a.png", "b.png", "e.png"}},
        {[&] { wxRenameFile(dir.File("a.png"), dir.File("f.png")); }, {0}, {{2, "f.png"}},
         {"b.png", "e.png", "f.png"}},
        {[&] { wxRenameFile(dir.File("e.png"), dir.File("E.png")); }, {1}, {{1, "E.png"}},
         {"b.png", "E.png", "f.png"}},
    };
    for (size_t s = 0; s < steps.size(); ++s) {
        SCOPED_TRACE(testing::Message() << "step " << s);
        const Step& step = steps[s];
        const size_t before = pane.deliveries.size();
        step.change();
        ASSERT_TRUE(PumpUntil([&] { return pane.deliveries.size() > before; }));
        const UpdateLists change = pane.Batches(before).front();
        EXPECT_EQ(change.deleted, step.deleted);
        ASSERT_EQ(change.inserted.size(), step.inserted.size());
        for (size_t i = 0; i < step.inserted.size(); ++i) {
            EXPECT_EQ(change.inserted[i].index, step.inserted[i].first);
            EXPECT_EQ(change.inserted[i].name, step.inserted[i].second);
            const wxFileName file(dir.File(step.inserted[i].second));
            // Times are compared in whole seconds, through GetTicks.
            EXPECT_EQ(change.inserted[i].time.GetTicks(), file.GetModificationTime().GetTicks());
        }
        EXPECT_TRUE(change.thumbnails.empty()) << "names go out in a cycle of their own";
        WaitUntilSettled(step.names);
    }
    // None of these changes restarts the watch.
    EXPECT_EQ(pane.states.size(), 1u);
}

TEST_F(FolderWatchTest, ChangedFileGetsANewThumbnailWithoutLeavingTheList)
{
    for (const char* name : {"a.png", "b.png"})
        WritePicture(dir.File(name), 8, 6);
    // A fixed whole-second time for b.png lets each rewrite keep the same second and differ only
    // in its nanoseconds, 0.5 s and then 0.999 s.
    SetModificationTime(dir.File("b.png"), 1700000000, 0);
    Start({true, 20, 1});
    WaitUntilSettled({"a.png", "b.png"});

    // Rewritten within the same second: only the milliseconds tell. The new
    // content is made aside and moved in, so the time is all the watch sees change.
    struct Rewrite {
        int w, h;
        long nanoseconds;
    };
    for (const Rewrite rewrite : {Rewrite{30, 10, 500000000}, Rewrite{12, 36, 999000000}}) {
        const size_t before = pane.deliveries.size();
        WritePicture(dir.File("aside.tmp"), rewrite.w, rewrite.h);
        SetModificationTime(dir.File("aside.tmp"), 1700000000, rewrite.nanoseconds);
        // The rename replaces b.png in one step, so the watch never sees the name missing. It must
        // send a single batch holding only a new thumbnail at index 1, with the rewrite's new
        // size.
        ASSERT_TRUE(wxRenameFile(dir.File("aside.tmp"), dir.File("b.png")));
        ASSERT_TRUE(PumpUntil([&] { return pane.deliveries.size() > before; }));
        PumpFor(100);
        const std::vector<UpdateLists> batches = pane.Batches(before);
        ASSERT_EQ(batches.size(), 1u);
        EXPECT_TRUE(batches[0].deleted.empty() && batches[0].inserted.empty());
        ASSERT_EQ(batches[0].thumbnails.size(), 1u);
        EXPECT_EQ(batches[0].thumbnails[0].index, 1u);
        const wxImage& thumbnail = pane.Thumbnail("b.png");
        EXPECT_EQ(thumbnail.GetOptionInt(TMyFolderThread::OptionOriginalWidth), rewrite.w);
        EXPECT_EQ(thumbnail.GetOptionInt(TMyFolderThread::OptionOriginalHeight), rewrite.h);
    }
    PumpFor(100);
    EXPECT_EQ(pane.Names(), (std::vector<wxString>{"a.png", "b.png"}));
}

TEST_F(FolderWatchTest, UnreadableFileGetsTheMissingPictureAndTheWatchGoesOn)
{
    // Three unreadable forms: random bytes, an empty file, and the eight-byte PNG signature with
    // nothing after it.
    WriteNoise(dir.File("noise.jpg"));
    WriteBytes(dir.File("empty.png"), "");
    WriteBytes(dir.File("cut.png"), std::string("\x89PNG\r\n\x1a\n", 8));
    WritePicture(dir.File("good.png"), 8, 6);
    Start({true, 20, 4});
    WaitUntilSettled({"cut.png", "empty.png", "good.png", "noise.jpg"});

    const wxImage art = MissingArt();
    // The missing-picture art is placed at its own size in the centre of the square. An original
    // size of 0 × 0 marks the failed read, two pixels are checked against the art, and the pixel
    // to its left is transparent.
    const int x0 = (Side - art.GetWidth()) / 2;
    const int y0 = (Side - art.GetHeight()) / 2;
    for (const char* name : {"cut.png", "empty.png", "noise.jpg"}) {
        SCOPED_TRACE(name);
        const wxImage& thumbnail = pane.Thumbnail(name);
        ASSERT_EQ(thumbnail.GetSize(), wxSize(Side, Side));
        EXPECT_EQ(thumbnail.GetOptionInt(TMyFolderThread::OptionOriginalWidth), 0);
        EXPECT_EQ(thumbnail.GetOptionInt(TMyFolderThread::OptionOriginalHeight), 0);
        EXPECT_EQ(PixelAt(thumbnail, x0, y0), (Rgb{0, 255, 0}));
        EXPECT_EQ(PixelAt(thumbnail, x0 + 1, y0 + 1), (Rgb{255, 0, 255}));
        EXPECT_TRUE(IsTransparent(thumbnail, x0 - 1, y0));
    }
    EXPECT_EQ(pane.Thumbnail("good.png").GetOptionInt(TMyFolderThread::OptionOriginalWidth), 8);

    // A file added after the failures still gets listed, which shows the worker carries on.
    WritePicture(dir.File("later.png"), 8, 6);
    WaitUntilSettled({"cut.png", "empty.png", "good.png", "later.png", "noise.jpg"});
    EXPECT_TRUE(pane.errors.empty());
}

TEST_F(FolderWatchTest, WithoutArtAnUnreadableFileGetsATransparentSquare)
{
    WriteBytes(dir.File("empty.png"), "");
    // The watch gets an empty image as its art, so a failed read has nothing to draw and leaves
    // the whole square transparent.
    watch = MakeWatch(Defaults, wxImage());
    watch->SetDirectory(dir.Path());
    WaitUntilSettled({"empty.png"});
    const wxImage& thumbnail = pane.Thumbnail("empty.png");
    ASSERT_EQ(thumbnail.GetSize(), wxSize(Side, Side));
    EXPECT_EQ(thumbnail.GetOptionInt(TMyFolderThread::OptionOriginalWidth), 0);
    for (const wxPoint point :
         {wxPoint(0, 0), wxPoint(Side / 2, Side / 2), wxPoint(Side - 1, Side - 1)})
        EXPECT_TRUE(IsTransparent(thumbnail, point.x, point.y));
}

TEST_F(FolderWatchTest, VanishingDirectoryIsReportedOnceAndListedAfreshWhenItReturns)
{
    const std::vector<wxString> names{"a.png", "b.png"};
    for (const wxString& name : names)
        WritePicture(dir.File(name), 8, 6);
    Start({true, 20, 2});
    WaitUntilSettled(names);

    const wxString away = dir.Path() + "-away";
    // Renaming the directory away must bring exactly one false state, and then no further events
    // while it stays away.
    ASSERT_TRUE(wxRenameFile(dir.Path(), away));
    ASSERT_TRUE(PumpUntil([&] { return pane.states.size() == 2; }));
    EXPECT_FALSE(pane.states.back());
    const size_t eventsWhileAway = pane.EventCount();
    PumpFor(300);
    EXPECT_EQ(pane.EventCount(), eventsWhileAway) << "nothing more while the directory is away";

    const size_t before = pane.deliveries.size();
    // When the directory comes back, the watch reports true again and sends a full listing with no
    // deletions, as if it were starting.
    ASSERT_TRUE(wxRenameFile(away, dir.Path()));
    WaitUntilSettled(names);
    EXPECT_EQ(pane.states, (std::vector<bool>{true, false, true}));
    const UpdateLists relisted = pane.Batches(before).front();
    EXPECT_EQ(relisted.inserted.size(), names.size());
    EXPECT_TRUE(relisted.deleted.empty());
}

TEST_F(FolderWatchTest, MissingDirectoryIsReportedOnceUntilItExists)
{
    const wxString later = dir.File("later");
    // A directory that does not exist yet gets a single false report and no deliveries, and its
    // creation is then picked up as a start.
    Start({true, 20, 1}, later + "/");
    ASSERT_TRUE(PumpUntil([&] { return !pane.states.empty(); }));
    PumpFor(200);
    EXPECT_EQ(pane.states, std::vector<bool>{false});
    EXPECT_TRUE(pane.deliveries.empty());

    ASSERT_TRUE(wxMkdir(later));
    WritePicture(later + "/a.png", 8, 6);
    WaitUntilSettled({"a.png"});
    EXPECT_EQ(pane.states, (std::vector<bool>{false, true}));
}

// The GUI does not take events while the directory goes away and comes back:
// the batches made before and after the reports must still end in a list
// equal to the directory.
TEST_F(FolderWatchTest, BusyGuiAcrossAVanishingDirectoryEndsWithTheRightList)
{
    WritePicture(dir.File("a.png"), 8, 6);
    Start({true, 20, 1});
    WaitUntilSettled({"a.png"});

    WritePicture(dir.File("b.png"), 8, 6);
    // wxMilliSleep does not pump events, so the reports and batches from these changes pile up and
    // are only handled together at the end.
    wxMilliSleep(100);
    const wxString away = dir.Path() + "-away";
    ASSERT_TRUE(wxRenameFile(dir.Path(), away));
    wxMilliSleep(100);
    ASSERT_TRUE(wxRenameFile(away, dir.Path()));
    WritePicture(dir.File("c.png"), 8, 6);
    wxMilliSleep(100);

    WaitUntilSettled({"a.png", "b.png", "c.png"});
    PumpFor(100);
    EXPECT_EQ(pane.Names(), (std::vector<wxString>{"a.png", "b.png", "c.png"}));
    EXPECT_EQ(pane.states, (std::vector<bool>{true, false, true}));
}

TEST_F(FolderWatchTest, DestructionDuringALongWaitIsPrompt)
{
    WritePicture(dir.File("a.png"), 8, 6);
    // A 60-second interval puts the worker into a long wait; reset must wake it and finish in
    // under a second.
    Start({true, 60000, 1});
    ASSERT_TRUE(PumpUntil([&] { return !pane.deliveries.empty(); }));
    const Clock::time_point start = Clock::now();
    watch.reset();
    EXPECT_LT(MillisecondsSince(start), 1000);
}

TEST_F(FolderWatchTest, DestructionWhileDecodingWaitsForOneFileAtMost)
{
    ExpectDestructionWithinAFile(6, 0);
}

TEST_F(FolderWatchTest, IntervalAndBudgetChangesApplyWithoutRestarting)
{
    const std::vector<wxString> names = NumberedNames(14);
    for (const wxString& name : names)
        WritePicture(dir.File(name), 8, 6);
    Start({true, 20, 1});
    ASSERT_TRUE(PumpUntil([&] { return pane.Batches().size() >= 3; }));

    // The slow interval is measured only after 700 ms of pumping, so the gap is not cut short by
    // the cycle already waiting on the old 20 ms interval; the bound is 600 × 0.8 = 480 ms.
    watch->ApplyOptions({true, 600, 1});
    PumpFor(700);
    const size_t slowFrom = pane.deliveries.size();
    ASSERT_TRUE(PumpUntil([&] { return pane.deliveries.size() >= slowFrom + 2; }));
    const auto gap = pane.deliveries[slowFrom + 1].time - pane.deliveries[slowFrom].time;
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(gap).count(), 600 * 8 / 10);

    const size_t wideFrom = pane.deliveries.size();
    // A budget of 5 must show up as some cycle carrying more than one thumbnail, and neither
    // change may restart the watch or list names again.
    watch->ApplyOptions({true, 300, 5});
    WaitUntilSettled(names);
    size_t widest = 0;
    for (const UpdateLists& batch : pane.Batches(wideFrom))
        widest = std::max(widest, batch.thumbnails.size());
    EXPECT_GT(widest, 1u);
    EXPECT_EQ(pane.states.size(), 1u) << "no restart";
    const std::vector<UpdateLists> batches = pane.Batches();
    for (size_t i = 1; i < batches.size(); ++i)
        EXPECT_TRUE(batches[i].inserted.empty() && batches[i].deleted.empty());
}

// A decoder that throws, standing for any failure inside the worker.
class ThrowingHandler : public wxImageHandler {
public:
    // InsertHandler puts this handler ahead of the others, and DoCanRead claims a file by its
    // first four bytes. That lets it catch bomb.png even though the file is named .png.
    ThrowingHandler()
    {
        SetName("Throwing test decoder");
        SetExtension("throw");
        SetType(wxBITMAP_TYPE_MACCURSOR);
    }
    bool LoadFile(wxImage*, wxInputStream& stream, bool, int) override
    {
        // A std::runtime_error's message ends up in the reported text, while any other thrown
        // value gives "Unknown exception." (see the cases below).
        if (Magic(stream) == "BOOM")
            throw std::runtime_error("decoder exploded");
        throw 42;
    }

protected:
    bool DoCanRead(wxInputStream& stream) override
    {
        const std::string magic = Magic(stream);
        return magic == "BOOM" || magic == "THRW";
    }

private:
    static std::string Magic(wxInputStream& stream)
    {
        char magic[4] = {};
        stream.Read(magic, sizeof magic);
        // LastRead trims the string when the file is shorter than four bytes, so such a file never
        // matches.
        return std::string(magic, stream.LastRead());
    }
};

TEST_F(FolderWatchTest, ExceptionInTheWorkerIsReportedAndEndsIt)
{
    struct Case {
        const char* magic;
        const char* text;
    };
    wxImage::InsertHandler(new ThrowingHandler);
    for (const Case& c : {Case{"BOOM", "Exception in thread.\ndecoder exploded"},
                          Case{"THRW", "Exception in thread.\nUnknown exception."}}) {
        SCOPED_TRACE(c.magic);
        TMyTempDir folder;
        WriteBytes(folder.File("bomb.png"), c.magic);
        pane = PaneModel();
        Start({true, 20, 1}, folder.Path());
        ASSERT_TRUE(PumpUntil([&] { return !pane.errors.empty(); }));
        EXPECT_EQ(pane.errors, std::vector<wxString>{c.text});

        // After the error, a new file must bring no events at all, which shows the worker has
        // ended instead of skipping the file.
        const size_t events = pane.EventCount();
        WritePicture(folder.File("later.png"), 8, 6);
        PumpFor(200);
        EXPECT_EQ(pane.EventCount(), events) << "the worker has ended";
        watch.reset();
    }
    // The handler is removed so that it cannot claim files in later tests.
    EXPECT_TRUE(wxImage::RemoveHandler("Throwing test decoder"));
}

TEST_F(FolderWatchTest, NoHandlerRunsAfterDestruction)
{
    for (const wxString& name : NumberedNames(5))
        WritePicture(dir.File(name), 8, 6);
    // With interval 0 the worker runs cycles back to back; after reset, no event it queued earlier
    // may reach the pane.
    Start({true, 0, 1});
    wxMilliSleep(100);
    watch.reset();
    const size_t events = pane.EventCount();
    PumpFor(100);
    EXPECT_EQ(pane.EventCount(), events);
}

TEST_F(FolderWatchTest, StartStopStress)
{
    TMyTempDir other;
    for (const wxString& name : NumberedNames(6)) {
        WritePicture(dir.File(name), 8, 6);
        WritePicture(other.File("o" + name), 8, 6);
    }
    // A fixed seed makes the 200 rounds of directory switches, random options (interval 0 to 4,
    // budget 0 to 2), watch recreations and 0 to 7 ms pumps the same on every run.
    std::mt19937 random(3);
    watch = MakeWatch({true, 2, 2});
    for (int round = 0; round < 200; ++round) {
        switch (random() % 4) {
        case 0:
            watch->SetDirectory(dir.Path());
            break;
        case 1:
            watch->SetDirectory(other.Path());
            break;
        case 2:
            watch->ApplyOptions({random() % 2 == 0, static_cast<int>(random() % 5),
                                 static_cast<int64_t>(random() % 3)});
            break;
        default:
            watch = MakeWatch({true, 1, 3});
            watch->SetDirectory(dir.Path());
        }
        PumpFor(static_cast<int>(random() % 8));
    }
    // A random budget of 0 would never make thumbnails, so fixed options are restored before the
    // final listing has to settle.
    watch->ApplyOptions({true, 2, 2});
    pane = PaneModel();
    watch->SetDirectory(other.Path());
    std::vector<wxString> expected;
    for (const wxString& name : NumberedNames(6))
        expected.push_back("o" + name);
    WaitUntilSettled(expected);
    EXPECT_TRUE(pane.errors.empty());
}

} // namespace
