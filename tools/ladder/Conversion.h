#pragma once
// Mating a bare king: king and queen, and king and rook, against a lone
// king from a set of starts, the stronger side at a level, the lone king
// defended at Easy, every move checked by the board.

#include <optional>
#include <span>
#include <string_view>

#include "chess/Levels.h"

namespace zelkor::ladder {

struct TConversionStart {
    std::string_view Fen;       // White, the stronger side, to move
    std::string_view Material;  // "KQK" or "KRK"
};

std::span<const TConversionStart> ConversionStarts();

// The plies White at `level` needs to mate from `start` (both sides with
// full rules when `fullRules`); nothing when the game ended otherwise or
// was not over within the fifty-move limit. Throws TFault when the board
// refuses a move.
std::optional<int> PliesToMate(const TConversionStart& start, Level level, bool fullRules);

// Every start at every level, with and without full rules, as a Markdown
// table of how many were mated and in how many plies; written to stdout.
void PrintConversionTable();

} // namespace zelkor::ladder
