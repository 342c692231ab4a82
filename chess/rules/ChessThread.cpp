#include "chess/rules/ChessThread.h"

#include <chrono>
#include <thread>

#include "chess/core/EngineSquares.h"

namespace zelkor {

TChessThread::TChessThread(Links links) : TThread("engine"), links_(std::move(links)) {}

TChessThread::~TChessThread() {
    // The owner normally ends the worker; make sure it has ended before the
    // engine and the links go away.
    if (!Finished()) {
        StopRequested = true;
        Terminate();
        Resume();
        WaitFor();
    }
}

void TChessThread::Publish(const EngineSnapshot& snapshot) {
    std::lock_guard lock(snapshotMutex_);
    snapshot_ = snapshot;
}

EngineSnapshot TChessThread::TakeSnapshot() {
    std::lock_guard lock(snapshotMutex_);
    return snapshot_;
}

engine::EngineMove TChessThread::ThinkMove(const EngineSnapshot& s, bool hint) {
    chooser_.Position().Load(s.Cells, SideOfWhite(s.WhiteToMove), s.Castling, s.EnPassant);
    chooser_.SetGame(s.History, s.HalfMoveClock, s.FullRules);
    chooser_.SetOpeningVariety(hint ? TNamedMoves{} : s.OpeningVariety, s.GamePlies);
    // The computer's move the way the board's settings say; a hint is the
    // plain search of its depth.
    TMovePlan plan;
    plan.Depth = hint ? s.HintDepth : s.SearchDepth;
    if (!hint) {
        plan.Gentle = s.Gentleness;
        if (s.MasterTimeMs > 0) {
            plan.MasterMoveMs = s.MasterTimeMs;
            plan.Depth = TMasterSearch::kMaxDepth;
        }
    }
    TMoveLimits limits;
    limits.Stop = &StopRequested;
    if (s.TimeLimitMs > 0) {
        // The thinking-time limit: where the plain search stops; Master
        // thinks for it instead of its own time.
        limits.Time = BudgetForMoveTime(s.TimeLimitMs, 0);
        limits.PaceByBudget = plan.IsMaster();
    }
    if (!plan.Gentle) return chooser_.Choose(plan, limits);
    using namespace std::chrono;
    const auto due = steady_clock::now() + milliseconds(s.Gentleness->AnswerMs);
    const engine::EngineMove move = chooser_.Choose(plan, limits);
    // A person takes a moment to answer; a stop does not wait for it.
    while (!StopRequested && steady_clock::now() < due) std::this_thread::sleep_for(milliseconds(10));
    return move;
}

void TChessThread::Execute() {
    for (;;) {
        const EngineSnapshot s = TakeSnapshot();
        const bool computersTurn = (s.ComputerPlaysWhite && s.WhiteToMove) || (s.ComputerPlaysBlack && !s.WhiteToMove);
        const bool hint = !computersTurn && s.HintDepth > 0;
        // A position in which the board accepts no move is not searched:
        // nothing found there could be played.
        if ((computersTurn || hint) && s.HasLegalMove) {
            SetPriority(s.Priority);
            Thinking = true;
            const engine::EngineMove move = ThinkMove(s, hint);
            if (!StopRequested) {
                Thinking = false;
                const Square oldSq = BoardSquare(move.From);
                const Square newSq = BoardSquare(move.To);
                if (hint) {
                    const char promotion = move.Promote ? PromotionLetter(move.Promote) : Blank;
                    Synchronize([&] { links_.DeliverHint(oldSq, newSq, promotion, s); });
                } else {
                    Synchronize([&] { links_.DeliverMove(oldSq, newSq, s); });
                }
            }
        }
        Synchronize([&] { links_.CycleDone(); });
        ++Cycles;
        if (Terminated()) break;
    }
}

} // namespace zelkor
