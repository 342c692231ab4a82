#pragma once
// An engine that speaks UCI as a side of a match: `uci` and `uciok`, its
// options by `setoption`, `ucinewgame` and `isready`; each move asked by
// `position startpos moves ...` and `go wtime .. btime .. winc .. binc ..`,
// answered by `bestmove`.

#include <chrono>
#include <string>

#include "tools/measure/ladder/EngineProcess.h"
#include "tools/measure/ladder/EngineSide.h"

namespace zelkor::ladder {

class TUciSide final : public TEngineSide {
public:
    // Starts `command` and waits for its answers to `uci` and `isready`, up
    // to `limit` each. Throws std::runtime_error, naming `name`, when it
    // cannot be started or does not answer.
    TUciSide(const std::string& name, const std::string& command, const TEngineSettings& options,
             std::chrono::milliseconds limit);

    void Ask(const TMoveRequest& request) override;
    TEngineReply Hear() override;
    int OutputFd() const override { return process_.OutputFd(); }
    bool Ended() const override { return process_.Ended(); }

private:
    TEngineProcess process_;
};

} // namespace zelkor::ladder
