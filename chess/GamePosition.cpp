#include "chess/GamePosition.h"

#include <array>

namespace zelkor {

using engine::EngineMove;

namespace {

constexpr char kWhiteLetters[] = "PNBRQK";
constexpr char kBlackLetters[] = "pnbrqk";

} // namespace

TGamePosition::TGamePosition(const FenPosition& start) : position_(start) { Load(); }

void TGamePosition::Load() {
    std::array<char, 65> cells{};
    for (size_t i = 0; i < 64; ++i) cells[i + 1] = position_.Placement[i];
    engine_.LoadPosition(cells, position_.WhiteToMove, position_.Castling, position_.EnPassant);
    inCheck_ = engine_.KingInCheck(engine_.Side());
    legal_.clear();
    engine_.GenerateMoves();
    for (int i = engine_.ListBegin(); i < engine_.ListEnd(); ++i) {
        const EngineMove m = engine_.ListEntry(i).Move;
        if (!engine_.DoMove(m)) continue;
        engine_.UndoMove();
        legal_.push_back(m);
    }
}

const EngineMove* TGamePosition::FindLegal(int from, int to, int promote) const {
    for (const EngineMove& m : legal_)
        if (m.From == from && m.To == to && m.Promote == promote) return &m;
    return nullptr;
}

bool TGamePosition::Play(EngineMove move) {
    const EngineMove* legal = FindLegal(move.From, move.To, move.Promote);
    if (!legal) return false;
    const EngineMove m = *legal;
    const bool resetsClock = (m.Flags & (engine::mfCapture | engine::mfPawnMove)) != 0;
    if (!engine_.DoMove(m)) return false;  // listed as legal: cannot happen

    for (int s = 0; s < 64; ++s) {
        const int piece = engine_.PieceAt(s);
        position_.Placement[static_cast<size_t>(s)] =
            piece == engine::Empty ? ' '
                                   : (engine_.ColorAt(s) == engine::White ? kWhiteLetters : kBlackLetters)[piece];
    }
    position_.Castling = CastleSet::FromBits(static_cast<uint8_t>(engine_.CastlingRights()));
    const int ep = engine_.EnPassantSquare();
    position_.EnPassant = ep >= 0 ? static_cast<Square>(ep + 1) : Square::None;
    position_.HalfMoveClock = resetsClock ? 0 : position_.HalfMoveClock + 1;
    if (!position_.WhiteToMove) ++position_.FullMoveNumber;
    position_.WhiteToMove = !position_.WhiteToMove;
    Load();
    return true;
}

} // namespace zelkor
