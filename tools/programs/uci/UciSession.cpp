#include "tools/programs/uci/UciSession.h"

#include <chrono>
#include <charconv>
#include <vector>

#include "chess/core/EngineSquares.h"
#include "chess/notation/Fen.h"
#include "chess/rules/BoardAndEngine.h"
#include "chess/master/MasterWeightsText.h"
#include "chess/notation/MoveText.h"
#include "chess/notation/Pgn.h"
#include "chess/play/TimeBudget.h"
#include "tools/programs/uci/Strength.h"
#include "tools/programs/uci/Words.h"

namespace zelkor {

namespace {

std::string Join(const std::vector<std::string_view>& words, size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < to && i < words.size(); ++i) {
        if (!out.empty()) out += ' ';
        out += words[i];
    }
    return out;
}

// Scores this near the bound are mates, the distance in plies below it.
constexpr int kMateScore = engine::Infinity - engine::MaxPly;

// "cp 31", "mate 2" (the side to move mates in two), "mate -1" (it is mated
// after its move and the reply).
std::string ScoreText(int score) {
    if (score >= kMateScore) return "mate " + std::to_string((engine::Infinity - score + 1) / 2);
    if (score <= -kMateScore) return "mate -" + std::to_string((engine::Infinity + score) / 2);
    return "cp " + std::to_string(score);
}

} // namespace


UciSession::UciSession(Output out) : UciSession(std::move(out), Options{}) {}

UciSession::UciSession(Output out, Options options)
    : out_(std::move(out)), options_(options), elo_(StrongestElo()) {
    chooser_.Master().SetHashMb(options.HashMb);
}

UciSession::~UciSession() { StopSearch(); }

void UciSession::Say(const std::string& line) {
    std::lock_guard lock(outMutex_);
    out_(line);
}

bool UciSession::HandleLine(std::string_view line) {
    const auto words = Words(line);
    if (words.empty()) return true;
    const std::string_view command = words[0];
    const size_t argsAt = line.find(command) + command.size();
    const std::string_view args = line.substr(argsAt);

    if (command == "uci") {
        Say("id name Zelkor Chess");
        Say("id author the Zelkor Chess developers");
        std::string levels = "option name Level type combo default Master var Depth";
        for (const TLevelInfo& level : EveryLevel()) levels += " var " + std::string(level.Name);
        Say(levels);
        Say("option name Hash type spin default " + std::to_string(TTranspositionTable::kDefaultMb) + " min 1 max " +
            std::to_string(TTranspositionTable::kMaxMb));
        Say("option name Master Weights type string default <empty>");
        Say("option name FullRules type check default false");
        Say("option name OwnBook type check default false");
        Say("option name Move Overhead type spin default " + std::to_string(kDefaultMoveOverheadMs) + " min 0 max " +
            std::to_string(kMaxMoveOverheadMs));
        Say("option name UCI_LimitStrength type check default false");
        Say("option name UCI_Elo type spin default " + std::to_string(StrongestElo()) + " min " +
            std::to_string(WeakestElo()) + " max " + std::to_string(StrongestElo()));
        Say("uciok");
    } else if (command == "isready") {
        Say("readyok");
    } else if (command == "ucinewgame") {
        StopSearch();
        chooser_.Engine().Reset();
        chooser_.Master().ClearHash();
        board_.ResetBoard();
    } else if (command == "position") {
        WaitForSearch();  // a search runs until it ends or `stop` comes
        Position(args);
    } else if (command == "go") {
        WaitForSearch();
        Go(args);
    } else if (command == "stop" || command == "ponderhit") {
        // Without a Ponder option offered, a `go ponder` is an analysis
        // like `go infinite`; its `ponderhit` asks for the move at once.
        StopSearch();
    } else if (command == "quit") {
        StopSearch();
        return false;
    } else if (command == "setoption") {
        WaitForSearch();
        SetOption(args);
    } else if (command == "debug" || command == "register") {
        // Nothing to set.
    } else {
        Say("info string unknown command: " + std::string(command.substr(0, 64)));
    }
    return true;
}

