// The search: iterative deepening over a fail-hard alpha-beta with a check
// extension, a capture search with check evasions below it, and move
// ordering by the principal variation, captures and history counters.

#include "chess/engine/ChessEngine.h"

#include "chess/core/CastlingRules.h"

#include <algorithm>

namespace zelkor {

using namespace engine;

// Starts with the PV, history and node count cleared.
TChessEngine::TChessEngine() { Reset(); }

// BeginSearch clears history and nodes but not the PV table, so a previous search's line stays
// there until Reset, and depth 1 follows it.
void TChessEngine::Reset() {
    for (auto& row : PvTable) row.fill(EngineMove{});
    PvLength.fill(0);
    HistoryScore = {};
    FollowPv = false;
    NodeCount = 0;
}

// Fail-hard clamp into [alpha, beta]: with -50 and 30, an evaluation of 100 gives 30 and -80 gives
// -50.
int TChessEngine::LeafScore(int alpha, int beta) const {
    const int x = EvaluatePosition();
    return x >= beta ? beta : (x > alpha ? x : alpha);
}

// Row ply holds the line from ply on, and PvLength[ply] is one past its last index. The move goes
// in at [ply], then the child's row is copied after it: at ply 2 with the child ending at 5,
// entries 3 and 4 are copied and the end becomes 5.
void TChessEngine::UpdatePv(EngineMove m) {
    const int ply = P->CurrentPly();
    PvTable[ply][ply] = m;
    for (int j = ply + 1; j < PvLength[ply + 1]; ++j) PvTable[ply][j] = PvTable[ply + 1][j];
    PvLength[ply] = PvLength[ply + 1];
}

// Binds P and hands the position the history table to score quiet moves with. Outside FullRules
// the fifty-move counter starts at zero.
void TChessEngine::BeginSearch(TEnginePosition& position) {
    P = &position;
    P->SetFiftyMoveCount(FullRules ? GameFiftyCount : 0);
    P->ResetPly();
    P->SetQuietScores(&HistoryScore);
    NodeCount = 0;
    BuildPieceSquareTables();
    HistoryScore = {};
    DeadlinePassed = false;
    IterationFinished = false;
}

// If the position refuses the move, the sums stay untouched. They are saved under the ply before
// the move, which is where UndoMove finds them once the position is back.
bool TChessEngine::DoMove(EngineMove m) {
    const int ply = P->CurrentPly();
    if (!P->DoMove(m)) return false;
    // The sums follow the move: the piece that moved (or what it became),
    // what it took, and the rook of a castling.
    PstSumBefore[ply] = PstSum;
    const int side = 1 - P->Mover();
    const int from = m.From, to = m.To;
    const int now = P->PieceAt(to);
    const int was = (m.Flags & mfPromotion) ? Pawn : now;
    PstSum[side] += PieceSquare[side][now][to] - PieceSquare[side][was][from];
    const int captured = P->CapturedBy(ply);
    if (captured != Empty) PstSum[1 - side] -= PieceSquare[1 - side][captured][to];
    // The pawn taken en passant stands one rank behind the target square.
    if (m.Flags & mfEnPassant) PstSum[1 - side] -= PieceSquare[1 - side][Pawn][side == White ? to + 8 : to - 8];
    if (m.Flags & mfCastle) {
        const TCastlingRule* rule = CastlingByKingMove(from, to);
        PstSum[side] += PieceSquare[side][Rook][EngineSquareOf(rule->RookTo)] -
                        PieceSquare[side][Rook][EngineSquareOf(rule->RookFrom)];
    }
    return true;
}

void TChessEngine::UndoMove() {
    P->UndoMove();
    // Restores every change DoMove made at once, castling and en passant included.
    PstSum = PstSumBefore[P->CurrentPly()];
}

// The iteration deadline is only tested after a finished depth, so it never cuts the first one;
// once stopped, every later depth is skipped.
TChessEngine::EngineMove TChessEngine::Think(TEnginePosition& position, const TSearchLimits& limits,
                                             const std::function<void(const SearchIteration&)>& onIteration) {
    Limits = limits;
    BeginSearch(position);
    EngineMove finished{};
    for (int d = 1; d <= limits.Depth; ++d) {
        if (Stopped()) continue;
        if (IterationFinished && limits.IterationDeadline &&
            std::chrono::steady_clock::now() >= *limits.IterationDeadline)
            break;
        FollowPv = true;
        SelDepthReached = 0;
        const int score = SearchNode(-Infinity, Infinity, d);
        if (Stopped()) continue;
        // Only a finished iteration's move is kept; a stopped one may leave a partial result in
        // PvTable.
        finished = PvTable[0][0];
        IterationFinished = true;
        if (onIteration)
            onIteration(SearchIteration{d, SelDepthReached, score, NodeCount, PvTable[0].data(), PvLength[0]});
    }
    Limits = {};
    P->SetQuietScores(nullptr);
    P = nullptr;
    // A search cut short by its deadline plays what its last whole iteration found.
    if (DeadlinePassed) PvTable[0][0] = finished;
    return PvTable[0][0];
}

// A capture score from the given position with no limits, not steered by any stored line.
int TChessEngine::CaptureSearch(TEnginePosition& position) {
    Limits = {};
    BeginSearch(position);
    FollowPv = false;
    const int score = SearchCaptures(-Infinity, Infinity);
    P->SetQuietScores(nullptr);
    P = nullptr;
    return score;
}

// Scores each legal root move from the mover's view, in generation order: without replies by the
// negated evaluation after it, otherwise by a search one ply shallower (captures only at depth 1),
// with full-rules draws as 0. PathKeys[0] lets Repeats at ply 1 see the root.
std::vector<TChessEngine::RootScore> TChessEngine::ScoreRootMoves(TEnginePosition& position, int depth,
                                                                  bool replies) {
    Limits = {};
    BeginSearch(position);
    FollowPv = false;
    std::vector<RootScore> scores;
    if (FullRules) PathKeys[0] = P->PositionKey();
    P->GenerateMoves();
    for (int i = P->ListBegin(); i < P->ListEnd(); ++i) {
        const EngineMove m = P->ListEntry(i).Move;
        if (!DoMove(m)) continue;
        int score;
        if (!replies)
            score = -EvaluatePosition();
        else if (FullRules && (Repeats() || FiftyMovesDrawn()))
            score = 0;
        else
            score = depth > 1 ? -SearchNode(-Infinity, Infinity, depth - 1) : -SearchCaptures(-Infinity, Infinity);
        UndoMove();
        scores.push_back({m, score});
    }
    P->SetQuietScores(nullptr);
    P = nullptr;
    return scores;
}

void TChessEngine::SetGameHistory(std::vector<uint64_t> keys) {
    std::sort(keys.begin(), keys.end());
    GameKeys = std::move(keys);
}

// The key is stored first so deeper plies can see it; a single earlier occurrence on the path or
// in the sorted game keys already counts as a draw.
bool TChessEngine::Repeats() {
    const int ply = P->CurrentPly();
    const uint64_t key = P->PositionKey();
    PathKeys[ply] = key;
    for (int j = 0; j < ply; ++j)
        if (PathKeys[j] == key) return true;
    return std::binary_search(GameKeys.begin(), GameKeys.end(), key);
}

// 100 plies without a reset draw unless the side to move is mated: in check, some move must be
// legal.
bool TChessEngine::FiftyMovesDrawn() {
    if (P->FiftyMoveCount() < 100) return false;
    if (!P->SideToMoveInCheck()) return true;
    P->GenerateMoves();
    for (int i = P->ListBegin(); i < P->ListEnd(); ++i) {
        if (!P->DoMove(P->ListEntry(i).Move)) continue;
        P->UndoMove();
        return true;
    }
    return false;
}

// The root stores its key instead of testing draws; depth 0 hands over before PvLength is set, as
// SearchCaptures sets its own.
int TChessEngine::SearchNode(int alpha, int beta, int depth) {
    ++NodeCount;
    const int ply = P->CurrentPly();
    if (ply > SelDepthReached) SelDepthReached = ply;
    if (Stopped()) return 0;
    if (FullRules) {
        if (ply == 0)
            PathKeys[0] = P->PositionKey();
        else if (Repeats() || FiftyMovesDrawn())
            return 0;
    }
    if (depth == 0) return SearchCaptures(alpha, beta);
    PvLength[ply] = ply;
    if (P->AtArrayLimit()) return LeafScore(alpha, beta);

    const bool inCheck = P->SideToMoveInCheck();
    // Extended after the depth-0 test, so a check at the horizon goes to SearchCaptures, which
    // tries every evasion.
    if (inCheck) ++depth;

    P->GenerateMoves();
    if (FollowPv) PromotePvMove();

    bool anyLegal = false;
    for (int i = P->ListBegin(); i < P->ListEnd(); ++i) {
        if (Stopped()) break;
        PickBestMove(i);
        const EngineMove m = P->ListEntry(i).Move;
        if (!DoMove(m)) continue;
        anyLegal = true;
        const int x = -SearchNode(-beta, -alpha, depth - 1);
        UndoMove();
        if (x > alpha) {
            // Every move that raises alpha, cutoffs included, gains depth in the history the
            // position orders quiet moves by.
            HistoryScore[m.From][m.To] += depth;
            if (x >= beta) return beta;
            alpha = x;
            UpdatePv(m);
        }
    }
    // Nearer mates score lower for the mated side: mated at ply 3 gives -Infinity + 3.
    if (!anyLegal) return inCheck ? ply - Infinity : 0;
    // Tested after the mate test, so a mate still counts; it applies with or without FullRules.
    if (P->FiftyMoveCount() > 100) return 0;
    return alpha;
}

int TChessEngine::SearchCaptures(int alpha, int beta) {
    ++NodeCount;
    const int ply = P->CurrentPly();
    if (ply > SelDepthReached) SelDepthReached = ply;
    // A stopped search's result is thrown away; stopping here too keeps a
    // long capture sequence from holding up the stop.
    if (Stopped()) return 0;
    PvLength[ply] = ply;
    if (P->AtArrayLimit()) return LeafScore(alpha, beta);

    // In check every move is tried with no stand pat, so no legal move means mate; otherwise the
    // static score stands pat before captures.
    const bool inCheck = P->SideToMoveInCheck();
    if (inCheck) {
        P->GenerateMoves();
    } else {
        const int x = EvaluatePosition();
        if (x >= beta) return beta;
        if (x > alpha) alpha = x;
        P->GenerateCaptures();
    }
    if (FollowPv) PromotePvMove();

    bool anyLegal = false;
    for (int i = P->ListBegin(); i < P->ListEnd(); ++i) {
        PickBestMove(i);
        const EngineMove m = P->ListEntry(i).Move;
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
    if (inCheck && !anyLegal) return ply - Infinity;
    return alpha;
}

// Matches the previous iteration's move at this ply on From and To, lifting it by 10,000,000 so it
// is picked first. FollowPv stays on only while the line is found, so after a miss nothing else in
// this iteration follows it.
void TChessEngine::PromotePvMove() {
    FollowPv = false;
    const EngineMove pv = PvTable[0][P->CurrentPly()];
    for (int i = P->ListBegin(); i < P->ListEnd(); ++i) {
        engine::ScoredMove& entry = P->ListEntry(i);
        if (entry.Move.From == pv.From && entry.Move.To == pv.To) {
            entry.Score += 10000000;
            FollowPv = true;
            return;
        }
    }
}

// One selection-sort step: the best score in [i, end) moves to i, the earliest winning ties, so
// moves after a cutoff are never sorted. It needs the list contiguous from entry 0.
void TChessEngine::PickBestMove(int i) {
    ScoredMove* const list = &P->ListEntry(0);
    const int end = P->ListEnd();
    int best = i;
    int bestScore = list[i].Score;
    for (int j = i + 1; j < end; ++j) {
        const int score = list[j].Score;
        if (score > bestScore) {
            bestScore = score;
            best = j;
        }
    }
    if (best != i) std::swap(list[i], list[best]);
}

} // namespace zelkor
