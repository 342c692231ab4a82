/*
 * Turns UCI command lines into actions on one board and one engine. `position` rebuilds the board
 * from a FEN, the start position or a PGN game and plays the listed moves on it. `go` loads the
 * board into the engine and then searches, picks a gentle-level move or counts perft nodes.
 * Searches and perft counts run on `searcher_` unless Options::Synchronous is set, sharing `stop_`
 * with the command thread. Commands that change board or options first join a running search, and
 * every reply goes through Say, whose mutex keeps lines from both threads whole.
 */
#include "tools/uci/UciSession.h"

#include <chrono>
#include <charconv>
#include <vector>

#include "chess/Fen.h"
#include "chess/MoveText.h"
#include "chess/Pgn.h"

namespace zelkor {

namespace {

// Splits on spaces, tabs and carriage returns only, so a line ending in "\r\n" loses its '\r', and
// runs of separators yield no empty words.
std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r')) ++i;
        const size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') ++i;
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

bool ToInt(std::string_view s, int& value) {
    // Nine characters at most, so any number accepted fits an int; from_chars takes a leading '-'
    // but not '+', and "12x" fails the end check.
    if (s.empty() || s.size() > 9) return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), value);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

std::string Join(const std::vector<std::string_view>& words, size_t from, size_t to) {
    std::string out;
    // Joins words[from, to) with single spaces; a `to` past the end stops at the last word.
    for (size_t i = from; i < to && i < words.size(); ++i) {
        if (!out.empty()) out += ' ';
        out += words[i];
    }
    return out;
}

// A move word: four square letters and an optional promotion letter.
bool ParseMoveWord(std::string_view word, Square& from, Square& to, char& promotion) {
    if (word.size() != 4 && word.size() != 5) return false;
    from = SquareFromName(word.substr(0, 2));
    to = SquareFromName(word.substr(2, 2));
    // Without a fifth letter the promotion stays 'q', so "e7e8" promotes to a queen; a fifth
    // letter that is not q, r, b or n once lowered rejects the word.
    promotion = 'q';
    if (word.size() == 5) {
        const char p = ToLowerLetter(word[4]);
        if (p != 'q' && p != 'r' && p != 'b' && p != 'n') return false;
        promotion = p;
    }
    return from != Square::None && to != Square::None;
}

} // namespace


UciSession::UciSession(Output out) : UciSession(std::move(out), Options{}) {}

UciSession::UciSession(Output out, Options options) : out_(std::move(out)), options_(options) {}

// Stops and joins a running search so its thread never outlives the session it uses.
UciSession::~UciSession() { StopSearch(); }

void UciSession::Say(const std::string& line) {
    // The search thread and the command thread both print; the lock keeps their lines from mixing.
    std::lock_guard lock(outMutex_);
    out_(line);
}

bool UciSession::HandleLine(std::string_view line) {
    const auto words = Words(line);
    if (words.empty()) return true;
    const std::string_view command = words[0];
    // The first occurrence of the command word is the command itself, since leading blanks are
    // skipped, so args keep their original spacing.
    const size_t argsAt = line.find(command) + command.size();
    const std::string_view args = line.substr(argsAt);

    if (command == "uci") {
        Say("id name Zelkor Chess");
        Say("id author the Zelkor Chess developers");
        std::string levels = "option name Level type combo default Depth var Depth";
        for (const TLevelInfo& level : AllLevels()) levels += " var " + std::string(level.Name);
        Say(levels);
        Say("option name FullRules type check default false");
        Say("uciok");
    } else if (command == "isready") {
        Say("readyok");
    } else if (command == "ucinewgame") {
        // Stopped first because the search thread uses the engine being reset.
        StopSearch();
        engine_.Reset();
        board_.ResetBoard();
    } else if (command == "position") {
        WaitForSearch();  // a search runs until it ends or `stop` comes
        Position(args);
    } else if (command == "go") {
        WaitForSearch();
        Go(args);
    } else if (command == "stop") {
        StopSearch();
    } else if (command == "quit") {
        StopSearch();
        return false;
    } else if (command == "setoption") {
        WaitForSearch();
        SetOption(args);
    } else if (command == "debug" || command == "ponderhit" || command == "register") {
        // Nothing to set.
    } else {
        // At most 64 characters of the unknown word are echoed back.
        Say("info string unknown command: " + std::string(command.substr(0, 64)));
    }
    return true;
}

