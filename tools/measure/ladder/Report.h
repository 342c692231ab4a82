#pragma once
// The ladder's tables, in Markdown.

#include <string>
#include <vector>

#include "tools/measure/ladder/LadderRunner.h"
#include "tools/measure/ladder/Options.h"
#include "tools/measure/ladder/Statistics.h"

namespace zelkor::ladder {

// "+123", "-45", "+0"; "+inf" and "-inf" for the infinities.
std::string FormatElo(double elo);

// "[-12, +45]" for a finite interval; an interval open at one end is
// written as the bound it gives: "> +277" or "< -277"; open at both ends,
// "unbounded".
std::string FormatInterval(const TEloEstimate& estimate);

// | pairing | games | wins | draws | losses | score | Elo difference | 95% interval |
// one row per pairing, from the first-named side's view. `tallies` is
// parallel to `pairings`.
std::string ScoreTable(const std::vector<TPairing>& pairings, const std::vector<TScoreTally>& tallies);

// | side | moves | median ms | max ms |, one row per side that moved.
std::string MoveTimeTable(const std::vector<TMoveTimes>& times);

} // namespace zelkor::ladder
