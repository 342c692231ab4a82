// The ladder's move pool: a job's position and rules reach the side's
// engine, the result comes back to its slot, and closing the pool ends the
// searches in progress.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <random>
#include <thread>

#include "tools/measure/ladder/MovePool.h"
#include "tools/measure/ladder/Referee.h"

namespace zelkor::ladder {
namespace {

TMoveJob JobFor(const TReferee& referee, TMoveChooser& chooser, bool fullRules, int slot) {
    TMoveJob job;
    job.Slot = slot;
    job.Side = TContestant{Level::Easy};
    job.Position = referee.View();
    job.FullRules = fullRules;
    job.Chooser = &chooser;
    return job;
}

TEST(LadderMovePool, TheJobsPositionAndRulesReachTheEngine) {
    TReferee referee;
    ASSERT_TRUE(referee.Play(engine::EngineMove{52, 36, 0, 0}));  // e2e4
    std::atomic<int> fullRulesSeen{-1};
    TMovePool pool(1, [&](const TContestant&, TMoveChooser& c, int, const std::atomic<bool>*) {
        fullRulesSeen = c.Engine().FullRulesOn() ? 1 : 0;
        // The loaded position: Black to move, the pawn on e4.
        EXPECT_EQ(c.Position().Mover(), engine::Black);
        EXPECT_EQ(c.Position().PieceAt(36), engine::Pawn);
        return engine::EngineMove{12, 28, 0, 0};  // e7e5
    });
    TMoveChooser chooser(1);
    pool.Submit(JobFor(referee, chooser, true, 7));
    TMoveResult result = pool.WaitResult();
    EXPECT_EQ(result.Slot, 7);
    EXPECT_EQ(result.Move, (engine::EngineMove{12, 28, 0, 0}));
    EXPECT_GE(result.Seconds, 0);
    EXPECT_EQ(fullRulesSeen, 1);

    // The same engine without the rule next time.
    pool.Submit(JobFor(referee, chooser, false, 2));
    result = pool.WaitResult();
    EXPECT_EQ(result.Slot, 2);
    EXPECT_EQ(fullRulesSeen, 0);
}

// Closing the pool stops the searches in progress: each search, one per
// thread, sees the stop and returns, and the pool's end comes soon after
// (the bound is only there so that a pool that never closes fails instead
// of hanging the test).
TEST(LadderMovePool, ClosingThePoolStopsTheSearchesInProgress) {
    constexpr int threads = 2;
    constexpr auto bound = std::chrono::seconds(20);
    // Shared with the pool's threads, which a pool that never closes leaves running.
    struct TShared {
        TReferee referee;
        TMoveChooser choosers[threads];
        std::mutex mutex;
        std::condition_variable changed;
        int started = 0;  // under the mutex, like `closed`
        bool closed = false;
        std::atomic<int> stopped{0};
    };
    const auto shared = std::make_shared<TShared>();
    auto pool = std::make_unique<TMovePool>(
        threads, [shared](const TContestant&, TMoveChooser&, int, const std::atomic<bool>* stop) {
            {
                std::lock_guard lock(shared->mutex);
                ++shared->started;
            }
            shared->changed.notify_all();
            while (!stop->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));  // runs until stopped
            ++shared->stopped;
            return engine::EngineMove{};
        });
    for (int i = 0; i < threads; ++i)
        pool->Submit(JobFor(shared->referee, shared->choosers[i], false, i));
    {
        std::unique_lock lock(shared->mutex);
        EXPECT_TRUE(shared->changed.wait_for(lock, bound, [&] { return shared->started == threads; }))
            << shared->started << " of " << threads << " searches started";
    }
    EXPECT_EQ(shared->stopped, 0) << "searches that ended before the pool closed";

    std::thread closer([shared, pool = std::move(pool)]() mutable {
        pool.reset();
        {
            std::lock_guard lock(shared->mutex);
            shared->closed = true;
        }
        shared->changed.notify_all();
    });
    std::unique_lock lock(shared->mutex);
    const bool closed = shared->changed.wait_for(lock, bound, [&] { return shared->closed; });
    lock.unlock();
    if (closed) {
        closer.join();
    } else {
        closer.detach();  // stuck in the pool's end: leave it to the program's exit
    }
    EXPECT_TRUE(closed) << "the pool did not close";
    EXPECT_EQ(shared->stopped, threads) << "searches that saw the stop";
}

} // namespace
} // namespace zelkor::ladder
