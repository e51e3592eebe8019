#include "image/TMyDecodeStore.h"

#include <wx/filefn.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

#include "image/TMyJpegDecoder.h"

namespace {

// What tells one content of a file from the next without reading it.
struct TMyFileStamp {
    long long length = 0;
    long long modifiedNs = 0;
    bool operator==(const TMyFileStamp& other) const
    {
        return length == other.length && modifiedNs == other.modifiedNs;
    }
};

bool ReadStamp(const wxString& path, TMyFileStamp& stamp)
{
    wxStructStat status;
    if (wxStat(path, &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    stamp.length = status.st_size;
    stamp.modifiedNs = status.st_mtim.tv_sec * 1000000000LL + status.st_mtim.tv_nsec;
    return true;
}

std::size_t PixelBytes(const wxImage& image)
{
    return static_cast<std::size_t>(image.GetWidth()) * image.GetHeight() * 3;
}

bool Covers(const wxSize& size, const wxSize& target)
{
    return size.x >= target.x && size.y >= target.y;
}

int HalfRoundedUp(int length)
{
    return (length + 1) / 2;
}

// Twice the target, so that the next zoom steps in find the same decode, but
// no more than half the stored size: a full-size decode is never kept.
wxSize RoomyTarget(const wxSize& stored, const wxSize& target)
{
    return wxSize(std::max(target.x, std::min(2 * target.x, HalfRoundedUp(stored.x))),
                  std::max(target.y, std::min(2 * target.y, HalfRoundedUp(stored.y))));
}

} // namespace

struct TMyDecodeStore::Impl {
    struct Entry {
        wxString path;
        TMyFileStamp stamp;
        Picture picture;
        std::uint64_t lastUse;
    };

    explicit Impl(std::size_t budget) : budget(budget) {}

    // Drops the decodes of `path` made from another content of the file.
    void DropStale(const wxString& path, const TMyFileStamp& stamp)
    {
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [&](const Entry& entry) {
                                         return entry.path == path && !(entry.stamp == stamp);
                                     }),
                      entries.end());
    }

    // The smallest kept decode of `path` covering `target`; null if none.
    Entry* Find(const wxString& path, const wxSize& target)
    {
        Entry* best = nullptr;
        for (Entry& entry : entries)
            if (entry.path == path && Covers(entry.picture->GetSize(), target) &&
                (!best || PixelBytes(*entry.picture) < PixelBytes(*best->picture)))
                best = &entry;
        return best;
    }

    std::size_t Held() const
    {
        std::size_t bytes = 0;
        for (const Entry& entry : entries)
            bytes += PixelBytes(*entry.picture);
        return bytes;
    }

    void EvictOverBudget()
    {
        while (!entries.empty() && Held() > budget) {
            const auto oldest = std::min_element(entries.begin(), entries.end(),
                                                 [](const Entry& a, const Entry& b) {
                                                     return a.lastUse < b.lastUse;
                                                 });
            entries.erase(oldest);
        }
    }

    const std::size_t budget;
    mutable std::mutex mutex;
    std::vector<Entry> entries;
    std::uint64_t uses = 0;
};

TMyDecodeStore::TMyDecodeStore(std::size_t budget) : m_impl(std::make_unique<Impl>(budget)) {}

TMyDecodeStore::~TMyDecodeStore() = default;

TMyDecodeStore& TMyDecodeStore::Shared()
{
    static TMyDecodeStore store;
    return store;
}

bool TMyDecodeStore::IsReducible(const wxSize& stored, const wxSize& target)
{
    return target.x <= HalfRoundedUp(stored.x) && target.y <= HalfRoundedUp(stored.y);
}

TMyDecodeStore::Picture TMyDecodeStore::Decode(TMyJpegDecoder& decoder, const wxSize& target,
                                               const std::atomic<bool>* stop)
{
    if (!decoder.IsOk())
        return nullptr;
    decoder.ScaleToAtLeast(RoomyTarget(decoder.GetSize(), target));
    const wxImage picture = decoder.ReadImage(stop);
    if (!picture.IsOk() || !Covers(picture.GetSize(), target))
        return nullptr;
    return std::make_shared<const wxImage>(picture);
}

TMyDecodeStore::Picture TMyDecodeStore::Obtain(const wxString& path, const wxSize& target,
                                               const std::atomic<bool>* stop)
{
    // The stamp is read before decoding: a change during the decode leaves an
    // entry with the old stamp, which the next look-up drops.
    TMyFileStamp stamp;
    if (!ReadStamp(path, stamp))
        return nullptr;
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        m_impl->DropStale(path, stamp);
        if (Impl::Entry* found = m_impl->Find(path, target)) {
            found->lastUse = ++m_impl->uses;
            return found->picture;
        }
    }
    // Decoded unlocked, so that the zoom workers decode side by side.
    TMyJpegDecoder decoder(path);
    const Picture decoded = Decode(decoder, target, stop);
    if (!decoded)
        return nullptr;
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    // Another thread may have made the same decode meanwhile: one is kept.
    if (Impl::Entry* found = m_impl->Find(path, target))
        if (found->stamp == stamp)
            return found->picture;
    m_impl->entries.push_back({path, stamp, decoded, ++m_impl->uses});
    m_impl->EvictOverBudget();
    return decoded;
}

void TMyDecodeStore::Clear()
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->entries.clear();
}

std::size_t TMyDecodeStore::HeldBytes() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->Held();
}

std::size_t TMyDecodeStore::HeldCount() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->entries.size();
}
