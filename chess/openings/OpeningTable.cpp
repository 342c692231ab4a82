/*
 * Builds a table of opening names keyed by position rather than by move order. ReadOpeningTable
 * checks each tab-separated line, plays its SAN moves from the usual start, and turns the position
 * reached into a text key. The lines are staged and committed only once all of them are good.
 * LoadOpeningTable runs the five files against a copy, so the caller's table changes only if every
 * file succeeds. NameOfGame, NamedContinuations and TOpeningTable::NameOf all look positions up
 * through OpeningKey.
 */
#include "chess/openings/OpeningTable.h"

#include <cstdint>
#include <filesystem>
#include <utility>

#include "chess/core/Square.h"
#include "chess/notation/San.h"
#include "chess/notation/TextError.h"
#include "platform/ProgramPath.h"
#include "platform/RegularFile.h"

namespace zelkor {

namespace {

// The first line must match this exactly, once a trailing '\r' has been removed.
constexpr std::string_view kHeader = "eco\tname\tpgn";

// Parsed once, on first use, and shared by every opening line played and by IsUsualStart.
const FenPosition& UsualStart() {
    static const FenPosition start = [] {
        FenPosition p;
        std::string error;
        ParseFen(StartFen, p, error);
        return p;
    }();
    return start;
}

// "C00" and "E99" pass, while "F00", "c00" and "A1" fail.
bool IsEcoCode(std::string_view eco) {
    return eco.size() == 3 && eco[0] >= 'A' && eco[0] <= 'E' && eco[1] >= '0' && eco[1] <= '9' && eco[2] >= '0' &&
           eco[2] <= '9';
}

// Well-formed UTF-8 without control characters: the shortest form of each
// character, nothing beyond U+10FFFF, no surrogate halves.
bool IsPrintableUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        // ASCII control characters, including tab and newline, and DEL are refused.
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7F) return false;
            ++i;
            continue;
        }
        size_t length = 0;
        uint32_t code = 0;
        // Lead bytes C0 and C1 can only begin overlong two-byte forms, and F5 or above would go
        // past U+10FFFF, so all of them fail.
        if (c >= 0xC2 && c <= 0xDF) length = 2, code = c & 0x1Fu;
        else if (c >= 0xE0 && c <= 0xEF) length = 3, code = c & 0x0Fu;
        else if (c >= 0xF0 && c <= 0xF4) length = 4, code = c & 0x07u;
        else return false;
        // A sequence cut off by the end of the text fails.
        if (i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0u) != 0x80u) return false;
            // Each continuation byte adds six bits: "é" is C3 A9, giving (0x03 << 6) | 0x29 =
            // 0xE9.
            code = (code << 6) | (next & 0x3Fu);
        }
        // This refuses overlong three- and four-byte forms, surrogates, and the C1 controls U+0080
        // to U+009F.
        if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF) || (code >= 0x80 && code < 0xA0))
            return false;
        i += length;
    }
    return true;
}

// The fields of a line between its tabs.
std::vector<std::string_view> Fields(std::string_view line) {
    // "a\t\tb" gives the three fields "a", "" and "b". A line with no tab gives one field, and a
    // trailing tab adds an empty last field.
    std::vector<std::string_view> fields;
    size_t from = 0;
    while (true) {
        const size_t tab = line.find('\t', from);
        fields.push_back(line.substr(from, tab == std::string_view::npos ? std::string_view::npos : tab - from));
        if (tab == std::string_view::npos) return fields;
        from = tab + 1;
    }
}

