#pragma once
// The review's scale, by the published definitions players know from the
// web services: a score's winning chances, the marks a fall of them earns
// (inaccuracy ?!, mistake ?, blunder ??), a move's accuracy and a side's
// accuracy over a game.

#include <optional>
#include <vector>

namespace zelkor::review {

// A score from White's side: centipawns, or a mate in `Mate` moves (positive:
// White mates, negative: Black mates).
struct TScore {
    int Centipawns = 0;
    std::optional<int> Mate;

    static TScore Cp(int cp) { return {cp, std::nullopt}; }
    static TScore MateIn(int moves) { return {0, moves}; }
    // The centipawns the scale counts: clamped to +-1000, a mate as +-1000.
    int Clamped() const;
    // The same score from the other side.
    TScore Negated() const;
};

// White's winning chances, 0..100: 50 + 50 x (2 / (1 + exp(-0.00368208 x cp)) - 1).
double WinningChances(const TScore& score);

enum class Mark { None, Inaccuracy, Mistake, Blunder };

// The mark of a move from `before` to `after` (both from the mover's side):
// a fall of 5, 10 or 15 points of the mover's winning chances; a forced mate
// allowed is a blunder, unless the mover was already lost (below -700 cp a
// mistake, below -999 an inaccuracy).
Mark MarkOfMove(const TScore& before, const TScore& after);

// A move's accuracy, 0..100, from the fall of the mover's winning chances:
// 103.1668 x exp(-0.04354 x fall) - 3.1669.
double MoveAccuracy(double fall);

// Each side's accuracy over a game, from the scores of its positions from
// White's side, the start first (the usual start is given as +15 cp), White
// moving first unless `whiteFirst` is false: the mean of the
// volatility-weighted mean and the harmonic mean of each side's moves'
// accuracies. A move weighs the standard deviation of White's chances over
// a window of clamp(plies / 10, 2, 8) positions ending with it (the first
// window for the first moves), clamped to 0.5..12. 100 for a side without
// a move.
struct TGameAccuracy {
    double White = 100, Black = 100;
};
TGameAccuracy GameAccuracy(const std::vector<TScore>& positions, bool whiteFirst = true);

} // namespace zelkor::review
