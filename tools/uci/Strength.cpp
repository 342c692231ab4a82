#include "tools/uci/Strength.h"

#include <algorithm>
#include <array>

namespace zelkor {

namespace {

// Measured with `zelkor-ladder --engine` against Debian's stockfish at
// fixed `UCI_Elo` settings, at 60 s + 0.6 s a game; the gentle levels,
// which stockfish's weakest setting overwhelms, from the ladder's steps
// below Easy (see the README).
constexpr std::array<TLevelStrength, 5> kStrengths = {{
    {Level::Beginner, 880},
    {Level::Novice, 1160},
    {Level::Easy, 1360},
    {Level::Medium, 1650},
    {Level::Hard, 1900},
}};

} // namespace

std::span<const TLevelStrength> MeasuredStrengths() { return kStrengths; }
int WeakestElo() { return kStrengths.front().Elo; }
int StrongestElo() { return kStrengths.back().Elo; }

TStrengthBlend BlendForElo(int elo) {
    if (elo <= kStrengths.front().Elo) return {kStrengths.front().Id, kStrengths.front().Id, 0.0};
    for (size_t i = 1; i < kStrengths.size(); ++i) {
        const TLevelStrength& lower = kStrengths[i - 1];
        const TLevelStrength& upper = kStrengths[i];
        if (elo <= upper.Elo)
            return {lower.Id, upper.Id, static_cast<double>(elo - lower.Elo) / (upper.Elo - lower.Elo)};
    }
    return {kStrengths.back().Id, kStrengths.back().Id, 1.0};
}

Level PickLevel(const TStrengthBlend& blend, std::mt19937_64& random) {
    if (blend.Lower == blend.Upper) return blend.Lower;
    return std::uniform_real_distribution<double>(0.0, 1.0)(random) < blend.UpperShare ? blend.Upper : blend.Lower;
}

} // namespace zelkor
