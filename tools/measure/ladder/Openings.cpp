/*
 * Builds each opening by playing random near-best moves on a referee's board, with every
 * position's legal moves scored by a shallow engine search, and trying again until the final
 * position is close to level. MakeOpenings shares one referee and one engine across all openings
 * and gives opening k its own generator seeded from the run's seed and k. DrawOnce restarts the
 * referee for each attempt, and MakeOpening keeps the most level finished attempt in case none is
 * balanced.
 */
#include "tools/measure/ladder/Openings.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <random>

#include "chess/engine/ChessEngine.h"
#include "tools/measure/ladder/Referee.h"
#include "tools/measure/ladder/Seeds.h"

namespace zelkor::ladder {

namespace {

struct TDraw {
    TOpening Moves;
    int Score = 0;  // of the final position, for the side to move
};


// Needs a non-empty list; DrawOnce checks for an empty one before calling.
int BestScore(const std::vector<TChessEngine::RootScore>& scores) {
    int best = scores.front().Score;
    for (const auto& s : scores) best = std::max(best, s.Score);
    return best;
}

// One attempt: the plies drawn and played. Nothing when a position on the
// way has no move (the game would be over).
std::optional<TDraw> DrawOnce(TReferee& referee, TChessEngine& engine, std::mt19937_64& random,
                              const TOpeningRules& rules) {
    referee.NewGame();
    TDraw draw;
    TEnginePosition position;
    // Runs Plies + 1 times: each earlier pass plays one move, and the last only scores the final
    // position. With Plies = 8, plies 0..7 play moves and ply 8 returns.
    for (int ply = 0; ply <= rules.Plies; ++ply) {
        referee.View().LoadInto(position);
        const std::vector<TChessEngine::RootScore> scores = engine.ScoreRootMoves(position, rules.Depth, true);
        // A position with no scored move, or a game the referee has ended, makes the whole attempt
        // fail.
        if (scores.empty() || referee.Ended()) return std::nullopt;
        const int best = BestScore(scores);
        if (ply == rules.Plies) {
            draw.Score = best;
            return draw;
        }
        // Holds at least the best move when NearBestCp is not negative. With best = 30 and
        // NearBestCp = 40, every move scoring -10 or more is kept.
        std::vector<engine::EngineMove> near;
        for (const auto& s : scores)
            if (s.Score >= best - rules.NearBestCp) near.push_back(s.Move);
        const engine::EngineMove move = near[std::uniform_int_distribution<size_t>(0, near.size() - 1)(random)];
        if (!referee.Play(move))
            throw TFault("the board refuses the opening move " + MoveText(move) + " in " + referee.Fen());
        draw.Moves.push_back(move);
    }
    // Reached only when rules.Plies is negative.
    return std::nullopt;
}

// The generator is taken by value, so later attempts continue the same stream and each attempt
// draws different moves.
TOpening MakeOpening(TReferee& referee, TChessEngine& engine, std::mt19937_64 random, const TOpeningRules& rules) {
    std::optional<TDraw> mostLevel;
    for (int attempt = 0; attempt < rules.MaxAttempts; ++attempt) {
        std::optional<TDraw> draw = DrawOnce(referee, engine, random, rules);
        if (!draw) continue;
        // The first balanced attempt is taken at once.
        if (std::abs(draw->Score) <= rules.BalancedCp) return draw->Moves;
        // On equal distance from zero the earlier attempt is kept.
        if (!mostLevel || std::abs(draw->Score) < std::abs(mostLevel->Score)) mostLevel = std::move(draw);
    }
    // An empty opening results when no attempt finished, or when MaxAttempts is not positive.
    return mostLevel ? mostLevel->Moves : TOpening{};
}

} // namespace

std::vector<TOpening> MakeOpenings(uint64_t seed, int count, const TOpeningRules& rules) {
    TReferee referee;
    TChessEngine engine;
    std::vector<TOpening> openings;
    for (int k = 0; k < count; ++k)
        openings.push_back(
            MakeOpening(referee, engine, SeededGenerator(seed, TSeedUse::Opening, {static_cast<uint32_t>(k)}), rules));
    return openings;
}

} // namespace zelkor::ladder
