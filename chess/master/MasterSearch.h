#pragma once
// The Master level's search over the engine board: iterative deepening with
// aspiration windows, a principal-variation alpha-beta with a transposition
// table, null-move pruning, late-move reductions, killer and history move
// ordering, check extensions, a capture search ordered by victim and
// attacker with losing captures (by exchange) left out, mate scores by
// distance, and draws by repetition and the fifty-move rule.
//
// It shares only the position (TEnginePosition: the board, the move
// generator, DoMove/UndoMove) and the search limits with the levels' search.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "chess/position/EnginePosition.h"
#include "chess/master/MasterEvaluation.h"
#include "chess/position/SearchLimits.h"
#include "chess/master/TranspositionTable.h"

namespace zelkor {

class TMasterSearch {
public:
    using EngineMove = engine::EngineMove;
    using TimePoint = std::chrono::steady_clock::time_point;

    // The deepest iteration it begins, and the deepest ply it reaches.
    static constexpr int kMaxDepth = 48;
    static constexpr int kMaxPly = engine::MaxPly - 4;
    // Scores at or beyond this are mates (as the levels' search keeps them).
    static constexpr int kMateBound = engine::Infinity - engine::MaxPly;

    // The transposition table is made at its first search.
    explicit TMasterSearch(size_t hashMb = TTranspositionTable::kDefaultMb);

    // The table's size; takes effect at once and forgets what it held.
    void SetHashMb(size_t megabytes);
    // Forgets every position (a new game).
    void ClearHash();
    // Forgets every position and what earlier searches taught its move
    // order: the next search goes as a new search object's first would.
    void Forget();

    // The game's positions so far, as TEnginePosition::KeyOfSquares gives
    // them: a position of the search that repeats one is a draw. And the
    // half moves since the last capture or pawn move at the root.
    void SetGameHistory(std::vector<uint64_t> squareKeys);
    void SetGameFiftyCount(int halfMoves) { gameFifty_ = halfMoves; }

    void SetWeights(const TMasterWeights& weights) { weights_ = weights; }

    // Searches `board` (which it leaves as it found it) within `limits`
    // (the depth at most kMaxDepth). The search ends at the deadline, the
    // node limit or the stop and plays its last whole iteration's move; no
    // iteration after the first begins after the iteration deadline.
    // `onIteration` hears of each whole iteration. Returns the best move of
    // the last whole iteration, or when none finished the first legal move
    // (From == To when there is none).
    EngineMove Think(TEnginePosition& board, const TSearchLimits& limits,
                     const std::function<void(const SearchIteration&)>& onIteration = {});

    uint64_t Nodes() const { return nodes_; }
    bool DeadlineReached() const { return timeUp_; }
    int LastScore() const { return lastScore_; }
    int LastDepth() const { return lastDepth_; }

    // The full key of the board's position: its squares, side to move,
    // castling rights and en-passant square.
    static uint64_t FullKey(const TEnginePosition& board);
    // The gain of a capture in centipawns after the exchange that follows
    // on its square (both sides taking with their least valuable piece).
    static int ExchangeGain(const TEnginePosition& board, EngineMove move);

private:
    struct MoveList {
        std::array<engine::ScoredMove, 256> Moves;
        int Count = 0;
    };

    int Root(int alpha, int beta, int depth);
    int Search(int alpha, int beta, int depth, int ply, bool allowNull);
    int Captures(int alpha, int beta, int ply);
    int Evaluate() const { return MasterEvaluate(*board_, weights_); }
    // Fills `list` with the moves of the current ply, scored for ordering.
    void Collect(MoveList& list, bool capturesOnly, EngineMove hashMove, int ply);
    static EngineMove PickNext(MoveList& list, int i);
    bool IsDraw(int ply);
    bool HasLegalMove();
    bool TimeUp();
    void UpdatePv(int ply, EngineMove m);
    void RememberQuiet(EngineMove m, int ply, int depth, const MoveList& list, int tried);

    TEnginePosition* board_ = nullptr;
    std::optional<TTranspositionTable> table_;
    size_t hashMb_;
    TMasterWeights weights_;

    std::vector<uint64_t> gameKeys_;  // sorted
    int gameFifty_ = 0;
    int rootFifty_ = 0;  // the board's count at the root
    TSearchLimits limits_;

    uint64_t nodes_ = 0;
    bool timeUp_ = false;
    bool aborted_ = false;
    bool finishedOne_ = false;
    int selDepth_ = 0;
    int lastScore_ = 0;
    int lastDepth_ = 0;

    std::array<uint64_t, engine::MaxPly> pathKeys_{};
    // The ply of the last passed turn on the path (0: none): no repetition
    // reaches back across it.
    std::array<int, engine::MaxPly> nullBarrier_{};
    std::array<std::array<EngineMove, 2>, engine::MaxPly> killers_{};
    std::array<std::array<std::array<int32_t, 64>, 64>, 2> history_{};
    std::array<std::array<EngineMove, engine::MaxPly>, engine::MaxPly> pv_{};
    std::array<int, engine::MaxPly> pvLength_{};

    struct RootMove {
        EngineMove Move;
        uint64_t Nodes = 0;
        int Score = 0;
    };
    std::vector<RootMove> rootMoves_;
};

} // namespace zelkor
