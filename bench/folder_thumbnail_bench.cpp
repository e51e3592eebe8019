// Thumbnails of a folder as the folder pane gets them: its watch thread
// lists DIRECTORY and makes every file's thumbnail, and the batches reach
// this (GUI) thread as events. The watch runs at the quickest pace its
// options allow (a 1 ms cycle, 10 thumbnails per cycle), so that the time is
// the work per file rather than the pauses between cycles. Run as a whole
// process by run-all.sh.
//
//   folder_thumbnail_bench DIRECTORY COUNT
//       ends once COUNT thumbnails arrived; prints "thumbnails_ms"

#include <wx/app.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "TMyBenchStart.h"
#include "folder/TMyFolderThread.h"

namespace {

constexpr int QuickestInterval = 1;
constexpr int MostPerCycle = 10;
constexpr int GiveUpSeconds = 600;

} // namespace

int main(int argc, char** argv)
{
    TMyBenchStart start(argc, argv);
    const long expected = argc == 3 ? std::atol(argv[2]) : 0;
    if (!start.IsOk() || expected <= 0) {
        std::fprintf(stderr, "usage: folder_thumbnail_bench DIRECTORY COUNT\n");
        return 2;
    }
    long made = 0;
    bool failed = false;
    TMyFolderThread watch(
        [&](const std::vector<TMyFolderThread::UpdateLists>& batches) {
            for (const TMyFolderThread::UpdateLists& batch : batches)
                made += static_cast<long>(batch.thumbnails.size());
        },
        [&](const wxString& error) {
            std::fprintf(stderr, "%s\n", static_cast<const char*>(error.utf8_str()));
            failed = true;
        },
        [](bool) {}, TMyFolderThread::Options{true, QuickestInterval, MostPerCycle}, wxImage());

    const auto begin = std::chrono::steady_clock::now();
    const auto giveUp = begin + std::chrono::seconds(GiveUpSeconds);
    watch.SetDirectory(wxString::FromUTF8(argv[1]));
    while (made < expected && !failed && std::chrono::steady_clock::now() < giveUp) {
        wxAppConsole::GetInstance()->ProcessPendingEvents();
        wxMilliSleep(1);
    }
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - begin;
    if (made < expected) {
        std::fprintf(stderr, "%ld of %ld thumbnails arrived\n", made, expected);
        return 1;
    }
    std::printf("%.0f\n", elapsed.count());
    return 0;
}