void UciSession::Position(std::string_view args) {
    const auto words = Words(args);
    if (!words.empty() && words[0] == "pgn") {
        // Everything after the word "pgn" goes to the reader as raw text.
        PositionOfGame(args.substr(static_cast<size_t>(words[0].data() + words[0].size() - args.data())));
        return;
    }
    // With no "moves" word, movesAt is the word count: a FEN takes every remaining word and no
    // moves are played.
    size_t movesAt = words.size();
    for (size_t i = 0; i < words.size(); ++i)
        if (words[i] == "moves") {
            movesAt = i;
            break;
        }

    FenPosition start;
    std::string error;
    if (!words.empty() && words[0] == "startpos") {
        // Words between "startpos" and "moves" are ignored.
        ParseFen(StartFen, start, error);
    } else if (!words.empty() && words[0] == "fen") {
        if (!ParseFen(Join(words, 1, movesAt), start, error)) {
            Say("info string bad FEN (" + error + "); the position is unchanged");
            return;
        }
    } else {
        Say("info string position needs 'startpos', 'fen' or 'pgn'; the position is unchanged");
        return;
    }
    // The board changes only once the FEN has parsed; a failing move later leaves every earlier
    // move applied.
    ApplyFen(board_, start);

    for (size_t i = movesAt + 1; i < words.size(); ++i) {
        Square from = Square::None, to = Square::None;
        char promotion = 'q';
        if (!ParseMoveWord(words[i], from, to, promotion)) {
            Say("info string bad move '" + std::string(words[i].substr(0, 16)) +
                "'; the position stays after the last good move");
            return;
        }
        ForgetRepetitions();
        // Set before every move; 'q' when the word has no fifth letter.
        board_.SetPromotionPiece(promotion);
        if (!board_.ExecuteMove(from, to)) {
            Say("info string illegal move '" + std::string(words[i]) + "'; the position stays after the last good move");
            return;
        }
    }
}

void UciSession::PositionOfGame(std::string_view pgn) {
    TPgnGame game;
    std::string error;
    if (!ReadPgn(pgn, game, error)) {
        Say("info string bad PGN (" + error + "); the position is unchanged");
        return;
    }
    ApplyFen(board_, game.Start);
    for (const engine::EngineMove& move : game.Moves) {
        ForgetRepetitions();
        // Engine promotions 1 to 4 index "nbrq"; 0 means none and gives the default 'q'.
        board_.SetPromotionPiece(move.Promote ? "nbrq"[move.Promote - 1] : 'q');
        // Engine squares count from 0, board squares from 1, hence the +1.
        if (!board_.ExecuteMove(static_cast<Square>(move.From + 1), static_cast<Square>(move.To + 1))) {
            Say("info string the board refuses " + MoveText(move) + "; the position stays after the last good move");
            return;
        }
    }
}

void UciSession::ForgetRepetitions() {
    // Only acts when the board reports a threefold repetition; the board is then rebuilt from its
    // own placement, side to move, castling and en passant, with other FenPosition fields at their
    // defaults.
    if (!board_.IsThreefoldRepetition()) return;
    FenPosition here;
    here.Placement = board_.Position();
    here.WhiteToMove = board_.WhiteToMove();
    here.Castling = board_.CastlingAllowed();
    here.EnPassant = board_.EnPassant();
    ApplyFen(board_, here);
}

void UciSession::SetOption(std::string_view args) {
    const auto words = Words(args);
    size_t valueAt = words.size();
    for (size_t i = 0; i < words.size(); ++i)
        if (words[i] == "value") valueAt = i;
    const std::string name = words.size() >= 2 && words[0] == "name" ? Join(words, 1, valueAt) : "";
    const std::string value = valueAt < words.size() ? Join(words, valueAt + 1, words.size()) : "";
    if (name == "Level") {
        if (value == "Depth") {
            // Clearing the level makes `go` fall back to plain depth searches.
            level_.reset();
        } else if (const std::optional<Level> level = LevelNamed(value)) {
            level_ = level;
        } else {
            Say("info string unknown level '" + value.substr(0, 32) + "'; the level is unchanged");
        }
    } else if (name == "FullRules") {
        if (value == "true" || value == "false")
            fullRules_ = value == "true";
        else
            Say("info string FullRules takes true or false; it is unchanged");
    }
    // Options a program offers every engine (Hash, Threads, ...) mean nothing here.
}

