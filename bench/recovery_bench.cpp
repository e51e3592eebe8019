// The recovery copy of a large construct, as the program keeps it: the image
// pane with the files laid out on a grid (400 elements from the 16 tiles),
// and while the user goes on changing it, one element a quarter turn every
// 250 ms, for 10 s. Run as a whole process on a display (recovery.sh starts
// an Xvfb), once per side:
//
//   recovery_bench copy COLUMNS FILE...   the pane with the recovery keeper
//       (copies written 50 ms after each change, so that every change is
//       written) and, before the changes, 20 copies written by the recovery
//       writer alone;
//   recovery_bench none COLUMNS FILE...   the same pane and changes, no copy.
//
// A 5 ms timer on the GUI thread measures how late the event loop runs it
// while the changes (and the copies) go on: a copy written on the GUI thread
// would show in the lateness as its whole writing time. Ticks after a change
// wait for the change itself; the others show every other pause.
//
// Prints one line: "writes write_median_ms write_min_ms write_max_ms
// write_cpu_median_ms handover_median_ms between_p99_ms between_max_ms
// all_p99_ms all_max_ms" (the first six are 0 for "none"). A write's time
// is from handing it over until the writer has finished it (on disk), its
// processor time that of the writer's thread; "between" are the ticks
// without a change before them, "all" every tick.

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/timer.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/TMyRecoveryKeeper.h"
#include "base/TMyAppStrings.h"
#include "construct/TMyConstruct.h"
#include "construct/TMyLayoutDocument.h"
#include "construct/TMyRecoveryWriter.h"
#include "image/TMyImageRead.h"
#include "pane/TMyImagePane.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int TickMs = 5;
constexpr int ChangeMs = 250;
constexpr int RunMs = 10000;
constexpr int SoloWrites = 20;

double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// The processor time of the calling thread.
double ThreadCpuMilliseconds()
{
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return time.tv_sec * 1e3 + time.tv_nsec / 1e6;
}

double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(fraction * values.size()))];
}

class TMyRecoveryBenchApp : public wxApp {
public:
    bool OnInit() override
    {
        wxLog::SetActiveTarget(new wxLogStderr);
        m_strings = std::make_unique<TMyAppStrings>();
        PublishAppStrings(m_strings.get());
        wxInitAllImageHandlers();
        if (argc < 4 || (argv[1] != "copy" && argv[1] != "none") || std::atoi(argv[2].utf8_str()) <= 0) {
            std::fprintf(stderr, "usage: recovery_bench copy|none COLUMNS FILE...\n");
            return false;
        }
        m_copy = argv[1] == "copy";
        m_frame = new wxFrame(nullptr, wxID_ANY, "recovery bench", wxDefaultPosition, wxSize(1000, 800));
        m_pane = std::make_unique<TMyImagePane>(
            m_frame, [this] { Changed(); }, [this] { Changed(); }, [this] { Changed(); });
        m_frame->Show();
        if (!Lay(std::atoi(argv[2].utf8_str())))
            return false;
        if (m_copy) {
            WriteAlone();
            m_keeper = std::make_unique<TMyRecoveryKeeper>(
                *m_pane, TMyRecoveryStore(StateDirectory(), TMyRecoveryStore::CurrentWriter()),
                TMyRecoveryDelays{std::chrono::milliseconds(50), std::chrono::milliseconds(200)});
        }
        m_tick.Bind(wxEVT_TIMER, &TMyRecoveryBenchApp::OnTick, this);
        m_change.Bind(wxEVT_TIMER, &TMyRecoveryBenchApp::OnChange, this);
        m_start = Clock::now();
        m_lastTick = m_start;
        m_tick.Start(TickMs);
        m_change.Start(ChangeMs);
        return true;
    }

    int OnExit() override
    {
        m_keeper.reset();
        m_pane.reset();
        PublishAppStrings(nullptr);
        return m_result;
    }

private:
    static wxString StateDirectory()
    {
        wxString state;
        wxGetEnv("XDG_STATE_HOME", &state);
        return state + "/mosaicor/recovery";
    }

    // The files on a grid of `columns`, as one layout opened into the pane,
    // each file decoded once.
    bool Lay(int columns)
    {
        TMyConstruct construct;
        TMyImageRead::CacheScope cache;
        construct.SetZoom(GetAppStrings().ZoomSteps[GetAppStrings().InitialZoomIndex] / 100);
        for (int i = 3; i < argc; ++i)
            if (!construct.PutFile({false, false}, argv[i], TMyElementKey((i - 3) % columns, (i - 3) / columns))) {
                std::fprintf(stderr, "cannot read %s\n", static_cast<const char*>(argv[i].utf8_str()));
                return false;
            }
        m_pane->OpenLayout(TMyLayoutDocument::FromConstruct(construct, construct.GetZoom()));
        return true;
    }

