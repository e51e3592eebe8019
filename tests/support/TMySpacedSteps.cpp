#include "support/TMySpacedSteps.h"

#include <gtest/gtest.h>

namespace {

// How long an Until step holds the others back at most: then the steps go
// on (and close what they opened), so that the test fails instead of hanging.
const long UntilTimeoutMs = 15000;

} // namespace

TMySpacedSteps::Step TMySpacedSteps::Until(std::function<bool()> condition)
{
    Step step([] {});
    step.ready = std::move(condition);
    return step;
}

TMySpacedSteps::TMySpacedSteps(std::vector<Step> steps, int spacing) : m_steps(std::move(steps)), m_spacing(spacing)
{
    for (size_t i = 0; i < m_steps.size(); ++i) {
        m_timers.push_back(std::make_unique<wxTimer>());
        m_timers.back()->Bind(wxEVT_TIMER, [this, i](wxTimerEvent&) { Run(i); });
    }
    if (!m_steps.empty())
        Schedule(0, m_spacing);
}

void TMySpacedSteps::Schedule(size_t index, int delay)
{
    m_timers[index]->StartOnce(delay);
}

void TMySpacedSteps::Run(size_t index)
{
    const Step& step = m_steps[index];
    if (step.ready && !step.ready()) {
        if (m_waiting != index) {
            m_waiting = index;
            m_sinceWaiting.Start();
        }
        if (m_sinceWaiting.Time() < UntilTimeoutMs) {
            Schedule(index, m_spacing);
            return;
        }
        ADD_FAILURE() << "step " << index << " waited " << UntilTimeoutMs << " ms in vain";
    }
    if (index + 1 < m_steps.size())
        Schedule(index + 1, m_spacing);
    step.act();
    ++m_finished;
}
