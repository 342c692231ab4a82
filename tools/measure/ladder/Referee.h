#pragma once
// TReferee: one game judged by the game's own board (TChessBoard). Every
// move passes the board before it counts; the board's events, and the
// ladder's own limits on a game's length, end the game.
//
// A TReferee owns a TChessBoard, which owns a worker thread and a window
// timer served by the main thread: make, use and destroy it on the main
// thread only. The board's engine never plays.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "chess/rules/ChessBoard.h"
#include "chess/position/EnginePosition.h"
#include "chess/core/EngineTypes.h"
#include "chess/notation/Fen.h"
#include "chess/notation/MoveText.h"

namespace zelkor::ladder {

// How a game ended.
enum class TGameEnd {
    None,              // still going
    Mate,              // the side that moved last wins
    StaleMate,
    NoMatingMaterial,
    Threefold,         // the board saw the same squares a third time
    FiftyMoves,        // too many plies without a capture or a pawn move (TGameLimits)
    MoveLimit,         // the game reached its longest length (TGameLimits)
};

// "mate", "stalemate", ...
const char* GameEndName(TGameEnd end);

// The position as a side's engine needs it.
struct TPositionView {
    BoardCells Cells{};
    bool WhiteToMove = true;
    CastleSet Castling;
    Square EnPassant = Square::None;
    // TEnginePosition::KeyOfSquares of every position of the game so far, the
    // current one included.
    std::vector<uint64_t> HistoryKeys;
    // Half moves since the last capture or pawn move.
    int HalfMoveClock = 0;

    void LoadInto(TEnginePosition& position) const { position.Load(Cells, SideOfWhite(WhiteToMove), Castling, EnPassant); }
};

// A move the board refused, with the position and the move in its text:
// the ladder stops at once.
class TFault : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};


// The ladder's own limits on a game.
struct TGameLimits {
    int FiftyMovePlies = 100;  // drawn after this many plies without a capture or pawn move
    int MaxPlies = 500;        // drawn once this many plies have been played
};

class TReferee {
public:
    explicit TReferee(TGameLimits limits = {});
    TReferee(const TReferee&) = delete;
    TReferee& operator=(const TReferee&) = delete;

    // The starting position, White to move, nothing played.
    void NewGame();
    // A new game from `position` (its clocks are not read: nothing played).
    void NewGameFrom(const FenPosition& position);

    // Plays an engine move (squares 0..63 = a8..h1). Refused, with nothing
    // changed, when the board refuses it, when the game has ended, and when
    // its promotion piece does not fit: a pawn reaching the last rank needs
    // one (1 knight .. 4 queen), any other move none. The board is given
    // that piece when it asks.
    bool Play(engine::EngineMove move);

    bool Ended() const { return end_ != TGameEnd::None; }
    TGameEnd End() const { return end_; }
    // Once ended: +1 White won, -1 Black won, 0 drawn.
    int Result() const;
    int Plies() const { return plies_; }
    // Plies since the last capture or pawn move.
    int QuietPlies() const { return quietPlies_; }

    TPositionView View() const;
    // The position as FEN, for reports.
    std::string Fen() const;

    const TChessBoard& Board() const { return board_; }

private:
    // Whether `move`'s promotion piece fits the board's position.
    bool PromotionFits(engine::EngineMove move) const;
    void AfterMove(bool pawnMoved);
    void Restart();

    const TGameLimits limits_;
    TChessBoard board_;
    // What the board's events reported during the last move.
    struct Events {
        bool Mate = false, StaleMate = false, NoMaterial = false, Threefold = false, Capture = false;
    } events_;
    TGameEnd end_ = TGameEnd::None;
    int plies_ = 0;
    int quietPlies_ = 0;
    std::vector<uint64_t> keys_;
};

} // namespace zelkor::ladder