void UciSession::Position(std::string_view args) {
    const auto words = Words(args);
    if (!words.empty() && words[0] == "pgn") {
        PositionOfGame(args.substr(static_cast<size_t>(words[0].data() + words[0].size() - args.data())));
        return;
    }
    size_t movesAt = words.size();
    for (size_t i = 0; i < words.size(); ++i)
        if (words[i] == "moves") {
            movesAt = i;
            break;
        }

    FenPosition start;
    std::string error;
    if (!words.empty() && words[0] == "startpos") {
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
    ApplyFen(board_, start);

    for (size_t i = movesAt + 1; i < words.size(); ++i) {
        const std::optional<engine::EngineMove> move = MoveFromText(words[i]);
        if (!move) {
            Say("info string bad move '" + std::string(words[i].substr(0, 16)) +
                "'; the position stays after the last good move");
            return;
        }
        ForgetRepetitions();
        if (!PlayEngineMove(board_, *move)) {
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
        if (!PlayEngineMove(board_, move)) {
            Say("info string the board refuses " + MoveText(move) + "; the position stays after the last good move");
            return;
        }
    }
}

void UciSession::ForgetRepetitions() {
    if (!board_.IsThreefoldRepetition()) return;
    FenPosition here = BoardPosition(board_);
    here.FullMoveNumber = 1;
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
            level_.reset();
        } else if (const std::optional<Level> level = LevelNamed(value)) {
            level_ = level;
        } else {
            Say("info string unknown level '" + value.substr(0, 32) + "'; the level is unchanged");
        }
    } else if (name == "Master Weights") {
        TMasterWeights weights;
        std::string error;
        if (ReadMasterWeights(value == "<empty>" ? "" : value, weights, error))
            chooser_.Master().SetWeights(weights);
        else
            Say("info string Master Weights: " + error + "; the weights are unchanged");
    } else if (name == "FullRules" || name == "UCI_LimitStrength" || name == "OwnBook") {
        bool& flag = name == "FullRules" ? fullRules_ : name == "OwnBook" ? ownBook_ : limitStrength_;
        if (value == "true" || value == "false")
            flag = value == "true";
        else
            Say("info string " + name + " takes true or false; it is unchanged");
        // The openings' names are read the first time they are wanted.
        if (name == "OwnBook" && ownBook_ && !openings_) {
            auto table = std::make_shared<TOpeningTable>();
            std::string why;
            if (options_.OpeningsFolder.empty() ? LoadShippedOpeningTable(options_.InstalledContent, *table, why)
                                                : LoadOpeningTable(options_.OpeningsFolder, *table, why)) {
                openings_ = std::move(table);
            } else {
                Say("info string OwnBook: the openings' names cannot be read (" + why + "); it stays off");
                ownBook_ = false;
            }
        }
    } else if (name == "Move Overhead" || name == "UCI_Elo" || name == "Hash") {
        int number = 0;
        const auto r = std::from_chars(value.data(), value.data() + value.size(), number);
        if (value.empty() || r.ec != std::errc() || r.ptr != value.data() + value.size()) {
            Say("info string " + name + " takes a whole number; it is unchanged");
        } else if (name == "Move Overhead") {
            moveOverheadMs_ = std::clamp(number, 0, kMaxMoveOverheadMs);
        } else if (name == "Hash") {
            chooser_.Master().SetHashMb(static_cast<size_t>(std::clamp<int>(number, 1, int(TTranspositionTable::kMaxMb))));
        } else {
            elo_ = std::clamp(number, WeakestElo(), StrongestElo());
        }
    }
    // Options a program offers every engine (Threads, ...) mean nothing here.
}

void UciSession::LoadEngine() {
    LoadBoard(chooser_.Position(), board_);
    std::vector<uint64_t> keys = GamePositionKeys(board_);
    const int plies = int(keys.size()) - 1;
    chooser_.SetGame(std::move(keys), board_.HalfMoveClock(), fullRules_);
    // A game from the usual start varies among the named lines with OwnBook;
    // the levels that keep their own moves are not asked.
    chooser_.SetOpeningVariety(ownBook_ && openings_ ? NamedContinuations(openings_) : TNamedMoves{}, plies);
}

