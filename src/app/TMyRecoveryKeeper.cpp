/*
 * Compares the pane's state with what was last handed to the writer or last seen, and on a real
 * change lets TMyRecoverySchedule set a due time that a one-shot timer waits for. When the timer
 * fires, the layout is handed to the writer's thread. The writer's results come back through
 * CallAfter onto the GUI thread, and they reach OnResult only while the keeper lives, through the
 * shared m_self pointer that the destructor nulls. A write failure is told once per run and waits
 * while a mouse button is held. OfferLeftBehind deals with copies that earlier runs left behind.
 */
#include "app/TMyRecoveryKeeper.h"

#include <wx/app.h>
#include <wx/intl.h>
#include <wx/utils.h>

#include "app/TMyAppWindows.h"
#include "construct/TMyLayoutDocument.h"
#include "pane/TMyImagePane.h"

namespace {

// While a button is held the user may be dragging: no box opens then.
constexpr int TellRetryMs = 500;

// Steady-clock milliseconds, the time base of the schedule's Changed and Due, so changing the wall
// clock cannot move a due time.
std::chrono::milliseconds Now()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

} // namespace

bool TMyRecoveryKeeper::State::operator==(const State& other) const
{
    return step == other.step && zoom == other.zoom && selection == other.selection &&
           outputName == other.outputName;
}

// m_keptStep starts at the pane's present step, so whatever the pane holds at construction counts
// as kept.
TMyRecoveryKeeper::TMyRecoveryKeeper(TMyImagePane& pane, const TMyRecoveryStore& store, TMyRecoveryDelays delays)
    : m_pane(pane),
      m_store(store),
      m_schedule(delays.quiet, delays.longest),
      m_keptStep(pane.GetStepId()),
      m_self(std::make_shared<TMyRecoveryKeeper*>(this)),
      m_writer(store, [self = m_self](const TMyRecoveryWriter::Result& result) {
          // The writer calls this on its own thread. The lambda holds the shared pointer by value,
          // so the pointer outlives the keeper, and the null check runs on the GUI thread.
          wxTheApp->CallAfter([self, result] {
              if (*self)
                  (*self)->OnResult(result);
          });
      })
{
    m_timer.Bind(wxEVT_TIMER, &TMyRecoveryKeeper::OnTimer, this);
    m_tellTimer.Bind(wxEVT_TIMER, &TMyRecoveryKeeper::OnTellTimer, this);
}

TMyRecoveryKeeper::~TMyRecoveryKeeper()
{
    *m_self = nullptr;
    // The body runs before the members are destroyed, so results still queued through CallAfter
    // find a null pointer and are dropped.
    m_timer.Stop();
    m_tellTimer.Stop();
}

TMyRecoveryKeeper::State TMyRecoveryKeeper::Current() const
{
    return State{m_pane.GetStepId(), m_pane.GetZoom(), m_pane.GetSelection(), m_pane.GetFileName()};
}

bool TMyRecoveryKeeper::IsKept() const
{
    // For example, after undoing back to the step last written to a layout, the construct counts
    // as kept again and its copy is removed.
    return m_pane.IsSaved() || m_keptStep == m_pane.GetStepId();
}

void TMyRecoveryKeeper::Update()
{
    if (IsKept()) {
        // Forgetting m_handed and m_seen makes the next unkept state count as a change, even if it
        // equals an earlier one.
        m_schedule.Clear();
        m_timer.Stop();
        m_handed.reset();
        m_seen.reset();
        // Remove is queued only when a copy may exist, so kept constructs cause no useless jobs.
        if (m_copyMayExist)
            m_writer.Remove();
        m_copyMayExist = false;
        return;
    }
    // Called after anything that might have changed; only a change counts.
    const State state = Current();
    // Matching m_handed means the copy already holds this state. Matching m_seen means nothing
    // changed since the last call, so repeated calls do not keep pushing the due time back.
    if (m_handed == state || m_seen == state)
        return;
    m_seen = state;
    m_schedule.Changed(Now());
    StartTimer();
}

void TMyRecoveryKeeper::MarkKept()
{
    m_keptStep = m_pane.GetStepId();
    Update();
}

void TMyRecoveryKeeper::SetHeld(bool held)
{
    m_held = held;
    // While held, changes are only scheduled; OnTimer returns without handing over.
    if (held)
        return;
    Update();
    // A copy that fell due while held is written now.
    if (m_schedule.IsPending())
        StartTimer();
}

void TMyRecoveryKeeper::Discard()
{
    m_schedule.Clear();
    m_timer.Stop();
    m_handed.reset();
    m_writer.Remove();
    m_copyMayExist = false;
    // Finish comes after Remove so the queued removal is done when this returns.
    m_writer.Finish();
}

