/*
 * Feeds `go` lines to ParseGo and checks, against a table, what it set and the notes it wrote.
 * What it set is written back as words in a fixed order. Summary names only the limits present:
 * optional fields when they hold a value, plain ones when nonzero. So each expected string lists
 * exactly what the line set, and a broken part must be noted and skipped while the rest of the
 * line still counts.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tools/programs/uci/GoCommand.h"

using namespace zelkor;

namespace {

// What a `go` line sets, written back as words for a table.
std::string Summary(const TGoCommand& go) {
    // add separates words with single spaces and puts none before the first.
    std::string s;
    const auto add = [&](const std::string& word) { s += (s.empty() ? "" : " ") + word; };
    // The order here, not the line's, fixes the output: "depth 6 nodes 123456789012 mate 3
    // movetime 250" prints depth, movetime, nodes, mate.
    if (go.Depth) add("depth=" + std::to_string(*go.Depth));
    if (go.MoveTimeMs) add("movetime=" + std::to_string(*go.MoveTimeMs));
    if (go.Nodes) add("nodes=" + std::to_string(*go.Nodes));
    if (go.Mate) add("mate=" + std::to_string(*go.Mate));
    if (go.WhiteTimeMs) add("wtime=" + std::to_string(*go.WhiteTimeMs));
    if (go.BlackTimeMs) add("btime=" + std::to_string(*go.BlackTimeMs));
    // Increments and movestogo are plain numbers, so a zero value is not printed at all.
    if (go.WhiteIncrementMs) add("winc=" + std::to_string(go.WhiteIncrementMs));
    if (go.BlackIncrementMs) add("binc=" + std::to_string(go.BlackIncrementMs));
    if (go.MovesToGo) add("movestogo=" + std::to_string(go.MovesToGo));
    if (go.Infinite) add("infinite");
    if (go.Ponder) add("ponder");
    // Perft is optional, so a bare "perft" or "perft x" still shows as set, with 0.
    if (go.Perft) add("perft=" + std::to_string(*go.Perft));
    return s;
}

struct GoCase {
    const char* Line;
    const char* Sets;
    std::vector<std::string> Notes;
};

// Lets a failing case be named by its line in the test output.
void PrintTo(const GoCase& c, std::ostream* os) { *os << '"' << c.Line << '"'; }

class GoCommandTest : public ::testing::TestWithParam<GoCase> {};

TEST_P(GoCommandTest, ReadsTheLimitsAndNotesWhatItLeavesOut) {
    const TGoCommand go = ParseGo(GetParam().Line);
    EXPECT_EQ(Summary(go), GetParam().Sets);
    EXPECT_EQ(go.Notes, GetParam().Notes);
}

// Among the cases, a negative clock is kept, 123456789012 nodes fits beyond 32 bits, and a
// twenty-digit depth is noted like a missing number.
INSTANTIATE_TEST_SUITE_P(
    Lines, GoCommandTest,
    ::testing::Values(
        GoCase{"", "", {}},
        GoCase{"wtime 300000 btime 299000 winc 2000 binc 2000",
               "wtime=300000 btime=299000 winc=2000 binc=2000", {}},
        GoCase{" \twtime 1000\r btime 1000 movestogo 5 ", "wtime=1000 btime=1000 movestogo=5", {}},
        // A GUI whose clock ran out may send a negative time.
        GoCase{"wtime -20 btime 500", "wtime=-20 btime=500", {}},
        GoCase{"depth 6 nodes 123456789012 mate 3 movetime 250", "depth=6 movetime=250 nodes=123456789012 mate=3", {}},
        GoCase{"infinite", "infinite", {}},
        GoCase{"ponder wtime 100 btime 100", "wtime=100 btime=100 ponder", {}},
        GoCase{"perft 4", "perft=4", {}},
        GoCase{"perft", "perft=0", {}},
        GoCase{"perft x", "perft=0", {}},
        // Broken input: the bad part is noted and left out, the rest counts.
        GoCase{"depth", "", {"go: depth needs a number; left out"}},
        GoCase{"depth x wtime 10", "wtime=10", {"go: depth needs a number; left out"}},
        GoCase{"depth wtime 10", "wtime=10", {"go: depth needs a number; left out"}},
        GoCase{"depth 99999999999999999999 btime 5", "btime=5", {"go: depth needs a number; left out"}},
        GoCase{"nodes -5", "", {"go: nodes needs a number; left out"}},
        GoCase{"fast depth 2", "depth=2", {"go: unknown word 'fast' left out"}},
        GoCase{"searchmoves e2e4 d2d4 depth 3", "depth=3", {"searchmoves is not supported; every move is searched"}},
        // A huge depth is kept within reach; the search clamps it further.
        GoCase{"depth 999999999999", "depth=1000000000", {}}));

} // namespace
