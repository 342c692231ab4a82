#pragma once
// A side in the ladder: one of the game's levels, or the random mover,
// which plays a uniformly random legal move.

#include <atomic>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "chess/play/MoveChooser.h"
#include "chess/play/Levels.h"

namespace zelkor::ladder {

class TContestant {
public:
    // The random mover.
    TContestant() = default;
    explicit TContestant(Level level) : level_(level) {}

    // A level's name (compared without case) or "Random"; nothing for any
    // other name.
    static std::optional<TContestant> Named(std::string_view name);

    bool IsRandom() const { return !level_; }
    std::optional<Level> GetLevel() const { return level_; }
    // "Random" or the level's name as AllLevels gives it.
    std::string_view Name() const;
    // 0 for the random mover, then the levels from Beginner up: an order
    // from the weakest.
    int Rank() const { return level_ ? static_cast<int>(*level_) + 1 : 0; }

    // The move this side plays in the position loaded into `chooser`
    // (From == To when there is no legal move), as the game plays its
    // level. `limitMs` (> 0) is a deadline for a plain search; `stop` ends a
    // search early.
    engine::EngineMove ChooseMove(TMoveChooser& chooser, int limitMs, const std::atomic<bool>* stop) const;

    friend bool operator==(const TContestant&, const TContestant&) = default;

private:
    std::optional<Level> level_;
};

// A uniformly random legal move of `position`, judged with `engine` (From
// == To when there is none). Each promotion piece counts as a move.
engine::EngineMove RandomLegalMove(TChessEngine& engine, TEnginePosition& position, std::mt19937_64& random);

} // namespace zelkor::ladder
