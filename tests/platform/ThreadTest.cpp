/*
 * Checks the worker thread's life cycle against the application's main-thread loop. A new thread
 * starts parked and runs only after Resume. It can park inside a call it hands to the main thread
 * and wake again. It can be terminated before it ever runs, and the priority it is given is what
 * the system then reports. The worker's calls run on the main thread, so each test keeps that
 * thread busy through ProcessUntil or WaitFor while it waits on a count.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "platform/Application.h"
#include "platform/Thread.h"
#include "tests/support/SystemProbe.h"

using namespace zelkor;
using namespace std::chrono_literals;

namespace {

// A worker that counts its cycles and, in each, asks the main thread to
// run a call in which the test may park it.
class CountingThread : public TThread {
public:
    // Atomic because the worker writes it while the test thread reads it.
    std::atomic<int> cycles{0};
    std::atomic<bool> parkNext{false};
    // Terminate first so the loop ends, then Resume in case the thread is still parked, then
    // WaitFor so the worker is finished before its members go away.
    ~CountingThread() override {
        Terminate();
        Resume();
        WaitFor();
    }

protected:
    // Each cycle counts, then waits on Synchronize until the main thread has run the call, so
    // cycles advance only while the main thread serves them.
    void Execute() override {
        while (!Terminated()) {
            ++cycles;
            // Parking happens inside the main-thread call, which is what the second test checks.
            Synchronize([this] {
                if (parkNext) Park();
            });
        }
    }
};

// Returns whether done came true within 10 s, so an ASSERT on it fails instead of hanging.
bool Pump(const std::function<bool()>& done) { return TApplication::Instance().ProcessUntil(done, 10s); }

} // namespace

TEST(Thread, IsCreatedParkedAndRunsOnlyAfterResume) {
    CountingThread t;
    // A never-true predicate just lets 50 ms pass; the count staying 0 shows the new thread did
    // not start on its own.
    TApplication::Instance().ProcessUntil([] { return false; }, 50ms);
    EXPECT_EQ(t.cycles.load(), 0);
    EXPECT_TRUE(t.Parked());
    t.Resume();
    ASSERT_TRUE(Pump([&] { return t.cycles > 3; }));
}

TEST(Thread, ParksInsideItsMainThreadCallAndWakesOnResume) {
    CountingThread t;
    t.parkNext = true;
    t.Resume();
    ASSERT_TRUE(Pump([&] { return t.Parked(); }));
    // Snapshot once parked; 50 ms later the count must not have moved.
    const int parkedAt = t.cycles;
    TApplication::Instance().ProcessUntil([] { return false; }, 50ms);
    EXPECT_EQ(t.cycles.load(), parkedAt);
    t.parkNext = false;
    t.Resume();
    ASSERT_TRUE(Pump([&] { return t.cycles > parkedAt + 2; }));
}

// Resume after Terminate lets the parked thread reach its end without one cycle, so WaitFor
// returns.
TEST(Thread, TerminatedBeforeItsFirstResumeNeverRuns) {
    auto t = std::make_unique<CountingThread>();
    t->Terminate();
    t->Resume();
    t->WaitFor();
    EXPECT_TRUE(t->Finished());
    EXPECT_EQ(t->cycles.load(), 0);
}

TEST(Thread, WaitForOnTheMainThreadServesTheWorkersCalls) {
    CountingThread t;
    t.Resume();
    ASSERT_TRUE(Pump([&] { return t.cycles > 0; }));
    t.Terminate();
    t.WaitFor();  // the worker is waiting for a main-thread call: this must run it
    EXPECT_TRUE(t.Finished());
}

TEST(Thread, PriorityBecomesTheSystemsPriorityOfTheThread) {
    EXPECT_EQ(TThread::NiceValue(TThreadPriority::tpIdle), 19);
    EXPECT_EQ(TThread::NiceValue(TThreadPriority::tpNormal), 0);
    EXPECT_LT(TThread::NiceValue(TThreadPriority::tpTimeCritical), 0);
    // Six pairs cover all seven levels: each level's nice value is above the next one's.
    for (int p = 0; p < 6; ++p)
        EXPECT_GT(TThread::NiceValue(static_cast<TThreadPriority>(p)),
                  TThread::NiceValue(static_cast<TThreadPriority>(p + 1)));

    CountingThread t;
    t.Resume();
    // A nonzero SystemId means the worker is running and can be probed.
    ASSERT_TRUE(Pump([&] { return t.SystemId() != 0; }));
    t.SetPriority(TThreadPriority::tpLowest);  // lowering is always allowed
    EXPECT_EQ(testing_support::SystemPriorityOf(t.SystemId()), testing_support::SystemPriorityOfLowest());
    EXPECT_EQ(t.Priority(), TThreadPriority::tpLowest);
    t.SetPriority(TThreadPriority::tpHighest);  // may be refused without privilege: no error either way
    EXPECT_EQ(t.Priority(), TThreadPriority::tpHighest);
}
