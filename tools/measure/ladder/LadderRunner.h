#pragma once
// The games of a ladder run: every pairing plays its games from the
// openings, with both colours, several games at once. Moves are found on
// the pool's threads; every move is judged by a board on the calling
// thread, which must be the main thread.

#include <functional>
#include <vector>

#include "tools/measure/ladder/MovePool.h"
#include "tools/measure/ladder/Openings.h"
#include "tools/measure/ladder/Options.h"
#include "tools/measure/ladder/Referee.h"
#include "tools/measure/ladder/Statistics.h"

namespace zelkor::ladder {

struct TGameRecord {
    int Pairing = 0;           // index into the options' pairings
    int Number = 0;            // 0 .. Games-1 within the pairing
    int Opening = 0;           // Number / 2
    bool FirstIsWhite = true;  // even numbers: the first-named side has White
    TGameEnd End = TGameEnd::None;
    int FirstResult = 0;       // +1 the first-named side won, -1 it lost, 0 drawn
    int Plies = 0;             // the opening's included
};

// Every move time of one side, in seconds.
struct TMoveTimes {
    TContestant Side;
    std::vector<double> Seconds;
};

struct TLadderResults {
    std::vector<TScoreTally> Tallies;    // per pairing, the first-named side's view
    std::vector<TGameRecord> Games;      // pairing by pairing, in game number order
    std::vector<TMoveTimes> MoveTimes;   // the sides that moved, weakest first; openings not included
};

struct TRunHooks {
    // Finds the moves; empty: TContestant::ChooseMove.
    TPickMove PickMove;
    // After each game, and after the last game of each pairing.
    std::function<void(const TGameRecord& game)> OnGameEnd;
    std::function<void(int pairing, const TScoreTally& tally)> OnPairingEnd;
};

// Plays games options.FirstGame .. options.Games-1 of each pairing (all of
// them by default): game n starts from
// openings[n / 2] (openings.size() must be at least options.Games / 2), the
// first-named side with White for even n. Each side of a game has a new
// engine and a generator seeded by the run's seed, the game and its
// colour, so a run's games do not depend on options.Jobs.
//
// Throws TFault, after the pool's threads have stopped, when the board
// refuses a move (the opening's or a side's).
TLadderResults RunLadder(const TLadderOptions& options, const std::vector<TOpening>& openings,
                         const TRunHooks& hooks = {});

} // namespace zelkor::ladder
