/*
 * Checks TMyParallelDeflate, fed through Add in portions and closed with Finish. Its stream must
 * inflate back to the data, and its bytes must not depend on the thread count or the portion size.
 * A second test matches its two header bytes against those compress2 writes at each level.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <random>
#include <vector>

#include "construct/TMyParallelDeflate.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Several pieces' worth of data that compresses: runs of a few values with
// noise between them.
Bytes Data(std::size_t size)
{
    std::mt19937 random(7);
    Bytes data(size);
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<unsigned char>(i % 97 < 60 ? (i / 4096) % 7 : random() % 256);
    return data;
}

Bytes Compress(const Bytes& data, int level, unsigned threads, std::size_t portion)
{
    TMyParallelDeflate deflate({level, 8, Z_FILTERED, threads});
    Bytes compressed;
    for (std::size_t at = 0; at < data.size(); at += portion)
        EXPECT_TRUE(deflate.Add(data.data() + at, std::min(portion, data.size() - at), compressed));
    EXPECT_TRUE(deflate.Finish(compressed));
    return compressed;
}

Bytes Inflate(const Bytes& compressed, std::size_t size)
{
    // One spare byte lets a stream that inflates one byte too long show up as unequal data.
    Bytes data(size + 1);
    uLongf length = data.size();
    EXPECT_EQ(Z_OK, uncompress(data.data(), &length, compressed.data(), compressed.size()));
    data.resize(length);
    return data;
}

TEST(TMyParallelDeflateTest, TheStreamInflatesToTheDataWhateverTheThreadsAndPortions)
{
    struct Case {
        std::size_t size;
        int level;
    };
    const Case cases[] = {{0, 6}, {1000, 9}, {3 * 1024 * 1024 + 12345, 0}, {2 * 1024 * 1024, 9},
                          {3 * 1024 * 1024 + 1, -1}};
    for (const Case& c : cases) {
        const Bytes data = Data(c.size);
        // One portion larger than the data, on one thread, is the reference. For 3145729 bytes in
        // portions of 777777, Add runs five times, the last time with 34621 bytes.
        const Bytes reference = Compress(data, c.level, 1, data.size() + 1);
        EXPECT_EQ(data, Inflate(reference, data.size())) << c.size << " at level " << c.level;
        for (const unsigned threads : {1u, 3u})
            for (const std::size_t portion : {std::size_t(4096), std::size_t(777777), std::size_t(1) << 20})
                EXPECT_EQ(reference, Compress(data, c.level, threads, portion))
                    << c.size << " at level " << c.level << ", " << threads << " threads, portions of " << portion;
    }
}

TEST(TMyParallelDeflateTest, TheHeaderTellsTheLevelAsZlibDoes)
{
    for (const int level : {-1, 0, 1, 2, 5, 6, 7, 9}) {
        const Bytes data = Data(5000);
        Bytes theirs(compressBound(data.size()));
        uLongf length = theirs.size();
        ASSERT_EQ(Z_OK, compress2(theirs.data(), &length, data.data(), data.size(), level));
        const Bytes ours = Compress(data, level, 2, data.size());
        ASSERT_GE(ours.size(), 2u);
        EXPECT_EQ(theirs[0], ours[0]) << level;
        EXPECT_EQ(theirs[1], ours[1]) << level;
    }
}

} // namespace
