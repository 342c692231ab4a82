#include "chess/Levels.h"

#include <algorithm>
#include <array>
#include <chrono>

namespace zelkor {

namespace {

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
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// Scores at or beyond this are mates.
constexpr int kMateScore = engine::Infinity - engine::MaxPly;

bool OnlyAKing(const TChessEngine& engine, int color) {
    for (int s = 0; s < 64; ++s)
        if (engine.ColorAt(s) == color && engine.PieceAt(s) != engine::King) return false;
    return true;
}

} // namespace

std::span<const TLevelInfo> AllLevels() { return std::span(kLevels).first(5); }

std::span<const TLevelInfo> EveryLevel() { return kLevels; }

const TLevelInfo& LevelInfo(Level level) { return kLevels[static_cast<size_t>(level)]; }

std::optional<Level> LevelNamed(std::string_view name) {
    for (const TLevelInfo& info : kLevels)
        if (SameWithoutCase(info.Name, name)) return info.Id;
    return std::nullopt;
}

engine::EngineMove ChooseGentleMove(TChessEngine& engine, const TGentleness& gentle, std::mt19937_64& random) {
    // Against a bare king there is nothing left to misjudge: it looks properly.
    const bool bareKing = OnlyAKing(engine, 1 - engine.Side());
    // Now and then it looks a ply less far; at one ply, that is at where the
    // moves land, the replies unseen (a capture overlooked).
    const bool shallow = std::uniform_int_distribution<int>(0, 99)(random) < gentle.ShallowPercent && !bareKing;
    const int depth = shallow ? gentle.Depth - 1 : gentle.Depth;
    const std::vector<TChessEngine::RootScore> scores = engine.ScoreRootMoves(std::max(depth, 1), depth >= 1);
    if (scores.empty()) return {};
    int best = scores.front().Score;
    for (const auto& s : scores) best = std::max(best, s.Score);
    // A mate it has seen it plays; otherwise each move is misjudged by a
    // little, but a move far below the best is never taken.
    if (best >= kMateScore || gentle.NoiseCp <= 0 || bareKing) {
        for (const auto& s : scores)
            if (s.Score == best) return s.Move;
    }
    std::normal_distribution<double> noise(0.0, gentle.NoiseCp);
    const int floor = best - 3 * gentle.NoiseCp;
    const TChessEngine::RootScore* chosen = nullptr;
    double chosenValue = 0;
    for (const auto& s : scores) {
        const double value = s.Score + noise(random);
        if (s.Score < floor) continue;
        if (!chosen || value > chosenValue) {
            chosen = &s;
            chosenValue = value;
        }
    }
    return chosen->Move;
}

engine::EngineMove ChooseLevelMove(TChessEngine& engine, Level level, std::mt19937_64& random,
                                   const std::atomic<bool>* stop, TMasterSearch* master) {
    const TLevelInfo& info = LevelInfo(level);
    if (info.Gentle) return ChooseGentleMove(engine, *info.Gentle, random);
    if (info.MoveMs > 0) {
        std::optional<TMasterSearch> own;
        if (!master) master = &own.emplace(16);
        master->SetNodeLimit(0);
        master->SetBudget(BudgetForMoveTime(info.MoveMs, 0), std::chrono::steady_clock::now());
        return master->Think(engine, TMasterSearch::kMaxDepth, stop);
    }
    return engine.Think(info.Depth, stop);
}

} // namespace zelkor
