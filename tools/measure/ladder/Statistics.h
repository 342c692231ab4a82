#pragma once
// Scores of a series of games, the Elo difference they point to with its
// 95 % interval, and summaries of move times.

#include <span>

namespace zelkor::ladder {

// Games from one side's view.
struct TScoreTally {
    int Wins = 0;
    int Draws = 0;
    int Losses = 0;

    int Games() const { return Wins + Draws + Losses; }
    // Points per game, 0..1 (a draw is half a point); 0.5 for no games.
    double Score() const;
};

// The Elo difference of a score: -400 * log10(1/score - 1). Minus infinity
// at 0 and plus infinity at 1 (and beyond them).
double EloOfScore(double score);

struct TEloEstimate {
    double Score = 0.5;
    double Elo = 0;   // may be infinite
    double Low = 0;   // the 95 % interval; an end may be infinite
    double High = 0;
};

// The Elo difference of the tally and its 95 % interval. The interval comes
// from the standard error of the per-game scores (1, 1/2, 0), taken to the
// score's normal approximation and converted to Elo. With every game won
// (or lost) that error is zero and says nothing, so the near end of the
// interval is then the exact bound of a series won throughout:
// the score p at which winning all n games has a chance of 2.5 %, p^n = 0.025.
TEloEstimate EstimateElo(const TScoreTally& tally);

struct TTimeSummary {
    int Count = 0;
    double Median = 0;
    double Max = 0;
};

// Count, median (the mean of the middle two for an even count) and largest
// value; all zero for no values.
TTimeSummary SummarizeTimes(std::span<const double> seconds);

} // namespace zelkor::ladder
