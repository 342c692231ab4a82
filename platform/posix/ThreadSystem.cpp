// Threads on Linux: the kernel's thread id, and a nice value per thread.
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/Thread.h"

namespace zelkor {

int TThread::CurrentSystemId() { return static_cast<int>(syscall(SYS_gettid)); }

void TThread::ApplyPriority() {
    const int tid = tid_;
    if (tid == 0) return;  // applied when the thread starts
    // On Linux every thread has a nice value of its own. A refused raise
    // (no privilege) leaves the thread as it was.
    (void)setpriority(PRIO_PROCESS, static_cast<id_t>(tid), NiceValue(priority_));
}

} // namespace zelkor
