/*
 * Reads a thread's nice value and the process's peak resident size through POSIX calls.
 */
#include "tests/support/SystemProbe.h"

#include <sys/resource.h>

namespace zelkor::testing_support {

int SystemPriorityOf(int systemThreadId) { return getpriority(PRIO_PROCESS, static_cast<id_t>(systemThreadId)); }

// The nice value the lowest level sets.
int SystemPriorityOfLowest() { return 10; }

long PeakMemoryKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace zelkor::testing_support