void UciSession::Go(std::string_view args) {
    const TGoCommand go = ParseGo(args);
    for (const std::string& note : go.Notes) Say("info string " + note);
    if (go.Perft) {
        if (*go.Perft < 1) {
            Say("info string go perft needs a depth of 1 or more");
            return;
        }
        const int perftDepth = std::min(*go.Perft, options_.MaxPerftDepth);
        LoadBoard(chooser_.Position(), board_);
        stop_ = false;
        openEnded_ = false;
        if (options_.Synchronous) {
            Perft(perftDepth);
        } else {
            searcher_ = std::thread([this, perftDepth] { Perft(perftDepth); });
        }
        return;
    }

    ForgetRepetitions();
    LoadEngine();
    // The board knows what it accepts: no legal move means mate or
    // stalemate, and no best move.
    if (!board_.HasLegalMove()) {
        Say("info depth 0 score cp 0");
        Say("bestmove 0000");
        return;
    }
    const bool analysis = go.Infinite || go.Ponder;
    // The level of this move: the one whose strength was asked for (a blend
    // of two picks one of them each move), else the level in force.
    std::optional<Level> level = level_;
    if (limitStrength_) level = PickLevel(BlendForElo(elo_), random_);
    if (level && LevelInfo(*level).Gentle && !analysis) {
        ChooseGentle(*level);
        return;
    }
    SearchPlan plan = PlanSearch(go, analysis ? std::nullopt : level);
    if (level == Level::Master) plan = PlanMasterSearch(go, plan);
    stop_ = false;
    openEnded_ = plan.OpenEnded;
    if (options_.Synchronous) {
        Search(plan);
    } else {
        searcher_ = std::thread([this, plan] { Search(plan); });
    }
}

UciSession::SearchPlan UciSession::PlanSearch(const TGoCommand& go, std::optional<Level> level) const {
    SearchPlan plan;
    plan.Limits.Stop = &stop_;
    plan.Limits.OverheadMs = moveOverheadMs_;
    // A synchronous session has nobody to send `stop`: its analysis ends
    // at the default depth.
    plan.OpenEnded = (go.Infinite || go.Ponder) && !options_.Synchronous;
    // A level's depth and `go depth` stay within what the board allows; a
    // search by the clock or an analysis deepens as far as it is let.
    const int deepest = std::max(1, options_.MaxSearchDepth);
    const int boardDepth = std::min(8, options_.MaxDepth);
    int& depth = plan.Move.Depth;
    if (go.Infinite || go.Ponder) {
        depth = options_.Synchronous ? options_.DefaultDepth : deepest;
        if (go.Depth) depth = std::min(depth, *go.Depth);
    } else if (level) {
        depth = std::min(LevelInfo(*level).Depth, boardDepth);
    } else if (go.Depth) {
        depth = std::min(*go.Depth, boardDepth);
    } else {
        depth = go.HasLimits() ? deepest : std::min(options_.DefaultDepth, boardDepth);
    }
    depth = std::clamp(depth, 1, std::max(deepest, boardDepth));

    // An analysis knows no clock, no node count and no mate to stop at.
    if (go.Infinite || go.Ponder) return plan;
    if (go.Mate && *go.Mate >= 1) {
        plan.MateMoves = *go.Mate;
        depth = std::min(depth, 2 * *go.Mate - 1);
    }
    if (go.Nodes) plan.Limits.Nodes = std::max<uint64_t>(*go.Nodes, 1);
    const bool white = board_.WhiteToMove();
    const std::optional<int64_t> remaining = white ? go.WhiteTimeMs : go.BlackTimeMs;
    if (remaining) {
        // By the clock: no iteration begins after half the budget.
        const TClockState clock{*remaining, white ? go.WhiteIncrementMs : go.BlackIncrementMs, go.MovesToGo};
        plan.Limits.Time = BudgetForMove(clock, moveOverheadMs_);
        plan.Limits.PaceByBudget = true;
    }
    if (go.MoveTimeMs && *go.MoveTimeMs > 0) {
        const TTimeBudget budget = BudgetForMoveTime(*go.MoveTimeMs, moveOverheadMs_);
        if (plan.Limits.Time)
            plan.Limits.Time->LimitMs = std::min(plan.Limits.Time->LimitMs, budget.LimitMs);
        else
            plan.Limits.Time = budget;
    }
    return plan;
}

UciSession::SearchPlan UciSession::PlanMasterSearch(const TGoCommand& go, SearchPlan plan) const {
    // Master deepens as far as its limits let it: the clock, the time, the
    // nodes, a mate or `go depth`, else its own time a move.
    const TMovePlan master = PlanForLevel(Level::Master);
    plan.Move.MasterMoveMs = master.MasterMoveMs;
    const int deepest = std::clamp(options_.MaxSearchDepth, 1, TMasterSearch::kMaxDepth);
    plan.Move.Depth = go.Depth ? std::clamp(*go.Depth, 1, deepest) : deepest;
    const bool mate = go.Mate && *go.Mate >= 1;
    if (mate) plan.Move.Depth = std::min(plan.Move.Depth, 2 * *go.Mate + 1);
    plan.Limits.BoundedByCaller = go.Depth || mate || plan.OpenEnded;
    return plan;
}

