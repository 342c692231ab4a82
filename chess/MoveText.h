#pragma once
// An engine move in coordinate notation, as chess programs exchange them.

#include <string>

#include "chess/EngineTypes.h"

namespace zelkor {

// "e2e4"; a promotion adds its piece, "e7e8q". A square outside the board
// or a promotion piece outside knight .. queen is written as "?", so the
// text of a broken move shows that it is broken.
std::string MoveText(engine::EngineMove move);

} // namespace zelkor
