#include "chess/play/TimeBudget.h"

#include <algorithm>

namespace zelkor {

TTimeBudget BudgetForMove(const TClockState& clock, int64_t overheadMs) {
    const int64_t remaining = std::max<int64_t>(clock.RemainingMs, 0);
    const int64_t increment = std::max<int64_t>(clock.IncrementMs, 0);
    const int64_t available = std::max<int64_t>(remaining - std::max<int64_t>(overheadMs, 0), 0);
    const int movesLeft = clock.MovesToGo > 0 ? std::min(clock.MovesToGo, kAssumedMovesLeft) : kAssumedMovesLeft;

    // The most one move may take: a share of what is there. The increment
    // only comes after the move, so it does not raise this cap.
    const int sharePercent = clock.MovesToGo == 1 ? kLastMoveSharePercent : kMoveSharePercent;
    const int64_t cap = available * sharePercent / 100;

    TTimeBudget budget;
    budget.BudgetMs = std::min(available / movesLeft + increment * 3 / 4, cap);
    budget.LimitMs = std::min(budget.BudgetMs * kLimitOverBudget, cap);
    return budget;
}

TTimeBudget BudgetForMoveTime(int64_t moveTimeMs, int64_t overheadMs) {
    const int64_t time = std::max<int64_t>(std::max<int64_t>(moveTimeMs, 0) - std::max<int64_t>(overheadMs, 0), 1);
    return TTimeBudget{time, time};
}

} // namespace zelkor
