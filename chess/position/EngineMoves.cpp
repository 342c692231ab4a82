// The engine board: attacks, move generation, DoMove and UndoMove.
//
// Attacks are found from the attacked square outwards, and the pieces of a
// side are visited through bitboards in ascending square order, which is
// the generation order: the moves, their order and their scores are those
// of a scan over all 64 squares.

#include <bit>

#include "chess/core/CastlingRules.h"
#include "chess/position/EnginePosition.h"
#include "chess/position/EngineGeometry.h"
#include "chess/position/EngineTables.h"

namespace zelkor {

using namespace engine;

namespace {

// Direction indexes of the diagonal steps (-11, -9, 9, 11) and of the line steps (-10, -1, 1, 10).
constexpr int kDiagonalDirs[4] = {0, 2, 5, 7};
constexpr int kLineDirs[4] = {1, 3, 4, 6};


} // namespace

// Works from the target outward. A pawn, knight or king of `by` attacks the target exactly when it
// stands on a square that the same kind of piece would reach from the target, so one mask test per
// kind is enough. For pawns the mirrored attacker table is used.
bool TEnginePosition::SquareAttacked(int target, int by) const {
    const EngineGeometry& g = G;
    const auto& mine = PieceBB[by];
    if (g.PawnAttackers[by][target] & mine[Pawn]) return true;
    if (g.KnightAttacks[target] & mine[Knight]) return true;
    if (g.KingAttacks[target] & mine[King]) return true;
    // A slider attacks when it is the first piece met going out from the
    // target along one of its directions.
    const uint64_t occupied = ColorBB[White] | ColorBB[Black];
    auto firstOnRay = [&](int d) -> uint64_t {
        // Nearest occupied square along d. On a ray whose square numbers grow it is the lowest set
        // bit, otherwise the highest: blockers on 20 and 38 give 20 on a rising ray and 38 on a
        // falling one.
        const uint64_t blockers = g.Ray[d][target] & occupied;
        if (!blockers) return 0;
        return uint64_t{1} << (g.RayRunsUp[d] ? std::countr_zero(blockers) : 63 - std::countl_zero(blockers));
    };
    const uint64_t diagonalSliders = mine[Bishop] | mine[Queen];
    // Quick reject: when no bishop or queen stands on any diagonal through the target, none of the
    // four rays is scanned. The line test below works the same way.
    if (diagonalSliders & g.DiagonalMask[target]) {
        for (int d : kDiagonalDirs)
            if (firstOnRay(d) & diagonalSliders) return true;
    }
    const uint64_t lineSliders = mine[Rook] | mine[Queen];
    if (lineSliders & g.LineMask[target]) {
        for (int d : kLineDirs)
            if (firstOnRay(d) & lineSliders) return true;
    }
    return false;
}

bool TEnginePosition::KingInCheck(int color) const {
    const uint64_t kings = PieceBB[color][King];
    // A colour with no king is reported as not in check.
    if (!kings) return false;
    return SquareAttacked(std::countr_zero(kings), 1 - color);  // the first king from square 0
}

// A pawn reaching row 0 (White) or row 7 (Black) becomes four promotion entries instead. A capture
// scores 1000000 plus ten times the victim's code minus the attacker's code, so the victim weighs
// ten times as much as the attacker: taking code 4 with code 1 gives 1000039.
inline void TEnginePosition::AddMove(int from, int to, uint8_t flags) {
    if ((flags & mfPawnMove) && (SideToMove == White ? to <= 7 : to >= 56)) {
        AddPromotions(from, to, flags);
        return;
    }
    ScoredMove& e = MoveStack[PlyEnd[Ply]++];
    e.Move = EngineMove{static_cast<uint8_t>(from), static_cast<uint8_t>(to), 0, flags};
    e.Score = (flags & mfCapture) ? 1000000 + 10 * Pieces[to] - Pieces[from] : (Quiet ? (*Quiet)[from][to] : 0);
}

// Adds one entry per piece from Knight to Queen, in code order, keeping any capture flag alongside
// mfPromotion. Each entry's score rises with the piece it makes, not with what it takes.
void TEnginePosition::AddPromotions(int from, int to, uint8_t flags) {
    for (int piece = Knight; piece <= Queen; ++piece) {
        ScoredMove& e = MoveStack[PlyEnd[Ply]++];
        e.Move = EngineMove{static_cast<uint8_t>(from), static_cast<uint8_t>(to), static_cast<uint8_t>(piece),
                            static_cast<uint8_t>(flags | mfPromotion)};
        e.Score = 1000000 + 10 * piece;
    }
}

// White pawns move toward lower square numbers and Black pawns toward higher ones. The
// captures-only pass still adds a single step onto the last rank (s <= 15 for White, s >= 48 for
// Black), because AddMove turns that step into promotions.
template <int Side, bool CapturesOnly>
inline void TEnginePosition::GeneratePawn(int s) {
    constexpr int Enemy = 1 - Side;
    const int file = s & 7;
    if constexpr (Side == White) {
        if (s < 8) return;  // a pawn on its last rank has no move
        if (file != 0 && Colors[s - 9] == Enemy) AddMove(s, s - 9, mfPawnCapture);
        if (file != 7 && Colors[s - 7] == Enemy) AddMove(s, s - 7, mfPawnCapture);
        if constexpr (CapturesOnly) {
            if (s <= 15 && Colors[s - 8] == Empty) AddMove(s, s - 8, mfPawnStep);
        } else if (Colors[s - 8] == Empty) {
            AddMove(s, s - 8, mfPawnStep);
            // A double step starts from the home row (48..55 for White, 8..15 for Black) and needs
            // the second square empty as well; the enclosing test has already checked the first.
            if (s >= 48 && s <= 55 && Colors[s - 16] == Empty) AddMove(s, s - 16, mfPawnDoubleStep);
        }
    } else {
        if (s > 55) return;
        if (file != 0 && Colors[s + 7] == Enemy) AddMove(s, s + 7, mfPawnCapture);
        if (file != 7 && Colors[s + 9] == Enemy) AddMove(s, s + 9, mfPawnCapture);
        if constexpr (CapturesOnly) {
            if (s >= 48 && Colors[s + 8] == Empty) AddMove(s, s + 8, mfPawnStep);
        } else if (Colors[s + 8] == Empty) {
            AddMove(s, s + 8, mfPawnStep);
            if (s >= 8 && s <= 15 && Colors[s + 16] == Empty) AddMove(s, s + 16, mfPawnDoubleStep);
        }
    }
}

// EpSquare is the square the enemy pawn passed over. White's capturing pawns stand one row below
// it (e+7, e+9) and Black's one row above, and the file tests stop the diagonal from wrapping.
// With EpSquare 20 and White to move, pawns on 27 and 29 can take.
void TEnginePosition::GenerateEnPassant() {
    if (EpSquare == -1) return;
    const int e = EpSquare;
    const int side = SideToMove;
    auto pawnAt = [&](int s) { return Colors[s] == side && Pieces[s] == Pawn; };
    if (side == White) {
        if ((e & 7) != 0 && pawnAt(e + 7)) AddMove(e + 7, e, mfEnPassantCapture);
        if ((e & 7) != 7 && pawnAt(e + 9)) AddMove(e + 9, e, mfEnPassantCapture);
    } else {
        if ((e & 7) != 0 && pawnAt(e - 9)) AddMove(e - 9, e, mfEnPassantCapture);
        if ((e & 7) != 7 && pawnAt(e - 7)) AddMove(e - 7, e, mfEnPassantCapture);
    }
}

// Restarts the ply's list at PlyFirst[Ply] and appends the moves of the pieces in ascending square
// order, then the castlings and en passant. It then sets PlyFirst[Ply + 1] to the list's end, so
// the next ply's list starts after this one on the shared MoveStack.
template <bool CapturesOnly>
void TEnginePosition::Generate() {
    const EngineGeometry& g = G;
    PlyEnd[Ply] = PlyFirst[Ply];
    const int side = SideToMove;
    const int enemy = Opponent;
    for (uint64_t own = ColorBB[side]; own; own &= own - 1) {
        const int s = std::countr_zero(own);
        const int piece = Pieces[s];
        if (piece == Pawn) {
            if (side == White)
                GeneratePawn<White, CapturesOnly>(s);
            else
                GeneratePawn<Black, CapturesOnly>(s);
            continue;
        }
        if (piece == Knight || piece == King) {
            // The targets of the direction table, in its order, are the
            // squares in ascending order.
            const uint64_t reach = piece == Knight ? g.KnightAttacks[s] : g.KingAttacks[s];
            const uint64_t targets = reach & (CapturesOnly ? ColorBB[enemy] : ~ColorBB[side]);
            for (uint64_t t = targets; t; t &= t - 1) {
                const int n = std::countr_zero(t);
                AddMove(s, n, Colors[n] == enemy ? mfCapture : mfQuiet);
            }
            continue;
        }
        // Bishops, rooks and queens: along each ray in the table's order.
        const int count = g.PieceDirCount[piece];
        if constexpr (CapturesOnly) {
            // Only the first piece along each ray can be taken.
            const uint64_t occupied = ColorBB[White] | ColorBB[Black];
            for (int i = 0; i < count; ++i) {
                const int d = g.PieceDirs[piece][i];
                const uint64_t blockers = g.Ray[d][s] & occupied;
                if (!blockers) continue;
                const int n = g.RayRunsUp[d] ? std::countr_zero(blockers) : 63 - std::countl_zero(blockers);
                if (Colors[n] == enemy) AddMove(s, n, mfCapture);
            }
        } else {
            for (int i = 0; i < count; ++i) {
                const auto& next = g.Next[g.PieceDirs[piece][i]];
                // Moves along each ray come out nearest square first, in the piece's direction
                // order. The first occupied square ends the ray and is added only when it holds an
                // enemy piece.
                for (int n = next[s]; n >= 0; n = next[n]) {
                    if (Colors[n] != Empty) {
                        if (Colors[n] == enemy) AddMove(s, n, mfCapture);
                        break;
                    }
                    AddMove(s, n, mfQuiet);
                }
            }
        }
    }

    if constexpr (!CapturesOnly) {
        // Only the side and the right are checked here. DoMove refuses the castling when a square
        // between is occupied, the king is in check or it passes through an attacked square.
        for (const TCastlingRule& rule : kCastlingRules)
            if (SideIndex(SideOfWhite(rule.White)) == side && (CastleRights & rule.EngineBit()))
                AddMove(EngineSquareOf(rule.KingFrom), EngineSquareOf(rule.KingTo), mfCastle);
    }
    GenerateEnPassant();
    PlyFirst[Ply + 1] = PlyEnd[Ply];
}

void TEnginePosition::GenerateMoves() { Generate<false>(); }

void TEnginePosition::GenerateCaptures() { Generate<true>(); }

// Castling is checked before anything is recorded, so its refusals return with the board
// unchanged. For a castling the rook moves first and the king moves with the ordinary steps below.
// The undo record keeps the piece on the destination and the earlier rights, en-passant square and
// half-move count.
bool TEnginePosition::DoMove(EngineMove m) {
    const int from = m.From;
    const int to = m.To;
    const int side = SideToMove;

    // A move that is not the king's, with the king not in check and the
    // origin on none of the king's lines, cannot leave the king attacked:
    // nothing new reaches it.
    bool mustTest = true;
    if (!(m.Flags & (mfCastle | mfEnPassant)) && Pieces[from] != King && !SideToMoveInCheck()) {
        const uint64_t kings = PieceBB[side][King];
        mustTest = kings && ((G.DiagonalMask[std::countr_zero(kings)] | G.LineMask[std::countr_zero(kings)]) &
                             (uint64_t{1} << from));
    }

    if (m.Flags & mfCastle) {
        if (SideToMoveInCheck()) return false;
        const TCastlingRule* rule = CastlingByKingMove(from, to);
        if (!rule) return false;
        for (Square s : rule->MustBeEmpty)
            if (s != Square::None && Colors[EngineSquareOf(s)] != Empty) return false;
        // The king's own square is the check tested above.
        if (SquareAttacked(EngineSquareOf(rule->KingPasses[1]), Opponent) ||
            SquareAttacked(EngineSquareOf(rule->KingPasses[2]), Opponent))
            return false;
        const int rookFrom = EngineSquareOf(rule->RookFrom), rookTo = EngineSquareOf(rule->RookTo);
        Clear(rookFrom);
        Put(rookTo, side, Rook);
    }

    UndoRecord& u = UndoStack[Ply];
    u.Move = m;
    u.Captured = Pieces[to];
    u.CastleRights = CastleRights;
    u.EpSquare = EpSquare;
    u.FiftyCount = FiftyCount;
    ++Ply;

    // Rights are and-ed with the masks of both squares, so moving from a square or capturing on it
    // can clear rights.
    CastleRights &= T.CastleMask[from] & T.CastleMask[to];
    // The square passed over lies one row back toward the pawn's start: White 52 to 36 gives 44.
    EpSquare = (m.Flags & mfDoubleStep) ? (side == White ? to + 8 : to - 8) : -1;
    FiftyCount = (m.Flags & (mfCapture | mfPawnMove)) ? 0 : FiftyCount + 1;

    // Clearing the destination first takes the captured piece off the bitboards and the key. An
    // en-passant capture lands on an empty square, so its pawn is cleared separately, one row
    // behind.
    const int piece = (m.Flags & mfPromotion) ? m.Promote : Pieces[from];
    Clear(to);
    Clear(from);
    Put(to, side, piece);
    if (m.Flags & mfEnPassant) Clear(side == White ? to + 8 : to - 8);

    SideToMove ^= 1;
    Opponent ^= 1;

    // After the flips, Opponent is the side that just moved. A move that leaves its king attacked
    // is taken back through UndoMove, so the caller sees no change.
    if (mustTest && KingInCheck(Opponent)) {
        UndoMove();
        return false;
    }
    CheckState[Ply] = -1;  // a new position at this ply
    return true;
}

// Reverses DoMove. The sides flip back first so that SideToMove is again the mover, then the saved
// state and the pieces are restored. A promoted piece goes back as a pawn, and the recorded victim
// returns to the destination; for en passant the pawn is put back one row behind.
void TEnginePosition::UndoMove() {
    SideToMove ^= 1;
    Opponent ^= 1;
    --Ply;
    const UndoRecord& u = UndoStack[Ply];
    const EngineMove m = u.Move;
    const int from = m.From;
    const int to = m.To;
    CastleRights = u.CastleRights;
    EpSquare = u.EpSquare;
    FiftyCount = u.FiftyCount;

    const int piece = (m.Flags & mfPromotion) ? Pawn : Pieces[to];
    Clear(to);
    Put(from, SideToMove, piece);
    if (u.Captured != Empty) Put(to, Opponent, u.Captured);

    if (m.Flags & mfCastle) {
        const TCastlingRule* rule = CastlingByKingMove(from, to);
        const int rookFrom = rule ? EngineSquareOf(rule->RookFrom) : 0;
        const int rookTo = rule ? EngineSquareOf(rule->RookTo) : 0;
        Clear(rookTo);
        Put(rookFrom, SideToMove, Rook);
    }
    if (m.Flags & mfEnPassant) Put(SideToMove == White ? to + 8 : to - 8, Opponent, Pawn);
}

// The new ply's list starts where the current ply's list began and reuses that space, which is why
// the pass must come before this ply's moves are generated. The castling rights do not change but
// are saved with the rest for UndoNullMove.
void TEnginePosition::DoNullMove() {
    UndoRecord& u = UndoStack[Ply];
    u.Move = EngineMove{};
    u.Captured = Empty;
    u.CastleRights = CastleRights;
    u.EpSquare = EpSquare;
    u.FiftyCount = FiftyCount;
    ++Ply;
    PlyFirst[Ply] = PlyFirst[Ply - 1];
    EpSquare = -1;
    ++FiftyCount;
    SideToMove ^= 1;
    Opponent ^= 1;
    CheckState[Ply] = -1;
}

// Only the saved state is restored, because a null move changes no square.
void TEnginePosition::UndoNullMove() {
    SideToMove ^= 1;
    Opponent ^= 1;
    --Ply;
    const UndoRecord& u = UndoStack[Ply];
    CastleRights = u.CastleRights;
    EpSquare = u.EpSquare;
    FiftyCount = u.FiftyCount;
}

namespace {
// No position yields more pseudo-legal moves than 27 per square plus the
// castlings and en-passant captures.
constexpr int kMaxMovesPerPosition = 64 * 27 + 6;
} // namespace

TEnginePosition::TEnginePosition() { ResetPly(); }

// Stops one ply short of MaxPly, because a node writes the entries at Ply + 1. It also stops when
// the room left on MoveStack is less than one largest possible list.
bool TEnginePosition::AtArrayLimit() const {
    return Ply >= MaxPly - 1 || PlyFirst[Ply] > MoveStackSize - kMaxMovesPerPosition;
}

void TEnginePosition::ResetPly() {
    Ply = 0;
    PlyFirst.fill(0);
    PlyEnd.fill(0);
    CheckState.fill(-1);
}

// Depth 0 counts the position itself as one leaf, and at depth 1 each move that DoMove accepts
// counts without generating any further. At the root the check state is cleared, so a value left
// from an earlier position at ply 0 is not reused. At the array limit the subtree counts as 0.
uint64_t TEnginePosition::Perft(int depth) {
    if (depth <= 0) return 1;
    if (Ply == 0) CheckState[0] = -1;
    if (AtArrayLimit()) return 0;
    GenerateMoves();
    uint64_t count = 0;
    for (int i = PlyFirst[Ply]; i < PlyEnd[Ply]; ++i) {
        if (!DoMove(MoveStack[i].Move)) continue;
        count += depth == 1 ? 1 : Perft(depth - 1);
        UndoMove();
    }
    return count;
}

} // namespace zelkor
