// The ladder's move pool: a job's position and rules reach the side's
// engine, the result comes back to its slot, and closing the pool ends the
// searches in progress.

#include <gtest/gtest.h>

#include <atomic>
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
        EXPECT_EQ(c.Position().Side(), engine::Black);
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

TEST(LadderMovePool, ClosingThePoolStopsTheSearchesInProgress) {
    TReferee referee;
    TMoveChooser chooser(1);
    std::atomic<bool> started{false};
    {
        TMovePool pool(1, [&](const TContestant&, TMoveChooser&, int, const std::atomic<bool>* stop) {
            started = true;
            while (!stop->load()) std::this_thread::yield();  // a search that runs until stopped
            return engine::EngineMove{};
        });
        pool.Submit(JobFor(referee, chooser, false, 0));
        while (!started) std::this_thread::yield();
    }  // the pool's end must not wait for a search that never ends by itself
    SUCCEED();
}

} // namespace
} // namespace zelkor::ladder
