/*
 * Holds the six levels in one fixed table, in the order of the Level enum, and looks them up by
 * id, by name, or as a span with or without Master.
 */
#include "chess/play/Levels.h"

#include <algorithm>
#include <array>

namespace zelkor {

namespace {

// The entries must stay in enum order, because LevelInfo indexes this array by the enum value.
constexpr std::array<TLevelInfo, 6> kLevels = {{
    {Level::Beginner, "Beginner", 2, TGentleness{2, 10, 15, 1200}},
    {Level::Novice, "Novice", 3, TGentleness{3, 20, 15, 1000}},
    {Level::Easy, "Easy", 3, std::nullopt},
    {Level::Medium, "Medium", 5, std::nullopt},
    {Level::Hard, "Hard", 7, std::nullopt},
    // Its depth is what a hint asked at this level searches.
    {Level::Master, "Master", 7, std::nullopt, 3000},
}};

bool SameWithoutCase(std::string_view a, std::string_view b) {
    // Only ASCII letters are folded, and other bytes must match exactly.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

} // namespace

// first(5) drops Master, which is the last entry.
std::span<const TLevelInfo> AllLevels() { return std::span(kLevels).first(5); }

std::span<const TLevelInfo> EveryLevel() { return kLevels; }

const TLevelInfo& LevelInfo(Level level) { return kLevels[static_cast<size_t>(level)]; }

std::optional<Level> LevelNamed(std::string_view name) {
    // "master" and "MASTER" both give Level::Master.
    for (const TLevelInfo& info : kLevels)
        if (SameWithoutCase(info.Name, name)) return info.Id;
    return std::nullopt;
}

} // namespace zelkor
