#pragma once
// Master's judgement of a game's positions: each position searched to a
// fixed number of nodes with nothing remembered from another search, on
// worker threads, so that a game's analysis is the same whatever the
// machine's load and the number of workers.

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "chess/core/EngineTypes.h"
#include "chess/notation/Fen.h"
#include "chess/review/ReviewScale.h"

namespace zelkor::review {

// The nodes a position is searched to by default (about 0.3 s of Master).
inline constexpr uint64_t kDefaultReviewNodes = 400'000;

// A position to judge: itself, the positions of its game before it (for
// draws by repetition) and the nodes to search it to.
struct TAnalysisTask {
    FenPosition Position;
    std::vector<FenPosition> Earlier = {};
    uint64_t Nodes = kDefaultReviewNodes;
};

// What the search saw.
struct TPositionAnalysis {
    TScore Score;                          // from White's side
    std::vector<engine::EngineMove> Line;  // the best line, its first move the best (none at a game's end)
    int Depth = 0;                         // the deepest whole iteration
    uint64_t Nodes = 0;
    bool GameOver = false;                 // no legal move, or a draw by the rules: nothing searched
};

// How many workers search at once, and what hears of the progress: called
// on a worker (one at a time) with the number of tasks done.
struct TAnalysisRun {
    int Jobs = 2;
    std::function<void(size_t done, size_t total)> OnProgress = {};
    // Ends the analysis early once set; the result is then empty.
    const std::atomic<bool>* Stop = nullptr;
};

// Judges every task; the results in the tasks' order (empty when stopped).
std::vector<TPositionAnalysis> AnalysePositions(const std::vector<TAnalysisTask>& tasks, const TAnalysisRun& run);

// The positions of a game from `start` after each of `moves` (start first),
// as tasks of `nodes` each. `moves` must be legal (as a PGN reader leaves them).
std::vector<TAnalysisTask> GameTasks(const FenPosition& start, const std::vector<engine::EngineMove>& moves,
                                     uint64_t nodes);

} // namespace zelkor::review
