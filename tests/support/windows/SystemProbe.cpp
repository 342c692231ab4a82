/*
 * Answers the same questions through Win32: a thread's priority, opened by id, and the process's
 * peak working set.
 */
#include "tests/support/SystemProbe.h"

#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

namespace zelkor::testing_support {

int SystemPriorityOf(int systemThreadId) {
    HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION, FALSE, static_cast<DWORD>(systemThreadId));
    // A thread that cannot be opened gives THREAD_PRIORITY_ERROR_RETURN.
    if (!thread) return THREAD_PRIORITY_ERROR_RETURN;
    const int priority = GetThreadPriority(thread);
    CloseHandle(thread);
    return priority;
}

int SystemPriorityOfLowest() { return THREAD_PRIORITY_LOWEST; }

long PeakMemoryKilobytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    // The structure's own size must be filled in before the call.
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
    // Bytes to kilobytes.
    return static_cast<long>(counters.PeakWorkingSetSize / 1024);
}

} // namespace zelkor::testing_support
