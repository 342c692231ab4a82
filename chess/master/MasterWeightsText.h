#pragma once
// Master's evaluation weights as text, for trying other weights without a
// rebuild (zelkor-uci's "Master Weights" option): words NAME=VALUE
// separated by blanks, each a whole number. A scale is a percentage of the
// default table it names (MobilityScale, PassedScale, PieceScale); the rest
// set one weight each (DoubledMg, ..., Tempo). Names not given keep their
// defaults; an empty text gives the defaults.

#include <string>
#include <string_view>
#include <vector>

#include "chess/master/MasterEvaluation.h"

namespace zelkor {

// False with `error` naming the first bad word; `weights` is then unchanged.
bool ReadMasterWeights(std::string_view text, TMasterWeights& weights, std::string& error);

// The names ReadMasterWeights knows.
std::vector<std::string_view> MasterWeightNames();

} // namespace zelkor
