#pragma once
// Mating a bare king: king and queen, and king and rook, against a lone
// king from a set of starts, the stronger side at a level, the lone king
// defended at Easy, every move checked by the board.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chess/play/Levels.h"

namespace zelkor::ladder {

struct TConversionStart {
    std::string Fen;       // White, the stronger side, to move
    std::string Material;  // "KQK" or "KRK"
};

// Ten chosen starts: kings in the middle and in corners, the piece near
// and far.
const std::vector<TConversionStart>& ConversionStarts();

// `perMaterial` starts of each material with the three pieces on random
// squares, drawn from `seed`: the kings apart, Black not in check.
std::vector<TConversionStart> RandomConversionStarts(int perMaterial, uint64_t seed);

// The plies White at `level` needs to mate from `start` (both sides with
// full rules when `fullRules`); nothing when the game ended otherwise or
// was not over within the fifty-move limit. Throws TFault when the board
// refuses a move.
std::optional<int> PliesToMate(const TConversionStart& start, Level level, bool fullRules);

// The chosen starts and `randomPerMaterial` random ones of each material
// at every level, with and without full rules, as a Markdown table of how
// many were mated and in how many plies; written to stdout.
void PrintConversionTable(int randomPerMaterial, uint64_t seed);

} // namespace zelkor::ladder
