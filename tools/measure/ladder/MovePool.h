#pragma once
// TMovePool: threads that compute moves. The main thread hands over a job
// (a position, the side to move and that side's own move chooser)
// and later takes the move back; the threads touch nothing else, and never
// the board.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "chess/play/MoveChooser.h"
#include "tools/measure/ladder/Contestant.h"
#include "tools/measure/ladder/Referee.h"

namespace zelkor::ladder {

// How a side's move is found: TContestant::ChooseMove unless a test says
// otherwise. Called on a pool thread with the position and the game
// already given to the chooser.
using TPickMove = std::function<engine::EngineMove(const TContestant& side, TMoveChooser& chooser, int limitMs,
                                                   const std::atomic<bool>* stop)>;

struct TMoveJob {
    int Slot = 0;  // handed back with the result
    TContestant Side;
    TPositionView Position;
    bool FullRules = false;  // the plain search keeps the draw rules (Master always does)
    int LimitMs = 0;         // a deadline for a plain search; 0 none
    // The side's own move chooser (with its generator). The job uses it
    // alone from Submit until its result has been taken.
    TMoveChooser* Chooser = nullptr;
};

struct TMoveResult {
    int Slot = 0;
    engine::EngineMove Move;
    double Seconds = 0;  // the time the side took to choose
};

class TMovePool {
public:
    TMovePool(int threads, TPickMove pick);
    // Ends the searches in progress early and waits for every thread.
    ~TMovePool();
    TMovePool(const TMovePool&) = delete;
    TMovePool& operator=(const TMovePool&) = delete;

    void Submit(TMoveJob job);
    // Blocks until a job's move is found; at least one job must be
    // outstanding. Results come in the order they are found.
    TMoveResult WaitResult();

private:
    void Work();
    TMoveResult Compute(const TMoveJob& job) const;

    TPickMove pick_;
    std::atomic<bool> stop_{false};  // searches end early
    std::mutex mutex_;
    std::condition_variable jobReady_;
    std::condition_variable resultReady_;
    std::deque<TMoveJob> jobs_;
    std::deque<TMoveResult> results_;
    bool closing_ = false;
    std::vector<std::thread> threads_;
};

} // namespace zelkor::ladder
