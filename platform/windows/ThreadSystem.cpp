// Threads on Windows: the system's thread id, and the seven priority levels
// of the Windows scheduler.
#include <windows.h>

#include "platform/Thread.h"

namespace zelkor {

namespace {

int WindowsPriority(TThreadPriority priority) {
    switch (priority) {
    case TThreadPriority::tpIdle: return THREAD_PRIORITY_IDLE;
    case TThreadPriority::tpLowest: return THREAD_PRIORITY_LOWEST;
    case TThreadPriority::tpLower: return THREAD_PRIORITY_BELOW_NORMAL;
    case TThreadPriority::tpNormal: return THREAD_PRIORITY_NORMAL;
    case TThreadPriority::tpHigher: return THREAD_PRIORITY_ABOVE_NORMAL;
    case TThreadPriority::tpHighest: return THREAD_PRIORITY_HIGHEST;
    case TThreadPriority::tpTimeCritical: return THREAD_PRIORITY_TIME_CRITICAL;
    }
    return THREAD_PRIORITY_NORMAL;
}

} // namespace

int TThread::CurrentSystemId() { return static_cast<int>(GetCurrentThreadId()); }

void TThread::ApplyPriority() {
    const int tid = tid_;
    if (tid == 0) return;  // applied when the thread starts
    HANDLE thread = OpenThread(THREAD_SET_INFORMATION | THREAD_QUERY_INFORMATION, FALSE, static_cast<DWORD>(tid));
    if (!thread) return;
    (void)SetThreadPriority(thread, WindowsPriority(priority_));
    CloseHandle(thread);
}

} // namespace zelkor
