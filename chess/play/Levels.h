#pragma once
// The levels of play, from the gentlest to the strongest. Easy, Medium and
// Hard are the plain searches of 3, 5 and 7 plies; Beginner and Novice look
// less far and now and then misjudge a move as a person does: a look at
// where a move lands without the replies, or a near-best move taken for the
// best. They never pick a move at random. Master is a search of its own
// (MasterSearch.h) that thinks for a time rather than to a depth.
// MoveChooser.h plays each level's way.

#include <optional>
#include <span>
#include <string_view>

#include "chess/core/Gentleness.h"

namespace zelkor {

enum class Level { Beginner, Novice, Easy, Medium, Hard, Master };

struct TLevelInfo {
    Level Id;
    std::string_view Name;
    int Depth;                          // how many plies it looks ahead
    std::optional<TGentleness> Gentle;  // set for a gentle level
    int MoveMs = 0;                     // > 0: the Master search, at most this long a move
};

// Beginner .. Hard, in that order: the levels that search to a depth.
std::span<const TLevelInfo> AllLevels();
// The same and Master after them.
std::span<const TLevelInfo> EveryLevel();
const TLevelInfo& LevelInfo(Level level);
// The level of a name as EveryLevel gives it, compared without case.
std::optional<Level> LevelNamed(std::string_view name);

} // namespace zelkor
