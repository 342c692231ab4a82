#pragma once
// Portable Game Notation: a game's tags, its moves in standard algebraic
// notation and its result, read and written. A game may start from a
// position of its own (the "SetUp" and "FEN" tags).

#include <string>
#include <string_view>
#include <vector>

#include "chess/core/EngineTypes.h"
#include "chess/notation/Fen.h"

namespace zelkor {

struct TPgnTag {
    std::string Name;
    std::string Value;
};

// What a game record says of one move: a numeric annotation glyph ($2 for
// "?", ...; 0 for none) and a comment.
struct TPgnMoveNote {
    int Nag = 0;
    std::string Comment = {};
};

struct TPgnGame {
    std::vector<TPgnTag> Tags;  // in the order read; on writing, other than the seven and SetUp/FEN
    FenPosition Start;          // the starting position unless the game says otherwise
    std::vector<engine::EngineMove> Moves;
    std::string Result = "*";   // "1-0", "0-1", "1/2-1/2" or "*"
    // Written after each move when given (read games leave them empty).
    std::vector<TPgnMoveNote> Notes = {};

    TPgnGame();
    // The value of the tag `name`, empty when it has none.
    std::string Tag(std::string_view name) const;
    // Sets (or adds) the tag.
    void SetTag(std::string_view name, std::string value);
    // The position after all the moves.
    FenPosition EndPosition() const;
};

// The longest text read, and the most moves of a game.
inline constexpr size_t kMaxPgnBytes = 4 << 20;
inline constexpr size_t kMaxPgnPlies = 12000;

// Reads the first game of `text`: tags, the start (a "FEN" tag), moves
// (comments, variations, move numbers and annotation glyphs passed over;
// every move checked against the rules) and the result (the result that
// ends the moves, else the "Result" tag, else "*"). On failure returns false
// and says why in `error`, naming the move that is wrong; `out` is then
// unchanged.
bool ReadPgn(std::string_view text, TPgnGame& out, std::string& error);

// Whether the position is the usual start of a game, at move 1.
bool IsStandardStart(const FenPosition& start);

// A FEN (a game of no moves from it) or a PGN game.
bool ReadFenOrPgn(std::string_view text, TPgnGame& out, std::string& error);

// The game as PGN: the seven tags Event, Site, Date, Round, White, Black and
// Result in that order ("?" for one not set, "????.??.??" for the date, the
// game's result for Result), then the others, "SetUp" and "FEN" when the
// start is not the usual one, and the moves in lines of at most 79
// characters, ending with the result.
std::string WritePgn(const TPgnGame& game);

} // namespace zelkor
