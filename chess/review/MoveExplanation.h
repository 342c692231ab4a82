#pragma once
// One sentence of why a move was bad, from rules that the engine's own
// lines prove: a mate it allows or misses (proven by trying every defence),
// a piece it leaves en prise, the material it loses, the material it misses
// winning (with the fork that wins it, when the line shows one). Where no
// rule is proven there is no sentence: a sentence is never wrong.

#include <string>
#include <vector>

#include "chess/core/EngineTypes.h"
#include "chess/notation/Fen.h"
#include "chess/review/ReviewScale.h"

namespace zelkor::review {

struct TMoveInQuestion {
    FenPosition Before;                          // the position the move was played in
    engine::EngineMove Played;
    TScore BeforeScore, AfterScore;              // from White's side
    std::vector<engine::EngineMove> BestLine;    // the engine's line in Before, its best move first
    std::vector<engine::EngineMove> ReplyLine;   // the engine's line after the move played
};

// The sentence, e.g. "Loses the knight: Bxf6 follows"; empty when no rule is proven.
std::string ExplainMove(const TMoveInQuestion& move);

} // namespace zelkor::review
