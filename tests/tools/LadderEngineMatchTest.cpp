// Matches against engines run as child processes, under the ladder's own
// clock: zelkor-uci against itself, and small stand-in engines written in
// the shell that are slow, silent or play a move the board refuses.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tests/support/BuildPaths.h"
#include "tools/measure/ladder/EngineMatch.h"

namespace zelkor::ladder {
namespace {

// A shell engine that answers the handshake and every `go` with `reply`,
// after `delay` seconds.
TEnginePlayer ShellEngine(const std::string& name, const std::string& delay, const std::string& reply) {
    return TEnginePlayer{name,
                         "while read -r line; do case \"$line\" in uci) echo uciok;; isready) echo readyok;; go*) "
                         "sleep " + delay + "; echo '" + reply + "';; quit) exit 0;; esac; done",
                         {},
                         std::nullopt};
}

TEnginePlayer Ours(const std::string& level) {
    return TEnginePlayer{level, ZELKOR_UCI_TOOL, {{"Level", level}}, 30};
}

struct EngineMatchTest : ::testing::Test {
    std::vector<TOpening> openings = MakeOpenings(5, 2);
};

TEST_F(EngineMatchTest, ZelkorUciPlaysWholeGamesWithinItsClock) {
    TMatchSettings settings;
    settings.ClockMs = 20000;
    settings.IncrementMs = 200;
    settings.Games = 4;
    settings.Jobs = 2;
    int heard = 0;
    const TMatchResult result = PlayMatch(Ours("Easy"), Ours("Beginner"), settings, openings,
                                          [&](const TMatchGame&) { ++heard; });
    EXPECT_EQ(heard, 4);
    ASSERT_EQ(result.Games.size(), 4u);
    EXPECT_EQ(result.Tally.Games(), 4);
    for (int n = 0; n < 4; ++n) {
        const TMatchGame& game = result.Games[static_cast<size_t>(n)];
        EXPECT_EQ(game.Number, n);
        EXPECT_EQ(game.FirstIsWhite, n % 2 == 0);
        EXPECT_EQ(game.End, TMatchEnd::Board) << game.Reason << ": " << game.Moves;
        EXPECT_GT(game.Plies, 8);
    }
    for (const TSideFigures& side : result.Sides) {
        EXPECT_EQ(side.TimeLosses, 0);
        EXPECT_EQ(side.IllegalMoves, 0);
        EXPECT_FALSE(side.MoveMs.empty());
        EXPECT_EQ(side.BudgetShare.size(), side.MoveMs.size());
        EXPECT_GT(side.LeastTimeLeftMs, 0);
    }
    const std::string report = MatchReport(Ours("Easy"), Ours("Beginner"), settings, result, 1000);
    EXPECT_NE(report.find("| Easy - Beginner | 20 s + 0.2 s | 4 |"), std::string::npos) << report;
    EXPECT_NE(report.find("Elo of Easy"), std::string::npos) << report;
    EXPECT_NE(report.find("losses on time"), std::string::npos) << report;
}

struct FaultCase {
    const char* Name;
    const char* Delay;
    const char* Reply;
    TMatchEnd End;
    const char* Reason;
    int64_t HangGraceMs = 5000;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.Name; }

class EngineFaultTest : public EngineMatchTest, public ::testing::WithParamInterface<FaultCase> {};

// Whatever the stand-in does wrong costs it the game, both colours, and is
// counted against it; its opponent is not blamed.
TEST_P(EngineFaultTest, CostsTheGame) {
    const FaultCase& c = GetParam();
    // Time enough for our side's one move (a sanitizer build on a busy
    // machine takes a second to start), while the slow stand-in is slower.
    TMatchSettings settings;
    settings.ClockMs = 3000;
    settings.Games = 2;
    settings.Jobs = 2;
    settings.HangGraceMs = c.HangGraceMs;
    const TMatchResult result =
        PlayMatch(Ours("Beginner"), ShellEngine("stand-in", c.Delay, c.Reply), settings, openings);
    EXPECT_EQ(result.Tally.Wins, 2);
    for (const TMatchGame& game : result.Games) {
        EXPECT_EQ(game.End, c.End);
        EXPECT_EQ(game.Reason, c.Reason);
    }
    EXPECT_EQ(result.Sides[0].TimeLosses + result.Sides[0].IllegalMoves, 0);
    EXPECT_EQ(result.Sides[1].TimeLosses + result.Sides[1].IllegalMoves, 2);
}

INSTANTIATE_TEST_SUITE_P(
    StandIns, EngineFaultTest,
    ::testing::Values(FaultCase{"Slow", "4", "bestmove a7a6", TMatchEnd::Time, "time"},
                      FaultCase{"Silent", "30", "", TMatchEnd::Time, "time (no answer)", 300},
                      FaultCase{"Illegal", "0", "bestmove a1a1", TMatchEnd::IllegalMove, "illegal move a1a1"},
                      FaultCase{"Garbled", "0", "bestmove e9e4x", TMatchEnd::IllegalMove, "illegal move e9e4x"}),
    [](const ::testing::TestParamInfo<FaultCase>& p) { return std::string(p.param.Name); });

TEST_F(EngineMatchTest, AnEngineThatDoesNotSpeakUciIsNamed) {
    TMatchSettings settings;
    try {
        PlayMatch(Ours("Easy"), TEnginePlayer{"mute", "exit 3", {}, std::nullopt}, settings, openings);
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("mute (exit 3) did not answer uci"), std::string::npos)
            << error.what();
    }
}

} // namespace
} // namespace zelkor::ladder
