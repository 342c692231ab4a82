/*
 * Keeps one position in two forms: a FenPosition, which holds the clocks, and the engine board,
 * which comes with the list of its legal moves. LoadPosition and PositionOf copy a position
 * between the two forms. Load rebuilds `legal_` by making each generated move and then undoing it.
 * Play finds the move in that list, makes it, reads the board back with the clocks advanced, and
 * reloads, so the list always matches `position_`.
 */
#include "chess/notation/GamePosition.h"

#include <array>

#include "chess/core/EngineSquares.h"
#include "chess/core/Piece.h"

namespace zelkor {

using engine::EngineMove;

void LoadPosition(TEnginePosition& board, const FenPosition& position) {
    // Cell 0 stays '\0' and square s goes to cell s + 1, so `Placement` must hold at least 64
    // characters.
    std::array<char, 65> cells{};
    for (size_t i = 0; i < 64; ++i) cells[i + 1] = position.Placement[i];
    board.Load(cells, SideOfWhite(position.WhiteToMove), position.Castling, position.EnPassant);
}

FenPosition PositionOf(const TEnginePosition& board, const FenPosition& clocks) {
    FenPosition p = clocks;
    p.Placement.assign(64, ' ');
    for (int s = 0; s < 64; ++s)
        p.Placement[static_cast<size_t>(s)] = PieceLetterOf(board.PieceAt(s), SideOfIndex(board.ColorAt(s)));
    p.WhiteToMove = board.Mover() == engine::White;
    p.Castling = CastleSet::FromBits(static_cast<uint8_t>(board.CastlingRights()));
    p.EnPassant = BoardSquare(board.EnPassantSquare());
    return p;
}

TGamePosition::TGamePosition(const FenPosition& start) : position_(start) { Load(); }

void TGamePosition::Load() {
    LoadPosition(board_, position_);
    // Taken before any move is tried, while the board still stands at the loaded position.
    inCheck_ = board_.KingInCheck(board_.Mover());
    legal_.clear();
    board_.GenerateMoves();
    for (int i = board_.ListBegin(); i < board_.ListEnd(); ++i) {
        const EngineMove m = board_.ListEntry(i).Move;
        // A generated move that DoMove refuses is left out. One it accepts is undone at once, so
        // `board_` ends where it began.
        if (!board_.DoMove(m)) continue;
        board_.UndoMove();
        legal_.push_back(m);
    }
}

// The pointer points into `legal_` and holds only until the next Load, which clears the list.
const EngineMove* TGamePosition::FindLegal(int from, int to, int promote) const {
    for (const EngineMove& m : legal_)
        if (m.From == from && m.To == to && m.Promote == promote) return &m;
    return nullptr;
}

bool TGamePosition::Play(EngineMove move) {
    // Only squares and promotion are matched, so the caller's flags don't count: the generator's
    // flags are used.
    const EngineMove* legal = FindLegal(move.From, move.To, move.Promote);
    if (!legal) return false;
    // Copied because Load, called below, clears the `legal_` entry that `legal` points to.
    const EngineMove m = *legal;
    const bool resetsClock = (m.Flags & (engine::mfCapture | engine::mfPawnMove)) != 0;
    if (!board_.DoMove(m)) return false;  // listed as legal: cannot happen

    // Read before `position_` is overwritten with the side that is now to move.
    const bool blackMoved = !position_.WhiteToMove;
    position_ = PositionOf(board_, position_);
    // PositionOf kept the old clocks. A clock of 7 becomes 8 after a quiet piece move and 0 after
    // a capture or pawn move.
    position_.HalfMoveClock = resetsClock ? 0 : position_.HalfMoveClock + 1;
    // The number goes up only after Black's move: 12 stays 12 after White, then becomes 13.
    if (blackMoved) ++position_.FullMoveNumber;
    Load();
    return true;
}

} // namespace zelkor
