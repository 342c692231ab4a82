#include "chess/ChessThread.h"

#include <chrono>
#include <thread>

#include "chess/EngineSquares.h"
#include "chess/Levels.h"

namespace zelkor {

TChessThread::TChessThread(Links links)
    : TThread("engine"), links_(std::move(links)), random_(std::random_device{}()) {}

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
    engine_.LoadPosition(s.Cells, s.WhiteToMove, s.Castling, s.EnPassant);
    engine_.SetFullRules(s.FullRules);
    engine_.SetGameHistory(s.FullRules ? s.History : std::vector<uint64_t>{});
    engine_.SetGameFiftyCount(s.FullRules ? s.HalfMoveClock : 0);
    if (s.Gentleness && !hint) {
        using namespace std::chrono;
        const auto due = steady_clock::now() + milliseconds(s.Gentleness->AnswerMs);
        const engine::EngineMove move = ChooseGentleMove(engine_, *s.Gentleness, random_);
        // A person takes a moment to answer; a stop does not wait for it.
        while (!StopRequested && steady_clock::now() < due) std::this_thread::sleep_for(milliseconds(10));
        return move;
    }
    if (s.MasterTimeMs > 0 && !hint) {
        // Master thinks for its time (or the thinking-time limit), and
        // always knows the game's repetitions and fifty-move count.
        using namespace std::chrono;
        if (!master_) master_.emplace();
        const int ms = s.TimeLimitMs > 0 ? s.TimeLimitMs : s.MasterTimeMs;
        master_->SetGameHistory(s.History);
        master_->SetGameFiftyCount(s.HalfMoveClock);
        master_->SetNodeLimit(0);
        master_->SetBudget(BudgetForMoveTime(ms, 0), steady_clock::now());
        return master_->Think(engine_, TMasterSearch::kMaxDepth, &StopRequested);
    }
    engine_.SetDeadline(s.TimeLimitMs > 0 ? std::optional(std::chrono::steady_clock::now() +
                                                           std::chrono::milliseconds(s.TimeLimitMs))
                                          : std::nullopt);
    return engine_.Think(hint ? s.HintDepth : s.SearchDepth, &StopRequested);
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
