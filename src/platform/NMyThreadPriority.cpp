#include "platform/NMyThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Low enough that a thread at the default value gets nearly all of a core
// they share; not the lowest, so that the work still moves on a busy desktop.
constexpr int BackgroundNice = 10;

} // namespace

void NMyThreadPriority::MakeCurrentBackground()
{
    const auto thread = static_cast<id_t>(syscall(SYS_gettid));
    setpriority(PRIO_PROCESS, thread, BackgroundNice);
}
