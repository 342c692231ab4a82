#pragma once
// A reviewed game as standard PGN that other chess programs read: each
// move's evaluation as "[%eval 0.35]" (or "#-3") in its comment, the marks
// as the glyphs $6, $2 and $4, the better move and the sentence in the
// comment, and the two sides' accuracies as the tags WhiteAccuracy and
// BlackAccuracy; with the opening's name, the tags ECO and Opening and a
// comment on the move that left the named lines.

#include <string>

#include "chess/notation/Pgn.h"
#include "chess/review/GameReview.h"

namespace zelkor::review {

// "0.35", "-1.20", "#3", "#-3": a score from White's side in pawns, or a mate.
std::string EvalText(const TScore& score);

// The glyph of a mark: $6 (?!), $2 (?), $4 (??); 0 for none.
int MarkGlyph(Mark mark);
// "?!", "?", "??"; empty for none.
const char* MarkSign(Mark mark);

// The game with its review: notes on its moves and the accuracy tags.
// `review` must be the review of `game`'s moves.
TPgnGame ReviewedGame(const TPgnGame& game, const TGameReview& review);

} // namespace zelkor::review
