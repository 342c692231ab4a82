// The board's state, its properties and the operations that set up a game.

#include "chess/rules/ChessBoard.h"
#include "chess/rules/EngineLink.h"

#include <algorithm>

namespace zelkor {

// ResetBoard runs before engine_ is made, so the engine link is built from a board already in the
// starting position.
TChessBoard::TChessBoard() : view_(std::make_unique<TChessBoardView>()) {
    ResetBoard();
    engine_ = std::make_unique<TEngineLink>(*this);
}

// Cell 0 is skipped, leaving the 64 characters A8..H1.
std::string TChessBoard::Position() const { return std::string(board_.begin() + 1, board_.end()); }

void TChessBoard::SetPosition(std::string_view text) {
    StopThinking();
    board_.fill(Blank);
    // At most 64 characters are read, stopping at a NUL; anything outside the piece alphabet
    // leaves its square blank.
    const size_t count = std::min<size_t>(text.size(), 64);
    for (size_t i = 0; i < count && text[i] != '\0'; ++i)
        if (IsPieceAlphabet(text[i])) board_[i + 1] = text[i];

    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return ToLowerLetter(c); });
    // The keyword must be the whole text; the copy overwrites any letters the loop placed from the
    // keyword itself.
    if (lower == "init" || lower == "newgame") std::copy(InitialPosition.begin(), InitialPosition.end(), board_.begin() + 1);
    SetUpChanged();
    Paint();
}

void TChessBoard::SetWhiteToMove(bool value) {
    StopThinking();
    whiteToMove_ = value;
    // SetUpChanged empties the take-back list and bumps the position version.
    SetUpChanged();
}

void TChessBoard::SetCastlingAllowed(CastleSet value) {
    castlingAllowed_ = value;
    SetUpChanged();
    // Unlike the other setters, this one does not stop the engine; it wakes an idle one instead.
    WakeIdleEngine();
}

void TChessBoard::SetEnPassant(Square value) {
    const int v = SquareIndex(value);
    const bool accepted = (v >= SquareIndex(Square::A6) && v <= SquareIndex(Square::H6)) ||
                          (v >= SquareIndex(Square::A3) && v <= SquareIndex(Square::H3));
    // Any other value, None included, is ignored without stopping the engine.
    if (!accepted) return;
    StopThinking();
    enPassant_ = value;
    SetUpChanged();
}

void TChessBoard::SetSquare(Square sq, char piece) {
    if (!IsBoardSquare(sq)) return;
    // Only the cell changes: there is no engine stop, no version bump and no repaint.
    board_[SquareIndex(sq)] = piece;
}

void TChessBoard::NewGame() {
    ResetBoard();
    Paint();
}

void TChessBoard::ResetBoard() {
    StopThinking();
    board_.fill(Blank);
    std::copy(InitialPosition.begin(), InitialPosition.end(), board_.begin() + 1);
    whiteToMove_ = true;
    currentMove_ = 1;
    enPassant_ = Square::None;
    castlingAllowed_ = AllCastling;
    history_.Reset();
    SetUpChanged();
}

// For example, 0 becomes 1 and 12 becomes 8.
void TChessBoard::SetSearchDepth(int value) { searchDepth_ = std::clamp(value, 1, 8); }

void TChessBoard::Paint() {
    // While loading, nothing is painted and the first paint, which starts the engine, is
    // postponed.
    if (loading_) return;
    Fire(OnPaint, this);
    view_->Paint();
    if (!painted_) {
        painted_ = true;
        // Only the first paint that gets past loading starts the engine loop.
        if (engine_) engine_->StartLoop();
    }
}

void TChessBoard::SetView(std::unique_ptr<TChessBoardView> view) {
    // A null view restores the default one, so view_ is never null.
    view_ = view ? std::move(view) : std::make_unique<TChessBoardView>();
}

} // namespace zelkor