void TMyRecoveryKeeper::KeepForNextStart()
{
    if (IsKept()) {
        Discard();
        return;
    }
    m_timer.Stop();
    // Hands over only when the copy does not already hold the current state; Finish then waits for
    // the write.
    if (!(m_handed == Current()))
        HandOver();
    m_writer.Finish();
}

void TMyRecoveryKeeper::StartTimer()
{
    // A due time already past gives a wait of zero or less; 1 ms makes the timer fire at once
    // instead.
    const auto wait = std::max(m_schedule.Due() - Now(), std::chrono::milliseconds(1));
    m_timer.StartOnce(static_cast<int>(wait.count()));
}

// A preview of an operation dialog is not the construct yet; its end comes
// back here through SetHeld.
void TMyRecoveryKeeper::OnTimer(wxTimerEvent&)
{
    // The schedule is not cleared here, so SetHeld(false) still finds it pending and restarts the
    // timer.
    if (m_held || IsKept())
        return;
    if (m_handed == Current()) {
        m_schedule.Clear();
        return;
    }
    HandOver();
}

// Taking the layout copies every element's record: far quicker than writing
// it, which the writer's thread does.
void TMyRecoveryKeeper::HandOver()
{
    const State state = Current();
    m_writer.Write(m_pane.GetLayout(), TMyRecoveryInfo{state.outputName, state.selection});
    m_handed = state;
    m_copyMayExist = true;
    m_schedule.Clear();
}

void TMyRecoveryKeeper::OnResult(const TMyRecoveryWriter::Result& result)
{
    // Only a failed write is told (a result with nothing written is not), and only the first one
    // in a run.
    if (result.ok || !result.wrote || m_failureTold)
        return;
    m_failureTold = true;
    m_failure = result.error;
    TellFailure();
}

void TMyRecoveryKeeper::TellFailure()
{
    if (wxGetMouseState().ButtonIsDown(wxMOUSE_BTN_ANY)) {
        // The box is retried every TellRetryMs until no button is held.
        m_tellTimer.StartOnce(TellRetryMs);
        return;
    }
    ShowWarning(wxString::Format(_("No recovery copy of the construct can be kept in \"%s\": %s\n\n"
                                   "The program works on, but what is not saved is lost if it ends unexpectedly."),
                                 m_store.GetDirectory(), m_failure));
}

void TMyRecoveryKeeper::OnTellTimer(wxTimerEvent&)
{
    TellFailure();
}

void TMyRecoveryKeeper::OfferLeftBehind(const Restore& restore)
{
    for (const TMyRecoveryCopy& copy : m_store.LeftBehind()) {
        TMyLayoutDocument document;
        wxString error;
        if (!document.Load(copy.layoutPath, error)) {
            ShowError(error + "\n\n" + KeepDamaged(copy));
            continue;
        }
        switch (AskRestoreConstruct(copy.written, document.GetEntries().size())) {
        // Returning stops the offer, so the older copies wait for the next start.
        case TMyRestoreAnswer::Restore: RestoreCopy(copy, document, restore); return;
        case TMyRestoreAnswer::Discard:
            if (!m_store.Delete(copy, error))
                ShowError(wxString::Format(_("The recovery copy cannot be deleted: %s"), error));
            break;
        // Later leaves the copy in place and goes on to the next one.
        case TMyRestoreAnswer::Later: break;
        }
    }
}

// A copy restored whole becomes this program's own by a rename, so that it
// is kept all along. One with missing sources is kept aside as it was, and
// the construct, placeholders and all, gets a copy of its own.
void TMyRecoveryKeeper::RestoreCopy(const TMyRecoveryCopy& copy, const TMyLayoutDocument& document,
                                    const Restore& restore)
{
    const TMyLayoutOpenReport report = restore(document, TMyRecoveryStore::ReadInfo(copy));
    wxString error;
    if (!report.IsClean()) {
        // The restored construct stays in the pane, and the Update below sees it unkept and
        // schedules a copy of its own.
        ShowWarning(report.Message() + "\n\n" + KeepDamaged(copy));
    } else if (m_store.Adopt(copy, error)) {
        // The adopted copy holds the construct as restored, so m_handed matches it and the Update
        // below writes nothing.
        m_handed = Current();
        m_copyMayExist = true;
        m_schedule.Clear();
        m_timer.Stop();
    }
    Update();
}

wxString TMyRecoveryKeeper::KeepDamaged(const TMyRecoveryCopy& copy)
{
    wxString kept;
    wxString error;
    if (m_store.MoveToDamaged(copy, kept, error))
        return wxString::Format(_("The recovery copy is kept as \"%s\"."), kept);
    // If the move fails, the message names the copy where it still is, together with the error.
    return wxString::Format(_("The recovery copy stays as \"%s\": %s"), copy.layoutPath, error);
}
