#pragma once
// Games between two engines run as child processes (each speaking UCI or
// xboard), under a chess clock that the match keeps itself: each side's
// time runs from the command that asks it for a move (`go`, or the
// opponent's move) until its move arrives. A side whose time runs out loses
// on time; a move the board refuses loses the game, and so does a
// resignation or a failure to keep to the protocol. Every move is judged by
// the game's board. Several games are played at once, all from
// the calling thread (the board's rule: the main thread).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/measure/ladder/EngineSide.h"
#include "tools/measure/ladder/Openings.h"
#include "tools/measure/ladder/Statistics.h"

namespace zelkor::ladder {

struct TEnginePlayer {
    std::string Name;     // in the tables
    std::string Command;  // run by /bin/sh -c
    // setoption name N value V (xboard: option N=V), in order
    std::vector<std::pair<std::string, std::string>> Options;
    // Set for the side whose time use is checked against its budget: the
    // overhead it was given (its `Move Overhead`).
    std::optional<int64_t> CheckedOverheadMs;
    TEngineProtocol Protocol = TEngineProtocol::Uci;
};

struct TMatchSettings {
    int64_t ClockMs = 60000;  // each side's time at the start
    int64_t IncrementMs = 0;  // added after each move
    int Games = 2;            // even: each opening with both colours
    int FirstGame = 0;        // games before this one are left out (a cut-off run can be finished)
    int Jobs = 1;             // games at once
    // A side that has not answered this long after its time ran out is
    // taken to hang: it loses on time and its engine is ended.
    int64_t HangGraceMs = 5000;
};

// How one game ended.
enum class TMatchEnd { Board, Time, IllegalMove, Resigned, EngineFailed };

struct TMatchGame {
    int Number = 0;
    bool FirstIsWhite = true;
    TMatchEnd End = TMatchEnd::Board;
    std::string Reason;   // "mate", "threefold position", "time", ...
    int FirstResult = 0;  // +1 the first side won, -1 lost, 0 drawn
    int Plies = 0;
    std::string Moves;    // the game's moves from the start, in coordinates
};

// One side's figures over the match.
struct TSideFigures {
    std::vector<double> MoveMs;       // every move's time (the opening not included)
    std::vector<double> BudgetShare;  // time used / the move's budget (checked side only)
    int OverLimit = 0;                // moves that took longer than their limit plus the overhead
    int TimeLosses = 0;
    int IllegalMoves = 0;
    double LeastTimeLeftMs = 0;       // the least time it had left after a move
};

struct TMatchResult {
    TScoreTally Tally;        // the first side's view
    TSideFigures Sides[2];    // first, second
    std::vector<TMatchGame> Games;
};

// Plays settings.Games games from the openings (game n from openings[n/2],
// the first side with White for even n). `onGameEnd` hears of each game.
// Throws std::runtime_error when an engine cannot be started or does not
// answer `uci`/`isready` (xboard: ends or never finishes its features).
TMatchResult PlayMatch(const TEnginePlayer& first, const TEnginePlayer& second, const TMatchSettings& settings,
                       const std::vector<TOpening>& openings,
                       const std::function<void(const TMatchGame&)>& onGameEnd = {});

// The match's table in Markdown: result, Elo (and, given the opponent's
// Elo, the first side's), time losses and the time per move of each side.
std::string MatchReport(const TEnginePlayer& first, const TEnginePlayer& second, const TMatchSettings& settings,
                        const TMatchResult& result, std::optional<int> secondElo);

} // namespace zelkor::ladder
