#pragma once
// The ladder's command line.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/measure/ladder/Contestant.h"
#include "tools/measure/ladder/EngineSide.h"

namespace zelkor::ladder {

// Two sides that meet; scores are counted from the first one's view.
struct TPairing {
    TContestant First;
    TContestant Second;

    // "Easy-Novice".
    std::string Name() const;
};

struct TLadderOptions {
    std::vector<TPairing> Pairings;
    int Games = 100;  // per pairing, even: every opening is played with both colours
    int Jobs = 1;     // games played at once
    int FirstGame = 0;  // games before this one (0-based) are left out: a cut-off run can be finished
    bool FullRules = false;
    int LimitMs = 0;  // the most a plain level's search may take; 0 no limit
    uint64_t Seed = 1;
    bool Help = false;  // only asked for the usage; nothing else is set
    bool Conversion = false;  // only the table of mating a bare king
    int RandomStarts = 20;    // with Conversion: random starts of each material beside the chosen ten

    // Against an outside engine (--engine): `zelkor-uci` at each of
    // `Levels` plays it through pipes under a clock the ladder keeps.
    std::string EngineCommand;
    std::string EngineName;  // default: the command's first word
    TEngineProtocol EngineProtocol = TEngineProtocol::Uci;
    std::vector<std::pair<std::string, std::string>> EngineOptions;
    std::optional<int> EngineElo;  // its known strength, to give ours in Elo
    // "Depth", a level's name, or "Elo:N" (UCI_LimitStrength at N).
    std::vector<std::string> Levels;
    std::string UciProgram;  // default: zelkor-uci of the same build
    std::vector<std::pair<std::string, std::string>> UciOptions;
    int64_t ClockMs = 60000;
    int64_t IncrementMs = 0;
};

// Beginner-Random, Novice-Beginner, Easy-Novice, Medium-Easy, Hard-Medium.
std::vector<TPairing> DefaultLadder();

// Reads the arguments that follow the program name. Without --pair the
// pairings are the default ladder; without --jobs, one job per hardware
// thread. On a bad argument returns nothing and says why in `error`.
std::optional<TLadderOptions> ParseOptions(std::span<const std::string_view> args, std::string& error);

// The usage text, ending with a newline.
std::string UsageText();

} // namespace zelkor::ladder
