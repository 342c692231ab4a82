// The ladder's statistics and its tables: the Elo formula, the interval
// from the per-game scores, the bounds of a clean sweep, the move-time
// summaries and how they are printed.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tools/measure/ladder/Report.h"
#include "tools/measure/ladder/Statistics.h"

namespace zelkor::ladder {
namespace {

TEST(LadderStatistics, EloOfScoreFollowsTheLogisticFormula) {
    // The expected values follow 400 * log10(s / (1 - s)). A score of one half is even.
    EXPECT_DOUBLE_EQ(EloOfScore(0.5), 0.0);
    EXPECT_NEAR(EloOfScore(0.75), 190.85, 0.01);  // 400 * log10(3)
    EXPECT_NEAR(EloOfScore(0.25), -190.85, 0.01);
    EXPECT_NEAR(EloOfScore(10.0 / 11), 400.0, 1e-9);  // odds of 10 to 1
    EXPECT_TRUE(std::isinf(EloOfScore(1.0)) && EloOfScore(1.0) > 0);
    EXPECT_TRUE(std::isinf(EloOfScore(0.0)) && EloOfScore(0.0) < 0);
}

TEST(LadderStatistics, ScoreCountsADrawAsHalfAPoint) {
    // The tally reads as wins, draws and losses: (3 + 2 / 2) / 10 gives 0.4, and four draws give
    // 0.5.
    EXPECT_DOUBLE_EQ((TScoreTally{3, 2, 5}.Score()), 0.4);
    EXPECT_DOUBLE_EQ((TScoreTally{0, 4, 0}.Score()), 0.5);
}

TEST(LadderStatistics, IntervalComesFromTheStandardErrorOfThePerGameScores) {
    // 10 wins, 10 losses: scores 1 and 0 around a mean of 1/2; sample
    // variance 20 * 0.25 / 19, standard error sqrt(that / 20) = 0.11471.
    const TEloEstimate e = EstimateElo(TScoreTally{10, 0, 10});
    // The bounds are the mean plus or minus 1.96 standard errors, mapped through EloOfScore: 0.5 -
    // 0.2248 = 0.2752 gives about -168.
    EXPECT_DOUBLE_EQ(e.Elo, 0.0);
    EXPECT_NEAR(e.Low, EloOfScore(0.5 - 1.96 * 0.114708), 0.5);
    EXPECT_NEAR(e.Low, -168.2, 0.5);
    EXPECT_NEAR(e.High, 168.2, 0.5);
}

TEST(LadderStatistics, DrawsGiveANarrowerIntervalThanWinsAndLossesOfTheSameScore) {
    // Both score 60 %; the games of the second vary less.
    const TEloEstimate decisive = EstimateElo(TScoreTally{30, 0, 20});
    // 30 wins with 20 losses and 10 wins with 40 draws both score 0.6. The second set's per-game
    // scores are 1 and 0.5 rather than 1 and 0, so its standard error is smaller.
    const TEloEstimate drawish = EstimateElo(TScoreTally{10, 40, 0});
    EXPECT_NEAR(decisive.Elo, drawish.Elo, 1e-9);
    EXPECT_LT(drawish.High - drawish.Low, decisive.High - decisive.Low);
    EXPECT_LT(decisive.Low, decisive.Elo);
    EXPECT_GT(decisive.High, decisive.Elo);
}

TEST(LadderStatistics, MoreGamesOfTheSameScoreNarrowTheInterval) {
    const TEloEstimate few = EstimateElo(TScoreTally{6, 2, 2});
    // Both tallies score 0.7. Ten times the games shrink the standard error by about the square
    // root of ten.
    const TEloEstimate many = EstimateElo(TScoreTally{60, 20, 20});
    EXPECT_NEAR(few.Elo, many.Elo, 1e-9);
    EXPECT_LT(many.High - many.Low, few.High - few.Low);
}

TEST(LadderStatistics, ACleanSweepHasAnOpenIntervalWithTheExactNearBound) {
    // A score of 1 has no finite Elo, so the interval has no finite upper end.
    const TEloEstimate sweep = EstimateElo(TScoreTally{20, 0, 0});
    EXPECT_TRUE(std::isinf(sweep.Elo) && sweep.Elo > 0);
    EXPECT_TRUE(std::isinf(sweep.High) && sweep.High > 0);
    // p^20 = 0.025: p = 0.8316, some 277 Elo.
    EXPECT_NEAR(sweep.Low, EloOfScore(std::pow(0.025, 1.0 / 20)), 1e-9);
    // The near bound is the score p for which winning all 20 games has a chance of 0.025.
    EXPECT_NEAR(sweep.Low, 277, 1);
    // The longer the sweep, the higher the bound.
    EXPECT_GT(EstimateElo(TScoreTally{100, 0, 0}).Low, sweep.Low);

    // Twenty losses mirror the sweep, with the finite end now the upper one.
    const TEloEstimate whitewash = EstimateElo(TScoreTally{0, 0, 20});
    EXPECT_TRUE(std::isinf(whitewash.Low) && whitewash.Low < 0);
    EXPECT_NEAR(whitewash.High, -sweep.Low, 1e-9);
}

TEST(LadderStatistics, TimeSummaryHasTheMedianAndTheLargest) {
    const std::vector<double> odd{0.3, 0.1, 0.2};
    const std::vector<double> even{4, 1, 3, 2};
    // The times are sorted first. An odd count takes the middle value, 0.2. An even count takes
    // the mean of the two middle values, 2 and 3, giving 2.5. An empty list gives a count of 0.
    EXPECT_DOUBLE_EQ(SummarizeTimes(odd).Median, 0.2);
    EXPECT_DOUBLE_EQ(SummarizeTimes(odd).Max, 0.3);
    EXPECT_EQ(SummarizeTimes(odd).Count, 3);
    EXPECT_DOUBLE_EQ(SummarizeTimes(even).Median, 2.5);
    EXPECT_DOUBLE_EQ(SummarizeTimes(even).Max, 4);
    EXPECT_EQ(SummarizeTimes({}).Count, 0);
}

TEST(LadderReport, EloAndIntervalsArePrintedWithTheirOpenEnds) {
    // Values are rounded to whole numbers and always signed. -0.3 rounds to zero and prints as
    // "+0", and infinities print as "+inf" and "-inf".
    EXPECT_EQ(FormatElo(190.85), "+191");
    EXPECT_EQ(FormatElo(-12.4), "-12");
    EXPECT_EQ(FormatElo(-0.3), "+0");
    EXPECT_EQ(FormatElo(EloOfScore(1)), "+inf");
    EXPECT_EQ(FormatElo(EloOfScore(0)), "-inf");
    // A finite interval prints as "[low, high]" with the same rounding. An infinite end turns it
    // into a one-sided bound.
    EXPECT_EQ(FormatInterval(TEloEstimate{0.5, 0, -168.2, 168.2}), "[-168, +168]");
    EXPECT_EQ(FormatInterval(EstimateElo(TScoreTally{20, 0, 0})), "> +277");
    EXPECT_EQ(FormatInterval(EstimateElo(TScoreTally{0, 0, 20})), "< -277");
    // One win and one loss: the mean is 0.5 and the standard error is 0.5, so 1.96 standard errors
    // reach below 0 and above 1, and both ends are open.
    EXPECT_EQ(FormatInterval(EstimateElo(TScoreTally{1, 0, 1})), "unbounded");
}

TEST(LadderReport, ScoreTableHasAHeaderAndARowPerPairingFromTheFirstSidesView) {
    const std::vector<TPairing> pairings{{TContestant{Level::Easy}, TContestant{Level::Novice}},
                                         {TContestant{Level::Beginner}, TContestant{}}};
    const std::vector<TScoreTally> tallies{{6, 2, 2}, {20, 0, 0}};
    const std::string table = ScoreTable(pairings, tallies);
    // Each row gives games as the sum of the tally, the score as a percentage with one decimal,
    // and the Elo from the first side's view. For example, 6 wins and 2 draws in 10 games give
    // 70.0% and +147.
    EXPECT_EQ(table,
              "| pairing | games | wins | draws | losses | score | Elo difference | 95% interval |\n"
              "|---------|-------|------|-------|--------|-------|----------------|--------------|\n"
              "| Easy-Novice | 10 | 6 | 2 | 2 | 70.0% | +147 | " +
                  FormatInterval(EstimateElo(tallies[0])) +
                  " |\n"
                  "| Beginner-Random | 20 | 20 | 0 | 0 | 100.0% | +inf | > +277 |\n");
}

} // namespace
} // namespace zelkor::ladder
