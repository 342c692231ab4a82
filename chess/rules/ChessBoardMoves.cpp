// Carrying out a move: the pieces, promotion, en passant, the castling rook,
// the rights, the record of the game, and the events in their fixed order.

#include "chess/core/CastlingRules.h"
#include "chess/rules/ChessBoard.h"

namespace zelkor {

bool TChessBoard::PlayMove(Square oldSq, Square newSq) {
    StopThinking();
    const bool result = ExecuteMove(oldSq, newSq);
    engineStopped_ = false;
    StartThinking();
    return result;
}

void TChessBoard::RecordPosition(MoveInfo& entry) const {
    std::copy(board_.begin() + 1, board_.end(), entry.PositionText.begin());
    entry.Castling = castlingAllowed_;
    entry.EnPassantSq = enPassant_;
}

void TChessBoard::PromotePawn(Square sq) {
    PromoteOn(sq);
    WakeIdleEngine();
}

void TChessBoard::PromoteOn(Square sq) {
    if (!IsBoardSquare(sq)) return;
    if (RankOf(sq) == 8)
        SetSquare(sq, ToUpperLetter(promotionPiece_));
    else if (RankOf(sq) == 1)
        SetSquare(sq, ToLowerLetter(promotionPiece_));
    PositionChanged();
    view_->DrawSquare(sq, PieceAt(sq));
}

bool TChessBoard::ExecuteMove(Square oldSq, Square newSq) {
    const bool endedBefore = gameEnded_;
    gameEnded_ = false;
    if (!IsLegalMove(oldSq, newSq)) return false;

    // Everything the later steps need is decided on the board before the move.
    const Square enPassantVictim = EnPassantVictim(oldSq, newSq);

    // What taking the move back restores.
    if (!PlayedChainCurrent()) played_.clear();
    TakeBackEntry undo;
    undo.Move.Before = State();
    undo.Move.From = oldSq;
    undo.Move.To = newSq;
    undo.EndedBefore = endedBefore;
    if (const MoveInfo* entry = history_.Find(currentMove_, SideIndex(ToMove()))) undo.BeforeEntry = *entry;

    if (MoveInfo* before = history_.Record(currentMove_, SideIndex(ToMove()))) {
        RecordPosition(*before);
        before->FromSq = oldSq;
        before->ToSq = newSq;
    }

    view_->DrawSquare(oldSq, Blank);
    if (animateMoves_ && (oldSq != dragSource_ || newSq != dragTarget_))
        view_->AnimateMove(oldSq, newSq, animationDelay_);

    PositionChanged();
    const char captured = PieceAt(newSq);
    SetSquare(newSq, PieceAt(oldSq));
    SetSquare(oldSq, Blank);
    view_->DrawSquare(newSq, PieceAt(newSq));

    if (!whiteToMove_) ++currentMove_;
    whiteToMove_ = !whiteToMove_;

    Fire(OnLegalMove, this, oldSq, newSq);
    if (captured != Blank) Fire(OnCapture, this, oldSq, newSq, captured);

    const char moved = PieceAt(newSq);
    if ((moved == 'P' || moved == 'p') && (RankOf(newSq) == 8 || RankOf(newSq) == 1)) {
        Fire(OnPromotion, this, oldSq, newSq, promotionPiece_);
        PromoteOn(newSq);
        undo.Move.Promotion = PieceAt(newSq);
    }

    if (enPassantVictim != Square::None) {
        Fire(OnCapture, this, oldSq, newSq, PieceAt(enPassantVictim));
        SetSquare(enPassantVictim, Blank);
        view_->DrawSquare(enPassantVictim, Blank);
    }

    const char now = PieceAt(newSq);
    if ((now == 'P' && RankOf(oldSq) == 2 && RankOf(newSq) == 4) ||
        (now == 'p' && RankOf(oldSq) == 7 && RankOf(newSq) == 5))
        enPassant_ = static_cast<Square>((SquareIndex(oldSq) + SquareIndex(newSq)) / 2);
    else
        enPassant_ = Square::None;

    Square rookFrom = Square::None;
    Square rookTo = Square::None;
    for (const TCastlingRule& rule : kCastlingRules)
        if (now == (rule.White ? 'K' : 'k') && oldSq == rule.KingFrom && newSq == rule.KingTo)
            rookFrom = rule.RookFrom, rookTo = rule.RookTo;
    if (rookFrom != Square::None) {
        SetSquare(rookTo, now == 'K' ? 'R' : 'r');
        SetSquare(rookFrom, Blank);
        view_->DrawSquare(rookTo, PieceAt(rookTo));
        view_->DrawSquare(rookFrom, Blank);
        Fire(OnCastle, this, oldSq, newSq);
    }

    // A king or rook that leaves home gives up its castlings; a capture on a
    // corner takes the right of the rook that stood there: another rook that
    // comes to the corner later has moved.
    for (const TCastlingRule& rule : kCastlingRules)
        if (oldSq == rule.KingFrom || oldSq == rule.RookFrom || (captured != Blank && newSq == rule.RookFrom))
            castlingAllowed_.Exclude(rule.Right);

    undo.After = State();
    if (const MoveInfo* entry = history_.Find(currentMove_, SideIndex(ToMove()))) undo.AfterEntry = *entry;
    played_.push_back(std::move(undo));

    PositionChanged();
    FinishMove(oldSq, newSq);
    WakeIdleEngine();
    return true;
}

} // namespace zelkor