// Plays the numbered moves of one line from the usual start; the key of
// the position they end in, or false with the reason.
bool KeyOfLine(std::string_view moves, std::string& key, std::string& why) {
    TGamePosition position(UsualStart());
    size_t plies = 0;
    bool numbered = false;  // the number of White's next move has been read
    size_t i = 0;
    // Tokens are split on spaces only, and runs of spaces are skipped, so no token is ever empty.
    while (i < moves.size()) {
        if (moves[i] == ' ') {
            ++i;
            continue;
        }
        size_t end = moves.find(' ', i);
        if (end == std::string_view::npos) end = moves.size();
        const std::string_view token = moves.substr(i, end - i);
        i = end;
        const bool white = position.Position().WhiteToMove;
        // This is the number White's move must carry here, for example "2." when FullMoveNumber is
        // 2.
        const std::string number = std::to_string(position.Position().FullMoveNumber) + ".";
        if (token.back() == '.') {
            // "1..." before Black's move, or "1. 1." in a row, both fail here.
            if (!white || numbered)
                return Fail(why, "the move number \"" + std::string(token) + "\" where a move belongs");
            if (token != number)
                return Fail(why, "the move number \"" + std::string(token) + "\" where \"" + number + "\" belongs");
            numbered = true;
            continue;
        }
        // Only White's moves need a number: "1. e4 e5 2. Nf3" passes, and "1. e4 e5 Nf3" fails at
        // "Nf3".
        if (white && !numbered) return Fail(why, "the move \"" + std::string(token) + "\" has no number before it");
        // The ply is counted before it is played, so the 201st move fails.
        if (++plies > kMaxOpeningLinePlies)
            return Fail(why, "more than " + std::to_string(kMaxOpeningLinePlies) + " moves");
        std::string error;
        const std::optional<engine::EngineMove> move = MoveOfSan(position, token, error);
        if (!move)
            return Fail(why, "\"" + std::string(token) + "\" is not a legal move for " + (white ? "White" : "Black") +
                                 " at move " + number + " (" + error + ")");
        position.Play(*move);
        // This forces the next White move to carry its own number.
        numbered = false;
    }
    if (plies == 0) return Fail(why, "the line has no moves");
    if (numbered) return Fail(why, "the moves end with a move number");
    key = OpeningKey(position);
    return true;
}

} // namespace

std::string OpeningKey(const TGamePosition& position) {
    const FenPosition& p = position.Position();
    // The key is the placement, then 'w' or 'b', then one character per castling Bits() value,
    // then the en-passant square or "-".
    std::string key = p.Placement;
    key += p.WhiteToMove ? 'w' : 'b';
    key += static_cast<char>('a' + p.Castling.Bits());
    bool enPassant = false;
    // The en-passant square is kept only when some legal move actually takes en passant.
    for (const engine::EngineMove& m : position.LegalMoves())
        if (m.Flags & engine::mfEnPassant) enPassant = true;
    key += enPassant ? SquareName(p.EnPassant) : std::string("-");
    return key;
}

const TOpeningName* TOpeningTable::NameOf(const std::string& key) const {
    const auto found = byKey_.find(key);
    // The pointer stays valid while the table's map is not changed.
    return found == byKey_.end() ? nullptr : &found->second;
}

bool ReadOpeningTable(std::string_view text, TOpeningTable& into, std::string& why) {
    if (text.size() > kMaxOpeningTextBytes)
        return Fail(why, "the text is too long (more than " + std::to_string(kMaxOpeningTextBytes >> 20) + " MB)");
    if (text.empty()) return Fail(why, "the text is empty: no header line");
    // Nothing reaches `into` until every line has passed.
    std::vector<std::pair<std::string, TOpeningName>> read;
    size_t lineNumber = 0;
    size_t at = 0;
    while (at < text.size()) {
        const size_t newline = text.find('\n', at);
        std::string_view line = text.substr(at, newline == std::string_view::npos ? std::string_view::npos : newline - at);
        // A last line without '\n' is still read, and a final '\n' adds no empty line after it.
        at = newline == std::string_view::npos ? text.size() : newline + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::string where = "line " + std::to_string(lineNumber) + ": ";
        if (lineNumber == 1) {
            if (line != kHeader) return Fail(why, where + "the header is not \"eco<TAB>name<TAB>pgn\"");
            continue;
        }
        // A blank line anywhere after the header fails, including one made by "\n\n" at the end.
        if (line.empty()) return Fail(why, where + "an empty line");
        const std::vector<std::string_view> fields = Fields(line);
        if (fields.size() != 3)
            return Fail(why, where + "3 fields (eco, name, pgn) expected between tabs, found " +
                                 std::to_string(fields.size()));
        if (!IsEcoCode(fields[0]))
            return Fail(why, where + "the ECO code is not a letter A to E and two digits");
        const std::string_view name = fields[1];
        if (name.empty()) return Fail(why, where + "the name is empty");
        if (name.size() > kMaxOpeningNameBytes)
            return Fail(why, where + "the name is longer than " + std::to_string(kMaxOpeningNameBytes) + " bytes");
        if (!IsPrintableUtf8(name))
            return Fail(why, where + "the name is not printable UTF-8 text");
        std::string key, error;
        if (!KeyOfLine(fields[2], key, error)) return Fail(why, where + error);
        read.push_back({std::move(key), TOpeningName{std::string(fields[0]), std::string(name)}});
    }
    // Every line is good: only now is the table changed. emplace keeps a
    // position's first name.
    for (auto& [key, name] : read) into.byKey_.emplace(std::move(key), std::move(name));
    // Lines that lose their position to an earlier name still count, so Lines() can exceed
    // Positions().
    into.lines_ += read.size();
    return true;
}

