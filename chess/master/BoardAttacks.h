#pragma once
// Attack sets of the engine board as bitboards (bit s for square s, a8 = 0):
// the squares a piece on s reaches with the board occupied as given.

#include <bit>
#include <cstdint>

#include "chess/position/EngineGeometry.h"
#include "chess/core/EngineTypes.h"

namespace zelkor::engine {

inline constexpr uint64_t kFileA = 0x0101010101010101ULL;
inline constexpr uint64_t kFileH = kFileA << 7;

// Along direction d (0..7) from s up to and including the first occupied square.
inline uint64_t RayAttacks(int d, int s, uint64_t occupied) {
    const EngineGeometry& g = Geometry();
    const uint64_t ray = g.Ray[d][s];
    const uint64_t blockers = ray & occupied;
    if (!blockers) return ray;
    const int first = g.RayRunsUp[d] ? std::countr_zero(blockers) : 63 - std::countl_zero(blockers);
    return ray & ~g.Ray[d][first];
}

inline uint64_t BishopAttacks(int s, uint64_t occupied) {
    return RayAttacks(0, s, occupied) | RayAttacks(2, s, occupied) | RayAttacks(5, s, occupied) |
           RayAttacks(7, s, occupied);
}

inline uint64_t RookAttacks(int s, uint64_t occupied) {
    return RayAttacks(1, s, occupied) | RayAttacks(3, s, occupied) | RayAttacks(4, s, occupied) |
           RayAttacks(6, s, occupied);
}

// The squares the pawns of a colour attack (White's move toward a8).
inline uint64_t PawnAttacks(int color, uint64_t pawns) {
    if (color == White) return ((pawns & ~kFileA) >> 9) | ((pawns & ~kFileH) >> 7);
    return ((pawns & ~kFileA) << 7) | ((pawns & ~kFileH) << 9);
}

} // namespace zelkor::engine
