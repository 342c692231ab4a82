// The end of a move: check, mate, stalemate, mating material, the record of
// the new position, repetition, the fifty-move rule and draw.

#include "chess/rules/ChessBoard.h"

namespace zelkor {

namespace {

// Points of a piece letter for the mating-material rule; a side below 5
// points cannot mate.
int MaterialPoints(char c) {
    // A pawn scores the same 5 as a rook or queen, so one pawn alone keeps its side at the limit;
    // the king falls to default and scores 0.
    switch (ToUpperLetter(c)) {
    case 'P':
    case 'R':
    case 'Q': return 5;
    case 'B': return 3;
    case 'N': return 2;
    default: return 0;
    }
}

} // namespace

bool TChessBoard::HasLegalMove() const {
    // The repetition rule refuses every move alike, so it is asked once.
    if (IsThreefoldRepetition()) return false;
    // Only pieces of the side to move are tried, each against all 64 targets, stopping at the
    // first legal pair.
    const int side = PieceColorOf(ToMove());
    for (int from = 1; from <= 64; ++from) {
        const auto oldSq = static_cast<Square>(from);
        if (PieceColor(oldSq) != side) continue;
        for (int to = 1; to <= 64; ++to)
            if (IsLegalMoveAfterRepetitionCheck(oldSq, static_cast<Square>(to))) return true;
    }
    return false;
}

bool TChessBoard::IsThreefoldRepetition() const {
    // Two earlier occurrences plus the current one make three.
    return history_.CountEarlierRepeats(currentMove_, SideIndex(ToMove())) >= 2;
}

std::vector<std::string_view> TChessBoard::PositionsSoFar() const {
    // For each move number up to the current one, side 0 then side 1, the text of any recorded
    // entry is collected; empty slots are skipped.
    std::vector<std::string_view> positions;
    for (int move = 1; move <= currentMove_; ++move)
        for (int side = 0; side < 2; ++side)
            if (const MoveInfo* entry = history_.Find(move, side)) positions.push_back(entry->Text());
    return positions;
}

int TChessBoard::HalfMoveClock() const {
    // The clock is read from the take-back chain, so it is 0 when that chain does not lead to the
    // current position. Walking back from the latest move, it counts moves until one captured or
    // moved a pawn: three quiet moves after a pawn push give 3.
    if (!PlayedChainCurrent()) return 0;
    int count = 0;
    for (auto entry = played_.rbegin(); entry != played_.rend(); ++entry) {
        const TPlayedMove& m = entry->Move;
        const char moved = m.Before.Cells[SquareIndex(m.From)];
        const bool capture = m.Before.Cells[SquareIndex(m.To)] != Blank;
        if (capture || ToUpperLetter(moved) == 'P') break;
        ++count;
    }
    return count;
}

bool TChessBoard::NoMatingMaterial() const {
    int white = 0;
    int black = 0;
    for (int i = 1; i <= 64; ++i) {
        const char c = board_[i];
        if (c >= 'A' && c <= 'Z') white += MaterialPoints(c);
        if (c >= 'a' && c <= 'z') black += MaterialPoints(c);
    }
    // Example: king and bishop (3) against king and knight (2) gives true; king, bishop and knight
    // make 5 and give false.
    return white < 5 && black < 5;
}

void TChessBoard::FinishMove(Square oldSq, Square newSq) {
    // With both squares equal the board copy is unchanged, so each king is tested in the position
    // as it now stands.
    const bool inCheck = WhiteKingAttacked(newSq, newSq) || BlackKingAttacked(newSq, newSq);
    const bool hasReply = HasLegalMove();

    bool drawn = false;
    if (inCheck) {
        Fire(OnCheck, this, oldSq, newSq);
        if (!hasReply && OnMate) {
            gameEnded_ = true;
            Fire(OnMate, this, oldSq, newSq);
        }
    } else if (!hasReply) {
        Fire(OnStaleMate, this, oldSq, newSq);
        drawn = true;
    }

    if (NoMatingMaterial()) {
        Fire(OnNoMatingMaterial, this);
        drawn = true;
    }

    // The new position is written before the repetition test so that it counts as one of the
    // occurrences.
    if (MoveInfo* after = history_.Record(currentMove_, SideIndex(ToMove()))) RecordPosition(*after);

    if (IsThreefoldRepetition()) {
        Fire(OnThreefoldPosition, this);
        drawn = true;
    }

    // A mate on the hundredth half move stands.
    if (fullRules_ && !(inCheck && !hasReply) && HalfMoveClock() >= 100) {
        Fire(OnFiftyMoves, this);
        drawn = true;
    }

    // The draw cases above only raise `drawn`; gameEnded_ is set here, and only when a draw
    // handler exists.
    if (drawn && OnDraw) {
        gameEnded_ = true;
        Fire(OnDraw, this);
    }
    Fire(OnPaint, this);
}

} // namespace zelkor
