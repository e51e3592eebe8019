// Times the image pane's zoom on a construct of 100 elements made from 20
// distinct JPEGs (12 megapixels by default): each of the nine zoom steps
// reloads every element inside one reading cache scope, as the pane does, and
// recomputes the layout. The floor is decoding the 20 files once.
//
//   pane_zoom_bench DIR [WIDTH HEIGHT]
//       writes the pictures (4000x3000 by default) into DIR if they are
//       missing, then prints the floor, the time of each step and the peak
//       resident memory of the work that follows writing them.
//
// The canvas repaint that follows a zoom is not included: it needs a display
// and blits 100 display-sized pictures, which is small beside the reload.

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "NMyBenchMemory.h"
#include "NMyBenchPicture.h"
#include "app/TMyAppStrings.h"
#include "construct/TMyConstruct.h"
#include "construct/TMyConstructLayout.h"
#include "image/TMyImageRead.h"

namespace {

constexpr int Files = 20;
constexpr int GridSide = 10;
constexpr int DefaultWidth = 4000;
constexpr int DefaultHeight = 3000;

double Milliseconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count();
}

// Named after their size, so that pictures of another size in DIR are not taken.
bool WritePictures(const wxString& dir, const wxSize& size, std::vector<wxString>& paths)
{
    for (int i = 0; i < Files; ++i) {
        const wxString name = wxString::Format("zoom-%dx%d-%02d.jpg", size.x, size.y, i);
        const wxString path = wxFileName(dir, name).GetFullPath();
        if (!wxFileName::FileExists(path) && !NMyBenchPicture::Photograph(size, i).SaveFile(path, wxBITMAP_TYPE_JPEG)) {
            std::fprintf(stderr, "cannot write %s\n", static_cast<const char*>(path.utf8_str()));
            return false;
        }
        paths.push_back(path);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer initializer(argc, argv);
    const wxSize size = argc == 4 ? wxSize(std::atoi(argv[2]), std::atoi(argv[3]))
                                  : wxSize(DefaultWidth, DefaultHeight);
    if (!initializer.IsOk() || (argc != 2 && argc != 4) || size.x <= 0 || size.y <= 0) {
        std::fprintf(stderr, "usage: pane_zoom_bench DIR [WIDTH HEIGHT]\n");
        return 2;
    }
    wxInitAllImageHandlers();
    TMyAppStrings strings{TMyAppStrings::Headless{}};
    PublishAppStrings(&strings);
    // The options (Exif orientation, undo depth) come from a settings file of our own.
    const wxString dir = wxString::FromUTF8(argv[1]);
    wxSetEnv("XDG_CONFIG_HOME", wxFileName(dir, "config").GetFullPath());

    std::vector<wxString> paths;
    if (!WritePictures(dir, size, paths))
        return 1;
    NMyBenchMemory::ResetPeak();

    const double floor = Milliseconds([&] {
        for (const wxString& path : paths)
            TMyImageRead read(path);
    });
    std::printf("decode %d files of %dx%d once (floor): %.0f ms, peak %ld MB\n", Files, size.x, size.y, floor,
                NMyBenchMemory::PeakMegabytes());

    TMyConstruct construct;
    TMyConstructLayout layout;
    const double build = Milliseconds([&] {
        TMyImageRead::CacheScope cache;
        construct.SetZoom(strings.ZoomSteps[strings.InitialZoomIndex] / 100);
        for (int i = 0; i < GridSide * GridSide; ++i)
            construct.PutFile({false, false}, paths[i % Files], TMyElementKey(i % GridSide, i / GridSide));
        construct.Push();
        layout.Update(construct);
    });
    std::printf("build %d elements at %.0f %%: %.0f ms\n", GridSide * GridSide,
                strings.ZoomSteps[strings.InitialZoomIndex], build);

    double total = 0;
    for (const double step : strings.ZoomSteps) {
        const double elapsed = Milliseconds([&] {
            TMyImageRead::CacheScope cache;
            construct.SetZoom(step / 100);
            layout.Update(construct);
        });
        total += elapsed;
        std::printf("zoom %4g %%: %6.0f ms (%.2f x floor), canvas %dx%d\n", step, elapsed, elapsed / floor,
                    layout.CanvasSize().x, layout.CanvasSize().y);
    }
    const double mean = total / strings.ZoomSteps.size();
    std::printf("mean per step: %.0f ms (%.2f x floor)\n", mean, mean / floor);
    std::printf("all steps: %.0f ms; peak resident memory: %ld MB\n", total, NMyBenchMemory::PeakMegabytes());
    PublishAppStrings(nullptr);
    return 0;
}
