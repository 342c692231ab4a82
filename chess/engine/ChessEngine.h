#pragma once
// TChessEngine: the levels' search and its evaluation, over a position it
// is given (TEnginePosition). Single-threaded and allocation-free while it
// works; the engine thread, the UCI front end and the benchmark each own
// one.
//
// The same position, limits and engine state always give the same move and
// the same number of nodes (calls of SearchNode and SearchCaptures).

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "chess/position/EnginePosition.h"
#include "chess/position/EngineTables.h"
#include "chess/core/EngineTypes.h"
#include "chess/position/SearchLimits.h"

namespace zelkor {

class TChessEngine {
public:
    using EngineMove = engine::EngineMove;

    TChessEngine();

    // Back to the state of a newly made engine (every PvTable entry a8-a8).
    void Reset();

    // Iterative deepening from depth 1 to the limits' depth on `position`,
    // which it leaves as it found it (its half-move count set as the game's,
    // see SetGameFiftyCount). `onIteration` is called after every iteration
    // that ran. The result is the first move of the principal variation
    // (PvTable row 0, entry 0).
    EngineMove Think(TEnginePosition& position, const TSearchLimits& limits,
                     const std::function<void(const SearchIteration&)>& onIteration = {});
    // To a depth, without other limits.
    EngineMove Think(TEnginePosition& position, int depth, const std::atomic<bool>* stop = nullptr) {
        TSearchLimits limits;
        limits.Depth = depth;
        limits.Stop = stop;
        return Think(position, limits);
    }

    uint64_t Nodes() const { return NodeCount; }
    EngineMove BestMove() const { return PvTable[0][0]; }
    int PrincipalVariationLength() const { return PvLength[0]; }
    // Whether the last Think ended at its deadline (or its node limit).
    bool DeadlineReached() const { return DeadlinePassed; }

    // Every legal move of `position` with its score for the side to move:
    // with `replies`, searched to `depth` with the capture search below
    // (full window, so each score is exact); without, the position after
    // the move as it stands, the opponent's replies unseen.
    struct RootScore {
        EngineMove Move;
        int Score = 0;
    };
    std::vector<RootScore> ScoreRootMoves(TEnginePosition& position, int depth, bool replies);

    // The static evaluation of `position` for its side to move, with the
    // tables this engine would build for a search from it.
    int Evaluate(const TEnginePosition& position);
    // The capture search's score of `position` with a full window.
    int CaptureSearch(TEnginePosition& position);
    // The piece-square tables a search from `position` uses, and an entry.
    void BuildTables(const TEnginePosition& position);
    int PieceSquareValue(int color, int piece, int s) const { return PieceSquare[color][piece][s]; }

    // ---- Beyond the plain search; each is off until set ---------------------
    // "Full rules": the search scores a position that repeats one of the
    // game's earlier positions, or one on its own path, as a draw, and so a
    // position a hundred half moves after the last capture or pawn move
    // (unless its side to move is mated there); the evaluation drives a bare
    // king to the edge and toward the stronger king.
    void SetFullRules(bool on) { FullRules = on; }
    bool FullRulesOn() const { return FullRules; }
    // The keys of the positions the game has been in so far
    // (TEnginePosition::PositionKey).
    void SetGameHistory(std::vector<uint64_t> keys);
    // The half moves the game has played since its last capture or pawn
    // move, at the position the next search starts from (full rules only).
    void SetGameFiftyCount(int halfMoves) { GameFiftyCount = halfMoves; }

private:
    int SearchNode(int alpha, int beta, int depth);
    int SearchCaptures(int alpha, int beta);
    void PromotePvMove();
    void PickBestMove(int i);
    // Shared start of Think and ScoreRootMoves.
    void BeginSearch(TEnginePosition& position);
    // Plays a move of the list and brings the sums of the tables along.
    bool DoMove(EngineMove m);
    void UndoMove();
    // Whether the position at this ply (above the root) has been on the
    // search's path or in the game before.
    bool Repeats();
    // Whether the fifty-move rule draws the position at this ply: a hundred
    // half moves without a capture or a pawn move, and no mate.
    bool FiftyMovesDrawn();
    bool Stopped() {
        if (Limits.Stop && Limits.Stop->load(std::memory_order_relaxed)) return true;
        if (Limits.Nodes && IterationFinished && NodeCount >= Limits.Nodes) DeadlinePassed = true;
        if (Limits.Deadline && IterationFinished && !DeadlinePassed && (NodeCount & 1023) == 0)
            DeadlinePassed = std::chrono::steady_clock::now() >= *Limits.Deadline;
        return DeadlinePassed;
    }
    int LeafScore(int alpha, int beta) const;
    void UpdatePv(EngineMove m);

    // ---- Evaluation ------------------------------------------------------------
    void BuildPieceSquareTables();
    int EvaluatePosition() const;
    void RecountPieceSquareSums();
    // The bare-king terms of "full rules".
    void BareKingTerms(int score[2]) const;
    void PawnTerms(int score[2]) const;

    // The position of the running search.
    TEnginePosition* P = nullptr;
    TSearchLimits Limits;

    // Evaluation: the tables of this search, and the sum of the entries of
    // every piece on the board per colour, with its value before the move
    // of each ply.
    std::array<std::array<std::array<int32_t, 64>, 6>, 2> PieceSquare{};
    std::array<int32_t, 2> PstSum{};
    std::array<std::array<int32_t, 2>, engine::MaxPly> PstSumBefore{};

    // The pawn-structure terms of recently seen pawn placements. They depend
    // on the pawns alone (and on this search's tables), so a hit gives the
    // same value as counting them again. Cleared when the tables are built.
    struct PawnEntry {
        uint64_t Pawns[2] = {~uint64_t{0}, ~uint64_t{0}};
        int32_t Score[2] = {0, 0};
    };
    static constexpr int PawnCacheSize = 4096;
    mutable std::array<PawnEntry, PawnCacheSize> PawnCache{};

    const engine::EngineTables& T = engine::Tables();

    // Search.
    TEnginePosition::QuietScores HistoryScore{};
    std::array<std::array<EngineMove, engine::MaxPly>, engine::MaxPly> PvTable{};
    std::array<int32_t, engine::MaxPly> PvLength{};
    bool FollowPv = false;
    uint64_t NodeCount = 0;

    // Beyond the plain search.
    bool FullRules = false;
    std::vector<uint64_t> GameKeys;  // sorted
    int32_t GameFiftyCount = 0;
    std::array<uint64_t, engine::MaxPly> PathKeys{};
    bool DeadlinePassed = false;
    bool IterationFinished = false;  // at least one iteration of this Think
    int32_t SelDepthReached = 0;     // of the running iteration
};

} // namespace zelkor
