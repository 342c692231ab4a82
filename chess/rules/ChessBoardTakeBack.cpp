// Taking moves back: each move played keeps the state it was played from
// and the record entries it wrote, and taking it back puts them back.

#include "chess/rules/ChessBoard.h"

namespace zelkor {

TBoardState TChessBoard::State() const {
    return TBoardState{board_, whiteToMove_, castlingAllowed_, enPassant_, currentMove_};
}

bool TChessBoard::PlayedChainCurrent() const { return !played_.empty() && played_.back().After == State(); }

std::vector<TPlayedMove> TChessBoard::MovesPlayed() const {
    std::vector<TPlayedMove> moves;
    if (!PlayedChainCurrent()) return moves;
    moves.reserve(played_.size());
    for (const TakeBackEntry& entry : played_) moves.push_back(entry.Move);
    return moves;
}

int TChessBoard::TakeBackCount() const { return PlayedChainCurrent() ? static_cast<int>(played_.size()) : 0; }

bool TChessBoard::TakeBack(int count) {
    if (count < 1 || !PlayedChainCurrent() || static_cast<size_t>(count) > played_.size()) return false;
    StopThinking();
    for (int i = 0; i < count; ++i) {
        const TakeBackEntry& entry = played_.back();
        // The entry the move wrote after it first, then the one it wrote over
        // before it: after a null move both are the same slot.
        history_.Restore(entry.After.CurrentMove, SideIndex(SideOfWhite(entry.After.WhiteToMove)), entry.AfterEntry);
        const TBoardState& before = entry.Move.Before;
        history_.Restore(before.CurrentMove, SideIndex(SideOfWhite(before.WhiteToMove)), entry.BeforeEntry);
        board_ = before.Cells;
        whiteToMove_ = before.WhiteToMove;
        castlingAllowed_ = before.Castling;
        enPassant_ = before.EnPassant;
        currentMove_ = before.CurrentMove;
        gameEnded_ = entry.EndedBefore;
        played_.pop_back();
    }
    PositionChanged();
    Paint();
    engineStopped_ = false;
    StartThinking();
    return true;
}

} // namespace zelkor
