#pragma once
// Between the board component and the engines' position: the board's
// position loaded into an engine position, the keys of the positions its
// game has been in, and an engine move played on the board.

#include <cstdint>
#include <vector>

#include "chess/core/EngineSquares.h"
#include "chess/core/EngineTypes.h"
#include "chess/position/EnginePosition.h"
#include "chess/rules/ChessBoard.h"

namespace zelkor {

inline void LoadBoard(TEnginePosition& position, const TChessBoard& board) {
    position.Load(board.Cells(), SideOfWhite(board.WhiteToMove()), board.CastlingAllowed(), board.EnPassant());
}

// TEnginePosition::KeyOfSquares of every position of the board's game so
// far, the current one included.
inline std::vector<uint64_t> GamePositionKeys(const TChessBoard& board) {
    std::vector<uint64_t> keys;
    for (std::string_view squares : board.PositionsSoFar()) keys.push_back(TEnginePosition::KeyOfSquares(squares));
    return keys;
}

// Plays `move` on the board, a pawn that reaches the last rank becoming the
// piece the move names, or a queen when it names none. False when the board
// refuses it (then nothing has changed but the board's promotion piece).
inline bool PlayEngineMove(TChessBoard& board, engine::EngineMove move) {
    board.SetPromotionPiece(move.Promote ? PromotionLetter(move.Promote) : 'q');
    return board.ExecuteMove(BoardSquare(move.From), BoardSquare(move.To));
}

} // namespace zelkor
