#pragma once
// zelkor-review's work: its arguments, and each game of a PGN file reviewed
// and written out annotated, a game it cannot read named and passed over.

#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "chess/openings/OpeningTable.h"
#include "chess/review/GameAnalysis.h"

namespace zelkor {

struct TReviewCommand {
    uint64_t Nodes = review::kDefaultReviewNodes;
    int Jobs = 2;
    std::string File;  // "-" for standard input
    // The progress line rewritten in place (on a terminal), else one line a game.
    bool LiveProgress = false;
    // The folder of the openings' names given with --openings (empty: the
    // one beside the program or the installed content).
    std::string OpeningsFolder = {};
    // The names the games are named from, when read.
    const TOpeningTable* Openings = nullptr;
};

// The command from the arguments after the program's name; nothing, with
// the reason in `why`, when they are wrong. `help` is set by --help.
std::optional<TReviewCommand> ParseReviewArguments(const std::vector<std::string>& args, std::string& why, bool& help);

// The usage text.
const char* ReviewUsage();

// Reviews every game of `in`, writing each annotated to `out` and the
// progress and every game passed over to `err`. Returns 0 when every game
// was reviewed, 1 when one was passed over, 2 when the input is not a PGN file.
int RunReview(const TReviewCommand& command, std::istream& in, std::ostream& out, std::ostream& err);

} // namespace zelkor
