#pragma once
// One side of an engine match as the match sees it: an engine run as a
// child process that is told the game and the clocks and asked for a move,
// in the protocol it speaks. TUciSide and TXboardSide are the two kinds.

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace zelkor::ladder {

// The protocol an outside engine speaks.
enum class TEngineProtocol { Uci, Xboard };

// An engine's settings by name, in the order given.
using TEngineSettings = std::vector<std::pair<std::string, std::string>>;

// What the match tells a side when it asks for a move. The game starts from
// the standard position.
struct TMoveRequest {
    std::span<const std::string> Moves;  // every move from the start, in coordinates ("e2e4", "e7e8q")
    int OpeningPlies = 0;    // the first moves are the opening, set up before the game
    std::string OpeningFen;  // the position after them
    int64_t OwnMs = 0;       // the side's time left
    int64_t OpponentMs = 0;  // the other side's
    bool White = true;       // the side plays White
    int64_t ClockMs = 0;     // the time control: each side's time at the start
    int64_t IncrementMs = 0; // and what is added after each move
};

// What a side has answered.
struct TEngineReply {
    enum class TKind {
        Nothing,   // no answer yet
        Move,      // Text is its move, as it wrote it
        Resigned,  // it gave the game up
        Failed,    // Text says what went wrong (it refused a move, wrote a garbled line)
    };
    TKind Kind = TKind::Nothing;
    std::string Text;
};

class TEngineSide {
public:
    virtual ~TEngineSide() = default;

    // Tells the engine the game so far and the clocks and asks it for a
    // move; its time runs from here.
    virtual void Ask(const TMoveRequest& request) = 0;
    // Reads what the engine wrote since: its answer, or nothing yet.
    virtual TEngineReply Hear() = 0;
    // The descriptor to poll for its output.
    virtual int OutputFd() const = 0;
    // Whether it ended.
    virtual bool Ended() const = 0;
};

} // namespace zelkor::ladder
