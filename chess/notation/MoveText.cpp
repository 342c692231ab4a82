/*
 * Converts engine moves to and from coordinate text, using EngineSquares to map engine squares to
 * board squares and back.
 */
#include "chess/notation/MoveText.h"

#include "chess/core/EngineSquares.h"

namespace zelkor {

namespace {

std::string SquareText(int engineSquare) {
    const Square square = BoardSquare(engineSquare);
    // An engine square with no board square prints as "?" instead of failing.
    return square != Square::None ? SquareName(square) : "?";
}

} // namespace

std::string MoveText(engine::EngineMove move) {
    std::string text = SquareText(move.From) + SquareText(move.To);
    if (move.Promote != 0 || (move.Flags & engine::mfPromotion))
        text += PromotionLetter(move.Promote) ? PromotionLetter(move.Promote) : '?';
    return text;
}

std::optional<engine::EngineMove> MoveFromText(std::string_view text) {
    if (text.size() != 4 && text.size() != 5) return std::nullopt;
    const int from = EngineSquare(SquareFromName(text.substr(0, 2)));
    const int to = EngineSquare(SquareFromName(text.substr(2, 2)));
    // A name that is not a square must give a negative engine index, so the whole text is refused.
    if (from < 0 || to < 0) return std::nullopt;
    engine::EngineMove move{static_cast<uint8_t>(from), static_cast<uint8_t>(to), 0, 0};
    if (text.size() == 5) {
        move.Promote = static_cast<uint8_t>(PromotionCode(text[4]));
        // PromotionCode returns 0 for a letter that names no promotion piece, so "e7e8k" is
        // refused.
        if (move.Promote == 0) return std::nullopt;
        move.Flags = engine::mfPromotion;
    }
    return move;
}

} // namespace zelkor
