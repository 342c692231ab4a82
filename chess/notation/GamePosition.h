#pragma once
// A position that a game's moves are played in one by one, for writing and
// reading them in notation: its legal moves come from the engine's
// generator, each one checked by making it.

#include <vector>

#include "chess/position/EnginePosition.h"
#include "chess/notation/Fen.h"

namespace zelkor {

// Loads `position` into the engines' board (its half-move count from 0).
void LoadPosition(TEnginePosition& board, const FenPosition& position);
// The engines' board as a position: squares, side, castling rights and
// en-passant square (the clocks left as `clocks` has them).
FenPosition PositionOf(const TEnginePosition& board, const FenPosition& clocks = {});

class TGamePosition {
public:
    // `start` as ParseFen gives it.
    explicit TGamePosition(const FenPosition& start);

    // The position as it stands, clocks included.
    const FenPosition& Position() const { return position_; }
    // The letter on square 0..63 (a8..h1), a blank when it is empty.
    char PieceAt(int square) const { return position_.Placement[static_cast<size_t>(square)]; }

    // Every legal move, promotions once per piece.
    const std::vector<engine::EngineMove>& LegalMoves() const { return legal_; }
    bool InCheck() const { return inCheck_; }
    // The position as the engines hold it (its half-move count from 0).
    const TEnginePosition& Engine() const { return board_; }

    // The legal move with these squares and promotion piece (flags as the
    // generator gives them), or nothing.
    const engine::EngineMove* FindLegal(int from, int to, int promote) const;

    // Plays the legal move with `move`'s squares and promotion piece and
    // advances the clocks; false, with nothing changed, when there is none.
    bool Play(engine::EngineMove move);

private:
    void Load();

    FenPosition position_;
    TEnginePosition board_;
    std::vector<engine::EngineMove> legal_;
    bool inCheck_ = false;
};

} // namespace zelkor
