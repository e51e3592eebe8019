#pragma once

#include <cstddef>
#include <functional>

// Bulk work spread over threads side by side: the jobs that decode many files
// at once (the zoom step's reduced decodes, a cycle's folder thumbnails).
// Threads are started for the call and joined before it returns, so nothing
// outlives the work.
namespace NMyWorkers {

// The machine's cores, at least one.
unsigned Cores();

// Calls `work` with the indices 0 .. count - 1 on up to `threads` threads side
// by side, each index once and handed out in ascending order. The calling
// thread is one of them: with one thread, or one index, no other thread
// starts. Once `work` returns false on any thread, no further index is handed
// out. An exception that `work` throws ends the handing out too; the first
// one is rethrown here once every thread has ended.
void ForEachIndex(std::size_t count, unsigned threads, const std::function<bool(std::size_t)>& work);

} // namespace NMyWorkers
