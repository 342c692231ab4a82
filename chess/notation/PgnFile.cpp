/*
 * Splits a PGN stream into game texts, reading one line at a time. ReadLine takes characters
 * straight from the stream buffer and cuts a line past kMaxPgnBytes, remembering the last brace
 * and the last 16 characters of the dropped part. Next skips blank and '%' lines and collects
 * lines until a tag line follows move text, or a non-blank line follows a line that ends on a
 * result. That line is kept in `pending_` to begin the next call. A game over the limit or holding
 * a NUL byte gets a Problem. Any other text that is not valid UTF-8 is converted byte by byte from
 * ISO 8859-1.
 */
#include "chess/notation/PgnFile.h"

#include <cstdint>

#include "chess/notation/Pgn.h"

namespace zelkor {

namespace {

bool ValidUtf8(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        uint32_t code = 0;
        // The lead byte decides how many continuation bytes follow (1 to 3). A stray continuation
        // byte or an F8..FF lead fails.
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1, code = c & 0x1Fu;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, code = c & 0x0Fu;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, code = c & 0x07u;
        } else {
            return false;
        }
        // The sequence must fit in the text: with 2 bytes left and a three-byte lead, 0 + 2 >= 2
        // fails.
        if (i + extra >= text.size()) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto b = static_cast<unsigned char>(text[i + k]);
            if ((b & 0xC0) != 0x80) return false;
            code = (code << 6) | (b & 0x3Fu);
        }
        // Overlong forms, surrogates and code points past Unicode's end.
        static constexpr uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        // `kLeast` is the smallest code point each length may carry, so C0 80, which decodes to 0,
        // is refused as overlong.
        if (code < kLeast[extra] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return false;
        i += extra + 1;
    }
    return true;
}

std::string Latin1ToUtf8(const std::string& text) {
    std::string out;
    // Room for one eighth more, as each byte of 0x80 and up grows to two.
    out.reserve(text.size() + text.size() / 8);
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            // Each byte 0x80..0xFF becomes two bytes: 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29
            // = 0xA9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

bool IsBlankLine(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

bool StartsWithTag(const std::string& line) {
    const size_t first = line.find_first_not_of(" \t");
    return first != std::string::npos && line[first] == '[';
}

// Whether the moves end on a result, outside any comment; `depth` carries
// the comments open across lines.
bool EndsOnResult(const std::string& line, int& depth) {
    std::string last;
    std::string word;
    for (const char c : line) {
        if (depth > 0) {
            // Braces do not nest: any '}' ends the open comment.
            if (c == '}') depth = 0;
            continue;
        }
        if (c == '{') {
            // A '{' clears `last`, so a result followed by a comment on the same line, such as
            // "1-0 {won}", does not count as an ending.
            depth = 1;
            word.clear();
            last.clear();
            continue;
        }
        // A ';' inside a brace comment was skipped above. Only an unbraced one ends the scan.
        if (c == ';') break;  // the rest of the line is a comment
        if (c == ' ' || c == '\t') {
            if (!word.empty()) last = word;
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) last = word;
    // A line that leaves a comment open never ends the game.
    return depth == 0 && (last == "1-0" || last == "0-1" || last == "1/2-1/2" || last == "*");
}

} // namespace

bool TPgnFileReader::ReadLine(std::string& line, bool& overlong) {
    line.clear();
    overlong = false;
    std::streambuf* buffer = in_.rdbuf();
    int c = buffer->sbumpc();
    // End of input before any character returns false, so a final newline adds no empty line.
    if (c == std::char_traits<char>::eof()) return false;
    // Counts every line read, overlong or not, so FirstLine matches the file's line numbers.
    ++line_;
    droppedBrace_ = 0;
    droppedTail_.clear();
    while (c != std::char_traits<char>::eof() && c != '\n') {
        // Keeps up to kMaxPgnBytes + 1 characters, so a cut line alone already makes the game too
        // long below.
        if (line.size() <= kMaxPgnBytes) {
            line += static_cast<char>(c);
        } else {
            overlong = true;
            if (c == '{' || c == '}') droppedBrace_ = static_cast<char>(c);
            // Keeps only the last 16 dropped characters, enough to see whether the line ends on a
            // result.
            if (droppedTail_.size() >= 16) droppedTail_.erase(0, 1);
            droppedTail_ += static_cast<char>(c);
        }
        c = buffer->sbumpc();
    }
    // A line ending in CRLF loses its '\r', so results and tag tests work on CRLF files.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

bool TPgnFileReader::Next(TPgnFileGame& game) {
    // Clears what the previous game left in the fields.
    game = {};
    std::string line;
    bool overlong = false;
    // Blank lines and escaped lines ("%" first) before the game.
    for (;;) {
        if (havePending_) {
            line = std::move(pending_);
            havePending_ = false;
        } else if (!ReadLine(line, overlong)) {
            return false;
        }
        // The byte-order mark is stripped only from the file's first line.
        if (line_ == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);  // a byte-order mark
        if (!IsBlankLine(line) && line[0] != '%') break;
    }
    game.Number = ++games_;
    // The first line that is neither blank nor '%', whether just read or held over from the last
    // call.
    game.FirstLine = line_;
    bool inMoves = false, ended = false, tooLong = overlong;
    int depth = 0;
    std::string text;
    for (;;) {
        // '%' lines inside a game are neither kept in the text nor used to find its end.
        if (!(line[0] == '%')) {
            // A '[' line inside an open comment is part of the comment, not a tag.
            const bool tag = depth == 0 && StartsWithTag(line);
            // Tags after move text start the next game. Tags before any move text belong to this
            // one.
            if (tag && inMoves) {
                // The next game's tags.
                pending_ = std::move(line);
                havePending_ = true;
                break;
            }
            if (!tag && !IsBlankLine(line)) {
                inMoves = true;
                // Reassigned for each move line, so a result followed by further move lines no
                // longer ends the game.
                ended = EndsOnResult(line, depth);
                if (overlong) {
                    // What was not kept: a comment it opened or closed, and how it ends.
                    if (droppedBrace_) depth = droppedBrace_ == '{' ? 1 : 0;
                    int none = 0;
                    ended = depth == 0 && EndsOnResult(" " + droppedTail_, none);
                }
            }
            // Past the limit the text stops growing, but lines are still read to the game's end,
            // so the next game starts where it should.
            if (text.size() + line.size() + 1 > kMaxPgnBytes)
                tooLong = true;
            else if (!tooLong)
                text.append(line).append("\n");
        }
        if (!ReadLine(line, overlong)) break;
        tooLong |= overlong;
        // After a result line, the next line that is neither blank nor '%' starts a new game even
        // when it is not a tag.
        if (ended && !IsBlankLine(line) && !(line[0] == '%')) {
            pending_ = std::move(line);
            havePending_ = true;
            break;
        }
    }
    if (tooLong) {
        // With kMaxPgnBytes at 4 << 20, this reads "longer than 4 MB".
        game.Problem = "longer than " + std::to_string(kMaxPgnBytes >> 20) + " MB";
    } else if (text.find('\0') != std::string::npos) {
        game.Problem = "not text: it holds a NUL byte";
    } else {
        // The UTF-8 check covers the whole game, so one bad byte converts all of it as ISO 8859-1.
        game.Text = ValidUtf8(text) ? std::move(text) : Latin1ToUtf8(text);
    }
    return true;
}

} // namespace zelkor
