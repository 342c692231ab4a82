/*
 * Turns engine scores into the review's numbers. Clamped bounds a score and WinningChances maps it
 * onto 0..100. MarkOfMove and MoveAccuracy judge one move by how far those chances fall.
 * GameAccuracy combines each side's move accuracies over a game. Every function reads only its
 * arguments.
 */
#include "chess/review/ReviewScale.h"

#include <algorithm>
#include <cmath>

namespace zelkor::review {

int TScore::Clamped() const {
    // A mate of 0 takes its sign from Centipawns; any other mate gives ±1000 by its own sign, e.g.
    // Mate = -2 gives -1000 whatever Centipawns holds.
    if (Mate) return *Mate > 0 || (*Mate == 0 && Centipawns >= 0) ? 1000 : -1000;
    return std::clamp(Centipawns, -1000, 1000);
}

TScore TScore::Negated() const {
    TScore s;
    s.Centipawns = -Centipawns;
    if (Mate) s.Mate = -*Mate;
    return s;
}

double WinningChances(const TScore& score) {
    const double cp = score.Clamped();
    // The logistic curve maps 0 cp to 50, 100 cp to about 59.1, and ±1000 cp to about 97.5 and
    // 2.5.
    return 50 + 50 * (2 / (1 + std::exp(-0.00368208 * cp)) - 1);
}

Mark MarkOfMove(const TScore& before, const TScore& after) {
    // A forced mate against the mover, where there was none.
    if (after.Mate && *after.Mate < 0 && !(before.Mate && *before.Mate < 0)) {
        // The mate-against branch is taken only when before held no mate against, so was < -999
        // means before clamped to -1000, e.g. -1200 cp.
        const int was = before.Clamped();
        if (was < -999) return Mark::Inaccuracy;
        if (was < -700) return Mark::Mistake;
        return Mark::Blunder;
    }
    // Both scores are from the mover's side, e.g. 200 cp to -100 cp gives about 67.6 - 40.9 =
    // 26.7, a blunder.
    const double fall = WinningChances(before) - WinningChances(after);
    if (fall >= 15) return Mark::Blunder;
    if (fall >= 10) return Mark::Mistake;
    if (fall >= 5) return Mark::Inaccuracy;
    return Mark::None;
}

double MoveAccuracy(double fall) {
    // A gain counts as a fall of 0, giving about 100; a fall of 10 gives 103.1668 x 0.647 -
    // 3.1669, about 63.6; the clamp stops large falls at 0.
    return std::clamp(103.1668 * std::exp(-0.04354 * std::max(0.0, fall)) - 3.1669, 0.0, 100.0);
}

TGameAccuracy GameAccuracy(const std::vector<TScore>& positions, bool whiteFirst) {
    TGameAccuracy result;
    if (positions.size() < 2) return result;
    std::vector<double> chances;  // White's, position by position
    for (const TScore& s : positions) chances.push_back(WinningChances(s));
    const size_t plies = positions.size() - 1;
    // For example, 45 plies give windows of 4 positions and 15 plies give the minimum of 2.
    const size_t window = std::clamp<size_t>(plies / 10, 2, 8);
    // Move i weighs the spread of White's chances over its window: the
    // window that ends with it, the first windows repeated until one fits.
    auto weight = [&](size_t move) {
        // The window for move i ends at position i + 1; early moves keep first at 0, so they share
        // the first window, which last cuts short at the end of chances.
        const size_t first = move + 2 > window ? move + 2 - window : 0;
        const size_t last = std::min(chances.size(), first + window);
        double mean = 0;
        for (size_t k = first; k < last; ++k) mean += chances[k];
        mean /= double(last - first);
        double variance = 0;
        for (size_t k = first; k < last; ++k) variance += (chances[k] - mean) * (chances[k] - mean);
        return std::clamp(std::sqrt(variance / double(last - first)), 0.5, 12.0);
    };
    double weighted[2] = {0, 0}, weights[2] = {0, 0}, inverse[2] = {0, 0};
    int count[2] = {0, 0};
    for (size_t i = 0; i < plies; ++i) {
        // Side 0 is White: the even plies when White moves first, the odd ones otherwise.
        const int side = (i % 2 == 0) == whiteFirst ? 0 : 1;
        // Black's chances are 100 minus White's, so before - after is always the mover's own fall.
        const double before = side == 0 ? chances[i] : 100 - chances[i];
        const double after = side == 0 ? chances[i + 1] : 100 - chances[i + 1];
        const double accuracy = MoveAccuracy(before - after);
        const double w = weight(i);
        weighted[side] += accuracy * w;
        weights[side] += w;
        // The floor keeps a zero accuracy from dividing by zero; such a move pulls the harmonic
        // mean close to 0.
        inverse[side] += 1 / std::max(accuracy, 1e-9);
        ++count[side];
    }
    auto side = [&](int s) {
        if (count[s] == 0) return 100.0;
        const double volatility = weighted[s] / weights[s];
        const double harmonic = double(count[s]) / inverse[s];
        return (volatility + harmonic) / 2;
    };
    result.White = side(0);
    result.Black = side(1);
    return result;
}

} // namespace zelkor::review
