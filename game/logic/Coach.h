#pragma once
// The coach's check of the player's move on a worker thread: Master judges
// the move (review::CheckMove) while the computer holds its reply, and the
// result is handed over on the main thread's logic tick. A check stopped
// before it ends is dropped; its thread is joined once it has finished.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "chess/core/EngineTypes.h"
#include "chess/notation/Fen.h"
#include "chess/review/MoveCheck.h"

namespace zelkor::game {

// What the status bar says of a move the coach calls a blunder: "That move
// loses the queen: Bxd8 follows. Backspace takes it back.", or without a
// reason "That move is a blunder: Nf3 was better. Backspace takes it back."
std::string CoachBlunderText(const review::TMoveCheck& check);

class TMoveCoach {
public:
    // How a move is checked: review::CheckMove's arguments and answer.
    using TCheck = std::function<std::optional<review::TMoveCheck>(
        const FenPosition&, const std::vector<engine::EngineMove>&, engine::EngineMove, const std::atomic<bool>*)>;
    using TDone = std::function<void(std::optional<review::TMoveCheck>)>;

    TMoveCoach() = default;
    // A check under way is stopped, and its thread waited for.
    ~TMoveCoach();
    TMoveCoach(const TMoveCoach&) = delete;
    TMoveCoach& operator=(const TMoveCoach&) = delete;

    // Master's check; the tests put in their own.
    TCheck Check = [](const FenPosition& start, const std::vector<engine::EngineMove>& earlier, engine::EngineMove move,
                      const std::atomic<bool>* stop) { return review::CheckMove(start, earlier, move, stop); };

    // Checks `move`, played after `earlier` from `start`; `done` gets the
    // result on the first Tick after it is found (nothing when the check
    // could not judge the move), unless the check is stopped first. A
    // check under way is stopped.
    void Start(FenPosition start, std::vector<engine::EngineMove> earlier, engine::EngineMove move, TDone done);
    // Stops the check under way, if any: its result is dropped.
    void Stop();
    // A check is under way.
    bool Running() const { return current_ != nullptr; }
    // Each logic tick, on the main thread: hands over the result of a check
    // that has ended, and joins the threads of checks stopped earlier.
    void Tick();

private:
    struct TRun {
        std::atomic<bool> Stop{false};
        // Set once Result is written.
        std::atomic<bool> Finished{false};
        std::optional<review::TMoveCheck> Result;
        TDone Done;
        std::thread Thread;
    };
    void JoinFinished(bool wait);

    std::unique_ptr<TRun> current_;
    std::vector<std::unique_ptr<TRun>> retired_;
};

} // namespace zelkor::game
