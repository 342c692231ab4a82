/*
 * Writes a review into a copy of the PGN game. Each reviewed move gets a note made of its mark's
 * glyph, the score after it, the opening-exit remark and the better move with its reason. The
 * opening and accuracy tags are then set on the copy. EvalText, MarkGlyph and MarkSign are public
 * helpers that ReviewedGame also uses.
 */
#include "chess/review/ReviewedPgn.h"

#include <cstdio>
#include <cstdlib>

namespace zelkor::review {

std::string EvalText(const TScore& score) {
    if (score.Mate) return "#" + std::to_string(*score.Mate);
    char text[32];
    // Centipawns are shown as pawns to two decimals, e.g. -120 gives "-1.20"; a mate ignores
    // Centipawns.
    std::snprintf(text, sizeof text, "%.2f", score.Centipawns / 100.0);
    return text;
}

int MarkGlyph(Mark mark) {
    switch (mark) {
    // These are PGN's numeric annotation glyphs, written as $6, $2 and $4.
    case Mark::Inaccuracy: return 6;
    case Mark::Mistake: return 2;
    case Mark::Blunder: return 4;
    default: return 0;
    }
}

const char* MarkSign(Mark mark) {
    switch (mark) {
    case Mark::Inaccuracy: return "?!";
    case Mark::Mistake: return "?";
    case Mark::Blunder: return "??";
    default: return "";
    }
}

namespace {

const char* MarkWord(Mark mark) {
    switch (mark) {
    case Mark::Inaccuracy: return "Inaccuracy";
    case Mark::Mistake: return "Mistake";
    case Mark::Blunder: return "Blunder";
    default: return "";
    }
}

std::string OneDecimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

} // namespace

TPgnGame ReviewedGame(const TPgnGame& game, const TGameReview& review) {
    TPgnGame out = game;
    // Notes are replaced with exactly one per reviewed move, so any notes the game carried are
    // dropped.
    out.Notes.assign(review.Moves.size(), {});
    for (size_t i = 0; i < review.Moves.size(); ++i) {
        const TMoveReview& m = review.Moves[i];
        TPgnMoveNote& note = out.Notes[i];
        note.Nag = MarkGlyph(m.Marked);
        // A position that ends the game says so itself; the others carry the engine's score.
        if (i + 1 < review.Scores.size() && !(review.GameOver[i + 1] && review.Scores[i + 1].Mate))
            note.Comment = "[%eval " + EvalText(review.Scores[i + 1]) + "]";
        // Only the ply at index OpeningPlies, the first one outside the named lines, gets the
        // remark.
        if (review.Opening.Known() && i == review.OpeningPlies)
            note.Comment += std::string(note.Comment.empty() ? "" : " ") + "Leaves the named lines of " +
                            review.Opening.Text() + ".";
        // A mark without a better move gets only its glyph.
        if (m.Marked != Mark::None && m.Better) {
            std::string words = std::string(MarkWord(m.Marked)) + ": " + m.BetterSan + " was better.";
            if (!m.Why.empty()) words += " " + m.Why + ".";
            note.Comment += (note.Comment.empty() ? "" : " ") + words;
        }
    }
    if (review.Opening.Known()) {
        out.SetTag("ECO", review.Opening.Eco);
        out.SetTag("Opening", review.Opening.Name);
    }
    out.SetTag("WhiteAccuracy", OneDecimal(review.Accuracy.White));
    out.SetTag("BlackAccuracy", OneDecimal(review.Accuracy.Black));
    return out;
}

} // namespace zelkor::review
