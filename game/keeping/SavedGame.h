#pragma once
// The game in progress as a PGN file of its own: the game as any chess
// program reads it, with tags of ours for what the game needs to go on
// (the player's side, the level, the rules, the clocks and the clocks of
// each turn, for taking moves back).

#include <string>
#include <string_view>
#include <vector>

#include "chess/notation/Pgn.h"
#include "chess/rules/ChessBoard.h"
#include "game/logic/Records.h"

namespace zelkor::game {

struct TSavedGame {
    TPgnGame Game;                // the seven tags, the start, the moves, the result; none of ours
    Side Player = Side::White;
    int Difficulty = 2;
    int DepthChoice = 0;
    OnOff FullRules = OnOff::Off;
    int WhiteSeconds = 0, BlackSeconds = 0;
    std::vector<TSceneState::TTurnClocks> TurnClocks;

    // A game that has ended (its result is not "*").
    bool Ended() const { return Game.Result != "*"; }
};

// The game on the board with the scene's side, level, rules and clocks.
std::string WriteSavedGame(const TChessBoard& board, const TSceneState& state, std::string_view date);
// ... from the board's moves and position as taken from it.
std::string WriteSavedGame(const std::vector<TPlayedMove>& played, const TBoardState& current, const TSceneState& state,
                           std::string_view date);

// Reads a saved game; false, with the reason, when the text is not one
// (not PGN, a move the rules refuse, none of our tags, or tags of ours
// with values the game cannot take): `out` is then unchanged.
bool ReadSavedGame(std::string_view text, TSavedGame& out, std::string& why);

// The game as it goes into the finished games: the PGN of its own tags
// alone, ending with a blank line.
std::string FinishedGameRecord(const TPgnGame& game);

} // namespace zelkor::game
