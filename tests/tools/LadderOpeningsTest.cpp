// The ladder's openings: 8 plies the board accepts, each near the best
// move at a plain depth-2 search, ending about level, and the same for the
// same seed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "chess/engine/ChessEngine.h"
#include "tools/measure/ladder/Openings.h"
#include "tools/measure/ladder/Referee.h"

namespace zelkor::ladder {
namespace {

// Loads the referee's current position into an engine position and has the engine score every root
// move at depth 2, so a move can be looked up and compared with the best one.
std::vector<TChessEngine::RootScore> Scores(const TReferee& referee, TChessEngine& engine) {
    TEnginePosition position;
    referee.View().LoadInto(position);
    return engine.ScoreRootMoves(position, 2, true);
}

// Starts from the first score rather than a fixed low value, so the list must not be empty; any
// position reached before the game ends has at least one legal move.
int Best(const std::vector<TChessEngine::RootScore>& scores) {
    int best = scores.front().Score;
    for (const auto& s : scores) best = std::max(best, s.Score);
    return best;
}

TEST(LadderOpenings, EveryPlyIsNearTheBestAndTheEndIsLevel) {
    // Seed 7 with a count of 4, so four openings are expected; each one is replayed from a new
    // game below.
    const std::vector<TOpening> openings = MakeOpenings(7, 4);
    ASSERT_EQ(openings.size(), 4u);
    TReferee referee;
    TChessEngine engine;
    for (const TOpening& opening : openings) {
        ASSERT_EQ(opening.size(), 8u);
        referee.NewGame();
        for (const engine::EngineMove move : opening) {
            // Each ply is scored in the position just before it is played. The move must be among
            // the root moves, and it must score no more than 40 below the best. For example, a
            // best of +30 lets any move scoring -10 or more pass.
            const auto scores = Scores(referee, engine);
            const auto found = std::find_if(scores.begin(), scores.end(), [&](const auto& s) { return s.Move == move; });
            ASSERT_NE(found, scores.end()) << MoveText(move);
            EXPECT_GE(found->Score, Best(scores) - 40) << MoveText(move);
            ASSERT_TRUE(referee.Play(move)) << MoveText(move);
        }
        EXPECT_FALSE(referee.Ended());
        // After the last ply the game must still be going, and the best score for the side to move
        // must lie within 80 either way, so no opening hands one side a large lead.
        EXPECT_LE(std::abs(Best(Scores(referee, engine))), 80) << referee.Fen();
    }
}

TEST(LadderOpenings, TheSameSeedGivesTheSameOpenings) {
    const std::vector<TOpening> first = MakeOpenings(11, 3);
    EXPECT_EQ(MakeOpenings(11, 3), first);
    // Opening k does not depend on how many are made.
    EXPECT_EQ(MakeOpenings(11, 2)[1], first[1]);
    // A different seed must change the set, and two openings from the same seed must differ from
    // each other.
    EXPECT_NE(MakeOpenings(12, 3), first);
    EXPECT_NE(first[0], first[1]);
}

TEST(LadderOpenings, TheRulesSetTheLength) {
    TOpeningRules rules;
    rules.Plies = 3;
    // Plies is the only rule changed here, so every opening has exactly that length instead of the
    // default 8.
    const std::vector<TOpening> openings = MakeOpenings(1, 2, rules);
    for (const TOpening& opening : openings) EXPECT_EQ(opening.size(), 3u);
}

} // namespace
} // namespace zelkor::ladder
