/*
 * Drives TMyRecoverySchedule, built with a 2000 ms quiet time and a 30000 ms longest wait, through
 * lists of change times and clears. It then checks whether a copy is pending and when it is due.
 * The cases expect the last change plus the quiet time, capped at the first change since the last
 * clear plus the longest wait.
 */
#include <gtest/gtest.h>

#include <vector>

#include "construct/TMyRecoverySchedule.h"

namespace {

using Ms = TMyRecoverySchedule::Milliseconds;

struct ScheduleCase {
    const char* what;
    // Change times; a negative entry clears the schedule (the copy was handed over).
    std::vector<long> events;
    // The due time afterwards, or -1 when nothing is pending.
    long due;
};

class RecoveryScheduleTest : public ::testing::TestWithParam<ScheduleCase> {};

TEST_P(RecoveryScheduleTest, DueTimeFollowsTheChanges)
{
    const ScheduleCase& c = GetParam();
    TMyRecoverySchedule schedule(Ms(2000), Ms(30000));
    for (const long event : c.events) {
        if (event < 0)
            schedule.Clear();
        else
            schedule.Changed(Ms(event));
    }
    ASSERT_EQ(c.due >= 0, schedule.IsPending()) << c.what;
    if (c.due >= 0) {
        EXPECT_EQ(Ms(c.due), schedule.Due()) << c.what;
    }
}

// Includes `to`: Every(1000, 0, 29000) gives 30 times, so the last change plus 2000 is 31000, and
// the cap of 30000 wins.
std::vector<long> Every(long step, long from, long to)
{
    std::vector<long> times;
    for (long t = from; t <= to; t += step)
        times.push_back(t);
    return times;
}

std::vector<long> Then(std::vector<long> first, const std::vector<long>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// gtest parameter names may hold only letters, digits and underscores, so cases are named by index
// and the description goes into the failure messages.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecoveryScheduleTest,
    ::testing::Values(ScheduleCase{"nothing changed", {}, -1},
                      ScheduleCase{"one change: the quiet time after it", {1000}, 3000},
                      ScheduleCase{"a later change moves the time on", {1000, 2500}, 4500},
                      ScheduleCase{"changes every second: the longest wait after the first", Every(1000, 0, 29000),
                                   30000},
                      ScheduleCase{"changes beyond the longest wait: due at once", Every(1000, 0, 45000), 30000},
                      ScheduleCase{"a change after a pause: the quiet time after it",
                                   Then(Every(1000, 0, 10000), {14000}), 16000},
                      ScheduleCase{"handed over: nothing pending", {0, 500, -1}, -1},
                      ScheduleCase{"after a hand-over the longest wait counts from the next change",
                                   Then(Then(Every(1000, 0, 29000), {-1}), Every(1000, 40000, 80000)), 70000}),
    [](const ::testing::TestParamInfo<ScheduleCase>& info) { return "Case" + std::to_string(info.index); });

} // namespace
