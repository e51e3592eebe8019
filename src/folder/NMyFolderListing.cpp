#include "folder/NMyFolderListing.h"

#include "base/TMyAppStrings.h"

#include <wx/filename.h>

#include <algorithm>

namespace NMyFolderListing {

namespace {

int CompareEntries(const Entry& a, const Entry& b)
{
    if (const int byStem = a.stem.CmpNoCase(b.stem))
        return byStem;
    if (const int byExtension = a.extension.CmpNoCase(b.extension))
        return byExtension;
    return a.name.compare(b.name);
}

} // namespace

bool HasAcceptedExtension(const wxString& path)
{
    const wxString extension = wxFileName(path).GetExt();
    const auto& accepted = GetAppStrings().ImageExtensions;
    return std::any_of(accepted.begin(), accepted.end(),
                       [&](const wxString& known) { return known.IsSameAs(extension, false); });
}

Entry MakeEntry(const wxString& name, const wxDateTime& time)
{
    Entry entry{name, {}, {}, time, false};
    wxFileName::SplitPath(name, nullptr, &entry.stem, &entry.extension);
    return entry;
}

void Sort(Listing& listing)
{
    std::sort(listing.begin(), listing.end(),
              [](const Entry& a, const Entry& b) { return CompareEntries(a, b) < 0; });
}

// Walks both sorted listings together. A previous entry without an equal new
// one was deleted, a new entry without an equal previous one was inserted; an
// entry present in both keeps its thumbnail only if its file is unchanged.
Difference Compare(const Listing& previous, Listing current)
{
    Difference difference{{}, std::move(current)};
    Listing& listing = difference.listing;
    size_t p = 0;
    size_t c = 0;
    while (p < previous.size() || c < listing.size()) {
        const int order = p == previous.size() ? 1
                          : c == listing.size() ? -1
                                                : CompareEntries(previous[p], listing[c]);
        if (order < 0) {
            difference.changes.deleted.push_back(p++);
        } else if (order > 0) {
            difference.changes.inserted.push_back({c, listing[c].name, listing[c].time});
            ++c;
        } else {
            listing[c].thumbnailDone =
                previous[p].thumbnailDone && previous[p].time == listing[c].time;
            ++p;
            ++c;
        }
    }
    return difference;
}

} // namespace NMyFolderListing
