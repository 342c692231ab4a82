/*
 * A fixed set of threads that take move jobs from a queue and hand results back to the main thread
 * through a second queue. Both queues and closing_ are guarded by one mutex. jobReady_ wakes
 * workers, and resultReady_ wakes WaitResult.
 */
#include "tools/measure/ladder/MovePool.h"

#include <chrono>

namespace zelkor::ladder {

TMovePool::TMovePool(int threads, TPickMove pick) : pick_(std::move(pick)) {
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
}

TMovePool::~TMovePool() {
    {
        std::lock_guard lock(mutex_);
        // closing_ makes idle workers leave without taking queued jobs; stop_ asks searches under
        // way to end early, so join does not wait out a whole search.
        closing_ = true;
        stop_ = true;
    }
    jobReady_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void TMovePool::Submit(TMoveJob job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    // One job needs one worker.
    jobReady_.notify_one();
}

TMoveResult TMovePool::WaitResult() {
    std::unique_lock lock(mutex_);
    resultReady_.wait(lock, [&] { return !results_.empty(); });
    const TMoveResult result = results_.front();
    results_.pop_front();
    return result;
}

void TMovePool::Work() {
    for (;;) {
        TMoveJob job;
        {
            std::unique_lock lock(mutex_);
            jobReady_.wait(lock, [&] { return closing_ || !jobs_.empty(); });
            // Checked before the queue, so on closing any jobs still queued are left undone.
            if (closing_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        const TMoveResult result = Compute(job);
        {
            std::lock_guard lock(mutex_);
            results_.push_back(result);
        }
        resultReady_.notify_one();
    }
}

TMoveResult TMovePool::Compute(const TMoveJob& job) const {
    TMoveChooser& chooser = *job.Chooser;
    const TPositionView& p = job.Position;
    // The position and game history are loaded before the clock starts, so Seconds measures only
    // the pick itself.
    p.LoadInto(chooser.Position());
    chooser.SetGame(p.HistoryKeys, p.HalfMoveClock, job.FullRules);
    const auto start = std::chrono::steady_clock::now();
    const engine::EngineMove move = pick_(job.Side, chooser, job.LimitMs, &stop_);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return TMoveResult{job.Slot, move, seconds};
}

} // namespace zelkor::ladder
