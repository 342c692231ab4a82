// The ladder's command line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/measure/ladder/Options.h"

namespace zelkor::ladder {
namespace {

// Wraps ParseOptions so that a test can ignore the reason. The reason is copied out only when a
// string is given, and an empty result means the arguments were refused.
std::optional<TLadderOptions> Parse(std::vector<std::string_view> args, std::string* error = nullptr) {
    std::string why;
    auto options = ParseOptions(args, why);
    if (error) *error = why;
    return options;
}

// Reduces the pairings to their names in order, so a whole ladder can be compared in one
// expectation.
std::vector<std::string> Names(const std::vector<TPairing>& pairings) {
    std::vector<std::string> names;
    for (const TPairing& p : pairings) names.push_back(p.Name());
    return names;
}

TEST(LadderOptions, WithoutArgumentsTheLadderClimbsFromTheRandomMover) {
    const auto options = Parse({});
    ASSERT_TRUE(options);
    // With no arguments the ladder has five pairings, each level against the one below it,
    // beginning with Beginner against the random mover. The random mover is the second side of the
    // first pairing, which the next line checks.
    EXPECT_EQ(Names(options->Pairings), (std::vector<std::string>{"Beginner-Random", "Novice-Beginner", "Easy-Novice",
                                                                   "Medium-Easy", "Hard-Medium"}));
    EXPECT_TRUE(options->Pairings[0].Second.IsRandom());
    EXPECT_EQ(options->Games, 100);
    // Only a lower bound is checked, because the default number of jobs is not a fixed value in
    // this test.
    EXPECT_GE(options->Jobs, 1);
    EXPECT_FALSE(options->FullRules);
    EXPECT_FALSE(options->Help);
}

TEST(LadderOptions, PairsAreTakenInOrderAndNamedWithoutCase) {
    // Level names match whatever their case, and each --pair is kept in the order given. The seed
    // accepts the largest unsigned 64-bit value, and --starts accepts zero.
    const auto options = Parse({"--pair", "easy:NOVICE", "--pair", "Random:Hard", "--games", "6", "--jobs", "3",
                                "--full-rules", "--limit", "2000", "--seed", "18446744073709551615", "--starts", "0", "--from", "5"});
    ASSERT_TRUE(options);
    ASSERT_EQ(options->Pairings.size(), 2u);
    EXPECT_EQ(options->Pairings[0].First.GetLevel(), Level::Easy);
    EXPECT_EQ(options->Pairings[0].Second.GetLevel(), Level::Novice);
    EXPECT_TRUE(options->Pairings[1].First.IsRandom());
    EXPECT_EQ(options->Pairings[1].Second.GetLevel(), Level::Hard);
    EXPECT_EQ(options->Games, 6);
    EXPECT_EQ(options->Jobs, 3);
    EXPECT_TRUE(options->FullRules);
    EXPECT_EQ(options->LimitMs, 2000);
    EXPECT_EQ(options->Seed, 18446744073709551615ull);
    EXPECT_EQ(options->RandomStarts, 0);
    // --from counts games from 1 while FirstGame counts from 0, so "--from 5" is stored as 4.
    EXPECT_EQ(options->FirstGame, 4);
}

TEST(LadderOptions, BadArgumentsAreRefusedWithAReason) {
    // Each entry is one whole command line that must be refused. Cases include unknown level
    // names, incomplete pairs, malformed or out-of-range numbers, an unknown option, a bare word
    // that is not an option, malformed engine settings and clocks, unknown protocol names, and
    // engine settings given without --engine. A game count of 3 is refused, while 4 and 6 are
    // accepted elsewhere. A --from beyond --games is refused.
    const std::vector<std::vector<std::string_view>> bad{
        {"--pair", "Nobody:Random"}, {"--pair", "Easy"},     {"--pair", "Easy:"},  {"--pair"},
        {"--games", "3"},            {"--games", "0"},       {"--games", "-2"},    {"--games", "10x"},
        {"--jobs", "0"},             {"--jobs", "many"},     {"--seed", "-1"},     {"--depth", "3"},
        {"--limit", "0"},            {"--limit", "soon"},    {"--starts", "-1"},   {"--starts", "some"},
        {"--from", "0"},             {"--games", "4", "--from", "5"},
        {"Easy:Novice"},
        {"--engine", ""},            {"--engine-option", "UCI_Elo"},               {"--engine-option", "=5"},
        {"--engine-elo", "strong"},  {"--level", "Master"},  {"--level", "Elo:x"}, {"--clock", "60"},
        {"--clock", "0+1"},          {"--clock", "1+x"},     {"--clock", "-5+0"},
        {"--engine", "e", "--engine-protocol", "cecp"},  {"--engine", "e", "--engine-protocol", "UCI2"},
        {"--engine", "e", "--engine-protocol", ""},      {"--engine", "e", "--engine-protocol"},
        // The engine's settings without an engine.
        {"--level", "Hard"},         {"--engine-elo", "2000"},  {"--engine-protocol", "xboard"},
    };
    // The joined arguments are printed with a failure so the refused line can be identified. Every
    // refusal must also come with a non-empty reason.
    for (const auto& args : bad) {
        std::string error;
        std::string joined;
        for (const std::string_view arg : args) joined += std::string(arg) + " ";
        EXPECT_FALSE(Parse(args, &error)) << joined;
        EXPECT_FALSE(error.empty());
    }
    std::string error;
    // Beyond being non-empty, the reason must name the word it could not read.
    Parse({"--pair", "Nobody:Random"}, &error);
    EXPECT_NE(error.find("Nobody"), std::string::npos);
}

TEST(LadderOptions, AnOutsideEngineIsPlayedAtTheLevelsGivenUnderAClock) {
    // Exercises every outside-engine option at once. The command keeps its arguments, each --level
    // is kept as written in the order given, and the two kinds of option settings are collected in
    // separate lists.
    auto options = Parse({"--engine", "/usr/games/stockfish -x", "--engine-option", "UCI_Elo=1500", "--engine-option",
                          "Skill Level=3", "--engine-elo", "1500", "--level", "hard", "--level", "Elo:1400",
                          "--clock", "300+2.5", "--uci-option", "Move Overhead=50", "--games", "4"});
    ASSERT_TRUE(options);
    EXPECT_EQ(options->EngineCommand, "/usr/games/stockfish -x");
    // Without --engine-name, the name is the command up to its first space.
    EXPECT_EQ(options->EngineName, "/usr/games/stockfish");
    using Settings = std::vector<std::pair<std::string, std::string>>;
    // Each setting is split at its "=", and a space inside the name, as in "Skill Level", is kept.
    EXPECT_EQ(options->EngineOptions, (Settings{{"UCI_Elo", "1500"}, {"Skill Level", "3"}}));
    EXPECT_EQ(options->UciOptions, (Settings{{"Move Overhead", "50"}}));
    EXPECT_EQ(options->EngineElo, 1500);
    EXPECT_EQ(options->Levels, (std::vector<std::string>{"hard", "Elo:1400"}));
    // The clock is read as seconds plus seconds of increment and stored in milliseconds: "300+2.5"
    // gives 300000 and 2500.
    EXPECT_EQ(options->ClockMs, 300000);
    EXPECT_EQ(options->IncrementMs, 2500);
    // The Depth level and a minute by default.
    options = Parse({"--engine", "fairymax", "--engine-name", "Fairy-Max"});
    // With only an engine and a name, the defaults apply: the single level "Depth", a 60000 ms
    // clock with no increment, and the Uci protocol. The explicit --engine-name replaces the name
    // taken from the command.
    ASSERT_TRUE(options);
    EXPECT_EQ(options->Levels, (std::vector<std::string>{"Depth"}));
    EXPECT_EQ(options->EngineName, "Fairy-Max");
    EXPECT_EQ(options->ClockMs, 60000);
    EXPECT_EQ(options->IncrementMs, 0);
    EXPECT_EQ(options->EngineProtocol, TEngineProtocol::Uci);
}

TEST(LadderOptions, AnOutsideEngineMaySpeakXboard) {
    for (const auto& [word, protocol] :
         {std::pair{"xboard", TEngineProtocol::Xboard}, std::pair{"uci", TEngineProtocol::Uci}}) {
        // --engine-protocol comes before --engine here, so the order of the two does not matter. A
        // fractional increment such as 0.1 is accepted.
        const auto options = Parse({"--engine-protocol", word, "--engine", "/usr/games/fairymax", "--engine-option",
                                    "Resign=1", "--clock", "10+0.1"});
        ASSERT_TRUE(options) << word;
        EXPECT_EQ(options->EngineProtocol, protocol) << word;
        EXPECT_EQ(options->EngineCommand, "/usr/games/fairymax");
        EXPECT_EQ(options->EngineName, "/usr/games/fairymax");
        EXPECT_EQ(options->EngineOptions, (std::vector<std::pair<std::string, std::string>>{{"Resign", "1"}}));
    }
}

TEST(LadderOptions, UsageNamesEveryOption) {
    const std::string usage = UsageText();
    // The usage text must mention each option and also the names Random and Hard.
    for (const char* option : {"--pair", "--games", "--jobs", "--full-rules", "--limit", "--seed", "--conversion", "--starts", "--from", "Random", "Hard",
                               "--engine", "--engine-protocol", "--engine-option", "--engine-name", "--engine-elo", "--level", "--clock", "--uci", "--uci-option"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    // "--help" alone is accepted and sets Help.
    EXPECT_TRUE(Parse({"--help"})->Help);
}

} // namespace
} // namespace zelkor::ladder
