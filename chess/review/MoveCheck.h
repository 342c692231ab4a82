#pragma once
// The coach's check of one move as it is played: the positions before and
// after it judged at once (one worker each), by the review's measure, with
// a blunder looked at again more deeply before it is called one.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "chess/core/EngineTypes.h"
#include "chess/notation/Fen.h"
#include "chess/review/ReviewScale.h"

namespace zelkor::review {

// The nodes of each position (about 0.2 s of Master), and the deeper look's.
inline constexpr uint64_t kCheckNodes = 250'000;
inline constexpr uint64_t kCheckConfirmNodes = 600'000;

struct TMoveCheck {
    Mark Marked = Mark::None;
    TScore Before, After;  // White's side
    // At a marked move: the engine's choice and why the move was worse (may be empty).
    std::string BetterSan = {};
    std::string Why = {};
};

// Checks `move`, played after `earlier` from `start` (all legal). Nothing
// when `stop` ends it early or the move is not legal there.
std::optional<TMoveCheck> CheckMove(const FenPosition& start, const std::vector<engine::EngineMove>& earlier,
                                    engine::EngineMove move, const std::atomic<bool>* stop = nullptr);

} // namespace zelkor::review
