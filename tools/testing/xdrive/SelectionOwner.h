#pragma once
// A clipboard owner of a test's own: it takes the X clipboard with a text
// and hands it to whoever asks, as a program offering a large text does:
// at once when it fits one piece, else in increments (INCR), one piece per
// deletion of the requestor's property. It answers on a thread of its own.

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>

namespace zelkor {

class TSelectionOwner {
public:
    // Owns the clipboard of `display` (nullptr: DISPLAY) with `text`, in
    // pieces of `piece` bytes when the text is longer than that.
    TSelectionOwner(const char* display, std::string text, size_t piece = 64 * 1024);
    ~TSelectionOwner();
    TSelectionOwner(const TSelectionOwner&) = delete;
    TSelectionOwner& operator=(const TSelectionOwner&) = delete;

    // The clipboard was taken (the display was there).
    bool Ok() const { return ok_; }
    // Transfers that reached their end (the last, empty, piece written for
    // an INCR transfer), and transfers begun.
    int Finished() const { return finished_; }
    int Begun() const { return begun_; }
    // While paused it answers nothing (an owner that hangs).
    void SetPaused(bool paused) { paused_ = paused; }

private:
    void Run();

    struct TState;
    std::unique_ptr<TState> state_;
    std::string text_;
    size_t piece_;
    bool ok_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<bool> paused_{false};
    std::atomic<int> finished_{0};
    std::atomic<int> begun_{0};
    std::thread thread_;
};

} // namespace zelkor
