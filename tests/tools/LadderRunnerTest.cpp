// The ladder's games: colours and scores from the first-named side's view,
// games that do not depend on the number of jobs, move times per side, and
// a refused move that stops the run.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "tools/measure/ladder/LadderRunner.h"

namespace zelkor::ladder {
namespace {

using engine::EngineMove;

// The engine's square 0..63 (a8..h1) of "e2".
uint8_t Sq(const char* name) { return static_cast<uint8_t>(SquareIndex(SquareFromName(name)) - 1); }

bool WhitePawnOn(const TEnginePosition& e, const char* name) {
    return e.PieceAt(Sq(name)) == engine::Pawn && e.ColorAt(Sq(name)) == engine::White;
}

bool BlackPawnOn(const TEnginePosition& e, const char* name) {
    return e.PieceAt(Sq(name)) == engine::Pawn && e.ColorAt(Sq(name)) == engine::Black;
}

// White walks into the fool's mate, whoever plays it: f3, g4; Black
// answers e5, Qh4 mate.
EngineMove FoolsMate(const TContestant&, TMoveChooser& chooser, int, const std::atomic<bool>*) {
    const TEnginePosition& e = chooser.Position();
    if (e.Mover() == engine::White)
        return WhitePawnOn(e, "f2") ? EngineMove{Sq("f2"), Sq("f3"), 0, 0} : EngineMove{Sq("g2"), Sq("g4"), 0, 0};
    return BlackPawnOn(e, "e7") ? EngineMove{Sq("e7"), Sq("e5"), 0, 0} : EngineMove{Sq("d8"), Sq("h4"), 0, 0};
}

TLadderOptions Options(std::vector<TPairing> pairings, int games, int jobs) {
    TLadderOptions options;
    options.Pairings = std::move(pairings);
    options.Games = games;
    options.Jobs = jobs;
    options.Seed = 5;
    return options;
}

TEST(LadderRunner, ColoursAlternateAndScoresAreTheFirstSidesView) {
    // No opening moves: the games start from the starting position.
    const TLadderOptions options = Options({{TContestant{Level::Easy}, TContestant{}}}, 4, 2);
    TRunHooks hooks;
    hooks.PickMove = FoolsMate;
    std::vector<int> pairingsEnded;
    hooks.OnPairingEnd = [&](int pairing, const TScoreTally&) { pairingsEnded.push_back(pairing); };
    const TLadderResults results = RunLadder(options, std::vector<TOpening>(2), hooks);

    ASSERT_EQ(results.Games.size(), 4u);
    for (const TGameRecord& game : results.Games) {
        EXPECT_EQ(game.FirstIsWhite, game.Number % 2 == 0);
        EXPECT_EQ(game.Opening, game.Number / 2);
        EXPECT_EQ(game.End, TGameEnd::Mate);
        EXPECT_EQ(game.Plies, 4);
        // Black mates: the first-named side wins exactly when it has Black.
        EXPECT_EQ(game.FirstResult, game.FirstIsWhite ? -1 : 1);
    }
    ASSERT_EQ(results.Tallies.size(), 1u);
    EXPECT_EQ(results.Tallies[0].Wins, 2);
    EXPECT_EQ(results.Tallies[0].Losses, 2);
    EXPECT_EQ(results.Tallies[0].Draws, 0);
    EXPECT_EQ(pairingsEnded, std::vector<int>{0});
}

TEST(LadderRunner, EachColourOfAGameIsPlayedByItsSide) {
    const TLadderOptions options = Options({{TContestant{Level::Novice}, TContestant{Level::Beginner}}}, 2, 1);
    std::mutex mutex;
    std::vector<std::string> moved;  // "Novice w", ... in move order (one job)
    TRunHooks hooks;
    hooks.PickMove = [&](const TContestant& side, TMoveChooser& c, int limitMs, const std::atomic<bool>* s) {
        std::lock_guard lock(mutex);
        moved.push_back(std::string(side.Name()) + (c.Position().Mover() == engine::White ? " w" : " b"));
        return FoolsMate(side, c, limitMs, s);
    };
    RunLadder(options, std::vector<TOpening>(1), hooks);
    EXPECT_EQ(moved, (std::vector<std::string>{"Novice w", "Beginner b", "Novice w", "Beginner b", "Beginner w",
                                               "Novice b", "Beginner w", "Novice b"}));
}

TEST(LadderRunner, GamesDoNotDependOnTheNumberOfJobsOrWhereTheRunBegins) {
    const std::vector<TPairing> pairings{{TContestant{Level::Beginner}, TContestant{}},
                                         {TContestant{Level::Novice}, TContestant{Level::Beginner}}};
    const std::vector<TOpening> openings = MakeOpenings(5, 2);
    const TLadderResults one = RunLadder(Options(pairings, 4, 1), openings);
    const TLadderResults three = RunLadder(Options(pairings, 4, 3), openings);
    ASSERT_EQ(one.Games.size(), 8u);
    ASSERT_EQ(three.Games.size(), 8u);
    int plies = 0;
    for (size_t i = 0; i < one.Games.size(); ++i) {
        EXPECT_NE(one.Games[i].End, TGameEnd::None);
        EXPECT_EQ(one.Games[i].End, three.Games[i].End) << i;
        EXPECT_EQ(one.Games[i].FirstResult, three.Games[i].FirstResult) << i;
        EXPECT_EQ(one.Games[i].Plies, three.Games[i].Plies) << i;
        plies += one.Games[i].Plies - 8;  // the openings' plies are nobody's moves
    }
    // A run from the third game plays the same games 3 and 4 of each pairing,
    // and its tallies count only them.
    TLadderOptions later = Options(pairings, 4, 2);
    later.FirstGame = 2;
    std::vector<int> pairingsEnded;
    TRunHooks hooks;
    hooks.OnPairingEnd = [&](int pairing, const TScoreTally& tally) {
        pairingsEnded.push_back(pairing);
        EXPECT_EQ(tally.Games(), 2);
    };
    const TLadderResults rest = RunLadder(later, openings, hooks);
    ASSERT_EQ(rest.Games.size(), 4u);
    for (const TGameRecord& game : rest.Games) {
        const TGameRecord& same = one.Games[static_cast<size_t>(game.Pairing * 4 + game.Number)];
        EXPECT_GE(game.Number, 2);
        EXPECT_EQ(game.End, same.End) << game.Pairing << " " << game.Number;
        EXPECT_EQ(game.FirstResult, same.FirstResult) << game.Pairing << " " << game.Number;
        EXPECT_EQ(game.Plies, same.Plies) << game.Pairing << " " << game.Number;
    }
    EXPECT_EQ(pairingsEnded.size(), 2u);
    // Times are kept per side, weakest first, for every move a side made.
    ASSERT_EQ(one.MoveTimes.size(), 3u);
    EXPECT_TRUE(one.MoveTimes[0].Side.IsRandom());
    EXPECT_EQ(one.MoveTimes[1].Side.GetLevel(), Level::Beginner);
    EXPECT_EQ(one.MoveTimes[2].Side.GetLevel(), Level::Novice);
    size_t timed = 0;
    for (const TMoveTimes& t : one.MoveTimes) timed += t.Seconds.size();
    EXPECT_EQ(timed, static_cast<size_t>(plies));
}

TEST(LadderRunner, ARefusedMoveStopsTheRunWithThePositionAndTheMove) {
    const TLadderOptions options = Options({{TContestant{Level::Easy}, TContestant{Level::Novice}}}, 6, 3);
    TRunHooks hooks;
    hooks.PickMove = [](const TContestant& side, TMoveChooser& c, int limitMs, const std::atomic<bool>* s) {
        // Novice's moves as Black: a pawn three squares forward.
        if (side.GetLevel() == Level::Novice && c.Position().Mover() == engine::Black)
            return EngineMove{Sq("a7"), Sq("a4"), 0, 0};
        return side.ChooseMove(c, limitMs, s);
    };
    try {
        RunLadder(options, std::vector<TOpening>(3), hooks);
        FAIL() << "the refused move went unnoticed";
    } catch (const TFault& fault) {
        const std::string text = fault.what();
        EXPECT_NE(text.find("a7a4"), std::string::npos) << text;
        EXPECT_NE(text.find("Novice (Black)"), std::string::npos) << text;
        EXPECT_NE(text.find(" b KQkq"), std::string::npos) << text;  // the position, Black to move
    }
}

TEST(LadderRunner, ARefusedOpeningMoveIsAFaultToo) {
    const TLadderOptions options = Options({{TContestant{Level::Beginner}, TContestant{}}}, 2, 1);
    const std::vector<TOpening> openings{{EngineMove{Sq("e2"), Sq("e5"), 0, 0}}};
    EXPECT_THROW(RunLadder(options, openings), TFault);
}

} // namespace
} // namespace zelkor::ladder
