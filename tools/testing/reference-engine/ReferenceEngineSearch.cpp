// The search: iterative deepening over a fail-hard alpha-beta with a check
// extension, a capture search with check evasions below it, and move
// ordering by the principal variation, captures and history counters.

#include "tools/testing/reference-engine/ReferenceEngine.h"

namespace zelkor {

using namespace engine;

namespace {
// No position yields more pseudo-legal moves than 27 per square plus the
// castlings and en-passant captures.
constexpr int kMaxMovesPerPosition = 64 * 27 + 6;
} // namespace

TReferenceEngine::TReferenceEngine() { Reset(); }

// Clears the PV, history, node count and per-ply list bounds so that a following search starts
// with no ordering data.
void TReferenceEngine::Reset() {
    for (auto& row : PvTable) row.fill(EngineMove{});
    PvLength.fill(0);
    HistoryScore = {};
    FollowPv = false;
    NodeCount = 0;
    Ply = 0;
    PlyFirst.fill(0);
    PlyEnd.fill(0);
}

// True when the next ply would reach MaxPly, or when the move stack has no room left for another
// position's worth of moves, kMaxMovesPerPosition, after PlyFirst[Ply].
bool TReferenceEngine::AtArrayLimit() const {
    return Ply >= MaxPly - 1 || PlyFirst[Ply] > MoveStackSize - kMaxMovesPerPosition;
}

// Fail-hard: the static score is clamped into [alpha, beta].
int TReferenceEngine::LeafScore(int alpha, int beta) const {
    const int x = EvaluatePosition();
    return x >= beta ? beta : (x > alpha ? x : alpha);
}

// Triangular PV: row Ply gets m followed by the child's line from row Ply + 1, and that line is
// read before any deeper search overwrites it.
void TReferenceEngine::UpdatePv(EngineMove m) {
    PvTable[Ply][Ply] = m;
    for (int j = Ply + 1; j < PvLength[Ply + 1]; ++j) PvTable[Ply][j] = PvTable[Ply + 1][j];
    PvLength[Ply] = PvLength[Ply + 1];
}

// Iterative deepening from depth 1. Each iteration sets FollowPv so that PromotePvMove tries the
// previous line first. Once stopped, the remaining iterations are skipped and no further callbacks
// are made.
TReferenceEngine::EngineMove TReferenceEngine::Think(int depth, const std::atomic<bool>* stop,
                                             const std::function<void(const SearchIteration&)>& onIteration) {
    StopRequested = stop;
    FiftyCount = 0;
    Ply = 0;
    PlyFirst[0] = 0;
    NodeCount = 0;
    BuildPieceSquareTables();
    HistoryScore = {};
    for (int d = 1; d <= depth; ++d) {
        if (Stopped()) continue;
        FollowPv = true;
        const int score = SearchNode(-Infinity, Infinity, d);
        if (onIteration && !Stopped())
            onIteration(SearchIteration{.Depth = d, .Score = score, .Nodes = NodeCount, .Pv = PvTable[0].data(), .PvLength = PvLength[0]});
    }
    StopRequested = nullptr;
    return PvTable[0][0];
}

// A position in check gets one extra ply. A move that raises alpha adds depth to its history
// counter, which steers later quiet-move ordering. With no legal move the result is mate or
// stalemate; otherwise a FiftyCount over 100 makes the position a draw.
int TReferenceEngine::SearchNode(int alpha, int beta, int depth) {
    ++NodeCount;
    if (Stopped()) return 0;
    if (depth == 0) return SearchCaptures(alpha, beta);
    PvLength[Ply] = Ply;
    if (AtArrayLimit()) return LeafScore(alpha, beta);

    const bool inCheck = KingInCheck(SideToMove);
    if (inCheck) ++depth;

    GenerateMoves();
    if (FollowPv) PromotePvMove();

    bool anyLegal = false;
    for (int i = PlyFirst[Ply]; i < PlyEnd[Ply]; ++i) {
        if (Stopped()) break;
        PickBestMove(i);
        const EngineMove m = MoveStack[i].Move;
        if (!DoMove(m)) continue;
        anyLegal = true;
        const int x = -SearchNode(-beta, -alpha, depth - 1);
        UndoMove();
        if (x > alpha) {
            HistoryScore[m.From][m.To] += depth;
            if (x >= beta) return beta;
            alpha = x;
            UpdatePv(m);
        }
    }
    // Ply − Infinity makes a nearer mate score lower: being mated at Ply 3 gives 3 − Infinity,
    // which is worse than the same mate at Ply 5.
    if (!anyLegal) return inCheck ? Ply - Infinity : 0;
    if (FiftyCount > 100) return 0;
    return alpha;
}

// Not in check, the static score is a stand-pat floor and only captures are tried. In check, all
// moves are tried, and having none means mate.
int TReferenceEngine::SearchCaptures(int alpha, int beta) {
    ++NodeCount;
    // A stopped search's result is thrown away; stopping here too keeps a
    // long capture sequence from holding up the stop.
    if (Stopped()) return 0;
    PvLength[Ply] = Ply;
    if (AtArrayLimit()) return LeafScore(alpha, beta);

    const bool inCheck = KingInCheck(SideToMove);
    if (inCheck) {
        GenerateMoves();
    } else {
        const int x = EvaluatePosition();
        if (x >= beta) return beta;
        if (x > alpha) alpha = x;
        GenerateCaptures();
    }
    if (FollowPv) PromotePvMove();

    bool anyLegal = false;
    for (int i = PlyFirst[Ply]; i < PlyEnd[Ply]; ++i) {
        PickBestMove(i);
        const EngineMove m = MoveStack[i].Move;
        if (!DoMove(m)) continue;
        anyLegal = true;
        const int x = -SearchCaptures(-beta, -alpha);
        UndoMove();
        if (x > alpha) {
            if (x >= beta) return beta;
            alpha = x;
            UpdatePv(m);
        }
    }
    if (inCheck && !anyLegal) return Ply - Infinity;
    return alpha;
}

// Raises the previous iteration's move for this ply above every capture. FollowPv stays true only
// while each ply along the line finds that move.
void TReferenceEngine::PromotePvMove() {
    FollowPv = false;
    const EngineMove pv = PvTable[0][Ply];
    for (int i = PlyFirst[Ply]; i < PlyEnd[Ply]; ++i) {
        if (MoveStack[i].Move.From == pv.From && MoveStack[i].Move.To == pv.To) {
            MoveStack[i].Score += 10000000;
            FollowPv = true;
            return;
        }
    }
}

// One selection-sort step: the best remaining move is swapped into place i, so a cutoff leaves the
// rest unsorted.
void TReferenceEngine::PickBestMove(int i) {
    int best = i;
    for (int j = i + 1; j < PlyEnd[Ply]; ++j)
        if (MoveStack[j].Score > MoveStack[best].Score) best = j;
    if (best != i) std::swap(MoveStack[i], MoveStack[best]);
}

} // namespace zelkor
