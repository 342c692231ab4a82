#pragma once
// The games of a PGN file, one at a time as they come, so that a file of
// any size is read in bounded memory. Each game's text is valid UTF-8: text
// that is not (PGN's own encoding is ISO 8859-1) is read as ISO 8859-1.

#include <cstddef>
#include <istream>
#include <string>

namespace zelkor {

struct TPgnFileGame {
    size_t Number = 0;      // from 1, in the order of the file
    size_t FirstLine = 0;   // the line its text begins on, from 1
    std::string Text;       // the game's text (empty when it has a problem)
    std::string Problem;    // why the game cannot be read as it is, when it cannot
};

class TPgnFileReader {
public:
    explicit TPgnFileReader(std::istream& in) : in_(in) {}

    // The next game; false at the end of the file. A game longer than
    // kMaxPgnBytes, or holding a NUL byte, comes with its Problem set.
    bool Next(TPgnFileGame& game);

private:
    // The next line without its end; false at the end of the file. A line
    // is cut at the game's limit (`overlong` then set).
    bool ReadLine(std::string& line, bool& overlong);

    std::istream& in_;
    // Of the part of an overlong line not kept: its last brace and its end.
    char droppedBrace_ = 0;
    std::string droppedTail_;
    size_t line_ = 0;
    size_t games_ = 0;
    std::string pending_;  // a line read that begins the next game
    bool havePending_ = false;
};

} // namespace zelkor
