#pragma once
// The four castlings in one table: which right each needs, where king and
// rook stand and go, which squares must be empty and which the king passes
// (and so must not be attacked). The board's rules, its moves, FEN and the
// engines read castling from here.

#include <array>

#include "chess/core/Castling.h"
#include "chess/core/EngineSquares.h"
#include "chess/core/Square.h"

namespace zelkor {

struct TCastlingRule {
    CanStillCastle Right;
    char Letter;  // in FEN: K, Q, k, q
    bool White;
    Square KingFrom, KingTo, RookFrom, RookTo;
    std::array<Square, 3> MustBeEmpty;   // Square::None pads
    std::array<Square, 3> KingPasses;    // its start, the square crossed, where it lands
    int EngineBit() const { return 1 << static_cast<int>(Right); }
};

inline constexpr std::array<TCastlingRule, 4> kCastlingRules = {{
    {CanStillCastle::WhiteKingSide, 'K', true, Square::E1, Square::G1, Square::H1, Square::F1,
     {Square::F1, Square::G1, Square::None}, {Square::E1, Square::F1, Square::G1}},
    {CanStillCastle::WhiteQueenSide, 'Q', true, Square::E1, Square::C1, Square::A1, Square::D1,
     {Square::B1, Square::C1, Square::D1}, {Square::E1, Square::D1, Square::C1}},
    {CanStillCastle::BlackKingSide, 'k', false, Square::E8, Square::G8, Square::H8, Square::F8,
     {Square::F8, Square::G8, Square::None}, {Square::E8, Square::F8, Square::G8}},
    {CanStillCastle::BlackQueenSide, 'q', false, Square::E8, Square::C8, Square::A8, Square::D8,
     {Square::B8, Square::C8, Square::D8}, {Square::E8, Square::D8, Square::C8}},
}};

// The castling whose king goes from -> to (engine squares), if any.
inline const TCastlingRule* CastlingByKingMove(int from, int to) {
    for (const TCastlingRule& rule : kCastlingRules)
        if (EngineSquareOf(rule.KingFrom) == from && EngineSquareOf(rule.KingTo) == to) return &rule;
    return nullptr;
}

} // namespace zelkor
