#pragma once

#include <wx/string.h>
#include <wx/timer.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>

#include "construct/TMyElementKey.h"
#include "construct/TMyRecoverySchedule.h"
#include "construct/TMyRecoveryStore.h"
#include "construct/TMyRecoveryWriter.h"

class TMyImagePane;
class TMyLayoutDocument;
struct TMyLayoutOpenReport;

// How long a copy waits for the changes to pause, and at most.
struct TMyRecoveryDelays {
    std::chrono::milliseconds quiet{2000};
    std::chrono::milliseconds longest{30000};
};

// Keeps a recovery copy of the image pane's construct while it holds work
// that no file holds, so that a crash, a kill or a power cut loses none of
// it, and offers the copies of programs that ended without saving.
//
// The construct counts as kept when it is saved (the pane's IsSaved) or when
// it is at the history step last written to or read from a layout file
// (MarkKept). While it is not kept, every change of the elements, the zoom,
// the selection or the output name leads to a new copy: TMyRecoverySchedule
// decides when, the pane's layout document is taken on the GUI thread and
// TMyRecoveryWriter writes it on its own thread. Once the construct is kept,
// the copy is removed, by the same thread, after any write still waiting.
// A copy that cannot be written is told once per program run.
//
// GUI thread only. Destroy the keeper before the pane; its destruction lets
// a write still waiting finish.
class TMyRecoveryKeeper {
public:
    // Puts a left copy's construct into the pane, titled with its output name
    // and with its selection; returns what opening met.
    using Restore =
        std::function<TMyLayoutOpenReport(const TMyLayoutDocument& document, const TMyRecoveryInfo& info)>;

    // Keeps the copy of `pane` in `store`; the construct the pane holds now
    // counts as kept (empty, or just read from a layout).
    TMyRecoveryKeeper(TMyImagePane& pane, const TMyRecoveryStore& store,
                      TMyRecoveryDelays delays = TMyRecoveryDelays());
    ~TMyRecoveryKeeper();
    TMyRecoveryKeeper(const TMyRecoveryKeeper&) = delete;
    TMyRecoveryKeeper& operator=(const TMyRecoveryKeeper&) = delete;

    // After anything that may change what a copy holds or whether the
    // construct is kept.
    void Update();
    // The construct as it is now is in a layout file (saved or opened).
    void MarkKept();
    // While an operation dialog previews its values on the construct no copy
    // is written; the changes wait until it ends.
    void SetHeld(bool held);
    // The user gave the construct up or it is saved: removes the copy and
    // returns once it is gone.
    void Discard();
    // The program ends without asking the user (its window closed by force):
    // a construct that is not kept is written now and its copy stays for the
    // next start; returns once that is done.
    void KeepForNextStart();

    // Offers the copies of programs that have ended, the newest first, one
    // after the other, until one is restored through `restore`: "Restore"
    // makes that copy this program's own (the construct is unsaved), "Discard"
    // deletes it, "Later" keeps it for the next start. A copy that cannot be
    // read, or whose sources are gone, is moved into the subdirectory
    // "damaged" and the reason shown.
    void OfferLeftBehind(const Restore& restore);

private:
    // What a copy holds beside the elements' history step.
    struct State {
        std::uint64_t step = 0;
        double zoom = 0;
        std::set<TMyElementKey> selection;
        wxString outputName;
        bool operator==(const State& other) const;
    };

    State Current() const;
    bool IsKept() const;
    void HandOver();
    void StartTimer();
    void OnTimer(wxTimerEvent& event);
    void OnResult(const TMyRecoveryWriter::Result& result);
    void TellFailure();
    void OnTellTimer(wxTimerEvent& event);
    void RestoreCopy(const TMyRecoveryCopy& copy, const TMyLayoutDocument& document, const Restore& restore);
    // Moves a copy into "damaged"; says where it is kept, for the message.
    wxString KeepDamaged(const TMyRecoveryCopy& copy);

    TMyImagePane& m_pane;
    TMyRecoveryStore m_store;
    TMyRecoverySchedule m_schedule;
    wxTimer m_timer;
    wxTimer m_tellTimer;
    // The step a layout file holds.
    std::optional<std::uint64_t> m_keptStep;
    // What the copy holds, once one was handed to the writer or adopted.
    std::optional<State> m_handed;
    // What Update saw last while the construct was not kept.
    std::optional<State> m_seen;
    bool m_copyMayExist = false;
    bool m_held = false;
    bool m_failureTold = false;
    wxString m_failure;
    // The keeper as the writer's results find it on the GUI thread; null once it is gone.
    std::shared_ptr<TMyRecoveryKeeper*> m_self;
    // Last: destroyed first, it finishes its jobs while everything else is there.
    TMyRecoveryWriter m_writer;
};
