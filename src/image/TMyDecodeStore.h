#pragma once

#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/string.h>

#include <atomic>
#include <cstddef>
#include <memory>

class TMyJpegDecoder;

// Reduced decodes of JPEG files kept from one zoom step to the next. Decoding
// is mostly entropy decoding, which no reduction saves, so a zoom step that
// finds each file's earlier decode only has to scale it. A decode is made
// with room for the next zoom steps in (twice the asked size, up to half the
// stored size) and found again for any target it still covers.
//
// Entries are keyed by file and decoded size and remember the file's length
// and modification time: a file that changed is decoded anew and its old
// decodes are dropped. The least recently used decodes go once the pixels
// kept pass the budget.
//
// Safe on any thread. Pictures are handed out behind shared pointers to
// images that nobody changes or copies: the toolkit's reference counts are
// not atomic, the shared pointer's count is.
class TMyDecodeStore {
public:
    using Picture = std::shared_ptr<const wxImage>;

    // Enough for the reduced decodes of a few dozen 12-megapixel photographs
    // at the largest zoom step (half size, 9 MB each); a small part of what
    // one full-size decode per element used to claim.
    static constexpr std::size_t DefaultBudget = std::size_t{256} << 20;

    explicit TMyDecodeStore(std::size_t budget = DefaultBudget);
    ~TMyDecodeStore();
    TMyDecodeStore(const TMyDecodeStore&) = delete;
    TMyDecodeStore& operator=(const TMyDecodeStore&) = delete;

    // The store the readers share.
    static TMyDecodeStore& Shared();

    // Whether `target` can come from a reduced decode of a picture of
    // `stored`: it is at most half of it on both sides (rounded up).
    static bool IsReducible(const wxSize& stored, const wxSize& target);

    // A decode of the JPEG at `path`, at least `target` on both sides (a
    // reducible one): the smallest kept for the file as it is now, otherwise
    // a new one, kept. Null when the path is no JPEG that TMyJpegDecoder
    // takes, decoding fails or `stop` turns true during it.
    Picture Obtain(const wxString& path, const wxSize& target, const std::atomic<bool>* stop = nullptr);

    // The decode Obtain would make for `target`, from a decoder that has only
    // read its header (a file opened before it was swapped, say); not kept.
    static Picture Decode(TMyJpegDecoder& decoder, const wxSize& target, const std::atomic<bool>* stop = nullptr);

    // Drops every kept decode.
    void Clear();
    // The pixel bytes and the number of decodes kept.
    std::size_t HeldBytes() const;
    std::size_t HeldCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