void UciSession::ChooseGentle(Level level) {
    const engine::EngineMove move = chooser_.Choose(PlanForLevel(level), {});
    Say("info depth " + std::to_string(LevelInfo(level).Gentle->Depth) + " nodes " +
        std::to_string(chooser_.Nodes()));
    Say("bestmove " + MoveText(move));
}

std::string UciSession::IterationLine(const SearchIteration& it, int64_t ms) const {
    const uint64_t nps = ms > 0 ? it.Nodes * 1000 / static_cast<uint64_t>(ms) : it.Nodes * 1000;
    std::string line = "info depth " + std::to_string(it.Depth) + " seldepth " + std::to_string(it.SelDepth) +
                       " score " + ScoreText(it.Score) + " nodes " + std::to_string(it.Nodes) + " nps " +
                       std::to_string(nps) + " time " + std::to_string(ms) + " pv";
    for (int i = 0; i < it.PvLength; ++i) line += " " + MoveText(it.Pv[i]);
    return line;
}

void UciSession::Search(const SearchPlan& plan) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto elapsedMs = [&] {
        return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
    };
    engine::EngineMove best{};
    bool haveBest = false;
    const auto onIteration = [&](const SearchIteration& it) {
        Say(IterationLine(it, elapsedMs()));
        if (it.PvLength > 0) {
            best = it.Pv[0];
            haveBest = true;
        }
        // A mate as short as the one asked for: nothing more to look for.
        if (plan.MateMoves > 0 && it.Score >= kMateScore && (engine::Infinity - it.Score + 1) / 2 <= plan.MateMoves)
            stop_ = true;
    };
    const engine::EngineMove move = chooser_.Choose(plan.Move, plan.Limits, onIteration);
    // Master's answer is the move it chose: the last iteration's, or a named
    // continuation (OwnBook); a legal move even when stopped at once.
    if (plan.Move.IsMaster() && move.From != move.To) {
        best = move;
        haveBest = true;
    }
    if (plan.OpenEnded) {
        // An analysis answers only when told to.
        std::unique_lock lock(stopMutex_);
        stopped_.wait(lock, [this] { return stop_.load(); });
    }
    const int64_t ms = elapsedMs();
    const uint64_t nodes = chooser_.Nodes();
    Say("info nodes " + std::to_string(nodes) + " nps " +
        std::to_string(ms > 0 ? nodes * 1000 / static_cast<uint64_t>(ms) : nodes * 1000) + " time " +
        std::to_string(ms));
    // A search stopped before its first iteration ended still answers with
    // a legal move: the first one the board accepts (a pawn that reaches the
    // last rank becomes a queen).
    if (!haveBest) {
        best = chooser_.Engine().BestMove();
        for (int a = 0; a < 64 && !haveBest; ++a)
            for (int b = 0; b < 64 && !haveBest; ++b) {
                const Square from = BoardSquare(a), to = BoardSquare(b);
                if (!board_.IsLegalMove(from, to)) continue;
                best = engine::EngineMove{static_cast<uint8_t>(a), static_cast<uint8_t>(b), 0, 0};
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
    TEnginePosition& position = chooser_.Position();
    position.GenerateMoves();
    // The root list is re-read after each subtree: deeper plies never
    // write below the root's end.
    uint64_t total = 0;
    for (int i = position.ListBegin(); i < position.ListEnd(); ++i) {
        const engine::EngineMove m = position.ListEntry(i).Move;
        if (!position.DoMove(m)) continue;
        const uint64_t count = PerftNodes(depth - 1);
        position.UndoMove();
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
    TEnginePosition& position = chooser_.Position();
    if (depth <= 2) return position.Perft(depth);
    position.GenerateMoves();
    uint64_t count = 0;
    for (int i = position.ListBegin(); i < position.ListEnd(); ++i) {
        if (stop_.load(std::memory_order_relaxed)) break;
        if (!position.DoMove(position.ListEntry(i).Move)) continue;
        count += PerftNodes(depth - 1);
        position.UndoMove();
    }
    return count;
}

void UciSession::StopSearch() {
    if (searcher_.joinable()) {
        {
            std::lock_guard lock(stopMutex_);
            stop_ = true;
        }
        stopped_.notify_all();
        searcher_.join();
    }
}

void UciSession::WaitForSearch() {
    if (openEnded_)
        StopSearch();
    else if (searcher_.joinable())
        searcher_.join();
}

} // namespace zelkor
