/*
 * Tests the listing functions the folder watch uses: which extensions count as pictures, how a
 * name splits into stem and extension, the sort order, and how Compare turns a previous listing
 * into the current one. Listings are built as the watch builds them: entries made at one fixed
 * time, then sorted. Each change set is checked by replaying it with the pane's rule of deletions
 * from the last, then insertions in ascending order. Thumbnail state is checked in Compare's
 * returned listing. There a file keeps its done flag only when it stayed and its time is
 * unchanged.
 */
#include <gtest/gtest.h>
#include <wx/datetime.h>

#include <algorithm>
#include <vector>

#include "folder/NMyFolderListing.h"

namespace {

using NMyFolderListing::Entry;
using NMyFolderListing::Listing;
using UpdateLists = TMyFolderThread::UpdateLists;

// Builds a time from seconds since the epoch plus milliseconds, so tests can tell apart two times
// within the same second.
wxDateTime TimeAt(time_t seconds, int milliseconds = 0)
{
    wxDateTime time(seconds);
    time.SetMillisecond(static_cast<wxDateTime::wxDateTime_t>(milliseconds));
    return time;
}

// One fixed time for every entry that ListingOf makes, so only the names decide whether entries
// match.
const wxDateTime Listed = TimeAt(1700000000);

// Made the way the watch makes it: entries as read, then sorted.
Listing ListingOf(const std::vector<wxString>& names, bool thumbnailsDone = false)
{
    Listing listing;
    for (const wxString& name : names) {
        listing.push_back(NMyFolderListing::MakeEntry(name, Listed));
        // Marks thumbnails as already made, which is how a previous listing is held.
        listing.back().thumbnailDone = thumbnailsDone;
    }
    // Sorting after reading makes the input order irrelevant; the sort test relies on this when it
    // feeds reversed and rotated names.
    NMyFolderListing::Sort(listing);
    return listing;
}

std::vector<wxString> Names(const Listing& listing)
{
    std::vector<wxString> names;
    for (const Entry& entry : listing)
        names.push_back(entry.name);
    return names;
}

// The folder pane's rule: deletions from the last, then insertions in ascending order.
std::vector<wxString> Applied(std::vector<wxString> names, const UpdateLists& changes)
{
    // Deleting from the highest index down keeps the lower indices valid. Example: deleting {0, 2,
    // 4} from a to e removes e, then c, then a, leaving b and d.
    for (auto index = changes.deleted.rbegin(); index != changes.deleted.rend(); ++index) {
        // An out-of-range index returns a one-element list holding the message. It cannot equal
        // any expected list of file names, so it shows up in the failure output.
        if (*index >= names.size())
            return {"deletion beyond the list"};
        names.erase(names.begin() + static_cast<long>(*index));
    }
    for (const UpdateLists::Insertion& insertion : changes.inserted) {
        if (insertion.index > names.size())
            return {"insertion beyond the list"};
        // Each insertion sees the earlier ones already in place, so its index is its position in
        // the final list.
        names.insert(names.begin() + static_cast<long>(insertion.index), insertion.name);
    }
    return names;
}

TEST(NMyFolderListingTest, AcceptedExtensionsAreTheImageExtensionsInAnyCase)
{
    struct Case {
        const char* path;
        bool accepted;
    };
    // Only the text after the last dot counts, whatever the directory names hold. A trailing space
    // is rejected, as are an empty stem as in ".png" and nothing after the dot.
    for (const Case& c : {Case{"a.jpg", true},          Case{"a.JPG", true},
                          Case{"a.Jpeg", true},         Case{"a.bmp", true},
                          Case{"a.tif", true},          Case{"a.TIFF", true},
                          Case{"a.png", true},          Case{"a.txt.png", true},
                          Case{"/pics.gif/a.png", true}, Case{"/pics.png/a.gif", false},
                          Case{"a.gif", false},         Case{"notes.txt", false},
                          Case{"a.png.txt", false},     Case{"a.jpgx", false},
                          Case{"a.pn", false},          Case{"a.png ", false},
                          Case{"noext", false},         Case{"a.", false},
                          Case{".png", false},          Case{"", false},
                          Case{"a.heic", true},         Case{"a.HEIC", true},
                          Case{"a.heif", true},         Case{"a.avif", true},
                          Case{"a.AVIF", true},         Case{"a.webp", true},
                          Case{"a.WebP", true},         Case{"a.hei", false},
                          Case{"a.heics", false},       Case{"a.web", false}}) {
        EXPECT_EQ(NMyFolderListing::HasAcceptedExtension(c.path), c.accepted) << c.path;
    }
}

TEST(NMyFolderListingTest, EntryKeepsNameAndTimeAndHasNoThumbnailYet)
{
    // The split is at the last dot: "holiday.2023.JPG" gives stem "holiday.2023" and extension
    // "JPG", with its case kept.
    const Entry entry = NMyFolderListing::MakeEntry("holiday.2023.JPG", TimeAt(1700000000, 250));
    EXPECT_EQ(entry.name, "holiday.2023.JPG");
    EXPECT_EQ(entry.stem, "holiday.2023");
    EXPECT_EQ(entry.extension, "JPG");
    EXPECT_EQ(entry.time, TimeAt(1700000000, 250));
    EXPECT_FALSE(entry.thumbnailDone);
}

TEST(NMyFolderListingTest, SortsByNameWithoutExtensionThenExtensionIgnoringCase)
{
    struct Case {
        const char* rule;
        std::vector<wxString> sorted;
    };
    // Each case lists names already in the expected order. Compared as whole names, '-' sorts
    // before '.', so "a.png" coming first shows that stems are compared on their own. Names equal
    // but for case fall back to exact order, with capitals first.
    const std::vector<Case> cases{
        {"name without extension first", {"a.png", "a-b.bmp"}},
        {"the extension is after the last dot", {"a.png", "a.b.png"}},
        {"a shorter name first", {"ab.png", "ab-c.jpg"}},
        {"names ignore case", {"A.png", "b.png", "C.png"}},
        {"extensions ignore case", {"pic.bmp", "pic.JPG", "pic.png"}},
        {"names equal but for case in exact order", {"SAME.png", "Same.png", "same.png"}},
        {"all together",
         {"a.TIFF", "ab.png", "ab-c.jpg", "b.bmp", "c.jpeg", "pic.JPG", "pic.png", "Same.png",
          "same.png", "UPPER.JPG"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        std::vector<wxString> reversed(c.sorted.rbegin(), c.sorted.rend());
        std::vector<wxString> rotated = c.sorted;
        // Each sorted list is also fed reversed and rotated by one. A sort that kept the input
        // order fails at least one of these.
        std::rotate(rotated.begin(), rotated.begin() + 1, rotated.end());
        for (const std::vector<wxString>& read : {c.sorted, reversed, rotated})
            EXPECT_EQ(Names(ListingOf(read)), c.sorted);
    }
}

TEST(NMyFolderListingTest, ChangesTurnThePreviousListIntoTheCurrentOne)
{
    struct Insertion {
        uint64_t index;
        wxString name;
    };
    struct Case {
        const char* what;
        std::vector<wxString> previous;
        std::vector<wxString> current;
        std::vector<uint64_t> deleted;
        std::vector<Insertion> inserted;
    };
    // Deleted holds indices into the previous list, and inserted holds indices into the current
    // one. "Renamed in case only" shows that "e.png" and "E.png" are different files: one is
    // deleted and the other inserted.
    const std::vector<Case> cases{
        {"nothing changed", {"a.png", "b.png", "c.png"}, {"a.png", "b.png", "c.png"}, {}, {}},
        {"nothing listed", {}, {}, {}, {}},
        {"first listing", {}, {"a.png", "b.png", "c.png"}, {}, {{0, "a.png"}, {1, "b.png"}, {2, "c.png"}}},
        {"one added", {"a.png", "c.png"}, {"a.png", "b.png", "c.png"}, {}, {{1, "b.png"}}},
        {"one added first", {"b.png"}, {"a.png", "b.png"}, {}, {{0, "a.png"}}},
        {"same name, other extension added", {"pic.png"}, {"pic.JPG", "pic.png"}, {}, {{0, "pic.JPG"}}},
        {"one removed", {"a.png", "b.png", "c.png"}, {"a.png", "c.png"}, {1}, {}},
        {"renamed", {"a.png", "b.png", "e.png"}, {"b.png", "e.png", "f.png"}, {0}, {{2, "f.png"}}},
        {"renamed in case only", {"b.png", "e.png", "f.png"}, {"b.png", "E.png", "f.png"}, {1}, {{1, "E.png"}}},
        {"extension renamed", {"pic.jpg"}, {"pic.png"}, {0}, {{0, "pic.png"}}},
        {"several removed at once", {"a.png", "b.png", "c.png", "d.png", "e.png"}, {"b.png", "d.png"}, {0, 2, 4}, {}},
        {"all removed", {"a.png", "b.png", "c.png"}, {}, {0, 1, 2}, {}},
        {"removed and added together", {"a.png", "c.png", "e.png"}, {"b.png", "c.png", "d.png"}, {0, 2},
         {{0, "b.png"}, {2, "d.png"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Listing current = ListingOf(c.current);
        const NMyFolderListing::Difference difference =
            NMyFolderListing::Compare(ListingOf(c.previous, true), current);
        const UpdateLists& changes = difference.changes;
        EXPECT_EQ(changes.deleted, c.deleted);
        ASSERT_EQ(changes.inserted.size(), c.inserted.size());
        for (size_t i = 0; i < c.inserted.size(); ++i) {
            EXPECT_EQ(changes.inserted[i].index, c.inserted[i].index);
            EXPECT_EQ(changes.inserted[i].name, c.inserted[i].name);
            // An inserted entry carries the time of the current entry at its index.
            EXPECT_EQ(changes.inserted[i].time, current[changes.inserted[i].index].time);
        }
        EXPECT_TRUE(changes.thumbnails.empty());
        // Replaying the changes over the previous names must give exactly the current names, which
        // checks the indices as well as the contents. Example from the last case: deleting 2, then
        // 0, from a, c, e leaves c; inserting b at 0 and d at 2 gives b, c, d.
        EXPECT_EQ(Applied(Names(ListingOf(c.previous)), changes), Names(current));
        EXPECT_EQ(Names(difference.listing), Names(current));
    }
}

// A file listed in both keeps its thumbnail only while its time is the one
// its thumbnail was made at; it stays in the list either way.
TEST(NMyFolderListingTest, OnlyAnUnchangedFileKeepsItsThumbnail)
{
    struct Case {
        const char* what;
        bool doneBefore;
        wxDateTime timeBefore;
        wxDateTime timeNow;
        bool doneAfter;
    };
    // A thumbnail stays valid only if it was done before and the time matches to the millisecond.
    // A later time, an earlier time, one half a second off, or no thumbnail yet all leave the
    // entry undone, carrying the new time.
    for (const Case& c : {Case{"unchanged", true, Listed, Listed, true},
                          Case{"touched", true, Listed, TimeAt(1700000060), false},
                          Case{"rewritten within the second", true, Listed, TimeAt(1700000000, 500), false},
                          Case{"set back in time", true, Listed, TimeAt(1600000000), false},
                          Case{"no thumbnail yet", false, Listed, Listed, false},
                          Case{"no thumbnail yet and touched", false, Listed, TimeAt(1700000060), false}}) {
        SCOPED_TRACE(c.what);
        Listing previous = ListingOf({"a.png", "b.png", "c.png"}, true);
        // Only the middle entry differs between the two listings. Its neighbours stay done, which
        // shows the decision is made per entry.
        previous[1].thumbnailDone = c.doneBefore;
        previous[1].time = c.timeBefore;
        Listing current = ListingOf({"a.png", "b.png", "c.png"});
        current[1].time = c.timeNow;
        const NMyFolderListing::Difference difference = NMyFolderListing::Compare(previous, current);
        EXPECT_TRUE(difference.changes.deleted.empty());
        EXPECT_TRUE(difference.changes.inserted.empty());
        ASSERT_EQ(difference.listing.size(), 3u);
        EXPECT_TRUE(difference.listing[0].thumbnailDone);
        EXPECT_EQ(difference.listing[1].thumbnailDone, c.doneAfter);
        EXPECT_EQ(difference.listing[1].time, c.timeNow);
        EXPECT_TRUE(difference.listing[2].thumbnailDone);
    }
}

TEST(NMyFolderListingTest, AFileThatCameBackNeedsItsThumbnailAgain)
{
    const Listing previous = ListingOf({"a.png", "b.png"}, true);
    // When b.png leaves the listing, its done flag goes with it. On its return Compare sees a new
    // entry and inserts it without a thumbnail.
    const NMyFolderListing::Difference gone = NMyFolderListing::Compare(previous, ListingOf({"a.png"}));
    const NMyFolderListing::Difference back =
        NMyFolderListing::Compare(gone.listing, ListingOf({"a.png", "b.png"}));
    ASSERT_EQ(back.changes.inserted.size(), 1u);
    EXPECT_EQ(back.changes.inserted[0].name, "b.png");
    ASSERT_EQ(back.listing.size(), 2u);
    EXPECT_TRUE(back.listing[0].thumbnailDone);
    EXPECT_FALSE(back.listing[1].thumbnailDone);
}

} // namespace
