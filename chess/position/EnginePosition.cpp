// Filling the engine board from the board component.

#include "chess/core/CastlingRules.h"
#include "chess/position/EnginePosition.h"
#include "chess/core/EngineSquares.h"
#include "chess/core/Piece.h"

namespace zelkor {

using namespace engine;

namespace {

int PieceCode(char c) {
    const int index = PieceIndexOfLetter(c);
    return index < 0 ? Empty : index;
}

} // namespace

uint64_t TEnginePosition::KeyOfSquares(std::string_view squares) {
    uint64_t key = 0;
    for (size_t s = 0; s < 64 && s < squares.size(); ++s) {
        const std::optional<Side> side = SideOfLetter(squares[s]);
        const int piece = PieceCode(squares[s]);
        if (side && piece != Empty) key ^= Tables().SquareKeys[SideIndex(*side)][piece][s];
    }
    return key;
}

void TEnginePosition::Load(const std::array<char, 65>& cells, Side toMove, CastleSet castling,
                                Square enPassant) {
    Colors.fill(Empty);
    Pieces.fill(Empty);
    ColorBB = {};
    PieceBB = {};
    Key = 0;
    for (int s = 0; s < 64; ++s) {
        const char c = cells[static_cast<size_t>(s + 1)];
        const std::optional<Side> side = SideOfLetter(c);
        const int piece = PieceCode(c);
        if (side && piece != Empty) Put(s, SideIndex(*side), piece);
    }
    SideToMove = SideIndex(toMove);
    Opponent = 1 - SideToMove;

    // Only the rights whose king and rook stand at home: a right kept after
    // its rook was taken on the corner would give a castling the board
    // refuses.
    auto at = [&](int s, int color, int piece) { return Colors[s] == color && Pieces[s] == piece; };
    CastleRights = 0;
    for (const TCastlingRule& rule : kCastlingRules) {
        const int color = SideIndex(SideOfWhite(rule.White));
        if (castling.Has(rule.Right) && at(EngineSquareOf(rule.KingFrom), color, King) &&
            at(EngineSquareOf(rule.RookFrom), color, Rook))
            CastleRights |= rule.EngineBit();
    }

    // Only an en-passant square that an enemy pawn has just passed, on the
    // side of the board where the side to move can take it.
    EpSquare = -1;
    if (const int e = EngineSquare(enPassant); e >= 0) {
        const bool whiteTakes = SideToMove == White && RowOfSq(e) == 2 && at(e + 8, Black, Pawn);
        const bool blackTakes = SideToMove == Black && RowOfSq(e) == 5 && at(e - 8, White, Pawn);
        if ((whiteTakes || blackTakes) && Colors[e] == Empty) EpSquare = e;
    }

    FiftyCount = 0;
    Ply = 0;
    PlyFirst[0] = 0;
    CheckState[0] = -1;
}

} // namespace zelkor
