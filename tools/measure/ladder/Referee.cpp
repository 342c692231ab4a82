/*
 * Implements TReferee on top of TChessBoard: a move is played on the board, the board's event
 * handlers set flags in events_ during that move, and AfterMove turns those flags and the ladder's
 * own ply counts into the game's end. keys_ holds one key per position since the last restart, and
 * View hands it to an engine as the game's history. Restart follows every board reset so that the
 * counts, the end and the keys match the new position.
 */
#include "tools/measure/ladder/Referee.h"

#include "chess/rules/BoardAndEngine.h"
#include "chess/core/EngineSquares.h"

namespace zelkor::ladder {

namespace {

uint64_t KeyOf(const TChessBoard& board) { return TEnginePosition::KeyOfSquares(board.Position()); }

} // namespace

const char* GameEndName(TGameEnd end) {
    switch (end) {
    case TGameEnd::None: return "not ended";
    case TGameEnd::Mate: return "mate";
    case TGameEnd::StaleMate: return "stalemate";
    case TGameEnd::NoMatingMaterial: return "no mating material";
    case TGameEnd::Threefold: return "threefold position";
    case TGameEnd::FiftyMoves: return "fifty moves";
    case TGameEnd::MoveLimit: return "move limit";
    }
    // Reached only for a value outside the enum's named ones.
    return "?";
}

TReferee::TReferee(TGameLimits limits) : limits_(limits) {
    // The board's engine plays neither side (both are off from the start;
    // setting them would wake its worker for nothing), and with the board
    // kept loading, a new position does not paint it, which would start
    // that worker and its timer.
    board_.SetLoading(true);
    board_.SetAnimateMoves(false);
    // The handlers only set flags; AfterMove reads them once the board has taken the move.
    board_.OnMate = [this](TObject*, Square, Square) { events_.Mate = true; };
    board_.OnStaleMate = [this](TObject*, Square, Square) { events_.StaleMate = true; };
    board_.OnNoMatingMaterial = [this](TObject*) { events_.NoMaterial = true; };
    board_.OnThreefoldPosition = [this](TObject*) { events_.Threefold = true; };
    board_.OnDraw = [](TObject*) {};
    board_.OnCapture = [this](TObject*, Square, Square, char) { events_.Capture = true; };
    NewGame();
}

void TReferee::NewGame() {
    board_.ResetBoard();
    Restart();
}

void TReferee::NewGameFrom(const FenPosition& position) {
    ApplyFen(board_, position);
    Restart();
}

void TReferee::Restart() {
    end_ = TGameEnd::None;
    plies_ = 0;
    quietPlies_ = 0;
    // The history starts with the current position's key, so it always holds at least one key.
    keys_.assign(1, KeyOf(board_));
}

bool TReferee::PromotionFits(engine::EngineMove move) const {
    const Square from = BoardSquare(move.From);
    const Square to = BoardSquare(move.To);
    const char piece = board_.PieceAt(from);
    // A white pawn must reach rank 8 and a black pawn rank 1 to promote; such a move needs Promote
    // 1..4, and any other move needs 0.
    const bool promotes = (piece == 'P' && RankOf(to) == 8) || (piece == 'p' && RankOf(to) == 1);
    return promotes ? move.Promote >= 1 && move.Promote <= 4 : move.Promote == 0;
}

bool TReferee::Play(engine::EngineMove move) {
    // Squares are checked before PromotionFits reads the board, and every refusal here comes
    // before events_ or the board is touched.
    if (Ended() || move.From > 63 || move.To > 63 || !PromotionFits(move)) return false;
    // Read before the move, since the from-square is empty afterwards.
    const char piece = board_.PieceAt(BoardSquare(move.From));
    // Cleared so that only this move's events decide the end.
    events_ = {};
    if (!PlayEngineMove(board_, move)) return false;
    AfterMove(piece == 'P' || piece == 'p');
    return true;
}

void TReferee::AfterMove(bool pawnMoved) {
    ++plies_;
    // Reset to zero by a pawn move or a capture, otherwise one more.
    quietPlies_ = (pawnMoved || events_.Capture) ? 0 : quietPlies_ + 1;
    keys_.push_back(KeyOf(board_));
    // Earlier checks win: a mate on the ply that also reaches MaxPlies ends as Mate, and the
    // fifty-move draw is checked before the length limit.
    if (events_.Mate)
        end_ = TGameEnd::Mate;
    else if (events_.StaleMate)
        end_ = TGameEnd::StaleMate;
    else if (events_.NoMaterial)
        end_ = TGameEnd::NoMatingMaterial;
    else if (events_.Threefold)
        end_ = TGameEnd::Threefold;
    else if (quietPlies_ >= limits_.FiftyMovePlies)
        end_ = TGameEnd::FiftyMoves;
    else if (plies_ >= limits_.MaxPlies)
        end_ = TGameEnd::MoveLimit;
}

// Only mate is decisive; every other end, and a game still going, gives 0.
int TReferee::Result() const {
    if (end_ != TGameEnd::Mate) return 0;
    // The side to move is the side that was mated.
    return SideSign(Opponent(board_.ToMove()));
}

TPositionView TReferee::View() const {
    return TPositionView{board_.Cells(),     board_.WhiteToMove(), board_.CastlingAllowed(),
                         board_.EnPassant(), keys_,                board_.HalfMoveClock()};
}

std::string TReferee::Fen() const { return BoardToFen(board_); }

} // namespace zelkor::ladder
