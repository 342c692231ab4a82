#pragma once
// How long a search may think about one move when it plays by a clock.
//
// A chess clock gives the side to move its remaining time, an increment
// added after each of its moves and, in a tournament control, the moves
// left until the next time is added. From these a move gets a budget (what
// the search aims to use: no new iteration begins once half of it has
// passed) and a limit (where the search stops and plays the move of its
// last whole iteration). The limit never plans more than a safe part of the
// remaining time, so a game of many moves never runs out of it.

#include <cstdint>

namespace zelkor {

struct TClockState {
    int64_t RemainingMs = 0;  // the side to move's time on its clock
    int64_t IncrementMs = 0;  // added after each of its moves
    int MovesToGo = 0;        // moves until the next control; 0 for the rest of the game
};

struct TTimeBudget {
    int64_t BudgetMs = 0;  // aimed at
    int64_t LimitMs = 0;   // never passed (BudgetMs <= LimitMs)
};

// The moves a game without a control is assumed to last from here.
inline constexpr int kAssumedMovesLeft = 30;
// The most of the remaining time (after the overhead) one move may take, in
// percent: when it is the last move before a control, and otherwise.
inline constexpr int kLastMoveSharePercent = 80;
inline constexpr int kMoveSharePercent = 25;
// The limit's multiple of the budget.
inline constexpr int kLimitOverBudget = 4;

// The budget and the limit of one move. `overheadMs` is kept back from the
// remaining time for what the program around the engine loses per move
// (pipes, the GUI's own work). Negative inputs count as 0.
TTimeBudget BudgetForMove(const TClockState& clock, int64_t overheadMs);

// The budget and the limit of `go movetime`: the whole time less the overhead.
TTimeBudget BudgetForMoveTime(int64_t moveTimeMs, int64_t overheadMs);

} // namespace zelkor
