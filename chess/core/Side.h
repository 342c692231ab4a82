#pragma once
// The two sides, and the one place where each of the numbers that stand for
// a side elsewhere is converted:
//   - the board's `WhiteToMove` and other white/black flags: true is White;
//   - the engines' colours and the move history's index: 0 White, 1 Black
//     (engine::White and engine::Black);
//   - the board's `PieceColor`: 1 White, 0 Black, -1 an empty square;
//   - the scene's side to move, its winner and a game's result: 1 White,
//     -1 Black (0, where it occurs, is no side: a draw or no winner yet).

#include <cstdint>
#include <optional>

#include "chess/core/EngineTypes.h"

namespace zelkor {

enum class Side : uint8_t { White, Black };

constexpr Side Opponent(Side side) { return side == Side::White ? Side::Black : Side::White; }

constexpr bool IsWhite(Side side) { return side == Side::White; }
constexpr Side SideOfWhite(bool white) { return white ? Side::White : Side::Black; }

constexpr int SideIndex(Side side) { return side == Side::White ? engine::White : engine::Black; }
constexpr Side SideOfIndex(int index) { return index == engine::White ? Side::White : Side::Black; }

constexpr int PieceColorOf(Side side) { return side == Side::White ? 1 : 0; }
constexpr std::optional<Side> SideOfPieceColor(int color) {
    if (color == 1) return Side::White;
    if (color == 0) return Side::Black;
    return std::nullopt;
}

constexpr int SideSign(Side side) { return side == Side::White ? 1 : -1; }
// Any positive number is White, anything else Black; a caller that can hold
// 0 (no side) asks for that first.
constexpr Side SideOfSign(int sign) { return sign > 0 ? Side::White : Side::Black; }

} // namespace zelkor
