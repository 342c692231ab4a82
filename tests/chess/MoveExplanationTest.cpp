// The sentences of why a move was bad, on positions where each rule holds
// and where it must stay silent (a line that never settles, a mate the
// search claims but no proof finds), and the proof of a mate on its own.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chess/notation/Fen.h"
#include "chess/notation/GamePosition.h"
#include "chess/notation/San.h"
#include "chess/review/MateProof.h"
#include "chess/review/MoveExplanation.h"

using namespace zelkor;
using namespace zelkor::review;

namespace {

// Parses a FEN that the case requires to be valid; a bad one fails the test with the parser's
// reason, but the position is still returned and used, so later checks in that case may fail too.
FenPosition Position(const char* fen) {
    FenPosition p;
    std::string error;
    EXPECT_TRUE(ParseFen(fen, p, error)) << fen << ": " << error;
    return p;
}

// The moves of a line in SAN, from `from` on.
std::vector<engine::EngineMove> Line(TGamePosition position, const std::vector<std::string>& sans) {
    // The position is taken by value, so playing the line never moves the caller's position; the
    // first SAN that does not parse ends the line early, and the shorter line goes on to the
    // checks.
    std::vector<engine::EngineMove> line;
    for (const std::string& san : sans) {
        std::string error;
        const auto m = MoveOfSan(position, san, error);
        EXPECT_TRUE(m) << san << ": " << error;
        if (!m) break;
        line.push_back(*m);
        position.Play(*m);
    }
    return line;
}

// Each case gives the position, the move played, the scores before and after it, the best line
// from before and the reply line from after; an empty Expected means no rule may speak, for
// example when the reply stops at dxe5 before Nxe5 settles the exchange, or when the claimed
// mate's reply Ra8 is no mate.
TEST(MoveExplanation, EachRuleSpeaksWhereTheLineProvesItAndOnlyThere) {
    const struct {
        const char* Name;
        const char* Fen;
        const char* Played;
        TScore Before, After;  // White's side
        std::vector<std::string> Best, Reply;
        const char* Expected;
    } cases[] = {
        {"the fool's mate allowed", "rnbqkbnr/pppp1ppp/8/4p3/8/5P2/PPPPP1PP/RNBQKBNR w KQkq - 0 2", "g4",
         TScore::Cp(-50), TScore::MateIn(-1), {"e4"}, {"Qh4#"}, "Allows mate in 1: Qh4#"},
        {"a mate in two allowed", "3r2k1/5ppp/8/8/8/8/5PPP/R5K1 b - - 0 1", "Rd7", TScore::Cp(0), TScore::MateIn(2),
         {"h6"}, {"Ra8+", "Rd8", "Rxd8#"}, "Allows mate in 2: Ra8+"},
        {"a mate the search claims and no proof finds", "3r2k1/5ppp/8/8/8/8/5PPP/R5K1 b - - 0 1", "h6", TScore::Cp(0),
         TScore::MateIn(1), {"Kf8"}, {"Ra8"}, ""},
        {"a mate missed", "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "h3", TScore::MateIn(1), TScore::Cp(500), {"Ra8#"},
         {"h6"}, "Missed mate in 1: Ra8#"},
        {"a knight left to a pawn", "4k3/8/3p4/8/8/5N2/8/4K3 w - - 0 1", "Ne5", TScore::Cp(0), TScore::Cp(-300),
         {"Kd2"}, {"dxe5", "Kd2"}, "Leaves the knight en prise: dxe5 takes it"},
        {"a queen left to a pawn, though guarded", "4k3/8/3p4/8/8/5N2/7Q/4K3 w - - 0 1", "Qe5", TScore::Cp(900),
         TScore::Cp(100), {"Kd2"}, {"dxe5", "Nxe5"}, "Leaves the queen en prise: dxe5 takes it"},
        {"a rook lost to a fork", "r2qk3/8/8/1N6/8/8/8/4K3 b - - 0 1", "Qg5", TScore::Cp(-600), TScore::Cp(-1000),
         {"Kd7"}, {"Nc7+", "Kd8", "Nxa8"}, "Loses the rook: Nc7+ follows"},
        {"a line that stops before the recapture", "4k3/8/3p4/8/8/5N2/7Q/4K3 w - - 0 1", "Qe5", TScore::Cp(900),
         TScore::Cp(100), {"Kd2"}, {"dxe5"}, ""},
        {"a rook won by a fork", "3k3r/8/8/4N3/8/8/8/4K3 w - - 0 1", "Ke2", TScore::Cp(400), TScore::Cp(-200),
         {"Nf7+", "Ke7", "Nxh8"}, {"Ke7"}, "Missed winning the rook: Nf7+ forks king and rook"},
        {"a rook left standing", "7r/3k4/8/8/8/8/1B6/4K3 w - - 0 1", "Ke2", TScore::Cp(400), TScore::Cp(-200),
         {"Bxh8"}, {"Rh5"}, "Missed winning the rook: Bxh8"},
        {"a rook won for the bishop", "6kr/8/8/8/8/8/1B6/4K3 w - - 0 1", "Ke2", TScore::Cp(200), TScore::Cp(-300),
         {"Bxh8", "Kxh8"}, {"Rh7"}, "Missed winning the exchange: Bxh8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const FenPosition before = Position(c.Fen);
        TGamePosition position(before);
        // Converts the single played SAN with the same helper; Line copies position, so position
        // still stands before the move for the best line read below.
        const std::vector<engine::EngineMove> played = Line(position, {c.Played});
        ASSERT_EQ(played.size(), 1u);
        TGamePosition after(before);
        after.Play(played[0]);
        // Best is read from the position before the move and Reply from the position after it,
        // matching whose turn each line starts on.
        const TMoveInQuestion q{before, played[0], c.Before, c.After, Line(position, c.Best), Line(after, c.Reply)};
        EXPECT_EQ(ExplainMove(q), c.Expected);
    }
}

// ProveMate returns no proof when no mate fits within MaxMoves, else the fewest moves found and
// the first of them, as the two-rook cases show: mate in 2 is found with three allowed and refused
// with one.
TEST(MoveExplanation, AMateIsProvenShortestFirstAndNotWhereTheDefenceHolds) {
    const struct {
        const char* Fen;
        int MaxMoves;
        int Moves;  // 0: none
        const char* First;
    } cases[] = {
        {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", 3, 1, "Ra8#"},
        // Two rooks: the ladder takes two moves.
        {"7k/8/8/8/8/8/8/RR4K1 w - - 0 1", 3, 2, ""},
        // A rook on the eighth rank defends.
        {"3r2k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", 2, 0, ""},
        // Not in one when one is asked for.
        {"7k/8/8/8/8/8/8/RR4K1 w - - 0 1", 1, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Fen);
        const FenPosition p = Position(c.Fen);
        const auto proof = ProveMate(p, c.MaxMoves);
        // Moves of 0 marks a case where the defence holds or the limit is too short, so only the
        // absence of a proof is checked.
        if (c.Moves == 0) {
            EXPECT_FALSE(proof);
            continue;
        }
        ASSERT_TRUE(proof);
        EXPECT_EQ(proof->Moves, c.Moves);
        // An empty First checks only the count, not which first move the proof chose.
        if (*c.First) {
            EXPECT_EQ(SanOfMove(TGamePosition(p), proof->First), c.First);
        }
    }
}

} // namespace
