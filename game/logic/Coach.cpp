#include "game/logic/Coach.h"

#include <chrono>

#include "platform/MainThreadQueue.h"
#include "platform/ThreadName.h"

namespace zelkor::game {

std::string CoachBlunderText(const review::TMoveCheck& check) {
    constexpr const char* kTakeBack = " Backspace takes it back.";
    std::string why = check.Why;
    while (!why.empty() && (why.back() == '.' || why.back() == ' ')) why.pop_back();
    if (!why.empty()) {
        // The sentence goes on from "That move": its first word is not a move.
        if (why.front() >= 'A' && why.front() <= 'Z') why.front() = char(why.front() - 'A' + 'a');
        return "That move " + why + "." + kTakeBack;
    }
    if (!check.BetterSan.empty()) return "That move is a blunder: " + check.BetterSan + " was better." + kTakeBack;
    return std::string("That move is a blunder.") + kTakeBack;
}

TMoveCoach::~TMoveCoach() {
    Stop();
    JoinFinished(true);
}

void TMoveCoach::Start(FenPosition start, std::vector<engine::EngineMove> earlier, engine::EngineMove move, TDone done) {
    Stop();
    auto run = std::make_unique<TRun>();
    TRun* const worker = run.get();
    run->Thread = std::thread([this, worker, check = Check, start = std::move(start), earlier = std::move(earlier), move,
                               done = std::move(done)] {
        NameCurrentThread("coach");
        std::optional<review::TMoveCheck> result = check(start, earlier, move, &worker->Stop);
        if (!worker->Stop) TMainThreadQueue::Instance().Synchronize([&] { Deliver(worker, std::move(result), done); });
        worker->Finished = true;
        TMainThreadQueue::Instance().Wake();
    });
    current_ = std::move(run);
}

void TMoveCoach::Deliver(const TRun* run, std::optional<review::TMoveCheck> result, const TDone& done) {
    if (!current_ || current_.get() != run) return;  // stopped meanwhile
    retired_.push_back(std::move(current_));
    if (done) done(std::move(result));
}

void TMoveCoach::Stop() {
    if (!current_) return;
    current_->Stop = true;
    retired_.push_back(std::move(current_));
    JoinFinished(false);
}

void TMoveCoach::JoinFinished(bool wait) {
    TMainThreadQueue& queue = TMainThreadQueue::Instance();
    for (auto it = retired_.begin(); it != retired_.end();) {
        // A worker may be waiting for the main thread to take its result.
        while (wait && !(*it)->Finished) {
            queue.CheckSynchronize();
            queue.WaitForCalls(std::chrono::milliseconds(10));
        }
        if ((*it)->Finished) {
            (*it)->Thread.join();
            it = retired_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace zelkor::game
