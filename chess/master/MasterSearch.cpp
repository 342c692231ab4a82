/*
 * A principal-variation alpha-beta search over an engine board, backed by a transposition table.
 * Think builds the table lazily, collects the legal root moves in order and deepens one ply at a
 * time with aspiration windows. Root searches each root move, Search is the inner negamax with
 * table cutoffs, null moves, pruning and reductions, and Captures settles captures at the leaves.
 * board_, the per-ply arrays (pathKeys_, nullBarrier_, killers_, pv_) and history_ are shared by
 * all of them. Once TimeUp sets aborted_, Search and Captures return 0 at once and Think drops the
 * unfinished iteration.
 */
#include "chess/master/MasterSearch.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <new>

#include "chess/master/BoardAttacks.h"

namespace zelkor {

using namespace engine;

namespace {

// Keys of what the squares' key leaves out: side to move, castling rights
// and the en-passant file.
struct TStateKeys {
    uint64_t BlackToMove = 0;
    std::array<uint64_t, 16> Castling{};
    std::array<uint64_t, 8> EnPassantFile{};
};

// Made once from a fixed mixing sequence, so the keys are the same on every run. Castling[0] is
// zeroed so that having no rights changes nothing.
const TStateKeys& StateKeys() {
    static const TStateKeys keys = [] {
        TStateKeys k;
        uint64_t x = 0x9E3779B97F4A7C15ULL;
        auto next = [&x] {
            x += 0x9E3779B97F4A7C15ULL;
            uint64_t z = x;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
            return z ^ (z >> 31);
        };
        k.BlackToMove = next();
        for (uint64_t& c : k.Castling) c = next();
        k.Castling[0] = 0;
        for (uint64_t& e : k.EnPassantFile) e = next();
        return k;
    }();
    return keys;
}

// Exchange values; the king's is above anything it could win.
constexpr int kExchangeValue[7] = {100, 320, 330, 500, 900, 20000, 0};

// Late-move reductions by depth and move number.
const std::array<std::array<int8_t, 64>, 64>& Reductions() {
    static const auto table = [] {
        std::array<std::array<int8_t, 64>, 64> r{};
        // Rounded down: depth 8 and move 10 give 0.75 + 2.08 × 2.30 / 2.25 ≈ 2.88, so 2. Index 0
        // on either axis stays 0.
        for (int d = 1; d < 64; ++d)
            for (int m = 1; m < 64; ++m)
                r[d][m] = static_cast<int8_t>(0.75 + std::log(double(d)) * std::log(double(m)) / 2.25);
        return r;
    }();
    return table;
}

// Pieces of both colours that attack sq. Sliders are traced through the given occupancy, so
// removing a piece uncovers those behind it; callers mask the result with occupied.
uint64_t AttackersTo(const TEnginePosition& b, int sq, uint64_t occupied) {
    const EngineGeometry& g = Geometry();
    const uint64_t diagonal =
        b.PieceSet(White, Bishop) | b.PieceSet(Black, Bishop) | b.PieceSet(White, Queen) | b.PieceSet(Black, Queen);
    const uint64_t straight =
        b.PieceSet(White, Rook) | b.PieceSet(Black, Rook) | b.PieceSet(White, Queen) | b.PieceSet(Black, Queen);
    return (g.PawnAttackers[White][sq] & b.PieceSet(White, Pawn)) |
           (g.PawnAttackers[Black][sq] & b.PieceSet(Black, Pawn)) |
           (g.KnightAttacks[sq] & (b.PieceSet(White, Knight) | b.PieceSet(Black, Knight))) |
           (g.KingAttacks[sq] & (b.PieceSet(White, King) | b.PieceSet(Black, King))) |
           (BishopAttacks(sq, occupied) & diagonal) | (RookAttacks(sq, occupied) & straight);
}

// Mate scores count from the root; the table keeps them from the node.
int ToTable(int score, int ply) {
    // Worked: a mate at Infinity - 5 found at ply 3 is stored as Infinity - 2 and read back at ply
    // 7 as Infinity - 9.
    if (score >= TMasterSearch::kMateBound) return score + ply;
    if (score <= -TMasterSearch::kMateBound) return score - ply;
    return score;
}

int FromTable(int score, int ply) {
    if (score >= TMasterSearch::kMateBound) return score - ply;
    if (score <= -TMasterSearch::kMateBound) return score + ply;
    return score;
}

bool HasPieces(const TEnginePosition& b, int color) {
    return (b.Occupied(color) & ~b.PieceSet(color, Pawn) & ~b.PieceSet(color, King)) != 0;
}

// Neither side can mate: kings alone, or with one minor piece between them.
bool TooLittleMaterial(const TEnginePosition& b) {
    for (int c = White; c <= Black; ++c)
        if (b.PieceSet(c, Pawn) | b.PieceSet(c, Rook) | b.PieceSet(c, Queen)) return false;
    const int minors = std::popcount(b.PieceSet(White, Knight) | b.PieceSet(White, Bishop) |
                                     b.PieceSet(Black, Knight) | b.PieceSet(Black, Bishop));
    return minors <= 1;
}

} // namespace

// Only the size is kept; the table is built at the first Think.
TMasterSearch::TMasterSearch(size_t hashMb) : hashMb_(hashMb) {}

// Dropping the table makes the next Think build it at the new size.
void TMasterSearch::SetHashMb(size_t megabytes) {
    hashMb_ = std::clamp<size_t>(megabytes, 1, TTranspositionTable::kMaxMb);
    table_.reset();
}

void TMasterSearch::ClearHash() {
    if (table_) table_->Clear();
}

// Clears what carries from one search to the next: table, history, killers, last score and depth.
void TMasterSearch::Forget() {
    ClearHash();
    history_ = {};
    killers_ = {};
    lastScore_ = lastDepth_ = 0;
}

void TMasterSearch::SetGameHistory(std::vector<uint64_t> squareKeys) {
    // Sorted for the binary search in IsDraw, which compares square keys (PositionKey), not
    // FullKey.
    std::sort(squareKeys.begin(), squareKeys.end());
    gameKeys_ = std::move(squareKeys);
}

uint64_t TMasterSearch::FullKey(const TEnginePosition& board) {
    // Keeps apart table entries for positions that differ only in side to move, castling rights
    // (low four bits) or en-passant file.
    const TStateKeys& k = StateKeys();
    uint64_t key = board.PositionKey() ^ k.Castling[board.CastlingRights() & 15];
    if (board.Mover() == Black) key ^= k.BlackToMove;
    if (board.EnPassantSquare() >= 0) key ^= k.EnPassantFile[board.EnPassantSquare() & 7];
    return key;
}

// Static exchange: both sides recapture on to with their least valuable attacker, and gain[d]
// holds the balance if the exchange stops after capture d; the backward pass lets each side stop
// where going on is worse. NxP with a pawn defending gives 100, then 320 - 100 = 220, then 100 -
// 220 = -120, which stops; backing up gives -max(-100, 220) = -220.
int TMasterSearch::ExchangeGain(const TEnginePosition& b, EngineMove m) {
    const int from = m.From, to = m.To;
    const int captured = (m.Flags & mfEnPassant) ? Pawn : b.PieceAt(to);
    int gain[40];
    int d = 0;
    gain[0] = kExchangeValue[captured];
    int moving = b.PieceAt(from);
    if (m.Flags & mfPromotion) {
        gain[0] += kExchangeValue[m.Promote] - kExchangeValue[Pawn];
        moving = m.Promote;
    }
    uint64_t occupied = (b.Occupied(White) | b.Occupied(Black)) ^ (uint64_t{1} << from);
    if (m.Flags & mfEnPassant) occupied ^= uint64_t{1} << (b.Mover() == White ? to + 8 : to - 8);
    uint64_t attackers = AttackersTo(b, to, occupied) & occupied;
    int side = 1 - b.Mover();
    int lastValue = kExchangeValue[moving];
    // d stays below 39, inside gain[40].
    while (d < 38) {
        ++d;
        gain[d] = lastValue - gain[d - 1];
        // Stops once neither standing nor going on can change the sign: PxN defended by a pawn
        // breaks at d 1 and keeps 320.
        if (std::max(-gain[d - 1], gain[d]) < 0) break;
        const uint64_t mine = attackers & b.Occupied(side);
        int piece = Empty;
        uint64_t bit = 0;
        for (int p = Pawn; p <= King && !bit; ++p)
            if (const uint64_t set = mine & b.PieceSet(side, p)) {
                piece = p;
                // The lowest set bit; since the loop runs from pawn to king, the cheapest attacker
                // goes next.
                bit = set & (~set + 1);
            }
        if (!bit) break;
        occupied ^= bit;
        // Recomputed after each removal so that sliders behind the piece join in.
        attackers = AttackersTo(b, to, occupied) & occupied;
        lastValue = kExchangeValue[piece];
        side ^= 1;
    }
    while (--d > 0) gain[d - 1] = -std::max(-gain[d - 1], gain[d]);
    return gain[0];
}

// The stop flag is read on every call, the node and deadline limits only once an iteration has
// finished, and the clock only every 1024 nodes. aborted_ stays set until the next Think.
bool TMasterSearch::TimeUp() {
    if (aborted_) return true;
    if (limits_.Stop && limits_.Stop->load(std::memory_order_relaxed)) return aborted_ = true;
    if (!finishedOne_) return false;
    if (limits_.Nodes && nodes_ >= limits_.Nodes) timeUp_ = true;
    if (limits_.Deadline && (nodes_ & 1023) == 0 && std::chrono::steady_clock::now() >= *limits_.Deadline)
        timeUp_ = true;
    return aborted_ = timeUp_;
}

// Pseudo-legal moves are tried on the board; the first one accepted is undone and answers yes.
bool TMasterSearch::HasLegalMove() {
    MoveList list;
    Collect(list, false, {}, 0);
    for (int i = 0; i < list.Count; ++i)
        if (board_->DoMove(list.Moves[i].Move)) {
            board_->UndoMove();
            return true;
        }
    return false;
}

// With no reset below the root the count is gameFifty_ + ply, otherwise the board's counter; at
// 100 it draws unless the side to move is mated.
bool TMasterSearch::IsDraw(int ply) {
    const int fifty = board_->FiftyMoveCount();
    const bool noReset = fifty == rootFifty_ + ply;  // no capture or pawn move since the root
    const int total = noReset ? gameFifty_ + ply : fifty;
    if (total >= 100 && !(board_->KingInCheck(board_->Mover()) && !HasLegalMove())) return true;
    // Repetitions are sought two plies apart from ply - 4, the nearest same-side position that can
    // repeat, never across a null move or the last reset: at ply 12 with the counter at 5, only
    // ply 8 is checked.
    const int since = std::max(nullBarrier_[ply], noReset ? 0 : ply - fifty);
    for (int j = ply - 4; j >= since; j -= 2)
        if (pathKeys_[j] == pathKeys_[ply]) return true;
    // Earlier game positions count only on a path without resets or null moves; a single repeat is
    // already a draw.
    if (noReset && nullBarrier_[ply] == 0 && std::binary_search(gameKeys_.begin(), gameKeys_.end(), board_->PositionKey()))
        return true;
    return TooLittleMaterial(*board_);
}

// Copies the generator's moves into the caller's list, up to its capacity, before releasing the
// board's list, so each level keeps its own copy. The scores order the hash move first, then
// captures and queen promotions by victim, killers, quiet moves by history, captures losing the
// exchange, and underpromotions last.
void TMasterSearch::Collect(MoveList& list, bool capturesOnly, EngineMove hashMove, int ply) {
    if (capturesOnly)
        board_->GenerateCaptures();
    else
        board_->GenerateMoves();
    list.Count = 0;
    const int side = board_->Mover();
    for (int i = board_->ListBegin(); i < board_->ListEnd() && list.Count < int(list.Moves.size()); ++i) {
        const EngineMove m = board_->ListEntry(i).Move;
        int score;
        if (m == hashMove) {
            score = 10'000'000;
        } else if (m.Flags & (mfCapture | mfPromotion)) {
            const int victim = (m.Flags & mfEnPassant) ? Pawn : board_->PieceAt(m.To);
            const int attacker = board_->PieceAt(m.From);
            const int promotion = (m.Flags & mfPromotion) ? kExchangeValue[m.Promote] : 0;
            // The victim's value dominates; subtracting the attacker's piece number breaks ties.
            // The exchange is only worked out when the attacker is worth more than the victim.
            score = 2'000'000 + 10 * (victim == Empty ? 0 : kExchangeValue[victim]) + promotion - attacker;
            // A capture that loses material in the exchange comes after the quiet moves.
            if (victim != Empty && kExchangeValue[attacker] > kExchangeValue[victim] && ExchangeGain(*board_, m) < 0)
                score -= 3'000'000;
            // Underpromotions, captures or not, go last, ordered by the promoted piece.
            if ((m.Flags & mfPromotion) && m.Promote != Queen) score = -4'000'000 + m.Promote;
        } else if (m == killers_[ply][0]) {
            score = 1'000'000;
        } else if (m == killers_[ply][1]) {
            score = 999'000;
        } else {
            score = history_[side][m.From][m.To];
        }
        list.Moves[list.Count++] = {m, score};
    }
    board_->ReleaseMoveList();
}

// One selection-sort step, the first best winning ties; tried moves collect at the front, which
// RememberQuiet relies on.
TMasterSearch::EngineMove TMasterSearch::PickNext(MoveList& list, int i) {
    int best = i;
    for (int j = i + 1; j < list.Count; ++j)
        if (list.Moves[j].Score > list.Moves[best].Score) best = j;
    std::swap(list.Moves[i], list.Moves[best]);
    return list.Moves[i].Move;
}

// Here row ply starts at index 0 and pvLength_ is a count; the child's line follows the move, cut
// at MaxPly.
void TMasterSearch::UpdatePv(int ply, EngineMove m) {
    pv_[ply][0] = m;
    const int childLength = ply + 1 < engine::MaxPly ? pvLength_[ply + 1] : 0;
    for (int j = 0; j < childLength && j + 1 < engine::MaxPly; ++j) pv_[ply][j + 1] = pv_[ply + 1][j];
    pvLength_[ply] = std::min(childLength + 1, engine::MaxPly);
}

// Keeps two killers per ply, newest first, without repeating the first one. History gets depth
// squared up to 400, with a pull toward ±16384: 8000 plus 400 becomes 8000 + 400 - 195 = 8205.
// Quiet moves tried earlier, the first tried entries of the list, lose the same bonus.
void TMasterSearch::RememberQuiet(EngineMove m, int ply, int depth, const MoveList& list, int tried) {
    if (killers_[ply][0] != m) {
        killers_[ply][1] = killers_[ply][0];
        killers_[ply][0] = m;
    }
    const int side = board_->Mover();
    const int bonus = std::min(depth * depth, 400);
    auto adjust = [&](EngineMove x, int delta) {
        int32_t& h = history_[side][x.From][x.To];
        h += delta - h * std::abs(delta) / 16384;
    };
    adjust(m, bonus);
    for (int i = 0; i < tried; ++i) {
        const EngineMove x = list.Moves[i].Move;
        if (!(x.Flags & (mfCapture | mfPromotion))) adjust(x, -bonus);
    }
}

// Fail-soft: returns the best score found, which may lie outside the window.
int TMasterSearch::Captures(int alpha, int beta, int ply) {
    pvLength_[ply] = 0;
    ++nodes_;
    if (TimeUp()) return 0;
    selDepth_ = std::max(selDepth_, ply);
    if (ply >= kMaxPly) return Evaluate();

    // In check every move is looked at (a mate is found here too);
    // otherwise the side may stand pat and look at captures and queenings
    // that can lift its score and do not lose in the exchange.
    const bool inCheck = board_->KingInCheck(board_->Mover());
    // In check the base is a mate at this ply, so no legal evasion returns it.
    const int standPat = inCheck ? -Infinity + ply : Evaluate();
    if (standPat >= beta) return standPat;
    if (standPat > alpha) alpha = standPat;
    int best = standPat;
    MoveList list;
    Collect(list, !inCheck, {}, ply);
    for (int i = 0; i < list.Count; ++i) {
        const EngineMove m = PickNext(list, i);
        if (!inCheck) {
            if ((m.Flags & mfPromotion) && m.Promote != Queen) continue;
            if (list.Moves[i].Score < 0) break;  // the losing captures, and after them nothing
            if (!(m.Flags & mfPromotion)) {
                const int victim = (m.Flags & mfEnPassant) ? Pawn : board_->PieceAt(m.To);
                // Delta pruning: even winning the victim plus 200 cannot reach alpha. A stand pat
                // of -300 taking a pawn reaches 0, so the move is skipped when alpha is 50.
                if (standPat + kExchangeValue[victim] + 200 < alpha) continue;
            }
        }
        if (!board_->DoMove(m)) continue;
        const int score = -Captures(-beta, -alpha, ply + 1);
        board_->UndoMove();
        // An aborted child's score means nothing, so the abort unwinds with 0.
        if (aborted_) return 0;
        if (score > best) {
            best = score;
            if (score > alpha) {
                alpha = score;
                UpdatePv(ply, m);
                if (score >= beta) break;
            }
        }
    }
    return best;
}

// Fail-soft negamax at ply from the root; allowNull is false right after a null move, so two
// passes never follow each other.
int TMasterSearch::Search(int alpha, int beta, int depth, int ply, bool allowNull) {
    pvLength_[ply] = 0;
    if (ply >= kMaxPly) return Evaluate();
    const uint64_t key = FullKey(*board_);
    pathKeys_[ply] = key;
    // A draw is seen even where only captures would be looked at next.
    if (ply > 0 && IsDraw(ply)) return 0;
    const int side = board_->Mover();
    const bool inCheck = board_->KingInCheck(side);
    if (inCheck) ++depth;  // a check is looked at a ply further
    if (depth <= 0) return Captures(alpha, beta, ply);

    ++nodes_;
    if (TimeUp()) return 0;
    selDepth_ = std::max(selDepth_, ply);
    if (ply > 0) {
        // No mate found below can be shorter than one already in hand.
        alpha = std::max(alpha, -Infinity + ply);
        // At ply 4 alpha rises to at least -Infinity + 4 and beta falls to at most Infinity - 5;
        // if they cross, nothing here can change the result.
        beta = std::min(beta, Infinity - ply - 1);
        if (alpha >= beta) return alpha;
    }
    const bool pvNode = beta - alpha > 1;

    EngineMove hashMove{};
    // The table move is kept for ordering even when its score cannot be used. The score returns
    // only outside PV nodes, from at least this depth, with a bound that settles the window.
    if (const TTableEntry* e = table_->Probe(key)) {
        hashMove = e->Move;
        const int score = FromTable(e->Score, ply);
        // A draw of an earlier search may have come from that game's
        // repetitions: only this search's draws are trusted.
        const bool trusted = e->Age == table_->Age() || score != 0;
        if (!pvNode && trusted && e->Depth >= depth &&
            (e->Bound == TBound::Exact || (e->Bound == TBound::Lower && score >= beta) ||
             (e->Bound == TBound::Upper && score <= alpha)))
            return score;
    }

    const int staticEval = inCheck ? -Infinity : Evaluate();
    // At depth 3 the static score must beat beta by 270 to be returned at once.
    if (!pvNode && !inCheck && std::abs(beta) < kMateBound) {
        // Far above beta with little depth left: the opponent will not allow it.
        if (depth <= 6 && staticEval - 90 * depth >= beta) return staticEval;
        // Passing still holds beta: a real move holds it too (not trusted in
        // pawn endings, where having to move can lose).
        if (allowNull && depth >= 3 && staticEval >= beta && HasPieces(*board_, side)) {
            // Depth 10 reduces by 5, so the null-move search runs at depth 4.
            const int reduction = 3 + depth / 5;
            board_->DoNullMove();
            pathKeys_[ply + 1] = FullKey(*board_);
            // The barrier keeps repetitions from being matched across the pass.
            nullBarrier_[ply + 1] = ply + 1;
            const int score = -Search(-beta, -beta + 1, depth - 1 - reduction, ply + 1, false);
            board_->UndoNullMove();
            if (aborted_) return 0;
            // A mate found after passing proves nothing about real moves, so beta is returned
            // instead.
            if (score >= beta) return score >= kMateBound ? beta : score;
        }
    }

    MoveList list;
    Collect(list, false, hashMove, ply);
    const int originalAlpha = alpha;
    int best = -Infinity;
    EngineMove bestMove{};
    int legal = 0;
    for (int i = 0; i < list.Count; ++i) {
        const EngineMove m = PickNext(list, i);
        const bool quiet = !(m.Flags & (mfCapture | mfPromotion));
        if (!board_->DoMove(m)) continue;
        ++legal;
        const bool givesCheck = board_->KingInCheck(board_->Mover());
        // The first legal move always runs, as best is still -Infinity. Depth 1 stops after 5
        // legal moves, depth 2 after 11 and depth 3 after 21; at depth 1 a static score 200 under
        // alpha drops the move.
        if (!pvNode && !inCheck && quiet && !givesCheck && best > -kMateBound) {
            // Late quiet moves near the leaves, and quiet moves that cannot
            // lift a hopeless score, are not searched.
            if ((depth <= 3 && legal > 3 + 2 * depth * depth) ||
                (depth <= 2 && staticEval + 100 + 100 * depth <= alpha)) {
                board_->UndoMove();
                continue;
            }
        }
        // The child inherits the nearest null-move barrier.
        nullBarrier_[ply + 1] = nullBarrier_[ply];
        const int newDepth = depth - 1;
        int score;
        if (legal == 1) {
            score = -Search(-beta, -alpha, newDepth, ply + 1, true);
        } else {
            int r = 0;
            if (depth >= 3 && quiet && !givesCheck && legal > 3) {
                // PV nodes and killer moves reduce one ply less, and the clamp leaves the child at
                // least depth 1.
                r = Reductions()[std::min(depth, 63)][std::min(legal, 63)];
                if (pvNode) --r;
                if (m == killers_[ply][0] || m == killers_[ply][1]) --r;
                r = std::clamp(r, 0, newDepth - 1);
            }
            score = -Search(-alpha - 1, -alpha, newDepth - r, ply + 1, true);
            // A reduced search that beats alpha is checked at full depth; a score inside the
            // window, possible only in PV nodes, gets the full window.
            if (score > alpha && r > 0) score = -Search(-alpha - 1, -alpha, newDepth, ply + 1, true);
            if (score > alpha && score < beta) score = -Search(-beta, -alpha, newDepth, ply + 1, true);
        }
        board_->UndoMove();
        if (aborted_) return 0;
        if (score > best) {
            best = score;
            bestMove = m;
            if (score > alpha) {
                alpha = score;
                UpdatePv(ply, m);
                if (score >= beta) {
                    // tried is i, the moves already picked to the front before this one.
                    if (quiet) RememberQuiet(m, ply, depth, list, i);
                    break;
                }
            }
        }
    }
    // Pruned moves still count as legal, so this is reached only when no move was playable: mate
    // at this ply, or stalemate.
    if (legal == 0) return inCheck ? -Infinity + ply : 0;
    // Stored with the extended depth; a fail-low stores an upper bound with whichever move scored
    // best.
    const TBound bound = best >= beta ? TBound::Lower : best > originalAlpha ? TBound::Exact : TBound::Upper;
    table_->Store(key, bestMove, ToTable(best, ply), depth, bound);
    return best;
}

// The first root move gets the full window, the rest a null window with a re-search when they land
// inside it. Each move's node count drives the next iteration's order, and on abort the partial
// best goes back to Think, which drops it.
int TMasterSearch::Root(int alpha, int beta, int depth) {
    pvLength_[0] = 0;
    ++nodes_;
    int best = -Infinity;
    int bestIndex = -1;
    for (size_t i = 0; i < rootMoves_.size(); ++i) {
        RootMove& rm = rootMoves_[i];
        const uint64_t before = nodes_;
        board_->DoMove(rm.Move);
        nullBarrier_[1] = 0;
        int score;
        if (i == 0) {
            score = -Search(-beta, -alpha, depth - 1, 1, true);
        } else {
            score = -Search(-alpha - 1, -alpha, depth - 1, 1, true);
            if (score > alpha && score < beta) score = -Search(-beta, -alpha, depth - 1, 1, true);
        }
        board_->UndoMove();
        rm.Nodes += nodes_ - before;
        if (aborted_) return best;
        if (score > best) {
            best = score;
            if (score > alpha) {
                alpha = score;
                bestIndex = static_cast<int>(i);
                rm.Score = score;
                UpdatePv(0, rm.Move);
                if (score >= beta) break;
            }
        }
    }
    // The new best move goes to the front while the others keep their order.
    if (bestIndex > 0)
        std::rotate(rootMoves_.begin(), rootMoves_.begin() + bestIndex, rootMoves_.begin() + bestIndex + 1);
    // Stored only if some move raised alpha, under the root's full key.
    if (bestIndex >= 0) table_->Store(pathKeys_[0], rootMoves_[0].Move, ToTable(best, 0), depth,
                                      best >= beta ? TBound::Lower : TBound::Exact);
    return best;
}

// Returns the best move of the last finished iteration, or the first ordered legal move if none
// finished; with no legal move it returns an empty move.
TMasterSearch::EngineMove TMasterSearch::Think(TEnginePosition& board, const TSearchLimits& limits,
                                               const std::function<void(const SearchIteration&)>& onIteration) {
    if (!table_) {
        try {
            table_.emplace(hashMb_);
        } catch (const std::bad_alloc&) {
            hashMb_ = 1;  // what memory there is
            table_.emplace(hashMb_);
        }
    }
    // The new age marks the entries this search writes, which Search uses to decide whether a
    // stored draw is trusted.
    table_->NewSearch();
    board_ = &board;
    limits_ = limits;
    nodes_ = 0;
    timeUp_ = aborted_ = finishedOne_ = false;
    selDepth_ = 0;
    // Killers start empty, while history is only divided by 4, keeping some ordering from earlier
    // searches.
    for (auto& k : killers_) k = {};
    for (auto& side : history_)
        for (auto& row : side)
            for (int32_t& h : row) h /= 4;
    nullBarrier_.fill(0);
    // IsDraw compares the counter against this to tell whether a reset happened below the root.
    rootFifty_ = board.FiftyMoveCount();
    pathKeys_[0] = FullKey(board);

    // The legal moves, the likeliest first.
    rootMoves_.clear();
    {
        EngineMove hashMove{};
        if (const TTableEntry* e = table_->Probe(pathKeys_[0])) hashMove = e->Move;
        MoveList list;
        Collect(list, false, hashMove, 0);
        for (int i = 0; i < list.Count; ++i) {
            const EngineMove m = PickNext(list, i);
            if (!board.DoMove(m)) continue;
            board.UndoMove();
            rootMoves_.push_back({m, 0, 0});
        }
    }
    if (rootMoves_.empty()) return {};
    EngineMove best = rootMoves_[0].Move;
    std::array<EngineMove, engine::MaxPly> pv{};
    const std::optional<TimePoint> deadline = limits.Deadline, iterationDeadline = limits.IterationDeadline;
    const bool timed = deadline || iterationDeadline;
    int score = 0;
    const int depth = std::clamp(limits.Depth, 1, kMaxDepth);
    for (int d = 1; d <= depth; ++d) {
        if (finishedOne_ && timed) {
            const auto now = std::chrono::steady_clock::now();
            if ((iterationDeadline && now >= *iterationDeadline) || (deadline && now >= *deadline)) break;
        }
        int delta = 20;
        int alpha = -Infinity, beta = Infinity;
        // From depth 4 on, a non-mate score opens a window of ±20 around it. With 35 the window is
        // [15, 55]; a result of 10 fails low, so beta moves to 35, alpha to -10 and delta to 40.
        // Past 500 the full window is used.
        if (d >= 4 && std::abs(score) < kMateBound) {
            alpha = std::max(-Infinity, score - delta);
            beta = std::min(int(Infinity), score + delta);
        }
        int result = 0;
        for (;;) {
            result = Root(alpha, beta, d);
            if (aborted_) break;
            if (result <= alpha && alpha > -Infinity) {
                beta = (alpha + beta) / 2;
                alpha = std::max(-Infinity, result - delta);
            } else if (result >= beta && beta < Infinity) {
                beta = std::min(int(Infinity), result + delta);
            } else {
                break;
            }
            delta *= 2;
            if (delta > 500) alpha = -Infinity, beta = Infinity;
        }
        if (aborted_) break;
        score = result;
        finishedOne_ = true;
        best = rootMoves_[0].Move;
        lastScore_ = score;
        lastDepth_ = d;
        // Reports at least the best move even when the root left no line, and pv[0] is set to that
        // move.
        const int pvLength = std::max(1, pvLength_[0]);
        std::copy_n(pv_[0].begin(), pvLength, pv.begin());
        pv[0] = best;
        if (onIteration) onIteration(SearchIteration{d, selDepth_, score, nodes_, pv.data(), pvLength});
        // The rest by how much work each move needed: the likelier ones first.
        std::stable_sort(rootMoves_.begin() + 1, rootMoves_.end(),
                         [](const RootMove& a, const RootMove& b) { return a.Nodes > b.Nodes; });
        // Counts are reset so the next iteration's sort sees only its own work.
        for (RootMove& rm : rootMoves_) rm.Nodes = 0;
        // A move that has no choice, or a mate seen well inside the depth,
        // needs no more time.
        if (timed && rootMoves_.size() == 1) break;
        // A mate n plies away stops the search once the depth reaches n + 4: a score of Infinity -
        // 3 ends it after depth 7.
        if (std::abs(score) >= kMateBound && d >= Infinity - std::abs(score) + 4) break;
    }
    limits_ = {};
    board_ = nullptr;
    return best;
}

} // namespace zelkor
