#pragma once
// An engine that speaks the xboard protocol (version 2) as a side of a
// match. At the start `xboard` and `protover 2`; its `feature` lines are
// answered with `accepted` (`rejected san=1`: moves go in coordinates) until
// `done=1`, or for two seconds when it sends none (an engine of the first
// version); the ladder's --engine-option settings are sent as `option
// NAME=VALUE`. The game: `new`, `easy`, `nopost`, `level 0 M:SS INC`,
// `force`, the opening by `setboard FEN` when it has that feature or else
// its moves one by one, and when it is first asked `time`, `otim` and `go`;
// later each move of its opponent after `time` and `otim` (as `usermove
// MOVE` when it asked for that). It answers `move MOVE`; `resign` gives the
// game up, an `Illegal move` reply (it refused a move it was sent) and a
// garbled line are failures, result claims and everything else are passed
// over: the match's board judges the game.

#include <chrono>
#include <string>

#include "tools/measure/ladder/EngineProcess.h"
#include "tools/measure/ladder/EngineSide.h"

namespace zelkor::ladder {

class TXboardSide final : public TEngineSide {
public:
    // Starts `command` and reads its features, waiting up to `limit` for
    // `done=1` once it sent `done=0`. Throws std::runtime_error, naming
    // `name`, when it cannot be started, ends meanwhile or never finishes.
    TXboardSide(const std::string& name, const std::string& command, const TEngineSettings& options,
                std::chrono::milliseconds limit);

    void Ask(const TMoveRequest& request) override;
    TEngineReply Hear() override;
    int OutputFd() const override { return process_.OutputFd(); }
    bool Ended() const override { return process_.Ended(); }

private:
    void Answer(const std::string& feature, const std::string& value);
    void SendMove(const std::string& move);
    void SendClocks(const TMoveRequest& request);

    TEngineProcess process_;
    bool setBoard_ = false;  // feature setboard=1
    bool userMove_ = false;  // feature usermove=1
    bool clocks_ = true;     // feature time (on unless time=0)
    bool setUp_ = false;     // the game and the opening were sent
    bool playing_ = false;   // `go` was sent
    size_t known_ = 0;       // the game's moves it was told or played
};

} // namespace zelkor::ladder
