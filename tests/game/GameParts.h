#pragma once
// The scene's state with the board, the clock and the game logic that joins
// them, as the game wires them, with the default options. The engine is
// stopped before they go.

#include <string_view>

#include "chess/rules/ChessBoard.h"
#include "chess/core/Square.h"
#include "game/logic/GameFlow.h"
#include "game/logic/Records.h"
#include "platform/WindowTimer.h"

namespace zelkor::game {

// A square's number on the board ("e2" is 53).
inline int N(std::string_view name) { return SquareIndex(SquareFromName(name)); }

struct TGameParts {
    TGameParts() { SetDefaultOptions(s); }
    ~TGameParts() { board.StopThinking(); }
    TGameParts(const TGameParts&) = delete;
    TGameParts& operator=(const TGameParts&) = delete;

    // A new game in which the engine stays out: both sides are played by hand.
    void NewGameWithoutEngine() {
        flow.ResetGame();
        board.SetComputerPlaysBlack(false);
        board.SetComputerPlaysWhite(false);
    }

    TSceneState s;
    TChessBoard board;
    TWindowTimer clock;
    TGameFlow flow{s, board, clock};
};

} // namespace zelkor::game
