#pragma once
// What the tests read from the system directly, to check what the program
// asked of it: a thread's scheduling priority, and the process's peak memory.

namespace zelkor::testing_support {

// The priority the system gives the thread with that id, in the system's
// own terms (the nice value on Linux, the thread priority on Windows).
int SystemPriorityOf(int systemThreadId);
// What SystemPriorityOf reads for a thread set to the lowest level.
int SystemPriorityOfLowest();
// The most memory the process has held at once so far, in kilobytes.
long PeakMemoryKilobytes();

} // namespace zelkor::testing_support
