#pragma once
// What a search is given to stop by, and what it reports after each
// iteration: the same for the levels' search and for Master's.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

#include "chess/core/EngineTypes.h"

namespace zelkor {

struct TSearchLimits {
    using TimePoint = std::chrono::steady_clock::time_point;

    // The deepest iteration the search begins.
    int Depth = 1;
    // Once this many nodes are searched the search ends with its last whole
    // iteration's move (0: no limit).
    uint64_t Nodes = 0;
    // A search that reaches the deadline ends and plays the move of the
    // last iteration it finished (the first always finishes).
    std::optional<TimePoint> Deadline;
    // No iteration after the first begins at or after this point: one that
    // begins late would mostly be cut off by the deadline and thrown away.
    std::optional<TimePoint> IterationDeadline;
    // Ends the search early once set (its result is then not to be played).
    const std::atomic<bool>* Stop = nullptr;
};

// What a search reports after each finished iteration.
struct SearchIteration {
    int Depth = 0;
    int SelDepth = 0;  // the deepest ply this iteration reached, captures and extensions included
    int Score = 0;
    uint64_t Nodes = 0;  // since the search began
    const engine::EngineMove* Pv = nullptr;
    int PvLength = 0;
};

} // namespace zelkor
