#include "tools/measure/ladder/MovePool.h"

#include <chrono>

namespace zelkor::ladder {

TMovePool::TMovePool(int threads, TMoveChooser chooser) : chooser_(std::move(chooser)) {
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
}

TMovePool::~TMovePool() {
    {
        std::lock_guard lock(mutex_);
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
    TChessEngine& engine = *job.Engine;
    const TPositionView& p = job.Position;
    engine.LoadPosition(p.Cells, p.WhiteToMove, p.Castling, p.EnPassant);
    engine.SetFullRules(job.FullRules);
    engine.SetGameHistory(job.FullRules ? p.HistoryKeys : std::vector<uint64_t>{});
    const auto start = std::chrono::steady_clock::now();
    engine.SetDeadline(job.LimitMs > 0 ? std::optional(start + std::chrono::milliseconds(job.LimitMs)) : std::nullopt);
    const engine::EngineMove move = chooser_(job.Side, engine, *job.Random, &stop_);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return TMoveResult{job.Slot, move, seconds};
}

} // namespace zelkor::ladder
