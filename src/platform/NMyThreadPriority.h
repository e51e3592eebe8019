#pragma once

// Scheduling of the program's own threads.
namespace NMyThreadPriority {

// Lets the calling thread give way to the program's other threads and to
// other programs: work that fills idle time (pictures made ahead) must not
// slow down what the user waits for (a save, the window). Linux schedules
// each thread by its own nice value; a failure leaves the thread as it was.
void MakeCurrentBackground();

} // namespace NMyThreadPriority
