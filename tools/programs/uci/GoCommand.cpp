/*
 * Parses the words after a UCI `go` into a TGoCommand. Each word is either a flag (infinite,
 * ponder), searchmoves with its moves skipped, a keyword that takes the following number, or an
 * unknown word. Problems do not stop parsing: they are added to Notes, and the rest of the command
 * is still read.
 */
#include "tools/programs/uci/GoCommand.h"

#include <algorithm>
#include <charconv>

#include "tools/programs/uci/Words.h"

namespace zelkor {

namespace {

template <typename T>
bool ToNumber(std::string_view s, T& value) {
    // More than 18 characters is refused, so an accepted number always fits in int64_t, though
    // some 19-digit values that would fit are refused too.
    if (s.empty() || s.size() > 18) return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), value);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool IsKeyword(std::string_view word) {
    for (std::string_view k : {"searchmoves", "ponder", "wtime", "btime", "winc", "binc", "movestogo", "depth", "nodes",
                               "mate", "movetime", "infinite", "perft"})
        if (word == k) return true;
    return false;
}

} // namespace

TGoCommand ParseGo(std::string_view args) {
    TGoCommand go;
    const auto words = Words(args);
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = words[i];
        if (word == "infinite") {
            go.Infinite = true;
            continue;
        }
        if (word == "ponder") {
            go.Ponder = true;
            continue;
        }
        if (word == "searchmoves") {
            while (i + 1 < words.size() && !IsKeyword(words[i + 1])) ++i;
            go.Notes.push_back("searchmoves is not supported; every move is searched");
            continue;
        }
        if (!IsKeyword(word)) {
            go.Notes.push_back("go: unknown word '" + std::string(word.substr(0, 32)) + "' left out");
            continue;
        }
        // The rest take a number.
        const std::string_view number = i + 1 < words.size() ? words[i + 1] : std::string_view{};
        int64_t value = 0;
        uint64_t count = 0;
        // Nodes are read unsigned, so a negative count fails; every other value is read signed.
        const bool isNumber = word == "nodes" ? ToNumber(number, count) : ToNumber(number, value);
        // A word that is no number nor a keyword is taken as a bad value.
        if (isNumber || (!number.empty() && !IsKeyword(number))) ++i;
        if (word == "perft") {
            // A depth outside 1..1000, or none at all, gives 0, which the caller reports.
            go.Perft = isNumber && value >= 1 && value <= 1000 ? static_cast<int>(value) : 0;
            continue;
        }
        if (!isNumber) {
            go.Notes.push_back("go: " + std::string(word) + " needs a number; left out");
            continue;
        }
        // Clamps before narrowing to int, e.g. depth 5000000000 becomes 1000000000; the clock
        // times keep their full int64_t values.
        const auto small = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, -1000000, 1000000000)); };
        if (word == "wtime") go.WhiteTimeMs = value;
        else if (word == "btime") go.BlackTimeMs = value;
        else if (word == "winc") go.WhiteIncrementMs = value;
        else if (word == "binc") go.BlackIncrementMs = value;
        else if (word == "movestogo") go.MovesToGo = small(value);
        else if (word == "depth") go.Depth = small(value);
        else if (word == "nodes") go.Nodes = count;
        else if (word == "mate") go.Mate = small(value);
        else if (word == "movetime") go.MoveTimeMs = small(value);
    }
    return go;
}

} // namespace zelkor
