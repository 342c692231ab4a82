/*
 * Turns a name into a contestant, either the random mover or a game level, and makes that
 * contestant choose a move. A level asks the shared move chooser with its level's plan and an
 * optional time budget. The random mover gets its legal-move list from the chooser's engine and
 * picks one move from it.
 */
#include "tools/measure/ladder/Contestant.h"

#include <algorithm>
#include <vector>

namespace zelkor::ladder {

namespace {

constexpr std::string_view kRandomName = "Random";

bool SameWithoutCase(std::string_view a, std::string_view b) {
    // Only ASCII letters A to Z are folded, so names with other characters must match exactly.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

} // namespace

std::optional<TContestant> TContestant::Named(std::string_view name) {
    if (SameWithoutCase(name, kRandomName)) return TContestant{};
    if (const std::optional<Level> level = LevelNamed(name)) return TContestant{*level};
    return std::nullopt;
}

std::string_view TContestant::Name() const { return level_ ? LevelInfo(*level_).Name : kRandomName; }

engine::EngineMove TContestant::ChooseMove(TMoveChooser& chooser, int limitMs, const std::atomic<bool>* stop) const {
    // The random mover ignores `limitMs` and `stop`.
    if (!level_) return RandomLegalMove(chooser.Engine(), chooser.Position(), chooser.Random());
    const TMovePlan plan = PlanForLevel(*level_);
    TMoveLimits limits;
    limits.Stop = stop;
    // Master keeps to its own time, as in the game.
    if (limitMs > 0 && !plan.IsMaster()) limits.Time = BudgetForMoveTime(limitMs, 0);
    return chooser.Choose(plan, limits);
}

engine::EngineMove RandomLegalMove(TChessEngine& engine, TEnginePosition& position, std::mt19937_64& random) {
    // Scoring without replies is the cheapest way to the list of legal moves.
    const std::vector<TChessEngine::RootScore> moves = engine.ScoreRootMoves(position, 1, false);
    if (moves.empty()) return {};
    // The distribution's bounds are inclusive, hence size - 1. The empty case above keeps this
    // from wrapping around.
    std::uniform_int_distribution<size_t> pick(0, moves.size() - 1);
    return moves[pick(random)].Move;
}

} // namespace zelkor::ladder
