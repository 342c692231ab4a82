#pragma once
// The named continuations of a position: the legal moves after which a game
// still follows a named opening line (none when the position itself is off
// the named lines). The engines choose among them for variety in the
// opening; the openings' table gives them.

#include <functional>
#include <vector>

#include "chess/core/EngineTypes.h"

namespace zelkor {

class TEnginePosition;

using TNamedMoves = std::function<std::vector<engine::EngineMove>(const TEnginePosition&)>;

} // namespace zelkor
