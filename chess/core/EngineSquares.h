#pragma once
// Between the board's terms and the engine's: squares (the board's A8 = 1 ..
// H1 = 64, the engine's a8 = 0 .. h1 = 63) and promotion pieces (the
// board's letters, the engine's 1..4 for knight .. queen); sides are
// converted in Side.h.

#include "chess/core/EngineTypes.h"
#include "chess/core/Piece.h"
#include "chess/core/Square.h"

namespace zelkor {

// The board's square of an engine square; None outside 0..63.
constexpr Square BoardSquare(int engineSquare) {
    return engineSquare >= 0 && engineSquare < 64 ? static_cast<Square>(engineSquare + 1) : Square::None;
}

// The engine's square of a square known to be on the board (a castling's
// squares, say): 0..63, unchecked.
constexpr int EngineSquareOf(Square square) { return SquareIndex(square) - 1; }

// The engine's square of a board square; -1 for no square.
constexpr int EngineSquare(Square square) { return IsBoardSquare(square) ? EngineSquareOf(square) : -1; }

// 'n', 'b', 'r' or 'q' for the engine's promotion piece 1..4; 0 for any other value.
constexpr char PromotionLetter(int promote) { return promote >= 1 && promote <= 4 ? PieceLetterOf(promote, Side::Black) : 0; }

// 1..4 for a promotion letter, either case; 0 for any other letter.
constexpr int PromotionCode(char letter) {
    switch (letter | 0x20) {
    case 'n': return 1;
    case 'b': return 2;
    case 'r': return 3;
    case 'q': return 4;
    default: return 0;
    }
}

} // namespace zelkor
