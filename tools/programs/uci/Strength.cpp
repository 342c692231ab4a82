#include "tools/programs/uci/Strength.h"

#include <algorithm>
#include <array>

namespace zelkor {

namespace {

// Measured with `zelkor-ladder --engine` against Debian's stockfish (15.1)
// at fixed `UCI_Elo` settings, 20 games each at 60 s + 0.6 s a game: Easy
// 1420 [1265, 1614] against 1350, Medium 1511 [1331, 1652] against 1600,
// Hard 1631 [1130, 1783] against 1900. Stockfish plays no weaker than 1350,
// so the gentle levels are placed below Easy by the ladder's steps between
// them (Easy - Novice +200, Novice - Beginner +282; see docs/measurements.md).
// Master, by the clock: 2117 [2033, 2204] from 60 games at 10 s + 0.1 s
// against stockfish at 2100 (Master's moves chosen as the game chooses
// them).
constexpr std::array<TLevelStrength, 6> kStrengths = {{
    {Level::Beginner, 938},
    {Level::Novice, 1220},
    {Level::Easy, 1420},
    {Level::Medium, 1511},
    {Level::Hard, 1631},
    {Level::Master, 2117},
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
