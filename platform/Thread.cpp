/*
 * Runs a TThread's body on a std::thread started in the constructor, which waits parked until the
 * first Resume. Parking is a mutex-guarded flag with a condition variable. Main-thread calls go
 * through TMainThreadQueue, which Body wakes on finishing so a main-thread WaitFor loop notices.
 */
#include "platform/Thread.h"

#include <chrono>

#include "platform/Application.h"
#include "platform/MainThreadQueue.h"
#include "platform/ThreadName.h"

namespace zelkor {

// thread_ is declared last, so it starts only after every other member is initialised.
TThread::TThread(const char* name) : name_(name), thread_([this] { Body(); }) {}

TThread::~TThread() {
    if (thread_.joinable()) {
        // Terminate comes before Resume, so a thread that never ran skips Execute and just ends.
        Terminate();
        Resume();
        thread_.join();
    }
}

void TThread::Body() {
    NameCurrentThread(name_);
    tid_ = CurrentSystemId();
    ApplyPriority();
    WaitWhileParked();
    if (!terminated_) Execute();
    finished_ = true;
    TMainThreadQueue::Instance().Wake();
}

void TThread::Resume() {
    {
        std::lock_guard lock(mutex_);
        parked_ = false;
    }
    wake_.notify_all();
}

void TThread::Park() {
    std::lock_guard lock(mutex_);
    parked_ = true;
}

bool TThread::Parked() const {
    std::lock_guard lock(mutex_);
    return parked_;
}

void TThread::WaitWhileParked() {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [&] { return !parked_; });
}

void TThread::Synchronize(const std::function<void()>& call) {
    TMainThreadQueue::Instance().Synchronize(call);
    WaitWhileParked();
}

void TThread::WaitFor() {
    if (!thread_.joinable()) return;
    if (TMainThreadQueue::IsMainThread()) {
        using namespace std::chrono_literals;
        // Joining at once could deadlock a worker that waits in Synchronize. Queued calls keep
        // running, with waits of at most 20 ms, until finished_ is set.
        while (!finished_) {
            TApplication::Instance().ProcessMessages();
            if (!finished_) TMainThreadQueue::Instance().WaitForCalls(20ms);
        }
    }
    thread_.join();
}

int TThread::NiceValue(TThreadPriority priority) {
    switch (priority) {
    case TThreadPriority::tpIdle: return 19;
    case TThreadPriority::tpLowest: return 10;
    case TThreadPriority::tpLower: return 5;
    case TThreadPriority::tpNormal: return 0;
    case TThreadPriority::tpHigher: return -5;
    case TThreadPriority::tpHighest: return -10;
    case TThreadPriority::tpTimeCritical: return -19;
    }
    return 0;
}

void TThread::SetPriority(TThreadPriority priority) {
    priority_ = priority;
    ApplyPriority();
}

} // namespace zelkor