    // The writer alone, one copy after another: what a copy costs its thread;
    // and what taking the layout for it costs the GUI thread.
    void WriteAlone()
    {
        const TMyRecoveryStore store(StateDirectory(), "bench-" + TMyRecoveryStore::CurrentWriter());
        // Called on the writer's thread after each copy: its processor time
        // so far, less that of the copies before, is this copy's.
        double cpuBefore = 0;
        TMyRecoveryWriter writer(store, [this, &cpuBefore](const TMyRecoveryWriter::Result& result) {
            if (!result.ok)
                std::fprintf(stderr, "write failed: %s\n", static_cast<const char*>(result.error.utf8_str()));
            const double cpu = ThreadCpuMilliseconds();
            m_writeCpu.push_back(cpu - cpuBefore);
            cpuBefore = cpu;
        });
        for (int i = 0; i < SoloWrites; ++i) {
            const Clock::time_point taken = Clock::now();
            TMyLayoutDocument document = m_pane->GetLayout();
            const Clock::time_point handed = Clock::now();
            writer.Write(std::move(document), TMyRecoveryInfo{"/out/picture.jpg", m_pane->GetSelection()});
            writer.Finish();
            m_handovers.push_back(Milliseconds(handed - taken));
            m_writes.push_back(Milliseconds(Clock::now() - handed));
        }
    }

    void Changed()
    {
        if (m_keeper)
            m_keeper->Update();
    }

    // A tick late after a change waited for the change itself (the turn,
    // the layout, the repaint); the other ticks show any other pause, the
    // copy's hand-over and writing included.
    void OnTick(wxTimerEvent&)
    {
        const Clock::time_point now = Clock::now();
        const double late = std::max(0.0, Milliseconds(now - m_lastTick) - TickMs);
        m_late.push_back(late);
        if (!m_changedSinceTick)
            m_lateBetween.push_back(late);
        m_changedSinceTick = false;
        m_lastTick = now;
        if (Milliseconds(now - m_start) >= RunMs)
            Finish();
    }

    // A quarter turn of one element after another, as the rotate command does it.
    void OnChange(wxTimerEvent&)
    {
        const size_t count = static_cast<size_t>(argc - 3);
        const int columns = std::atoi(argv[2].utf8_str());
        const int index = static_cast<int>(m_changes++ % count);
        m_pane->Select({TMyElementKey(index % columns, index / columns)});
        m_pane->RotateSelected(true);
        m_changedSinceTick = true;
    }

    static double Largest(const std::vector<double>& values)
    {
        return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
    }

    void Finish()
    {
        m_tick.Stop();
        m_change.Stop();
        std::printf("%d %.1f %.1f %.1f %.1f %.2f %.2f %.2f %.2f %.2f\n", static_cast<int>(m_writes.size()),
                    Percentile(m_writes, 0.5), Percentile(m_writes, 0), Largest(m_writes), Percentile(m_writeCpu, 0.5),
                    Percentile(m_handovers, 0.5), Percentile(m_lateBetween, 0.99), Largest(m_lateBetween),
                    Percentile(m_late, 0.99), Largest(m_late));
        std::fflush(stdout);
        // The keeper finishes its last copy; the pane goes before its window.
        m_keeper.reset();
        m_pane.reset();
        m_frame->Destroy();
        const wxString copy = StateDirectory() + "/" + TMyRecoveryStore::CurrentWriter() + ".mosaic";
        m_result = m_copy && !wxFileExists(copy) ? 1 : 0;
        if (m_result != 0)
            std::fprintf(stderr, "the keeper wrote no copy\n");
    }

    std::unique_ptr<TMyAppStrings> m_strings;
    wxFrame* m_frame = nullptr;
    std::unique_ptr<TMyImagePane> m_pane;
    std::unique_ptr<TMyRecoveryKeeper> m_keeper;
    bool m_copy = false;
    wxTimer m_tick;
    wxTimer m_change;
    Clock::time_point m_start;
    Clock::time_point m_lastTick;
    size_t m_changes = 0;
    std::vector<double> m_writes;
    std::vector<double> m_writeCpu;
    std::vector<double> m_handovers;
    std::vector<double> m_late;
    std::vector<double> m_lateBetween;
    bool m_changedSinceTick = false;
    int m_result = 1;
};

} // namespace

wxIMPLEMENT_APP(TMyRecoveryBenchApp);
