// Full rules: every level but Beginner mates king and queen, and king and
// rook, against a bare king within the fifty-move limit, from the chosen
// starts and from random ones; the plain engine does not.

#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "chess/position/EnginePosition.h"
#include "tools/measure/ladder/Conversion.h"
#include "tools/measure/ladder/Referee.h"

using namespace zelkor;
using namespace zelkor::ladder;

namespace {

// The chosen starts and eight random ones of each material.
const std::vector<TConversionStart>& Starts() {
    static const std::vector<TConversionStart> starts = [] {
        std::vector<TConversionStart> all = ConversionStarts();
        for (TConversionStart& start : RandomConversionStarts(8, 11)) all.push_back(std::move(start));
        return all;
    }();
    return starts;
}

} // namespace

// A case for each level from each start, so that the long searches of the
// stronger levels run side by side.
class BareKingTest : public ::testing::TestWithParam<std::tuple<Level, size_t>> {};

TEST_P(BareKingTest, IsMatedWithFullRules) {
    const auto [level, index] = GetParam();
    const TConversionStart& start = Starts().at(index);
    EXPECT_TRUE(PliesToMate(start, level, true)) << LevelInfo(level).Name << " from " << start.Fen;
}

INSTANTIATE_TEST_SUITE_P(Levels, BareKingTest,
                         ::testing::Combine(::testing::Values(Level::Novice, Level::Easy, Level::Medium, Level::Hard),
                                            ::testing::Range(size_t(0), Starts().size())),
                         [](const auto& test) {
                             return std::string(LevelInfo(std::get<0>(test.param)).Name) + "_from_start_" +
                                    std::to_string(std::get<1>(test.param));
                         });

// What full rules mend: without them Easy mates from only some of the starts.
TEST(BareKing, ThePlainEngineFailsSomeStarts) {
    int mated = 0;
    for (const TConversionStart& start : ConversionStarts()) mated += PliesToMate(start, Level::Easy, false) ? 1 : 0;
    EXPECT_LT(mated, int(ConversionStarts().size()));
}

// Random starts are positions a game can reach with White to move: three
// pieces, the kings apart, Black not in check; different seeds differ.
TEST(BareKing, RandomStartsAreLegalAndFollowTheSeed) {
    const std::vector<TConversionStart> starts = RandomConversionStarts(100, 3);
    ASSERT_EQ(starts.size(), 200u);
    std::set<std::string> seen;
    for (const TConversionStart& start : starts) {
        FenPosition position;
        std::string error;
        ASSERT_TRUE(ParseFen(start.Fen, position, error)) << start.Fen << ": " << error;
        TReferee referee;
        referee.NewGameFrom(position);
        TEnginePosition engine;
        referee.View().LoadInto(engine);
        EXPECT_FALSE(engine.KingInCheck(engine::Black)) << start.Fen;
        EXPECT_EQ(start.Material, start.Fen.find('Q') != std::string::npos ? "KQK" : "KRK") << start.Fen;
        seen.insert(start.Fen);
    }
    EXPECT_GT(seen.size(), 190u);
    EXPECT_EQ(RandomConversionStarts(5, 3)[0].Fen, starts[0].Fen);
    EXPECT_NE(RandomConversionStarts(5, 4)[0].Fen, starts[0].Fen);
}
