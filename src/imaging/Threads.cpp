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

int LeaveProcessor(int processor)
{
#ifdef __linux__
    int now = sched_getcpu();
    if (processor < 0 || now != processor)
        return now;
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || !CPU_ISSET(processor, &allowed) ||
        CPU_COUNT(&allowed) < 2)
        return now;
    cpu_set_t others = allowed;
    CPU_CLR(processor, &others);
    // The first call moves the thread now (the kernel migrates a thread that has lost its own
    // processor before the call returns, so where it is read next cannot be that one); the
    // second leaves it where it has gone, free to move.
    if (sched_setaffinity(0, sizeof others, &others) == 0) {
        now = sched_getcpu();
        sched_setaffinity(0, sizeof allowed, &allowed);
    }
    return now;
#else
    (void)processor;
    return -1;
#endif
}

} // namespace Threads
