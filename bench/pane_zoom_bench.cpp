// One zoom step of a construct as a user meets it: the files dropped one by
// one on the cells of a grid at the first display zoom (10 %), their
// pictures shown, then the zoom-in command (to 15 %), which reloads every
// element. Run as a whole
// process by run-all.sh; the step is timed inside it as well, since the
// drops before it are not part of the step.
//
//   pane_zoom_bench COLUMNS FILE...
//       prints "drops_ms step_ms"

#include <cstdio>
#include <cstdlib>

#include "TMyBenchPane.h"
#include "TMyBenchStart.h"

int main(int argc, char** argv)
{
    TMyBenchStart start(argc, argv);
    const int columns = argc > 2 ? std::atoi(argv[1]) : 0;
    if (!start.IsOk() || columns <= 0) {
        std::fprintf(stderr, "usage: pane_zoom_bench COLUMNS FILE...\n");
        return 2;
    }
    TMyBenchPane pane;
    bool ok = false;
    const double drops = TMyBenchStart::Milliseconds([&] {
        const bool dropped = pane.DropGrid(TMyBenchStart::Paths(argc - 2, argv + 2), columns);
        pane.WaitForPictures();
        return dropped;
    }, ok);
    if (!ok)
        return 1;
    const double step = TMyBenchStart::Milliseconds([&] {
        pane.ZoomIn();
        return true;
    }, ok);
    std::printf("%.0f %.0f\n", drops, step);
    return 0;
}
