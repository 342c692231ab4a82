#pragma once
// The lines an engine writes in the xboard protocol (version 2), read one
// at a time: what each means to a program that plays it.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelkor::ladder {

struct TXboardLine {
    enum class TKind {
        Other,     // anything the match need not act on: thinking output (a line that starts
                   // with a digit), "#" comments, telluser, tellics, hint, Error, ...
        Feature,   // feature NAME=VALUE ...: Features
        Move,      // move MOVE: Text is the move
        Resign,    // resign
        Result,    // 1-0, 0-1 or 1/2-1/2 with a comment: Text is the result
        Refused,   // Illegal move ...: the engine refused a move it was sent; Text is the line
        Pong,      // pong N: Text is N
        Garbled,   // a line of the kinds above that cannot be read; Text is the line
    };
    TKind Kind = TKind::Other;
    std::string Text;
    // Each feature with its value; a quoted value without its quotes.
    std::vector<std::pair<std::string, std::string>> Features;
};

TXboardLine ParseXboardLine(std::string_view line);

} // namespace zelkor::ladder
