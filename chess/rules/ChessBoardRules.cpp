// The referee: whether a move is legal, piece by piece, and whether a king
// stands attacked.

#include <cstdlib>

#include "chess/core/CastlingRules.h"
#include "chess/rules/ChessBoard.h"

namespace zelkor {

namespace {

// Steps are (file, rank) pairs; the king-attack scan and SlideReaches share these tables.
constexpr int kDiagonals[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
constexpr int kLines[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr int kKnightJumps[8][2] = {{2, 1}, {2, -1}, {-2, 1}, {-2, -1}, {1, 2}, {1, -2}, {-1, 2}, {-1, -2}};

bool IsEmptyCell(char c) { return ColorOfLetter(c) == -1; }

// Whether the first `king` on `cells` (scanning A8..H1) is attacked by the
// pieces of the other side. `king` is 'K' or 'k'; `missing` is the answer
// when there is no such king.
bool KingAttackedOn(const BoardCells& cells, char king, bool missing) {
    // Only the first matching king is examined; the scan stops there.
    Square k = Square::None;
    for (int i = 1; i <= 64; ++i) {
        if (cells[i] == king) {
            k = static_cast<Square>(i);
            break;
        }
    }
    if (k == Square::None) return missing;

    // The attacker letters belong to the other side: for the white king they are lowercase.
    const bool white = king == 'K';
    const char pawn = white ? 'p' : 'P';
    const char knight = white ? 'n' : 'N';
    const char bishop = white ? 'b' : 'B';
    const char rook = white ? 'r' : 'R';
    const char queen = white ? 'q' : 'Q';
    const char enemyKing = white ? 'k' : 'K';
    const int f = FileOf(k);
    const int r = RankOf(k);
    auto at = [&](int ff, int rr) { return cells[SquareIndex(SquareAt(ff, rr))]; };

    // Pawns attack towards their forward direction: a black pawn from the
    // rank above the white king, a white pawn from the rank below the black.
    const int pawnRank = white ? r + 1 : r - 1;
    // Example: a white king on e4 is attacked by a black pawn on d5 or f5.
    if (at(f - 1, pawnRank) == pawn || at(f + 1, pawnRank) == pawn) return true;

    for (const auto& j : kKnightJumps)
        if (at(f + j[0], r + j[1]) == knight) return true;

    // Each ray stops at its first occupied cell, which attacks if it is this direction's slider, a
    // queen, or the enemy king one step away, so two adjacent kings are caught here.
    auto walk = [&](const int (*dirs)[2], char slider) {
        for (int d = 0; d < 4; ++d) {
            for (int step = 1; step <= 7; ++step) {
                const Square s = SquareAt(f + step * dirs[d][0], r + step * dirs[d][1]);
                if (s == Square::None) break;
                const char c = cells[SquareIndex(s)];
                if (IsEmptyCell(c)) continue;
                if (c == slider || c == queen || (c == enemyKing && step == 1)) return true;
                break;
            }
        }
        return false;
    };
    return walk(kDiagonals, bishop) || walk(kLines, rook);
}

// A copy of the board with the piece on oldSq moved to newSq and, when
// given, `removed` emptied as well.
BoardCells CopyAfterMove(const BoardCells& board, Square oldSq, Square newSq, Square removed) {
    // With oldSq equal to newSq nothing moves, which lets callers test the position as it stands.
    BoardCells copy = board;
    if (oldSq != newSq) {
        copy[SquareIndex(newSq)] = copy[SquareIndex(oldSq)];
        copy[SquareIndex(oldSq)] = Blank;
    }
    // Square::None empties nothing; an en passant victim passed here is gone from the copy.
    if (IsBoardSquare(removed)) copy[SquareIndex(removed)] = Blank;
    copy[0] = Blank;
    return copy;
}

bool ValidPair(Square oldSq, Square newSq) { return IsBoardSquare(oldSq) && IsBoardSquare(newSq); }

} // namespace

bool TChessBoard::WhiteKingAttacked(Square oldSq, Square newSq) const {
    // An index above 64 answers false; otherwise the king is looked for on a copy with the piece
    // on oldSq moved to newSq.
    if (SquareIndex(oldSq) > 64 || SquareIndex(newSq) > 64) return false;
    return KingAttackedOn(CopyAfterMove(board_, oldSq, newSq, Square::None), 'K', false);
}

bool TChessBoard::BlackKingAttacked(Square oldSq, Square newSq) const {
    if (SquareIndex(oldSq) > 64 || SquareIndex(newSq) > 64) return false;
    return KingAttackedOn(CopyAfterMove(board_, oldSq, newSq, Square::None), 'k', true);
}

Square TChessBoard::EnPassantVictim(Square oldSq, Square newSq) const {
    // A pawn stepping diagonally onto the empty square that an enemy pawn
    // has just passed over; the victim stands right behind that square.
    if (!ValidPair(oldSq, newSq) || newSq != enPassant_) return Square::None;
    // Example: with a white pawn on e5 and enPassant_ on d6 after d7-d5, e5 to d6 is one rank
    // forward and one file across onto empty rank 6, and d5 holds 'p', so d5 is returned.
    const char pawn = PieceAt(oldSq);
    if (pawn != 'P' && pawn != 'p') return Square::None;
    const bool white = pawn == 'P';
    const int forward = SideSign(SideOfWhite(white));  // White's pawns go up the ranks
    if (RankOf(newSq) - RankOf(oldSq) != forward || std::abs(FileOf(newSq) - FileOf(oldSq)) != 1) return Square::None;
    if (RankOf(newSq) != (white ? 6 : 3) || !IsEmptyCell(PieceAt(newSq))) return Square::None;
    const Square victim = SquareAt(FileOf(newSq), white ? 5 : 4);
    return PieceAt(victim) == (white ? 'p' : 'P') ? victim : Square::None;
}

bool TChessBoard::PawnMoveOk(Square oldSq, Square newSq) const {
    if (!ValidPair(oldSq, newSq)) return false;
    const std::optional<Side> side = SideOfPieceColor(PieceColor(oldSq));
    if (!side) return false;
    const bool white = IsWhite(*side);
    const int df = FileOf(newSq) - FileOf(oldSq);
    const int dr = RankOf(newSq) - RankOf(oldSq);
    const int forward = SideSign(*side);  // White's pawns go up the ranks
    // A single straight step needs an empty target; a single diagonal step needs an enemy piece
    // there or an en passant capture.
    if (dr == forward) {
        if (df == 0) return IsEmptyCell(PieceAt(newSq));
        if (std::abs(df) == 1)
            return PieceColor(newSq) == PieceColorOf(Opponent(*side)) || EnPassantVictim(oldSq, newSq) != Square::None;
        return false;
    }
    // Otherwise only the double step from the home rank on the same file is left.
    const int home = white ? 2 : 7;
    if (RankOf(oldSq) != home || dr != 2 * forward || df != 0) return false;
    // The two squares share a file two ranks apart, so the mean of their indices is the square
    // passed over, which must be empty as well as the target.
    const auto passed = static_cast<Square>((SquareIndex(oldSq) + SquareIndex(newSq)) / 2);
    return IsEmptyCell(PieceAt(newSq)) && IsEmptyCell(PieceAt(passed));
}

bool TChessBoard::KnightMoveOk(Square oldSq, Square newSq) const {
    if (!ValidPair(oldSq, newSq)) return false;
    // Only the L shape is tested; what stands on newSq is left to the caller.
    const int df = std::abs(FileOf(newSq) - FileOf(oldSq));
    const int dr = std::abs(RankOf(newSq) - RankOf(oldSq));
    return (df == 1 && dr == 2) || (df == 2 && dr == 1);
}

bool TChessBoard::SlideReaches(Square oldSq, Square newSq, const int (*dirs)[2], int dirCount) const {
    if (!ValidPair(oldSq, newSq)) return false;
    const int f = FileOf(oldSq);
    const int r = RankOf(oldSq);
    for (int d = 0; d < dirCount; ++d) {
        // newSq is accepted before its occupancy is checked, so a slide may end on a piece; any
        // piece earlier on the ray blocks it.
        for (int step = 1; step <= 7; ++step) {
            const Square s = SquareAt(f + step * dirs[d][0], r + step * dirs[d][1]);
            if (s == Square::None) break;
            if (s == newSq) return true;
            if (!IsEmptyCell(PieceAt(s))) break;
        }
    }
    return false;
}

bool TChessBoard::BishopMoveOk(Square oldSq, Square newSq) const { return SlideReaches(oldSq, newSq, kDiagonals, 4); }

bool TChessBoard::RookMoveOk(Square oldSq, Square newSq) const { return SlideReaches(oldSq, newSq, kLines, 4); }

bool TChessBoard::QueenMoveOk(Square oldSq, Square newSq) const {
    return BishopMoveOk(oldSq, newSq) || RookMoveOk(oldSq, newSq);
}

bool TChessBoard::KingMoveOk(Square oldSq, Square newSq) const {
    if (!ValidPair(oldSq, newSq)) return false;
    const int df = std::abs(FileOf(newSq) - FileOf(oldSq));
    const int dr = std::abs(RankOf(newSq) - RankOf(oldSq));
    // Any other king move is legal only as one of the castlings in the table.
    if (df <= 1 && dr <= 1) return true;
    return CastlingOk(oldSq, newSq);
}

bool TChessBoard::CastlingOk(Square oldSq, Square newSq) const {
    // The first rule whose king squares match decides; no match refuses the move.
    for (const TCastlingRule& rule : kCastlingRules) {
        if (rule.KingFrom != oldSq || rule.KingTo != newSq) continue;
        if (!castlingAllowed_.Has(rule.Right)) return false;
        if (PieceAt(rule.RookFrom) != (rule.White ? 'R' : 'r')) return false;
        for (Square s : rule.MustBeEmpty)
            if (s != Square::None && !IsEmptyCell(PieceAt(s))) return false;
        for (Square s : rule.KingPasses) {
            // Each passed square is tested with the king moved onto it on a copy, the rook left
            // where it stands.
            const bool attacked = rule.White ? WhiteKingAttacked(oldSq, s) : BlackKingAttacked(oldSq, s);
            if (attacked) return false;
        }
        return true;
    }
    return false;
}

bool TChessBoard::IsLegalMove(Square oldSq, Square newSq) const {
    if (!ValidPair(oldSq, newSq)) return false;
    // Once the current position has come three times no move is legal; HasLegalMove asks this once
    // and calls the unchecked form for each pair.
    if (IsThreefoldRepetition()) return false;
    return IsLegalMoveAfterRepetitionCheck(oldSq, newSq);
}

bool TChessBoard::IsLegalMoveAfterRepetitionCheck(Square oldSq, Square newSq) const {
    if (!ValidPair(oldSq, newSq)) return false;
    const int color = PieceColor(oldSq);
    // The mover must belong to the side to move and may not land on its own piece.
    if (color != PieceColorOf(ToMove())) return false;
    if (PieceColor(newSq) == color) return false;

    bool geometry = false;
    // Both cases of a letter share one geometry test; a letter outside the six pieces fails it.
    switch (ToUpperLetter(PieceAt(oldSq))) {
    case 'P': geometry = PawnMoveOk(oldSq, newSq); break;
    case 'N': geometry = KnightMoveOk(oldSq, newSq); break;
    case 'B': geometry = BishopMoveOk(oldSq, newSq); break;
    case 'R': geometry = RookMoveOk(oldSq, newSq); break;
    case 'Q': geometry = QueenMoveOk(oldSq, newSq); break;
    case 'K': geometry = KingMoveOk(oldSq, newSq); break;
    default: break;
    }
    if (!geometry) return false;

    // The move is played on a copy, with any en passant victim removed, and refused if the mover's
    // own king is then attacked; colour 1 is tested against 'K'.
    const BoardCells after = CopyAfterMove(board_, oldSq, newSq, EnPassantVictim(oldSq, newSq));
    return color == 1 ? !KingAttackedOn(after, 'K', false) : !KingAttackedOn(after, 'k', true);
}

} // namespace zelkor
