/*
 * Sorts one line of an xboard engine's output by its first word. It pulls out the move, result,
 * pong number, the refused line or the feature pairs. NextWord skips blanks and returns the next
 * word, advancing a shared position. ReadFeatures continues from that position over the rest of
 * the line. Known kinds that cannot be read become Garbled with the whole line as Text.
 */
#include "tools/measure/ladder/XboardLine.h"

namespace zelkor::ladder {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The first word of `text` from `at` on, `at` moved past it.
std::string_view NextWord(std::string_view text, size_t& at) {
    while (at < text.size() && IsBlank(text[at])) ++at;
    const size_t start = at;
    while (at < text.size() && !IsBlank(text[at])) ++at;
    return text.substr(start, at - start);
}

// The pairs of `feature a=1 b="x y"` after the word `feature`; false when
// one is not NAME=VALUE with a closed quote.
bool ReadFeatures(std::string_view text, size_t at, std::vector<std::pair<std::string, std::string>>& out) {
    for (;;) {
        while (at < text.size() && IsBlank(text[at])) ++at;
        // Running out of text ends the loop, so a bare "feature" with no pairs counts as
        // unreadable.
        if (at == text.size()) return !out.empty();
        const size_t nameStart = at;
        while (at < text.size() && text[at] != '=' && !IsBlank(text[at]) && text[at] != '"') ++at;
        if (at == nameStart || at == text.size() || text[at] != '=') return false;
        const std::string_view name = text.substr(nameStart, at - nameStart);
        ++at;  // '='
        std::string_view value;
        // A quoted value may hold blanks but must be followed by a blank or the end: b="x y"z
        // fails.
        if (at < text.size() && text[at] == '"') {
            const size_t close = text.find('"', at + 1);
            if (close == std::string_view::npos) return false;
            value = text.substr(at + 1, close - at - 1);
            at = close + 1;
            if (at < text.size() && !IsBlank(text[at])) return false;
        } else {
            const size_t valueStart = at;
            while (at < text.size() && !IsBlank(text[at])) ++at;
            value = text.substr(valueStart, at - valueStart);
            // An unquoted value must be non-empty and hold no quote: "a=" and a=x"y fail.
            if (value.empty() || value.find('"') != std::string_view::npos) return false;
        }
        out.emplace_back(std::string(name), std::string(value));
    }
}

} // namespace

TXboardLine ParseXboardLine(std::string_view line) {
    TXboardLine parsed;
    const auto garbled = [&] {
        TXboardLine bad;
        bad.Kind = TXboardLine::TKind::Garbled;
        bad.Text = std::string(line);
        return bad;
    };
    size_t at = 0;
    const std::string_view word = NextWord(line, at);
    if (word == "feature") {
        if (!ReadFeatures(line, at, parsed.Features)) return garbled();
        parsed.Kind = TXboardLine::TKind::Feature;
    } else if (word == "move") {
        const std::string_view move = NextWord(line, at);
        if (move.empty()) return garbled();
        parsed.Kind = TXboardLine::TKind::Move;
        parsed.Text = std::string(move);
    } else if (word == "resign") {
        parsed.Kind = TXboardLine::TKind::Resign;
    } else if (word == "1-0" || word == "0-1" || word == "1/2-1/2") {
        parsed.Kind = TXboardLine::TKind::Result;
        parsed.Text = std::string(word);
    } else if (word == "Illegal" && line.substr(at).rfind(" move", 0) == 0) {
        parsed.Kind = TXboardLine::TKind::Refused;
        // at - word.size() is where "Illegal" begins, so Text runs from there to the end, without
        // leading blanks.
        parsed.Text = std::string(line.substr(at - word.size()));
    } else if (word == "pong") {
        const std::string_view number = NextWord(line, at);
        // Only a non-empty run of digits is accepted: "pong 12a" and a bare "pong" are garbled.
        if (number.empty() || number.find_first_not_of("0123456789") != std::string_view::npos) return garbled();
        parsed.Kind = TXboardLine::TKind::Pong;
        parsed.Text = std::string(number);
    }
    // Any other first word, or an empty line, stays Other with empty Text.
    return parsed;
}

} // namespace zelkor::ladder
