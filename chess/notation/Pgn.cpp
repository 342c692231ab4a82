/*
 * Reads and writes a single PGN game. TPgnReader moves one cursor through the text. It first
 * collects the bracketed tags, lets a FEN tag replace the start, and then reads the move text.
 * Comments, glyphs, move numbers and everything inside variations are skipped, and each main-line
 * move is resolved by MoveOfSan against a TGamePosition, which then plays it. ReadFenOrPgn first
 * tries the whole trimmed text as FEN and falls back to PGN. WritePgn replays the moves to get
 * their SAN and folds the move text at 79 characters.
 */
#include "chess/notation/Pgn.h"

#include <algorithm>
#include <cctype>

#include "chess/notation/GamePosition.h"
#include "chess/notation/San.h"
#include "chess/notation/TextError.h"

namespace zelkor {

namespace {

// The Seven Tag Roster, in the order WritePgn writes it.
constexpr std::string_view kSevenTags[] = {"Event", "Site", "Date", "Round", "White", "Black", "Result"};

bool IsResult(std::string_view token) {
    return token == "1-0" || token == "0-1" || token == "1/2-1/2" || token == "*";
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The text of a move for messages: "12. Nf3" or "12... Nf6".
std::string MoveLabel(const FenPosition& before, std::string_view token) {
    // The token is cut to 24 characters, so a runaway token keeps the message short.
    return std::to_string(before.FullMoveNumber) + (before.WhiteToMove ? ". " : "... ") +
           std::string(token.substr(0, 24));
}

class TPgnReader {
public:
    explicit TPgnReader(std::string_view text) : text_(text) {}

    bool Read(TPgnGame& game, std::string& error) {
        if (!ReadTags(game, error)) return false;
        const std::string fen = game.Tag("FEN");
        // A failing ParseFen leaves `game.Start` at the standard start, and the read fails with
        // the FEN's own reason.
        if (!fen.empty() && !ParseFen(fen, game.Start, error)) return Fail(error, "the FEN tag: " + error);
        return ReadMoves(game, error);
    }

private:
    bool AtEnd() const { return at_ >= text_.size(); }
    // Callers check AtEnd first. Peek does not check bounds.
    char Peek() const { return text_[at_]; }

    // Spaces, comments, and lines that start with "%".
    bool SkipSpace(std::string& error) {
        while (!AtEnd()) {
            const char c = Peek();
            if (IsSpace(c)) {
                ++at_;
            } else if (c == '{') {
                // Comments do not nest: the first '}' closes the comment, whatever '{' came before
                // it.
                const size_t end = text_.find('}', at_);
                if (end == std::string_view::npos) return Fail(error, "a comment is not closed with '}'");
                at_ = end + 1;
            } else if (c == ';' || (c == '%' && (at_ == 0 || text_[at_ - 1] == '\n'))) {
                const size_t end = text_.find('\n', at_);
                at_ = end == std::string_view::npos ? text_.size() : end + 1;
            } else {
                return true;
            }
        }
        return true;
    }

    bool ReadTags(TPgnGame& game, std::string& error) {
        for (;;) {
            if (!SkipSpace(error)) return false;
            // The tag section ends at the first character after spaces and comments that is not
            // '['.
            if (AtEnd() || Peek() != '[') return true;
            ++at_;
            while (!AtEnd() && IsSpace(Peek())) ++at_;
            TPgnTag tag;
            while (!AtEnd() && (std::isalnum(static_cast<unsigned char>(Peek())) || Peek() == '_')) tag.Name += text_[at_++];
            if (tag.Name.empty()) return Fail(error, "a tag has no name");
            while (!AtEnd() && IsSpace(Peek())) ++at_;
            if (AtEnd() || Peek() != '"') return Fail(error, "the tag " + tag.Name + " has no quoted value");
            ++at_;
            for (;;) {
                // A value must close on its own line. A newline inside the quotes fails the read.
                if (AtEnd() || Peek() == '\n') return Fail(error, "the value of the tag " + tag.Name + " is not closed");
                const char c = text_[at_++];
                if (c == '"') break;
                // A backslash escapes only '"' or '\'. Before any other character it is kept as it
                // stands.
                if (c == '\\' && !AtEnd() && (Peek() == '"' || Peek() == '\\')) {
                    tag.Value += text_[at_++];
                    continue;
                }
                tag.Value += c;
            }
            while (!AtEnd() && IsSpace(Peek())) ++at_;
            if (AtEnd() || Peek() != ']') return Fail(error, "the tag " + tag.Name + " is not closed with ']'");
            ++at_;
            // A repeated tag name overwrites the earlier value and keeps its place.
            game.SetTag(tag.Name, std::move(tag.Value));
        }
    }

    // A run of characters up to a space or one of the characters that stand
    // alone.
    std::string_view Token() {
        const size_t start = at_;
        // Stops at whitespace or any of `{}();[]$`, so "e4{" yields "e4" and leaves the brace for
        // SkipSpace.
        while (!AtEnd() && !IsSpace(Peek()) && std::string_view("{}();[]$").find(Peek()) == std::string_view::npos)
            ++at_;
        return text_.substr(start, at_ - start);
    }

    bool ReadMoves(TPgnGame& game, std::string& error) {
        TGamePosition position(game.Start);
        // Nesting depth of '(' ... ')'. Tokens read while it is above zero are dropped unchecked.
        int variations = 0;
        std::string result;
        while (result.empty()) {
            if (!SkipSpace(error)) return false;
            if (AtEnd()) break;
            const char c = Peek();
            if (c == '(') {
                ++variations;
                ++at_;
                continue;
            }
            if (c == ')') {
                if (variations == 0) return Fail(error, "a ')' closes no variation");
                --variations;
                ++at_;
                continue;
            }
            if (c == '$') {
                ++at_;
                while (!AtEnd() && std::isdigit(static_cast<unsigned char>(Peek()))) ++at_;
                continue;
            }
            if (c == '[') {
                // At depth 0 a '[' is the next game's tags, so this game ends without a result
                // token.
                if (variations == 0) break;  // the next game's tags
                return Fail(error, "a variation is not closed with ')'");
            }
            if (c == '}' || c == ']') return Fail(error, std::string("a '") + c + "' that nothing opened");
            std::string_view token = Token();
            if (token.empty()) return Fail(error, std::string("'") + c + "' has no place among the moves");
            // Inside a variation, results and moves alike are dropped.
            if (variations > 0) continue;
            if (IsResult(token)) {
                result = token;
                break;
            }
            // A move number, "12." or "12...", perhaps joined to its move.
            size_t digits = 0;
            while (digits < token.size() && std::isdigit(static_cast<unsigned char>(token[digits]))) ++digits;
            // "12." and "12...Nf6" lose the number and dots. "12...Nf6" leaves "Nf6", and "12."
            // leaves nothing, so the loop skips it.
            if (digits > 0 && digits < token.size() && token[digits] == '.') {
                token.remove_prefix(digits);
                while (!token.empty() && token.front() == '.') token.remove_prefix(1);
                if (token.empty()) continue;
            } else if (digits == token.size()) {
                continue;  // a move number whose dots stand apart
            }
            while (!token.empty() && token.front() == '.') token.remove_prefix(1);
            if (token.empty()) continue;
            // Checked before adding, so a game holds at most kMaxPgnPlies moves.
            if (game.Moves.size() >= kMaxPgnPlies)
                return Fail(error, "more than " + std::to_string(kMaxPgnPlies) + " moves");
            std::string why;
            const std::optional<engine::EngineMove> move = MoveOfSan(position, token, why);
            if (!move) return Fail(error, MoveLabel(position.Position(), token) + ": " + why);
            // The result of Play goes unchecked: MoveOfSan returned an entry of this position's
            // legal list.
            position.Play(*move);
            game.Moves.push_back(*move);
        }
        // A result ends the loop only at depth 0, so this is reached when the text ends inside a
        // variation.
        if (variations > 0) return Fail(error, "a variation is not closed with ')'");
        if (result.empty()) {
            const std::string tag = game.Tag("Result");
            // A "Result" tag that is not one of the four results is ignored. For example "draw"
            // gives "*".
            result = IsResult(tag) ? tag : "*";
        }
        game.Result = result;
        return true;
    }

    std::string_view text_;
    size_t at_ = 0;
};

// The reader closes a value at the first unescaped quote and refuses newlines, so quotes and
// backslashes get a backslash and line ends become spaces.
std::string Escaped(std::string_view value) {
    std::string out;
    for (const char c : value) {
        if (c == '"' || c == '\\') out += '\\';
        out += c == '\n' || c == '\r' ? ' ' : c;
    }
    return out;
}

} // namespace

// The half-move clock is not compared. Only placement, side, rights, en-passant square and move
// number must match.
bool IsStandardStart(const FenPosition& start) {
    FenPosition standard;
    std::string error;
    ParseFen(StartFen, standard, error);
    return start.Placement == standard.Placement && start.WhiteToMove && start.Castling == standard.Castling &&
           start.EnPassant == Square::None && start.FullMoveNumber == 1;
}

TPgnGame::TPgnGame() {
    std::string error;
    // A game with no FEN tag starts from the standard position.
    ParseFen(StartFen, Start, error);
}

std::string TPgnGame::Tag(std::string_view name) const {
    for (const TPgnTag& tag : Tags)
        if (tag.Name == name) return tag.Value;
    return {};
}

void TPgnGame::SetTag(std::string_view name, std::string value) {
    for (TPgnTag& tag : Tags)
        if (tag.Name == name) {
            tag.Value = std::move(value);
            return;
        }
    // A new name is added at the end, so tags keep the order they were first set in.
    Tags.push_back({std::string(name), std::move(value)});
}

FenPosition TPgnGame::EndPosition() const {
    TGamePosition position(Start);
    // A move Play refuses leaves the position unchanged, and the following moves are tried from
    // there.
    for (const engine::EngineMove& move : Moves) position.Play(move);
    return position.Position();
}

bool ReadPgn(std::string_view text, TPgnGame& out, std::string& error) {
    // Checked before any parsing, so an oversized text is never scanned.
    if (text.size() > kMaxPgnBytes) return Fail(error, "the text is longer than a game can be");
    TPgnGame game;
    // The reader fills a local game, so `out` is touched only on success.
    if (!TPgnReader(text).Read(game, error)) return false;
    // A text of only comments, or only a result such as "*", has neither tags nor moves and is
    // refused.
    if (game.Tags.empty() && game.Moves.empty()) return Fail(error, "no game: neither tags nor moves");
    out = std::move(game);
    return true;
}

bool ReadFenOrPgn(std::string_view text, TPgnGame& out, std::string& error) {
    size_t from = 0, to = text.size();
    while (from < to && IsSpace(text[from])) ++from;
    while (to > from && IsSpace(text[to - 1])) --to;
    const std::string_view trimmed = text.substr(from, to - from);
    FenPosition position;
    std::string fenError;
    // The trimmed text is tried as FEN first, so StartFen with surrounding blank lines reads as a
    // game of no moves.
    if (trimmed.size() <= kMaxPgnBytes && ParseFen(trimmed, position, fenError)) {
        TPgnGame game;
        game.Start = position;
        out = std::move(game);
        return true;
    }
    // A text whose first word is a board of ranks is a position, not a game.
    const std::string_view first = trimmed.substr(0, std::min(trimmed.size(), trimmed.find_first_of(" \t\r\n")));
    // A first word with '/' is taken as a failed FEN and reported with the FEN error. "1/2-1/2" is
    // excluded because a game may begin with it.
    if (first.find('/') != std::string_view::npos && !IsResult(first))
        return Fail(error, "not a position: " + fenError);
    // PGN gets the untrimmed text. Its reader skips leading space itself.
    return ReadPgn(text, out, error);
}

std::string WritePgn(const TPgnGame& game) {
    std::string text;
    for (const std::string_view name : kSevenTags) {
        std::string value = name == "Result" ? game.Result : game.Tag(name);
        if (value.empty()) value = name == "Date" ? "????.??.??" : "?";
        text += "[" + std::string(name) + " \"" + Escaped(value) + "\"]\n";
    }
    const bool setUp = !IsStandardStart(game.Start);
    for (const TPgnTag& tag : game.Tags) {
        bool seven = false;
        for (const std::string_view name : kSevenTags) seven |= tag.Name == name;
        // SetUp and FEN are taken only from `Start`, never from `Tags`, so a stale FEN tag cannot
        // contradict the start.
        if (seven || tag.Name == "SetUp" || tag.Name == "FEN") continue;
        text += "[" + tag.Name + " \"" + Escaped(tag.Value) + "\"]\n";
    }
    if (setUp) text += "[SetUp \"1\"]\n[FEN \"" + FenText(game.Start) + "\"]\n";
    text += '\n';

    std::string line;
    auto add = [&](const std::string& word) {
        // Breaks only between words. A line of 75 characters still takes "Nf3" (75 + 1 + 3 = 79),
        // but "Nxf3" goes to a new line. A single word longer than 79 characters stays whole.
        if (!line.empty() && line.size() + 1 + word.size() > 79) {
            text += line + '\n';
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    };
    TGamePosition position(game.Start);
    bool first = true;
    size_t ply = 0;
    for (const engine::EngineMove& move : game.Moves) {
        const std::string san = SanOfMove(position, move);
        // SanOfMove returns empty for a move that is not legal here, and no later move is written.
        if (san.empty()) break;  // a move the rules refuse ends the record
        // A reference into `position`, valid only until Play below.
        const FenPosition& before = position.Position();
        if (before.WhiteToMove)
            add(std::to_string(before.FullMoveNumber) + ". " + san);
        else if (first)
            add(std::to_string(before.FullMoveNumber) + "... " + san);
        else
            add(san);
        first = false;
        // The move's glyph and comment; a move of Black's after a comment is numbered again.
        if (ply < game.Notes.size()) {
            const TPgnMoveNote& note = game.Notes[ply];
            if (note.Nag > 0) add("$" + std::to_string(note.Nag));
            if (!note.Comment.empty()) {
                std::string comment = "{";
                // A '}' becomes ')' so it cannot close the comment early. Line ends become spaces.
                for (const char c : note.Comment) comment += c == '}' ? ')' : c == '\n' || c == '\r' ? ' ' : c;
                comment += '}';
                // Words, so that a long comment folds at the line's end.
                size_t at = 0;
                while (at < comment.size()) {
                    const size_t space = comment.find(' ', at);
                    const size_t end = space == std::string::npos ? comment.size() : space;
                    // Runs of spaces give empty pieces, and those are skipped.
                    if (end > at) add(comment.substr(at, end - at));
                    at = end + 1;
                }
                // Makes the next move by Black carry "12..." again. White's moves are always
                // numbered.
                first = true;
            }
        }
        ++ply;
        position.Play(move);
    }
    // The result always ends the move text, even when no move was written.
    add(game.Result);
    return text + line + '\n';
}

} // namespace zelkor
