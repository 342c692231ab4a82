#pragma once
// The review of a game: Master's judgement of every position, each move's
// mark by the fall of its mover's winning chances (a mistake or blunder
// only where a deeper search of that move agrees), the better move and why,
// and each side's accuracy.

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "chess/core/EngineTypes.h"
#include "chess/notation/Fen.h"
#include "chess/openings/OpeningTable.h"
#include "chess/review/GameAnalysis.h"
#include "chess/review/ReviewScale.h"

namespace zelkor::review {

// A deeper search looks again at each mistake and blunder with this many
// times the nodes.
inline constexpr uint64_t kConfirmFactor = 4;

struct TMoveReview {
    engine::EngineMove Move;
    std::string San;
    Mark Marked = Mark::None;
    // At a marked move: the engine's choice, and one sentence of why the
    // move played was worse (empty when no rule proves one).
    std::optional<engine::EngineMove> Better = std::nullopt;
    std::string BetterSan = {};
    std::string Why = {};
};

struct TGameReview {
    FenPosition Start;
    // Each position's score from White's side, the start first: one more than the moves.
    std::vector<TScore> Scores;
    // Whether the position ends the game (mate, stalemate, a draw by the rules).
    std::vector<bool> GameOver;
    std::vector<TMoveReview> Moves;
    TGameAccuracy Accuracy;
    uint64_t Nodes = 0;  // every position searched, the deeper looks included
    // The opening: the name of the last named position the game reached,
    // and how many moves it had played there (the next one left the named
    // lines, unless the game ended first). No name without a table.
    TOpeningName Opening = {};
    size_t OpeningPlies = 0;

    // The marks of this kind that White's (or Black's) moves earned.
    int Count(bool white, Mark mark) const;
    // Whether move `i` (from 0) is White's.
    bool WhiteMoves(size_t i) const { return Start.WhiteToMove == (i % 2 == 0); }
};

struct TReviewSettings {
    uint64_t Nodes = kDefaultReviewNodes;
    int Jobs = 2;
    // The openings' names, when there are any.
    const TOpeningTable* Openings = nullptr;
};

// Reviews the game from `start` with `moves` (legal, as a PGN reader leaves
// them). `run.OnProgress` hears of the positions judged (the deeper looks
// come after the last); nothing when `run.Stop` ends it early.
std::optional<TGameReview> ReviewGame(const FenPosition& start, const std::vector<engine::EngineMove>& moves,
                                      const TReviewSettings& settings, const TAnalysisRun& run = {});

} // namespace zelkor::review
