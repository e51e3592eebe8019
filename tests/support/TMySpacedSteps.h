#pragma once

#include <wx/stopwatch.h>
#include <wx/timer.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

// Runs input steps one after the other, each from its own one-shot timer, the
// first `spacing` ms from now and each later one at least `spacing` ms after
// the step before began: a drag starts only from input spaced in time. Each
// timer is started when the step before runs, not all at once, so a busy
// machine spreads the steps further instead of firing several at one go. A
// step that starts a drag returns only after the later steps have ended it,
// so the next timer starts before a step runs. A step made with Until holds
// the later steps back until its condition holds (a menu has opened),
// looking again every `spacing` ms; after a generous time it fails the
// running test and lets them go on.
class TMySpacedSteps {
public:
    struct Step {
        // Any callable without arguments is a step that acts.
        template <class Action, class = std::enable_if_t<!std::is_same_v<std::decay_t<Action>, Step>>>
        Step(Action action) : act(std::move(action))
        {
        }

        std::function<void()> act;
        std::function<bool()> ready;
    };

    static Step Until(std::function<bool()> condition);

    TMySpacedSteps(std::vector<Step> steps, int spacing);
    TMySpacedSteps(const TMySpacedSteps&) = delete;
    TMySpacedSteps& operator=(const TMySpacedSteps&) = delete;

    bool Done() const { return m_finished == m_steps.size(); }

private:
    void Schedule(size_t index, int delay);
    void Run(size_t index);

    std::vector<Step> m_steps;
    int m_spacing;
    std::vector<std::unique_ptr<wxTimer>> m_timers;
    size_t m_finished = 0;
    size_t m_waiting = SIZE_MAX;
    wxStopWatch m_sinceWaiting;
};
