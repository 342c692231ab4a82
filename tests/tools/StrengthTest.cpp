/*
 * Checks that the measured strength levels keep the order of the level list with Elo rising, and
 * that an Elo becomes a blend of the two levels around it. PickLevel then turns that blend into
 * one level drawn at random.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "tools/programs/uci/Strength.h"

using namespace zelkor;

namespace {

// Levels must come in EveryLevel's order with strictly rising Elo, so the first and last give
// WeakestElo and StrongestElo.
TEST(Strength, TheLevelsRiseInElo) {
    const auto levels = MeasuredStrengths();
    ASSERT_EQ(levels.size(), EveryLevel().size());
    for (size_t i = 0; i < levels.size(); ++i) {
        EXPECT_EQ(levels[i].Id, EveryLevel()[i].Id);
        if (i > 0) {
            EXPECT_GT(levels[i].Elo, levels[i - 1].Elo);
        }
    }
    EXPECT_EQ(WeakestElo(), levels.front().Elo);
    EXPECT_EQ(StrongestElo(), levels.back().Elo);
}

// A level's own Elo plays that level; between two, the nearer one plays
// more of the moves; outside the range, the end.
TEST(Strength, AnEloBlendsTheTwoLevelsAroundIt) {
    const auto levels = MeasuredStrengths();
    for (size_t i = 0; i < levels.size(); ++i) {
        const TStrengthBlend at = BlendForElo(levels[i].Elo);
        // At a level's own Elo the share is 0 or 1, so whichever side holds all the weight must be
        // that level.
        EXPECT_EQ(at.UpperShare == 0.0 ? at.Lower : at.Upper, levels[i].Id) << levels[i].Elo;
        EXPECT_TRUE(at.UpperShare == 0.0 || at.UpperShare == 1.0);
    }
    const int low = levels[1].Elo, high = levels[2].Elo;
    // For example, with levels at 1000 and 1400, an Elo of 1100 must give the upper level a share
    // near 0.25.
    const TStrengthBlend quarter = BlendForElo(low + (high - low) / 4);
    EXPECT_EQ(quarter.Lower, levels[1].Id);
    EXPECT_EQ(quarter.Upper, levels[2].Id);
    EXPECT_NEAR(quarter.UpperShare, 0.25, 0.01);

    // Elos outside the measured range clamp to the end level on both sides, so PickLevel returns
    // Master whatever the draw.
    EXPECT_EQ(BlendForElo(0).Lower, Level::Beginner);
    EXPECT_EQ(BlendForElo(0).Upper, Level::Beginner);
    EXPECT_EQ(BlendForElo(4000).Upper, Level::Master);
    EXPECT_EQ(PickLevel(BlendForElo(4000), *std::make_unique<std::mt19937_64>(1)), Level::Master);

    std::mt19937_64 random(7);
    int upper = 0;
    // At share 0.25, 4000 draws average 1000 upper picks with a standard deviation near 27, so the
    // ±100 allowance is wide; the fixed seed makes the count repeat from run to run.
    for (int i = 0; i < 4000; ++i) upper += PickLevel(quarter, random) == quarter.Upper;
    EXPECT_NEAR(upper, 1000, 100);
}

} // namespace
