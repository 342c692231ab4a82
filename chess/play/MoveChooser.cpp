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
    if (plan.Gentle) {
        if (const std::optional<engine::EngineMove> named = ChooseNamed(plan, limits, {})) return *named;
        return ChooseGentleMove(engine_, position_, *plan.Gentle, random_);
    }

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
        const engine::EngineMove best = master_.Think(position_, search, onIteration);
        lastNodes_ = master_.Nodes();
        if (best.From == best.To) return best;
        const std::optional<engine::EngineMove> named = ChooseNamed(plan, limits, best);
        lastNodes_ += varietyNodes_;
        return named ? *named : best;
    }
    return engine_.Think(position_, search, onIteration);
}

std::optional<engine::EngineMove> TMoveChooser::ChooseNamed(const TMovePlan& plan, const TMoveLimits& limits,
                                                           engine::EngineMove best) {
    varietyNodes_ = 0;
    if (!named_ || gamePlies_ >= kVarietyPlies || !(plan.Gentle || plan.IsMaster())) return std::nullopt;
    const std::vector<engine::EngineMove> named = named_(position_);
    if (named.empty()) return std::nullopt;
    auto same = [](engine::EngineMove a, engine::EngineMove b) {
        return a.From == b.From && a.To == b.To && a.Promote == b.Promote;
    };
    // Each named continuation (and Master's own move) with its score for the mover.
    std::vector<std::pair<engine::EngineMove, int>> scored;
    int margin = 0;
    if (plan.Gentle) {
        // A gentle level's own judgement, its margin the spread it never goes below.
        margin = 3 * plan.Gentle->NoiseCp;
        const auto scores = engine_.ScoreRootMoves(position_, std::max(plan.Gentle->Depth, 1), true);
        int top = -engine::Infinity;
        for (const auto& r : scores) top = std::max(top, r.Score);
        for (const auto& r : scores)
            for (const engine::EngineMove m : named)
                if (same(m, r.Move) && r.Score >= top - margin) scored.push_back({r.Move, r.Score});
        if (scored.empty()) return std::nullopt;
        for (auto& entry : scored) entry.second -= top;  // 0 for the best, below for the rest
    } else {
        // Master looks at each, and at its own move, alike: a short search of the position after it.
        margin = kVarietyMasterCp;
        std::vector<engine::EngineMove> moves = named;
        if (std::none_of(moves.begin(), moves.end(), [&](engine::EngineMove m) { return same(m, best); }))
            moves.push_back(best);
        int top = -engine::Infinity;
        for (const engine::EngineMove m : moves) {
            TEnginePosition child = position_;
            if (!child.DoMove(m)) continue;
            child.ResetPly();
            TSearchLimits look;
            look.Depth = TMasterSearch::kMaxDepth;
            look.Nodes = kVarietyNodes;
            look.Stop = limits.Stop;
            master_.Think(child, look);
            varietyNodes_ += master_.Nodes();
            if (limits.Stop && limits.Stop->load()) return std::nullopt;
            const int score = -master_.LastScore();
            top = std::max(top, score);
            if (std::any_of(named.begin(), named.end(), [&](engine::EngineMove n) { return same(n, m); }))
                scored.push_back({m, score});
        }
        std::erase_if(scored, [&](const auto& entry) { return entry.second < top - margin; });
        if (scored.empty()) return std::nullopt;
        for (auto& entry : scored) entry.second -= top;
    }
    // The closer to the best, the likelier.
    std::vector<double> weights;
    for (const auto& entry : scored) weights.push_back(double(margin + 1 + entry.second));
    std::discrete_distribution<size_t> pick(weights.begin(), weights.end());
    return scored[pick(random_)].first;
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
