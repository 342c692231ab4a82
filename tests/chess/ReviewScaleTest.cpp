// The review's scale against values worked by hand from the published
// formulas: winning chances, the marks of a fall (mates included), a move's
// accuracy and a small game's accuracy.

#include <gtest/gtest.h>

#include "chess/review/ReviewScale.h"

using namespace zelkor::review;

namespace {

TEST(ReviewScale, WinningChancesFollowTheLogisticCurveClampedAtAThousand) {
    const struct {
        TScore Score;
        double Chances;
    } cases[] = {
        {TScore::Cp(0), 50.0},           {TScore::Cp(100), 59.1026},     {TScore::Cp(-100), 40.8974},
        {TScore::Cp(-300), 24.8874},     {TScore::Cp(1000), 97.5447},    {TScore::Cp(5000), 97.5447},
        {TScore::Cp(-1000), 2.4553},     {TScore::MateIn(3), 97.5447},   {TScore::MateIn(-1), 2.4553},
    };
    for (const auto& c : cases) EXPECT_NEAR(WinningChances(c.Score), c.Chances, 1e-4) << c.Score.Centipawns;
}

TEST(ReviewScale, AFallOfFiveTenAndFifteenPointsMarksAndAMateAllowedIsABlunderUnlessAlreadyLost) {
    const struct {
        const char* Name;
        TScore Before, After;  // the mover's side
        Mark Expected;
    } cases[] = {
        {"level", TScore::Cp(0), TScore::Cp(0), Mark::None},
        {"a gain", TScore::Cp(0), TScore::Cp(200), Mark::None},
        {"fall 9.1", TScore::Cp(0), TScore::Cp(-100), Mark::Inaccuracy},
        {"fall 13.5", TScore::Cp(0), TScore::Cp(-150), Mark::Mistake},
        {"fall 25.1", TScore::Cp(0), TScore::Cp(-300), Mark::Blunder},
        {"fall 4.4: below the first mark", TScore::Cp(50), TScore::Cp(0), Mark::None},
        {"mate allowed from level", TScore::Cp(0), TScore::MateIn(-3), Mark::Blunder},
        {"mate allowed when losing", TScore::Cp(-800), TScore::MateIn(-5), Mark::Mistake},
        {"mate allowed when lost", TScore::Cp(-1000), TScore::MateIn(-5), Mark::Inaccuracy},
        {"a mate against it, still", TScore::MateIn(-4), TScore::MateIn(-3), Mark::None},
        {"its own mate missed for a won ending", TScore::MateIn(2), TScore::Cp(900), Mark::None},
        {"its own mate thrown away", TScore::MateIn(2), TScore::Cp(0), Mark::Blunder},
    };
    for (const auto& c : cases) EXPECT_EQ(MarkOfMove(c.Before, c.After), c.Expected) << c.Name;
}

TEST(ReviewScale, AMovesAccuracyFallsExponentiallyWithItsFall) {
    const struct {
        double Fall, Accuracy;
    } cases[] = {{0, 99.9999}, {5, 79.8170}, {10, 63.5826}, {15, 50.5242}, {30, 24.7756}, {100, 0}, {-3, 99.9999}};
    for (const auto& c : cases) EXPECT_NEAR(MoveAccuracy(c.Fall), c.Accuracy, 1e-4) << c.Fall;
}

TEST(ReviewScale, AGamesAccuracyWeighsAMoveByHowMuchTheGameMovedAroundIt) {
    // White throws away the start's +15 to -300 on its second move: worked
    // by hand, its accuracy is 38.8163 and Black's 99.9999.
    const std::vector<TScore> game = {TScore::Cp(15), TScore::Cp(15), TScore::Cp(15), TScore::Cp(-300), TScore::Cp(-300)};
    const TGameAccuracy a = GameAccuracy(game);
    EXPECT_NEAR(a.White, 38.8163, 1e-3);
    EXPECT_NEAR(a.Black, 99.9999, 1e-3);
    // The same moves with Black moving first change sides.
    const TGameAccuracy b = GameAccuracy({TScore::Cp(-15), TScore::Cp(-15), TScore::Cp(-15), TScore::Cp(300), TScore::Cp(300)}, false);
    EXPECT_NEAR(b.Black, 38.8163, 1e-3);
    EXPECT_NEAR(b.White, 99.9999, 1e-3);
    EXPECT_EQ(GameAccuracy({TScore::Cp(15)}).White, 100);
}

} // namespace
