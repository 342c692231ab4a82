#include "chess/play/MoveChooser.h"

#include <algorithm>
#include <chrono>

namespace zelkor {

namespace {

// Scores at or beyond this are mates.
constexpr int kMateScore = engine::Infinity - engine::MaxPly;

bool OnlyAKing(const TEnginePosition& position, int color) {
    return position.Occupied(color) == position.PieceSet(color, engine::King);
}

} // namespace

TMovePlan PlanForLevel(Level level) {
    const TLevelInfo& info = LevelInfo(level);
    TMovePlan plan;
    plan.Gentle = info.Gentle;
    if (info.MoveMs > 0) {
        plan.MasterMoveMs = info.MoveMs;
        plan.Depth = TMasterSearch::kMaxDepth;
    } else {
        plan.Depth = info.Depth;
    }
    return plan;
}

TMoveChooser::TMoveChooser(uint64_t seed) : random_(seed) {}

void TMoveChooser::SetGame(std::vector<uint64_t> positionKeys, int fiftyMoveCount, bool fullRules) {
    engine_.SetFullRules(fullRules);
    engine_.SetGameHistory(fullRules ? positionKeys : std::vector<uint64_t>{});
    engine_.SetGameFiftyCount(fullRules ? fiftyMoveCount : 0);
    master_.SetGameHistory(std::move(positionKeys));
    master_.SetGameFiftyCount(fiftyMoveCount);
}

engine::EngineMove TMoveChooser::Choose(const TMovePlan& plan, const TMoveLimits& limits,
                                        const std::function<void(const SearchIteration&)>& onIteration) {
    lastWasMaster_ = false;
    if (plan.Gentle) return ChooseGentleMove(engine_, position_, *plan.Gentle, random_);

    const auto start = std::chrono::steady_clock::now();
    TSearchLimits search;
    search.Depth = plan.Depth;
    search.Nodes = limits.Nodes;
    search.Stop = limits.Stop;
    std::optional<TTimeBudget> time = limits.Time;
    bool pace = limits.PaceByBudget;
    // Master thinks for its own time unless something else ends its search.
    if (plan.IsMaster() && !time && !limits.Nodes && !limits.BoundedByCaller) {
        time = BudgetForMoveTime(plan.MasterMoveMs, limits.OverheadMs);
        pace = true;
    }
    if (time) {
        search.Deadline = start + std::chrono::milliseconds(time->LimitMs);
        if (pace) search.IterationDeadline = start + std::chrono::milliseconds(time->BudgetMs / 2);
    }
    if (plan.IsMaster()) {
        lastWasMaster_ = true;
        return master_.Think(position_, search, onIteration);
    }
    return engine_.Think(position_, search, onIteration);
}

engine::EngineMove ChooseGentleMove(TChessEngine& engine, TEnginePosition& position, const TGentleness& gentle,
                                    std::mt19937_64& random) {
    // Against a bare king there is nothing left to misjudge: it looks properly.
    const bool bareKing = OnlyAKing(position, 1 - position.Mover());
    // Now and then it looks a ply less far; at one ply, that is at where the
    // moves land, the replies unseen (a capture overlooked).
    const bool shallow = std::uniform_int_distribution<int>(0, 99)(random) < gentle.ShallowPercent && !bareKing;
    const int depth = shallow ? gentle.Depth - 1 : gentle.Depth;
    const std::vector<TChessEngine::RootScore> scores = engine.ScoreRootMoves(position, std::max(depth, 1), depth >= 1);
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

} // namespace zelkor
