#pragma once
// The names of the openings: a table of named lines (ECO code, name, the
// moves from the usual start in SAN) read from tab-separated text, looked
// up by the position a line ends in, so that a game that reaches that
// position by another order of moves (a transposition) gets its name too.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "chess/core/EngineTypes.h"
#include "chess/notation/Fen.h"
#include "chess/notation/GamePosition.h"
#include "chess/play/NamedMoves.h"

namespace zelkor {

struct TOpeningName {
    std::string Eco;   // "C00": a letter A..E and two digits; empty for no name
    std::string Name;  // "French Defense: Advance Variation", UTF-8

    bool Known() const { return !Eco.empty(); }
    // "C00 French Defense"; empty for no name.
    std::string Text() const { return Known() ? Eco + " " + Name : std::string(); }
    bool operator==(const TOpeningName&) const = default;
};

// The bounds of what is read: one text, a name, the moves of a line.
inline constexpr size_t kMaxOpeningTextBytes = 4 << 20;
inline constexpr size_t kMaxOpeningNameBytes = 200;
inline constexpr size_t kMaxOpeningLinePlies = 200;

// The key a position is named by: the 64 squares, the side to move, the
// castling rights and the en-passant square, all exactly (a text, no hash).
// The en-passant square counts only when a pawn may really take there, so
// that 1. d4 d5 2. Nf3 and 1. Nf3 d5 2. d4 are the same position.
std::string OpeningKey(const TGamePosition& position);

class TOpeningTable {
public:
    // The named lines read, and the positions they name (fewer: several
    // lines may end in one position).
    size_t Lines() const { return lines_; }
    size_t Positions() const { return byKey_.size(); }
    bool Empty() const { return byKey_.empty(); }

    // The name of the position with this key (OpeningKey), or nullptr.
    const TOpeningName* NameOf(const std::string& key) const;
    const TOpeningName* NameOf(const TGamePosition& position) const { return NameOf(OpeningKey(position)); }

private:
    friend bool ReadOpeningTable(std::string_view text, TOpeningTable& into, std::string& why);

    std::unordered_map<std::string, TOpeningName> byKey_;
    size_t lines_ = 0;
};

// Reads one table text into `into`, after what it already holds: a header
// line "eco<TAB>name<TAB>pgn", then one line per named opening, its moves
// numbered as PGN writes them ("1. e4 e6 2. d4"). Where several lines end
// in the same position, the first one read keeps it (in file order, and
// earlier texts before later ones). Strict: on the first wrong line
// returns false with the reason, naming the line, and `into` is unchanged.
bool ReadOpeningTable(std::string_view text, TOpeningTable& into, std::string& why);

// The files of the table in a folder, in the order they are read.
inline constexpr std::string_view kOpeningFiles[] = {"a.tsv", "b.tsv", "c.tsv", "d.tsv", "e.tsv"};

// Reads a.tsv .. e.tsv from `folder` into `into`. False with the reason
// (naming the file) when one is missing or wrong; `into` is then unchanged.
bool LoadOpeningTable(const std::string& folder, TOpeningTable& into, std::string& why);

// The named continuations of a position by the table (TNamedMoves): the
// legal moves into a named position, when the position is the usual start
// or named itself. The table is kept alive by the moves' giver.
TNamedMoves NamedContinuations(std::shared_ptr<const TOpeningTable> table);

// Where a program of the game finds the shipped table: openings/ beside the
// program, then in the installed content (`installedContent`, relative to
// the program's folder; empty: none). Reads the first that is there into
// `into`; false with the reason when none is there or it is wrong.
bool LoadShippedOpeningTable(std::string_view installedContent, TOpeningTable& into, std::string& why);

// Whether `position` is the usual starting position (squares, side,
// castling rights, en-passant square; the clocks do not count).
bool IsUsualStart(const FenPosition& position);

// The name of the last position along the game (after its first move,
// after its second, ...) that the table names: it stays once the game
// leaves the known lines, and a game that comes back into a named position
// by another road takes that name. No name when the game does not start
// from the usual start, or when none of its positions is named. Moves
// after one that is not legal are not looked at.
TOpeningName NameOfGame(const TOpeningTable& table, const FenPosition& start,
                        const std::vector<engine::EngineMove>& moves);

} // namespace zelkor
