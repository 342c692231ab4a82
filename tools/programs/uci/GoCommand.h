#pragma once
// The words of a `go` command: what the search is limited by.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelkor {

struct TGoCommand {
    std::optional<int> Depth;
    std::optional<int> MoveTimeMs;
    std::optional<uint64_t> Nodes;
    std::optional<int> Mate;  // moves
    // The clock: each side's remaining time and increment, and the moves to
    // the next control (0 for none).
    std::optional<int64_t> WhiteTimeMs;
    std::optional<int64_t> BlackTimeMs;
    int64_t WhiteIncrementMs = 0;
    int64_t BlackIncrementMs = 0;
    int MovesToGo = 0;
    bool Infinite = false;
    bool Ponder = false;
    // `go perft`: the depth, or 0 when it came without a usable one.
    std::optional<int> Perft;
    // What the command held that was not understood or is not used, one
    // line each for the GUI to see.
    std::vector<std::string> Notes;

    // Whether anything but `depth` limits the search (a clock, a time, a
    // node count or a mate to find).
    bool HasLimits() const { return WhiteTimeMs || BlackTimeMs || MoveTimeMs || Nodes || Mate; }
};

// Reads the words after `go`. A limit without a number it accepts is noted
// and left out; the rest of the command still counts.
TGoCommand ParseGo(std::string_view args);

} // namespace zelkor
