#include "game/keeping/GamesFile.h"

#include <vector>

namespace zelkor::game {

namespace {

constexpr std::string_view kResults[] = {"1-0", "0-1", "1/2-1/2", "*"};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Where each game begins: a line that starts with "[Event " at the start
// of the text or after a blank line.
std::vector<size_t> GameStarts(std::string_view text) {
    std::vector<size_t> starts;
    size_t at = 0;
    bool afterBlank = true;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        const std::string_view line = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        bool blank = true;
        for (char c : line) blank = blank && IsSpace(c);
        if (afterBlank && line.starts_with("[Event ")) starts.push_back(at);
        afterBlank = blank;
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    return starts;
}

// Whether a game's text ends with its result, after its movetext.
bool EndsWithResult(std::string_view game) {
    while (!game.empty() && IsSpace(game.back())) game.remove_suffix(1);
    for (std::string_view result : kResults) {
        if (!game.ends_with(result)) continue;
        const std::string_view before = game.substr(0, game.size() - result.size());
        // The result stands alone as the last word, after the tags.
        if (!before.empty() && IsSpace(before.back()) && before.find("\n\n") != std::string_view::npos) return true;
        if (!before.empty() && IsSpace(before.back()) && before.find("\r\n\r\n") != std::string_view::npos) return true;
    }
    return false;
}

std::string TagValue(std::string_view game, std::string_view name) {
    const std::string open = "[" + std::string(name) + " \"";
    size_t at = game.find(open);
    // Only among the tags, before the movetext.
    const size_t tagsEnd = game.find("\n\n");
    if (at == std::string_view::npos || (tagsEnd != std::string_view::npos && at > tagsEnd)) return {};
    at += open.size();
    const size_t close = game.find("\"]", at);
    if (close == std::string_view::npos) return {};
    return std::string(game.substr(at, close - at));
}

} // namespace

size_t CompleteGamesLength(std::string_view text) {
    const std::vector<size_t> starts = GameStarts(text);
    if (starts.empty()) {
        // Nothing but blank space is complete; anything else is a tail.
        for (char c : text)
            if (!IsSpace(c)) return 0;
        return text.size();
    }
    const size_t last = starts.back();
    const std::string_view game = text.substr(last);
    if (EndsWithResult(game)) return text.size();
    // The last game may end with its result and be followed by what is not
    // a game: it ends at the line of its result, with the blank lines after it.
    for (size_t line = game.rfind('\n'); line != std::string_view::npos && line > 0; line = game.rfind('\n', line - 1)) {
        if (!EndsWithResult(game.substr(0, line))) continue;
        size_t end = last + line;
        while (end < text.size() && (text[end] == '\n' || text[end] == '\r')) ++end;
        return end;
    }
    return last;
}

std::string LevelOfName(std::string_view name) {
    constexpr std::string_view kPrefix = "Zelkor Chess (";
    if (!name.starts_with(kPrefix) || !name.ends_with(")") || name.size() <= kPrefix.size() + 1) return {};
    return std::string(name.substr(kPrefix.size(), name.size() - kPrefix.size() - 1));
}

void TGamesTally::AddGames(std::string_view text) {
    const std::vector<size_t> starts = GameStarts(text);
    for (size_t i = 0; i < starts.size(); ++i) {
        const size_t end = i + 1 < starts.size() ? starts[i + 1] : text.size();
        const std::string_view game = text.substr(starts[i], end - starts[i]);
        const std::string white = TagValue(game, "White"), black = TagValue(game, "Black");
        const std::string whiteLevel = LevelOfName(white), blackLevel = LevelOfName(black);
        // Exactly one side is the computer.
        if (whiteLevel.empty() == blackLevel.empty()) continue;
        const bool playerWhite = whiteLevel.empty();
        const std::string result = TagValue(game, "Result");
        TLevelRecord& record = levels_[playerWhite ? blackLevel : whiteLevel];
        if (result == "1/2-1/2") ++record.Drawn;
        else if (result == "1-0") ++(playerWhite ? record.Won : record.Lost);
        else if (result == "0-1") ++(playerWhite ? record.Lost : record.Won);
    }
}

TLevelRecord TGamesTally::Against(const std::string& level) const {
    const auto found = levels_.find(level);
    return found == levels_.end() ? TLevelRecord{} : found->second;
}

std::string RecordLine(std::string_view level, const TLevelRecord& r) {
    return "Against " + std::string(level) + ": " + std::to_string(r.Won) + " won, " + std::to_string(r.Drawn) +
           " drawn, " + std::to_string(r.Lost) + " lost";
}

} // namespace zelkor::game