bool LoadOpeningTable(const std::string& folder, TOpeningTable& into, std::string& why) {
    // A copy, so a failure in a later file leaves `into` as it was before the call.
    TOpeningTable loaded = into;
    for (std::string_view file : kOpeningFiles) {
        const std::string path = folder + "/" + std::string(file);
        std::vector<uint8_t> bytes;
        std::string error;
        if (!ReadRegularFile(path, bytes, error, kMaxOpeningTextBytes)) return Fail(why, path + ": " + error);
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        if (!ReadOpeningTable(text, loaded, error)) return Fail(why, path + ", " + error);
    }
    into = std::move(loaded);
    return true;
}

// The clocks are ignored, and an en-passant square of any kind makes this false.
bool IsUsualStart(const FenPosition& position) {
    const FenPosition& start = UsualStart();
    return position.Placement == start.Placement && position.WhiteToMove == start.WhiteToMove &&
           position.Castling == start.Castling && position.EnPassant == Square::None;
}

TOpeningName NameOfGame(const TOpeningTable& table, const FenPosition& start,
                        const std::vector<engine::EngineMove>& moves) {
    // With no names, or a start other than the usual one, no move is played.
    if (table.Empty() || !IsUsualStart(start)) return {};
    TGamePosition position(start);
    const TOpeningName* last = nullptr;
    for (const engine::EngineMove& move : moves) {
        // Play fails on an illegal move, and that ends the walk.
        if (!position.Play(move)) break;
        // The starting position itself is never looked up, only the position after each move.
        if (const TOpeningName* name = table.NameOf(position)) last = name;
    }
    return last ? *last : TOpeningName{};
}

TNamedMoves NamedContinuations(std::shared_ptr<const TOpeningTable> table) {
    // The lambda holds the shared_ptr, so the table lives as long as the returned function.
    return [table = std::move(table)](const TEnginePosition& board) {
        std::vector<engine::EngineMove> named;
        const TGamePosition here(PositionOf(board));
        // A position off the named lines, other than the start, offers no continuations.
        if (!IsUsualStart(here.Position()) && !table->NameOf(here)) return named;
        for (const engine::EngineMove m : here.LegalMoves()) {
            TGamePosition next = here;
            if (next.Play(m) && table->NameOf(next)) named.push_back(m);
        }
        return named;
    };
}

bool LoadShippedOpeningTable(std::string_view installedContent, TOpeningTable& into, std::string& why) {
    const std::string dir = ProgramDirectory();
    // The directory's bytes are taken as UTF-8 for the path.
    const std::filesystem::path own(std::u8string(dir.begin(), dir.end()));
    std::vector<std::filesystem::path> folders = {own / "openings"};
    if (!installedContent.empty())
        folders.push_back((own / std::filesystem::path(std::u8string(installedContent.begin(), installedContent.end())) /
                           "openings")
                              .lexically_normal());
    for (const std::filesystem::path& folder : folders) {
        std::error_code ec;
        // An error while checking counts as no folder, and the next one is tried.
        if (!std::filesystem::is_directory(folder, ec)) continue;
        const std::u8string name = folder.u8string();
        // Only the first existing folder is read; if loading it fails, the later folder is not
        // tried.
        return LoadOpeningTable(std::string(name.begin(), name.end()), into, why);
    }
    why = "no folder openings beside the program";
    return false;
}

} // namespace zelkor