void UciSession::LoadEngine() {
    engine_.LoadPosition(board_.Cells(), board_.WhiteToMove(), board_.CastlingAllowed(), board_.EnPassant());
    engine_.SetFullRules(fullRules_);
    std::vector<uint64_t> keys;
    if (fullRules_)
        for (std::string_view position : board_.PositionsSoFar()) keys.push_back(TChessEngine::KeyOfSquares(position));
    engine_.SetGameHistory(std::move(keys));
}

void UciSession::Go(std::string_view args) {
    const auto words = Words(args);
    int depth = options_.DefaultDepth;
    int moveTimeMs = 0;
    for (size_t i = 0; i < words.size(); ++i) {
        int value = 0;
        if (words[i] == "perft") {
            // perft takes over the whole command: other words are ignored and it returns whether
            // it started or not.
            if (i + 1 < words.size() && ToInt(words[i + 1], value) && value >= 1) {
                const int perftDepth = std::min(value, options_.MaxPerftDepth);
                // Only the position is loaded; perft needs no rules history.
                engine_.LoadPosition(board_.Cells(), board_.WhiteToMove(), board_.CastlingAllowed(),
                                     board_.EnPassant());
                stop_ = false;
                if (options_.Synchronous) {
                    Perft(perftDepth);
                } else {
                    searcher_ = std::thread([this, perftDepth] { Perft(perftDepth); });
                }
            } else {
                Say("info string go perft needs a depth of 1 or more");
            }
            return;
        }
        // A number that fails to parse keeps the default; zero or less is later raised to 1.
        if (words[i] == "depth" && i + 1 < words.size() && ToInt(words[i + 1], value)) depth = value;
        if (words[i] == "movetime" && i + 1 < words.size() && ToInt(words[i + 1], value) && value > 0)
            moveTimeMs = value;
    }
    // A chosen level overrides any depth given on the line.
    if (level_) depth = LevelInfo(*level_).Depth;
    // With MaxDepth 12, "go depth 20" searches depth 8.
    depth = std::clamp(depth, 1, std::min(8, options_.MaxDepth));

    ForgetRepetitions();
    LoadEngine();
    // The board knows what it accepts: no legal move means mate or
    // stalemate, and no best move.
    if (!board_.HasLegalMove()) {
        // Mate or stalemate answers a null move "0000" with score 0.
        Say("info depth 0 score cp 0");
        Say("bestmove 0000");
        return;
    }
    if (level_ && LevelInfo(*level_).Gentle) {
        // Gentle levels answer at once on the calling thread, with no search thread.
        ChooseGentle(*LevelInfo(*level_).Gentle);
        return;
    }
    // Cleared before each start, since an earlier stop left it set.
    stop_ = false;
    if (options_.Synchronous) {
        Search(depth, moveTimeMs);
    } else {
        searcher_ = std::thread([this, depth, moveTimeMs] { Search(depth, moveTimeMs); });
    }
}

void UciSession::ChooseGentle(const TGentleness& gentle) {
    const engine::EngineMove move = ChooseGentleMove(engine_, gentle, random_);
    Say("info depth " + std::to_string(gentle.Depth) + " nodes " + std::to_string(engine_.Nodes()));
    Say("bestmove " + MoveText(move));
}

