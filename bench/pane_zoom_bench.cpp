// Times the image pane's zoom on a construct of 100 elements made from 20
// distinct 12-megapixel JPEGs: each of the nine zoom steps reloads every
// element inside one reading cache scope, as the pane does, and recomputes the
// layout. The floor is decoding the 20 files once.
//
//   pane_zoom_bench DIR   writes the pictures into DIR if they are missing,
//                         then prints the floor, the time of each step and
//                         the peak resident memory.
//
// The canvas repaint that follows a zoom is not included: it needs a display
// and blits 100 display-sized pictures, which is small beside the reload.

#include <sys/resource.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "app/TMyAppStrings.h"
#include "construct/TMyConstruct.h"
#include "construct/TMyConstructLayout.h"
#include "image/TMyImageRead.h"

namespace {

constexpr int Files = 20;
constexpr int GridSide = 10;
constexpr int Width = 4000;
constexpr int Height = 3000;

// Smooth gradients with fine texture, so the JPEG is as costly to decode as a
// photograph; `seed` makes each file distinct.
wxImage Photograph(int seed)
{
    wxImage image(Width, Height, false);
    unsigned char* pixel = image.GetData();
    unsigned int noise = 12345u + static_cast<unsigned int>(seed);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            noise = noise * 1103515245u + 12345u;
            const int grain = static_cast<int>(noise >> 27);
            *pixel++ = static_cast<unsigned char>((x * 255 / Width + seed * 11) / 2 + grain * 3);
            *pixel++ = static_cast<unsigned char>(y * 255 / Height / 2 + grain * 2);
            *pixel++ = static_cast<unsigned char>((x + y + seed * 37) % 256 / 2 + grain * 4);
        }
    image.SetOption(wxIMAGE_OPTION_QUALITY, 90);
    return image;
}

double Milliseconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count();
}

long PeakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

bool WritePictures(const wxString& dir, std::vector<wxString>& paths)
{
    for (int i = 0; i < Files; ++i) {
        const wxString path = wxFileName(dir, wxString::Format("zoom-bench-%02d.jpg", i)).GetFullPath();
        if (!wxFileName::FileExists(path) && !Photograph(i).SaveFile(path, wxBITMAP_TYPE_JPEG)) {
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
    if (!initializer.IsOk() || argc != 2) {
        std::fprintf(stderr, "usage: pane_zoom_bench DIR\n");
        return 2;
    }
    wxInitAllImageHandlers();
    TMyAppStrings strings{TMyAppStrings::Headless{}};
    PublishAppStrings(&strings);
    // The options (Exif orientation, undo depth) come from a settings file of our own.
    const wxString dir = wxString::FromUTF8(argv[1]);
    wxSetEnv("XDG_CONFIG_HOME", wxFileName(dir, "config").GetFullPath());

    std::vector<wxString> paths;
    if (!WritePictures(dir, paths))
        return 1;

    const double floor = Milliseconds([&] {
        for (const wxString& path : paths)
            TMyImageRead read(path);
    });
    std::printf("decode %d files once (floor): %.0f ms, peak %ld MB\n", Files, floor, PeakResidentMegabytes());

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
        std::printf("zoom %4.0f %%: %6.0f ms (%.2f x floor), canvas %dx%d\n", step, elapsed, elapsed / floor,
                    layout.CanvasSize().x, layout.CanvasSize().y);
    }
    std::printf("mean per step: %.0f ms (%.2f x floor); peak resident memory: %ld MB\n",
                total / strings.ZoomSteps.size(), total / strings.ZoomSteps.size() / floor, PeakResidentMegabytes());
    PublishAppStrings(nullptr);
    return 0;
}
