/*
 * Compresses a stream into one zlib stream on worker threads, holding back input until whole 1 MiB
 * pieces are ready so the piece boundaries never depend on how data arrives. Add queues bytes and
 * compresses every complete piece; Finish compresses the rest and closes the stream. Impl keeps
 * what they share: the last 32 KiB already compressed, used as dictionary for the next batch, the
 * running Adler-32 of all input, and whether the two-byte zlib header has been written yet. The
 * header goes out before the first piece and the checksum after the last.
 */
#include "construct/TMyParallelDeflate.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "base/NMyWorkers.h"

namespace {

constexpr std::size_t PieceSize = 1024 * 1024;
constexpr std::size_t WindowSize = 32 * 1024;
// A raw deflate stream with the largest window; the zlib header and the
// checksum are written here.
constexpr int RawWindowBits = -15;
constexpr unsigned char DeflateWithLargestWindow = 0x78;

// The zlib header zlib itself writes for the level and strategy.
std::vector<unsigned char> Header(int level, int strategy)
{
    // FLEVEL is only a hint in the header, so it follows zlib's mapping: Huffman-only and RLE
    // strategies and levels 0 and 1 give 0, levels 2 to 5 give 1, level 6 and the default level
    // (-1) give 2, and anything higher gives 3.
    const int flevel = strategy >= Z_HUFFMAN_ONLY || (level >= 0 && level < 2) ? 0
                       : level >= 0 && level < 6                               ? 1
                       : level == 6 || level < 0                               ? 2
                                                                               : 3;
    unsigned header = (DeflateWithLargestWindow << 8) | unsigned(flevel << 6);
    // The header must be a multiple of 31. For FLEVEL 2, 0x7880 is 30848, which leaves remainder
    // 3, so 28 is added, giving 30876, or 0x78 0x9C.
    header += 31 - header % 31;
    return {static_cast<unsigned char>(header >> 8), static_cast<unsigned char>(header)};
}

// One slice of the input. The dictionary is the up to 32 KiB just before the data, and all of it
// points into the batch buffer owned by Compress.
struct Piece {
    const unsigned char* dictionary;
    std::size_t dictionarySize;
    const unsigned char* data;
    std::size_t size;
    bool last;
    std::vector<unsigned char> out;
};

bool DeflatePiece(Piece& piece, int level, int memLevel, int strategy)
{
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, RawWindowBits, memLevel, strategy) != Z_OK)
        return false;
    bool ok = piece.dictionarySize == 0
              || deflateSetDictionary(&stream, piece.dictionary, static_cast<uInt>(piece.dictionarySize)) == Z_OK;
    // The output holds the whole piece in a single deflate call, with a margin beyond
    // deflateBound's estimate.
    piece.out.resize(deflateBound(&stream, piece.size) + 16);
    stream.next_in = const_cast<Bytef*>(piece.data);
    stream.avail_in = static_cast<uInt>(piece.size);
    stream.next_out = piece.out.data();
    stream.avail_out = static_cast<uInt>(piece.out.size());
    const int result = ok ? deflate(&stream, piece.last ? Z_FINISH : Z_SYNC_FLUSH) : Z_STREAM_ERROR;
    // It fails unless one call used all the input and returned the result that matches its flush:
    // the stream's end for the last piece, and Z_OK for a sync flush.
    ok = ok && (piece.last ? result == Z_STREAM_END : result == Z_OK) && stream.avail_in == 0;
    piece.out.resize(piece.out.size() - stream.avail_out);
    deflateEnd(&stream);
    return ok;
}

void Append(std::vector<unsigned char>& to, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        to.push_back(static_cast<unsigned char>(value >> shift));
}

} // namespace

struct TMyParallelDeflate::Impl {
    explicit Impl(const Settings& settings) : settings(settings) {}

    bool Compress(std::size_t count, bool last, std::vector<unsigned char>& compressed);

    const Settings settings;
    bool started = false;
    uLong checksum = adler32(0, nullptr, 0);
    // The last window of data already compressed, then the data not yet compressed.
    std::vector<unsigned char> window;
    std::vector<unsigned char> pending;
};

// Compresses the first `count` bytes of the pending data as pieces, the last
// of them ending the stream when `last`.
bool TMyParallelDeflate::Impl::Compress(std::size_t count, bool last, std::vector<unsigned char>& compressed)
{
    // The window is put in front, so each piece can read its preceding bytes as a dictionary. For
    // example, with a full window and a count of 2 MiB, the pieces start at 32768 and 32768 + 1
    // MiB, and each has a 32768-byte dictionary.
    std::vector<unsigned char> input(window);
    input.insert(input.end(), pending.begin(), pending.begin() + count);
    std::vector<Piece> pieces;
    // When finishing with nothing pending, one empty piece is still made so that Z_FINISH writes
    // the final block.
    for (std::size_t at = window.size(); at < input.size() || (last && pieces.empty()); at += PieceSize) {
        const std::size_t size = std::min(PieceSize, input.size() - at);
        const std::size_t dictionary = std::min(at, WindowSize);
        pieces.push_back({input.data() + at - dictionary, dictionary, input.data() + at, size, false, {}});
    }
    if (last)
        pieces.back().last = true;
    std::atomic<bool> failed{false};
    NMyWorkers::ForEachIndex(pieces.size(), settings.threads, [&](std::size_t k) {
        if (!DeflatePiece(pieces[k], settings.level, settings.memLevel, settings.strategy))
            failed = true;
        return !failed;
    });
    // On failure nothing has been appended and no state has changed, so pending, window and
    // checksum are as they were.
    if (failed)
        return false;
    if (!started) {
        const std::vector<unsigned char> header = Header(settings.level, settings.strategy);
        compressed.insert(compressed.end(), header.begin(), header.end());
    }
    started = true;
    for (const Piece& piece : pieces)
        compressed.insert(compressed.end(), piece.out.begin(), piece.out.end());
    // The checksum covers only the uncompressed data, never the window bytes that came before it.
    checksum = adler32(checksum, pending.data(), static_cast<uInt>(count));
    const std::size_t kept = std::min(input.size(), WindowSize);
    window.assign(input.end() - kept, input.end());
    pending.erase(pending.begin(), pending.begin() + count);
    // It is appended big-endian, after the final piece.
    if (last)
        Append(compressed, static_cast<std::uint32_t>(checksum));
    return true;
}

TMyParallelDeflate::TMyParallelDeflate(const Settings& settings) : m_impl(std::make_unique<Impl>(settings)) {}

TMyParallelDeflate::~TMyParallelDeflate() = default;

bool TMyParallelDeflate::Add(const unsigned char* data, std::size_t size, std::vector<unsigned char>& compressed)
{
    Impl& impl = *m_impl;
    impl.pending.insert(impl.pending.end(), data, data + size);
    // Only whole pieces are compressed now. With 2.5 MiB pending, 2 MiB is compressed and 0.5 MiB
    // waits for more data or for Finish.
    const std::size_t complete = impl.pending.size() / PieceSize * PieceSize;
    return complete == 0 || impl.Compress(complete, false, compressed);
}

bool TMyParallelDeflate::Finish(std::vector<unsigned char>& compressed)
{
    return m_impl->Compress(m_impl->pending.size(), true, compressed);
}
