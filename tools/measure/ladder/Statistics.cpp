/*
 * Computes a series' score, the Elo difference it points to with a 95 % interval, and the count,
 * median and maximum of move times. EstimateElo turns the tally's score into Elo through
 * EloOfScore. It takes the interval's ends from the score plus or minus kZ95 standard errors, or
 * from the exact all-won or all-lost bound. Each function is pure and keeps no state.
 */
#include "tools/measure/ladder/Statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace zelkor::ladder {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kZ95 = 1.959963984540054;  // two-sided 95 % of the normal distribution
constexpr double kTail = 0.025;             // one side's share outside the interval

// The standard error of the mean of the per-game scores.
double StandardError(const TScoreTally& tally) {
    const int n = tally.Games();
    // With fewer than two games the error is infinite, so both interval ends become infinite: for
    // one draw, 0.5 ± infinity gives -infinity and +infinity.
    if (n < 2) return kInfinity;
    const double mean = tally.Score();
    // Squared deviations of the per-game scores 1, 0.5 and 0 from their mean: for 3 wins and 1
    // loss, mean 0.75, 3·0.0625 + 0.5625 = 0.75.
    const double sumSquares = tally.Wins * (1 - mean) * (1 - mean) + tally.Draws * (0.5 - mean) * (0.5 - mean) +
                              tally.Losses * mean * mean;
    // Sample variance over n: 0.75 / 3 / 4 = 0.0625, so the error is 0.25, and 0.75 ± 0.49 gives a
    // High above 1, which is +infinity.
    return std::sqrt(sumSquares / (n - 1) / n);
}

} // namespace

double TScoreTally::Score() const {
    const int n = Games();
    return n == 0 ? 0.5 : (Wins + 0.5 * Draws) / n;
}

double EloOfScore(double score) {
    if (score <= 0) return -kInfinity;
    if (score >= 1) return kInfinity;
    // For a score of 0.75: 1/0.75 - 1 = 1/3, log10 is -0.477, giving about +191.
    return -400 * std::log10(1 / score - 1);
}

TEloEstimate EstimateElo(const TScoreTally& tally) {
    TEloEstimate estimate;
    estimate.Score = tally.Score();
    estimate.Elo = EloOfScore(estimate.Score);
    const int n = tally.Games();
    // The n > 0 guard is needed because with no games Wins == n holds too. Such a tally must fall
    // through to the standard-error branch.
    if (n > 0 && tally.Wins == n) {
        // For 5 straight wins: 0.025^(1/5) ≈ 0.478, which gives a Low of about -15.
        estimate.Low = EloOfScore(std::pow(kTail, 1.0 / n));
        estimate.High = kInfinity;
    } else if (n > 0 && tally.Losses == n) {
        estimate.Low = -kInfinity;
        estimate.High = EloOfScore(1 - std::pow(kTail, 1.0 / n));
    } else {
        const double error = StandardError(tally);
        estimate.Low = EloOfScore(estimate.Score - kZ95 * error);
        estimate.High = EloOfScore(estimate.Score + kZ95 * error);
    }
    return estimate;
}

TTimeSummary SummarizeTimes(std::span<const double> seconds) {
    TTimeSummary summary;
    if (seconds.empty()) return summary;
    // Sorts a copy, so the caller's span is left unchanged.
    std::vector<double> sorted(seconds.begin(), seconds.end());
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    summary.Count = static_cast<int>(n);
    // For {1, 3, 2, 4}: sorted 1 2 3 4, n = 4, median (2 + 3) / 2 = 2.5.
    summary.Median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    summary.Max = sorted.back();
    return summary;
}

} // namespace zelkor::ladder