void UciSession::Search(int depth, int moveTimeMs) {
    const auto start = std::chrono::steady_clock::now();
    // Only movetime sets a deadline; otherwise the search ends by depth or `stop`.
    engine_.SetDeadline(moveTimeMs > 0 ? std::optional(start + std::chrono::milliseconds(moveTimeMs)) : std::nullopt);
    engine::EngineMove best{};
    bool haveBest = false;
    engine_.Think(depth, &stop_, [&](const SearchIteration& it) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                            .count();
        // Under 1 ms counts as 1 ms, so nps never divides by zero.
        const uint64_t nps = ms > 0 ? it.Nodes * 1000 / static_cast<uint64_t>(ms) : it.Nodes * 1000;
        std::string line = "info depth " + std::to_string(it.Depth) + " score cp " + std::to_string(it.Score) +
                           " nodes " + std::to_string(it.Nodes) + " nps " + std::to_string(nps) + " time " +
                           std::to_string(ms) + " pv";
        for (int i = 0; i < it.PvLength; ++i) line += " " + MoveText(it.Pv[i]);
        Say(line);
        if (it.PvLength > 0) {
            best = it.Pv[0];
            haveBest = true;
        }
    });
    // A search stopped before its first iteration ended still answers with
    // a legal move: the first one the board accepts (a pawn that reaches the
    // last rank becomes a queen).
    if (!haveBest) {
        best = engine_.BestMove();
        // Tries each from-to pair over squares 1 to 64 in order and takes the first legal one; a
        // pawn reaching the far rank gets Promote 4, a queen.
        for (int a = 1; a <= 64 && !haveBest; ++a)
            for (int b = 1; b <= 64 && !haveBest; ++b) {
                const auto from = static_cast<Square>(a), to = static_cast<Square>(b);
                if (!board_.IsLegalMove(from, to)) continue;
                best = engine::EngineMove{static_cast<uint8_t>(a - 1), static_cast<uint8_t>(b - 1), 0, 0};
                const char piece = board_.PieceAt(from);
                if ((piece == 'P' && RankOf(to) == 8) || (piece == 'p' && RankOf(to) == 1)) {
                    best.Promote = 4;
                    best.Flags = engine::mfPromotion;
                }
                haveBest = true;
            }
    }
    Say("bestmove " + MoveText(best));
}

void UciSession::Perft(int depth) {
    const auto start = std::chrono::steady_clock::now();
    engine_.GenerateMoves();
    // The root list is re-read after each subtree: deeper plies never
    // write below the root's end.
    uint64_t total = 0;
    for (int i = engine_.ListBegin(); i < engine_.ListEnd(); ++i) {
        const engine::EngineMove m = engine_.ListEntry(i).Move;
        // Moves DoMove refuses are skipped and not counted.
        if (!engine_.DoMove(m)) continue;
        const uint64_t count = PerftNodes(depth - 1);
        engine_.UndoMove();
        // Checked after undoing, so the engine is back at the root either way.
        if (stop_) break;  // this move's count is not whole
        Say(MoveText(m) + ": " + std::to_string(count));
        total += count;
    }
    if (stop_) {
        Say("info string perft stopped");
        return;
    }
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    Say("info string perft " + std::to_string(depth) + " nodes " + std::to_string(total) + " time " +
        std::to_string(ms));
    Say("Nodes searched: " + std::to_string(total));
}

uint64_t UciSession::PerftNodes(int depth) {
    // The last two plies are the engine's own count: some ten thousand
    // moves at most, milliseconds, so `stop` never waits long.
    if (depth <= 2) return engine_.Perft(depth);
    engine_.GenerateMoves();
    uint64_t count = 0;
    for (int i = engine_.ListBegin(); i < engine_.ListEnd(); ++i) {
        // A relaxed load suffices: the flag is only polled, and a count it cuts short is discarded
        // at the root.
        if (stop_.load(std::memory_order_relaxed)) break;
        if (!engine_.DoMove(engine_.ListEntry(i).Move)) continue;
        count += PerftNodes(depth - 1);
        engine_.UndoMove();
    }
    return count;
}

void UciSession::StopSearch() {
    // Only a running thread needs stopping; in synchronous mode the work ended inside `go`.
    if (searcher_.joinable()) {
        stop_ = true;
        searcher_.join();
    }
}

void UciSession::WaitForSearch() {
    // Joins without setting stop_, so the search first reaches its depth or deadline.
    if (searcher_.joinable()) searcher_.join();
}

} // namespace zelkor
