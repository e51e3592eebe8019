#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// One zlib stream compressed on several threads: the data is cut into
// pieces of a fixed size, each deflated on its own with the end of the
// piece before it as its dictionary and ended with a sync flush, so the
// pieces join into one valid stream. The pieces depend only on the data,
// never on the number of threads or on how the data arrives.
class TMyParallelDeflate {
public:
    struct Settings {
        int level;
        int memLevel;
        int strategy;
        unsigned threads;
    };
    explicit TMyParallelDeflate(const Settings& settings);
    ~TMyParallelDeflate();
    TMyParallelDeflate(const TMyParallelDeflate&) = delete;
    TMyParallelDeflate& operator=(const TMyParallelDeflate&) = delete;

    // Takes the next data; appends to `compressed` the stream bytes of every
    // piece completed. False when zlib fails.
    bool Add(const unsigned char* data, std::size_t size, std::vector<unsigned char>& compressed);
    // Compresses what is left and ends the stream.
    bool Finish(std::vector<unsigned char>& compressed);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
