// Times this program's output save: a uniform grid of large JPEGs placed in a
// construct and written at full resolution as one picture. The peers
// (ImageMagick montage, libvips arrayjoin) tile the same files from
// construct_save_bench.sh.
//
//   construct_save_bench generate DIR COLUMNS ROWS WIDTH HEIGHT
//       writes tile-RR-CC.jpg (quality 90) into DIR
//   construct_save_bench save DIR COLUMNS ROWS OUTPUT
//       places the tiles as the image pane does (at its 10 % display zoom),
//       then saves OUTPUT by its extension; prints the save time in ms

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/init.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "NMyBenchPicture.h"
#include "app/TMyAppStrings.h"
#include "construct/TMyConstruct.h"
#include "construct/TMyConstructLayout.h"
#include "image/TMyImageRead.h"

namespace {

constexpr double DisplayZoom = 0.1;

wxString TilePath(const wxString& dir, int column, int row)
{
    return wxFileName(dir, wxString::Format("tile-%02d-%02d.jpg", row, column)).GetFullPath();
}

int Generate(const wxString& dir, int columns, int rows, int width, int height)
{
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            const int seed = row * columns + column;
            if (!NMyBenchPicture::Photograph(wxSize(width, height), seed).SaveFile(TilePath(dir, column, row))) {
                std::fprintf(stderr, "cannot write %s\n", TilePath(dir, column, row).utf8_str().data());
                return 1;
            }
        }
    return 0;
}

int Save(const wxString& dir, int columns, int rows, const wxString& output)
{
    TMyConstruct construct;
    construct.SetZoom(DisplayZoom);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            if (!construct.PutFile({false, false}, TilePath(dir, column, row), TMyElementKey(column, row))) {
                std::fprintf(stderr, "cannot read %s\n", TilePath(dir, column, row).utf8_str().data());
                return 1;
            }
    TMyConstructLayout layout;
    layout.Update(construct);

    const auto start = std::chrono::steady_clock::now();
    bool saved = false;
    {
        // As the image pane saves: every file decoded at most once.
        TMyImageRead::CacheScope cache;
        saved = layout.Save(construct, output);
    }
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    if (!saved) {
        std::fprintf(stderr, "cannot write %s\n", output.utf8_str().data());
        return 1;
    }
    std::printf("%.0f\n", elapsed.count());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer initializer(argc, argv);
    if (!initializer.IsOk())
        return 2;
    wxInitAllImageHandlers();
    TMyAppStrings strings{TMyAppStrings::Headless{}};
    PublishAppStrings(&strings);

    const wxString mode = argc > 1 ? argv[1] : "";
    int result = 2;
    if (mode == "generate" && argc == 7)
        result = Generate(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]));
    else if (mode == "save" && argc == 6)
        result = Save(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), argv[5]);
    else
        std::fprintf(stderr, "usage: construct_save_bench generate DIR COLUMNS ROWS WIDTH HEIGHT\n"
                             "       construct_save_bench save DIR COLUMNS ROWS OUTPUT\n");
    PublishAppStrings(nullptr);
    return result;
}
