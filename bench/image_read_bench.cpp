// Times this program's image reading on a few large JPEGs: the folder pane's
// thumbnail (decode + scale to 128 px + orient) and the image pane's display
// picture at 10 % zoom (decode + scale + orient). The peers run on the same
// files from image_read_bench.sh.
//
//   image_read_bench DIR   writes the pictures into DIR if they are missing,
//                          then prints "file thumbnail_ms scaled_ms peak_MB"
//                          per file: best of five runs, and the process peak
//                          resident memory while making the thumbnails.

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

#include "NMyBenchMemory.h"
#include "NMyBenchPicture.h"
#include "app/TMyAppStrings.h"
#include "image/TMyImageRead.h"

namespace {

struct TMyBenchPicture {
    const char* name;
    int width;
    int height;
};

constexpr TMyBenchPicture Pictures[] = {
    {"bench-6000x4000.jpg", 6000, 4000},
    {"bench-4000x3000.jpg", 4000, 3000},
    {"bench-3000x2000.jpg", 3000, 2000},
};
constexpr int Runs = 5;
constexpr int ThumbnailSize = 128;
constexpr double DisplayZoom = 0.1;

double BestMilliseconds(const std::function<void()>& work)
{
    double best = 1e300;
    for (int run = 0; run < Runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double, std::milli> elapsed =
            std::chrono::steady_clock::now() - start;
        best = std::min(best, elapsed.count());
    }
    return best;
}

// The folder pane's thumbnail target: the longer side 128, proportions kept.
wxSize ThumbnailTarget(const wxSize& size)
{
    const int longer = std::max(size.x, size.y);
    return wxSize(ThumbnailSize * size.x / longer, ThumbnailSize * size.y / longer);
}

}  // namespace

int main(int argc, char** argv)
{
    wxInitializer initializer(argc, argv);
    if (!initializer.IsOk() || argc != 2) {
        std::fprintf(stderr, "usage: image_read_bench DIR\n");
        return 2;
    }
    wxInitAllImageHandlers();
    TMyAppStrings strings{TMyAppStrings::Headless{}};
    PublishAppStrings(&strings);

    const wxString dir = wxString::FromUTF8(argv[1]);
    for (const TMyBenchPicture& picture : Pictures) {
        const wxString path = wxFileName(dir, picture.name).GetFullPath();
        if (!wxFileName::FileExists(path) &&
            !NMyBenchPicture::Photograph(wxSize(picture.width, picture.height))
                 .SaveFile(path, wxBITMAP_TYPE_JPEG)) {
            std::fprintf(stderr, "cannot write %s\n", static_cast<const char*>(path.utf8_str()));
            return 1;
        }
        NMyBenchMemory::ResetPeak();
        const double thumbnail = BestMilliseconds([&] {
            const TMyImageRead read(path, true);
            read.GetThumbnail(0, ThumbnailTarget(read.GetSize()));
        });
        const long thumbnailPeak = NMyBenchMemory::PeakMegabytes();
        const double scaled = BestMilliseconds([&] {
            const TMyImageRead read(path, true);
            read.GetScaledOriented(0, DisplayZoom);
        });
        std::printf("%s %.1f %.1f %ld\n", picture.name, thumbnail, scaled, thumbnailPeak);
    }
    PublishAppStrings(nullptr);
    return 0;
}
