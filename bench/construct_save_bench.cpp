// Saves a construct as a user makes it: the files dropped one by one on the
// cells of a grid at the first display zoom, then the save command, writing
// the picture by the output's extension with the default output options
// (JPEG quality 90, PNG level 9). The display pictures of the drops, made on
// workers meanwhile, are all there before the process ends. Run as a whole
// process by run-all.sh.
//
//   construct_save_bench OUTPUT COLUMNS FILE...
//       prints "drops_ms save_ms", the two parts as this process saw them

#include <cstdio>
#include <cstdlib>

#include "TMyBenchPane.h"
#include "TMyBenchStart.h"

int main(int argc, char** argv)
{
    TMyBenchStart start(argc, argv);
    const int columns = argc > 3 ? std::atoi(argv[2]) : 0;
    if (!start.IsOk() || columns <= 0) {
        std::fprintf(stderr, "usage: construct_save_bench OUTPUT COLUMNS FILE...\n");
        return 2;
    }
    const wxString output = wxString::FromUTF8(argv[1]);
    TMyBenchPane pane;
    bool ok = false;
    const double drops = TMyBenchStart::Milliseconds(
        [&] { return pane.DropGrid(TMyBenchStart::Paths(argc - 3, argv + 3), columns); }, ok);
    if (!ok)
        return 1;
    const double save = TMyBenchStart::Milliseconds([&] { return pane.Save(output); }, ok);
    if (!ok) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    pane.WaitForPictures();
    std::printf("%.0f %.0f\n", drops, save);
    return 0;
}
