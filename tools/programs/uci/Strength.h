#pragma once
// Playing strength in Elo, for `UCI_LimitStrength` and `UCI_Elo`: the
// measured strength of each level, and the levels that play a strength.

#include <random>
#include <span>

#include "chess/play/Levels.h"

namespace zelkor {

struct TLevelStrength {
    Level Id;
    int Elo;
};

// Beginner .. Hard and Master with their measured Elo, rising (how they were measured:
// the table of `zelkor-ladder --engine` matches in docs/measurements.md).
std::span<const TLevelStrength> MeasuredStrengths();
int WeakestElo();
int StrongestElo();

// A strength between two neighbouring levels: each move is played by
// `Upper` with probability `UpperShare`, else by `Lower`, so that the mix
// scores as a player of that Elo would. An Elo outside the levels' range is
// taken as the nearest end.
struct TStrengthBlend {
    Level Lower;
    Level Upper;
    double UpperShare;  // 0..1
};
TStrengthBlend BlendForElo(int elo);

// The level of one move of the blend.
Level PickLevel(const TStrengthBlend& blend, std::mt19937_64& random);

} // namespace zelkor
