#pragma once
// The openings the games start from: short, random but sensible, and about
// level. Each is played twice in a pairing, once with either colour.

#include <cstdint>
#include <vector>

#include "chess/core/EngineTypes.h"

namespace zelkor::ladder {

// Engine moves from the starting position, White first.
using TOpening = std::vector<engine::EngineMove>;

struct TOpeningRules {
    int Plies = 8;
    int Depth = 2;          // of the plain search that scores the moves
    int NearBestCp = 40;    // a move is drawn from those this close to the best
    int BalancedCp = 80;    // the final position's score must lie within this
    int MaxAttempts = 200;  // then the most level of the attempts is taken
};

// Opening k (0, 1, ...) of a run, drawn with a generator seeded by the
// run's seed and k: each ply uniformly among the legal moves whose score
// in a plain search is within NearBestCp of the best; drawn again from the
// start while the final position's score lies beyond BalancedCp either
// way. Every move is checked by the game's board on the way (TFault when
// it refuses one). The same seed and k always give the same opening.
//
// Main thread only (the board's rule).
std::vector<TOpening> MakeOpenings(uint64_t seed, int count, const TOpeningRules& rules = {});

} // namespace zelkor::ladder
