#include "Threads.h"

#ifdef __linux__
#include <sched.h>
#endif

namespace Threads {

int CurrentProcessor()
{
#ifdef __linux__
    return sched_getcpu();
#else
    return -1;
#endif
}

void LeaveProcessor(int processor)
{
#ifdef __linux__
    if (processor < 0 || sched_getcpu() != processor)
        return;
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || !CPU_ISSET(processor, &allowed) ||
        CPU_COUNT(&allowed) < 2)
        return;
    cpu_set_t others = allowed;
    CPU_CLR(processor, &others);
    // The first call moves the thread now; the second leaves it where it has gone, free to move.
    if (sched_setaffinity(0, sizeof others, &others) == 0)
        sched_setaffinity(0, sizeof allowed, &allowed);
#else
    (void)processor;
#endif
}

} // namespace Threads
