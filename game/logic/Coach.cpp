#include "game/logic/Coach.h"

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
    run->Done = std::move(done);
    TRun* const worker = run.get();
    // The result waits on the run for the main thread's next tick: handed
    // over while the main thread runs other threads' calls, it could not
    // stop the engine (which may itself be waiting to hand over a call).
    run->Thread = std::thread([worker, check = Check, start = std::move(start), earlier = std::move(earlier), move] {
        NameCurrentThread("coach");
        worker->Result = check(start, earlier, move, &worker->Stop);
        worker->Finished = true;
        TMainThreadQueue::Instance().Wake();
    });
    current_ = std::move(run);
}

void TMoveCoach::Tick() {
    JoinFinished(false);
    if (!current_ || !current_->Finished) return;
    current_->Thread.join();
    const std::unique_ptr<TRun> run = std::move(current_);
    if (run->Done) run->Done(std::move(run->Result));
}

void TMoveCoach::Stop() {
    if (!current_) return;
    current_->Stop = true;
    retired_.push_back(std::move(current_));
    JoinFinished(false);
}

void TMoveCoach::JoinFinished(bool wait) {
    for (auto it = retired_.begin(); it != retired_.end();) {
        if (wait || (*it)->Finished) {
            (*it)->Thread.join();
            it = retired_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace zelkor::game
