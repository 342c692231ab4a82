#pragma once
// An engine move in coordinate notation, as chess programs exchange them.

#include <optional>
#include <string>
#include <string_view>

#include "chess/core/EngineTypes.h"

namespace zelkor {

// "e2e4"; a promotion adds its piece, "e7e8q". A square outside the board
// or a promotion piece outside knight .. queen is written as "?", so the
// text of a broken move shows that it is broken.
std::string MoveText(engine::EngineMove move);

// The move of a text as MoveText writes it ("e2e4", "e7e8q", the promotion
// letter in either case); nothing for any other text. Whether the move is
// legal anywhere is not asked.
std::optional<engine::EngineMove> MoveFromText(std::string_view text);

} // namespace zelkor
