#include "chess/MoveText.h"

#include "chess/Square.h"

namespace zelkor {

namespace {

std::string SquareText(int engineSquare) {
    return engineSquare >= 0 && engineSquare < 64 ? SquareName(static_cast<Square>(engineSquare + 1)) : "?";
}

} // namespace

std::string MoveText(engine::EngineMove move) {
    std::string text = SquareText(move.From) + SquareText(move.To);
    if (move.Promote != 0 || (move.Flags & engine::mfPromotion))
        text += move.Promote >= 1 && move.Promote <= 4 ? "nbrq"[move.Promote - 1] : '?';
    return text;
}

} // namespace zelkor
