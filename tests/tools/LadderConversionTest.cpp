// Full rules: every level but Beginner mates king and queen, and king and
// rook, against a bare king from every start within the fifty-move limit;
// the plain engine does not.

#include <gtest/gtest.h>

#include "tools/ladder/Conversion.h"

using namespace zelkor;
using namespace zelkor::ladder;

class BareKingTest : public ::testing::TestWithParam<Level> {};

TEST_P(BareKingTest, IsMatedFromEveryStartWithFullRules) {
    for (const TConversionStart& start : ConversionStarts())
        EXPECT_TRUE(PliesToMate(start, GetParam(), true)) << LevelInfo(GetParam()).Name << " from " << start.Fen;
}

INSTANTIATE_TEST_SUITE_P(Levels, BareKingTest,
                         ::testing::Values(Level::Novice, Level::Easy, Level::Medium, Level::Hard),
                         [](const auto& test) { return std::string(LevelInfo(test.param).Name); });

// What full rules mend: without them Easy mates from only some of the starts.
TEST(BareKing, ThePlainEngineFailsSomeStarts) {
    int mated = 0;
    for (const TConversionStart& start : ConversionStarts()) mated += PliesToMate(start, Level::Easy, false) ? 1 : 0;
    EXPECT_LT(mated, int(ConversionStarts().size()));
}
