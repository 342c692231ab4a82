#pragma once
// A chess engine run as a child process, spoken to in lines of text over
// its standard input and output (UCI or xboard: the protocol is the
// caller's). Lines are read without blocking, so one thread can keep many
// engines and their clocks.

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>

namespace zelkor::ladder {

class TEngineProcess {
public:
    // Starts `command` with /bin/sh -c; its standard error goes to ours.
    // Throws std::runtime_error when it cannot be started.
    explicit TEngineProcess(const std::string& command);
    // Sends `quit` (the word of both protocols), waits briefly, then kills
    // it and what it started.
    ~TEngineProcess();
    TEngineProcess(const TEngineProcess&) = delete;
    TEngineProcess& operator=(const TEngineProcess&) = delete;

    // Writes one line (the end is added). False when the engine is gone.
    bool Send(const std::string& line);
    // The next whole line already read, if any; reads what is waiting first.
    std::optional<std::string> TakeLine();
    // The next whole line, waiting for it up to `limit`; nothing when the
    // time runs out or the engine ended.
    std::optional<std::string> NextLine(std::chrono::milliseconds limit);
    // Waits until a line starting with `prefix` comes (the lines before it
    // are dropped) or the time runs out; nothing then, or when the engine
    // ended.
    std::optional<std::string> WaitFor(const std::string& prefix, std::chrono::milliseconds limit);
    // The descriptor to poll for the engine's output.
    int OutputFd() const { return out_; }
    // Whether the engine closed its output (it ended).
    bool Ended() const { return ended_; }

private:
    void ReadWaiting();

    pid_t pid_ = -1;
    int in_ = -1;   // the engine's standard input
    int out_ = -1;  // its standard output
    std::string buffer_;
    bool ended_ = false;
};

} // namespace zelkor::ladder
