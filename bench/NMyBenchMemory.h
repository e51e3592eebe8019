#pragma once

#include <fstream>
#include <string>

// Peak resident memory of a stretch of work inside a benchmark process: the
// high water mark of the resident set, the figure /usr/bin/time reports for a
// whole process, so in-process results stand beside the peers' processes.
namespace NMyBenchMemory {

// Starts a new stretch: the high water mark falls to the current resident
// size, so writing the test pictures or an earlier measurement no longer
// counts. False where the kernel refuses; the peak then covers the process so far.
inline bool ResetPeak()
{
    std::ofstream clearRefs("/proc/self/clear_refs");
    clearRefs << "5" << std::flush;
    return static_cast<bool>(clearRefs);
}

// The high water mark in MB since the start or the last ResetPeak, -1 if unknown.
inline long PeakMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    long kilobytes = -1;
    while (status >> key) {
        if (key == "VmHWM:") {
            status >> kilobytes;
            break;
        }
        status.ignore(4096, '\n');
    }
    return kilobytes < 0 ? -1 : kilobytes / 1024;
}

} // namespace NMyBenchMemory
