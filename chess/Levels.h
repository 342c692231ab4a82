#pragma once
// The levels of play, from the gentlest to the strongest. Easy, Medium and
// Hard are the plain searches of 3, 5 and 7 plies; Beginner and Novice look
// less far and now and then misjudge a move as a person does: a look at
// where a move lands without the replies, or a near-best move taken for the
// best. They never pick a move at random.

#include <cstdint>
#include <optional>
#include <random>
#include <span>
#include <string_view>

#include "chess/ChessEngine.h"
#include "chess/Gentleness.h"

namespace zelkor {

enum class Level { Beginner, Novice, Easy, Medium, Hard };

struct TLevelInfo {
    Level Id;
    std::string_view Name;
    int Depth;                          // how many plies it looks ahead
    std::optional<TGentleness> Gentle;  // set for a gentle level
};

// Beginner .. Hard, in that order.
std::span<const TLevelInfo> AllLevels();
const TLevelInfo& LevelInfo(Level level);
// The level of a name as AllLevels gives it, compared without case.
std::optional<Level> LevelNamed(std::string_view name);

// The move a gentle level plays in the position loaded into `engine`
// (From == To when there is no legal move).
engine::EngineMove ChooseGentleMove(TChessEngine& engine, const TGentleness& gentle, std::mt19937_64& random);

// The move a level plays in the position loaded into `engine`: the plain
// search of its depth, or the gentle choice. `stop` ends a plain search
// early, as for Think.
engine::EngineMove ChooseLevelMove(TChessEngine& engine, Level level, std::mt19937_64& random,
                                   const std::atomic<bool>* stop = nullptr);

} // namespace zelkor
