#include <gtest/gtest.h>

#include <ostream>

#include "chess/play/TimeBudget.h"

using namespace zelkor;

namespace {

struct BudgetCase {
    const char* Name;
    TClockState Clock;
    int64_t OverheadMs;
    int64_t BudgetMs;
    int64_t LimitMs;
};

void PrintTo(const BudgetCase& c, std::ostream* os) { *os << c.Name; }

class TimeBudgetTest : public ::testing::TestWithParam<BudgetCase> {};

TEST_P(TimeBudgetTest, GivesTheBudgetAndALimitWithinASafePartOfTheTime) {
    const BudgetCase& c = GetParam();
    const TTimeBudget b = BudgetForMove(c.Clock, c.OverheadMs);
    EXPECT_EQ(b.BudgetMs, c.BudgetMs);
    EXPECT_EQ(b.LimitMs, c.LimitMs);
    // Whatever the clock: 0 <= budget <= limit, and the limit leaves most
    // of what remains after the overhead (all but a fifth on the last move
    // before a control).
    const int64_t available = std::max<int64_t>(c.Clock.RemainingMs - std::max<int64_t>(c.OverheadMs, 0), 0);
    EXPECT_GE(b.BudgetMs, 0);
    EXPECT_LE(b.BudgetMs, b.LimitMs);
    EXPECT_LE(b.LimitMs * 100, available * (c.Clock.MovesToGo == 1 ? 80 : 25));
}

INSTANTIATE_TEST_SUITE_P(
    Clocks, TimeBudgetTest,
    ::testing::Values(
        // A thirtieth of the time less the overhead; the limit four times that.
        BudgetCase{"OneSecondLeft", {1000, 0, 0}, 30, 32, 128},
        BudgetCase{"FiveMinutes", {300000, 0, 0}, 30, 9999, 39996},
        // Three quarters of the increment on top.
        BudgetCase{"FiveMinutesPlusTwo", {300000, 2000, 0}, 30, 11499, 45996},
        // The increment comes after the move: a quarter of what is there caps both.
        BudgetCase{"IncrementHeavy", {1000, 5000, 0}, 30, 242, 242},
        BudgetCase{"TenMovesToGo", {60000, 0, 10}, 30, 5997, 14992},
        // More moves to go than the game is assumed to last count as that.
        BudgetCase{"FortyMovesToGo", {60000, 0, 40}, 30, 1999, 7996},
        // The last move before the control may take most of the time.
        BudgetCase{"LastMoveBeforeTheControl", {10000, 0, 1}, 30, 7976, 7976},
        BudgetCase{"LessThanTheOverhead", {20, 1000, 0}, 30, 0, 0},
        BudgetCase{"FlaggedClock", {-500, 100, 0}, 30, 0, 0},
        BudgetCase{"NegativeOverhead", {3000, 0, 0}, -50, 100, 400}),
    [](const ::testing::TestParamInfo<BudgetCase>& p) { return std::string(p.param.Name); });

// What is left of a minute after `moves` moves that each take their budget
// (or their whole limit) and lose the overhead on top; 0 once the clock is
// empty.
double LeftAfter(int moves, int64_t increment, bool wholeLimit) {
    double left = 60000;
    for (int move = 0; move < moves; ++move) {
        const TTimeBudget b = BudgetForMove({static_cast<int64_t>(left), increment, 0}, 30);
        left -= static_cast<double>((wholeLimit ? b.LimitMs : b.BudgetMs) + 30);
        if (left <= 0) return 0;
        left += static_cast<double>(increment);
    }
    return left;
}

// The clock lasts: a whole game of budgets, forty moves of limits without
// an increment, and any number of limits with one at least the overhead.
TEST(TimeBudget, TakingTheBudgetOrEvenTheLimitDoesNotEmptyTheClock) {
    EXPECT_GT(LeftAfter(100, 0, false), 1000);
    EXPECT_GT(LeftAfter(40, 0, true), 0);
    EXPECT_GT(LeftAfter(500, 30, true), 0);
    EXPECT_GT(LeftAfter(500, 2000, true), 5000);
}

TEST(TimeBudget, MoveTimeIsTheWholeTimeLessTheOverhead) {
    EXPECT_EQ(BudgetForMoveTime(1000, 30).LimitMs, 970);
    EXPECT_EQ(BudgetForMoveTime(1000, 30).BudgetMs, 970);
    // Never nothing: the first iteration always finishes anyway.
    EXPECT_EQ(BudgetForMoveTime(10, 30).LimitMs, 1);
    EXPECT_EQ(BudgetForMoveTime(-5, 0).LimitMs, 1);
}

} // namespace
