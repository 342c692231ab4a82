// The move chooser plays each level the way that level's own search does:
// the game, the hint, zelkor-uci and the ladder all go through it.

#include <gtest/gtest.h>

#include <atomic>
#include <random>

#include "chess/play/MoveChooser.h"
#include "tests/chess/EngineFixture.h"

using namespace zelkor;
using namespace zelkor::testing_support;

namespace {

// Every level on one position: the chooser's move and nodes are those of
// the search the level names, run by hand with the same limits.
TEST(MoveChooser, EachLevelRunsItsOwnSearch) {
    for (const TLevelInfo& level : EveryLevel()) {
        TMoveChooser chooser(5);
        chooser.Master().SetHashMb(16);
        LoadPosition(chooser.Position(), kKiwipete);
        TMoveLimits limits;
        limits.Nodes = 20'000;  // Master by a node budget rather than its time
        const engine::EngineMove chosen = chooser.Choose(PlanForLevel(level.Id), limits);

        TEnginePosition position;
        LoadPosition(position, kKiwipete);
        engine::EngineMove expected{};
        uint64_t nodes = 0;
        if (level.Gentle) {
            TChessEngine engine;
            std::mt19937_64 random(5);
            expected = ChooseGentleMove(engine, position, *level.Gentle, random);
            nodes = engine.Nodes();
            EXPECT_FALSE(chooser.LastWasMaster());
        } else if (level.MoveMs > 0) {
            TMasterSearch master(16);
            TSearchLimits search;
            search.Depth = TMasterSearch::kMaxDepth;
            search.Nodes = limits.Nodes;
            expected = master.Think(position, search);
            nodes = master.Nodes();
            EXPECT_TRUE(chooser.LastWasMaster());
        } else {
            TChessEngine engine;
            TSearchLimits search;
            search.Depth = level.Depth;
            search.Nodes = limits.Nodes;
            expected = engine.Think(position, search);
            nodes = engine.Nodes();
            EXPECT_FALSE(chooser.LastWasMaster());
        }
        EXPECT_EQ(MoveText(chosen), MoveText(expected)) << level.Name;
        EXPECT_EQ(chooser.Nodes(), nodes) << level.Name;
    }
}

TEST(MoveChooser, PlansFollowTheLevelsTable) {
    for (const TLevelInfo& level : EveryLevel()) {
        const TMovePlan plan = PlanForLevel(level.Id);
        EXPECT_EQ(plan.IsMaster(), level.MoveMs > 0) << level.Name;
        EXPECT_EQ(plan.Gentle.has_value(), level.Gentle.has_value()) << level.Name;
        EXPECT_EQ(plan.Depth, level.MoveMs > 0 ? TMasterSearch::kMaxDepth : level.Depth) << level.Name;
    }
}

// Master always knows the game's positions, also when the plain search's
// full rules are off: here every position one white move away is one the
// game has been in, so whatever White plays repeats and the queen up is
// worth a draw. Without the game the same search sees the queen.
TEST(MoveChooser, MasterAlwaysHearsOfTheGame) {
    const std::string fen = "6k1/8/8/8/8/8/8/3Q2K1 w - - 0 1";
    TEnginePosition position;
    LoadPosition(position, fen);
    std::vector<uint64_t> keys;
    position.GenerateMoves();
    for (int i = position.ListBegin(); i < position.ListEnd(); ++i) {
        if (!position.DoMove(position.ListEntry(i).Move)) continue;
        keys.push_back(position.PositionKey());
        position.UndoMove();
    }
    TMovePlan plan = PlanForLevel(Level::Master);
    plan.Depth = 4;
    TMoveLimits limits;
    limits.BoundedByCaller = true;  // to the depth, not for Master's time
    const auto scoreWith = [&](const std::vector<uint64_t>& game) {
        TMoveChooser chooser(1);
        LoadPosition(chooser.Position(), fen);
        chooser.SetGame(game, 0, false);
        int score = 0;
        chooser.Choose(plan, limits, [&](const SearchIteration& it) { score = it.Score; });
        return score;
    };
    EXPECT_EQ(scoreWith(keys), 0);
    EXPECT_GT(scoreWith({}), 500);
}

TEST(MoveChooser, AStopEndsEverySearch) {
    const std::atomic<bool> stop{true};
    for (const TLevelInfo& level : EveryLevel()) {
        if (level.Gentle) continue;  // a gentle level judges its few moves at once
        TMoveChooser chooser(1);
        LoadPosition(chooser.Position(), kKiwipete);
        TMoveLimits limits;
        limits.Stop = &stop;
        chooser.Choose(PlanForLevel(level.Id), limits);
        EXPECT_LT(chooser.Nodes(), 1'000u) << level.Name;
    }
}

} // namespace
