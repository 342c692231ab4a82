#pragma once
// Proof of a forced mate by trying every defence: what a sentence about a
// mate says is proven here, never taken from a search that prunes.

#include <cstdint>
#include <optional>

#include "chess/core/EngineTypes.h"
#include "chess/notation/Fen.h"

namespace zelkor::review {

struct TMateProof {
    int Moves = 0;              // the side to move mates in this many moves, and in no fewer
    engine::EngineMove First;   // a first move that mates so
};

// The shortest forced mate of at most `maxMoves` moves for the side to move
// in `position`, trying `hint` first at the root; nothing when there is none,
// or when telling would take more than `nodeLimit` positions. The half-move
// clock counts: a mate the fifty-move rule would forestall is none.
std::optional<TMateProof> ProveMate(const FenPosition& position, int maxMoves, engine::EngineMove hint = {},
                                    uint64_t nodeLimit = 400'000);

} // namespace zelkor::review
