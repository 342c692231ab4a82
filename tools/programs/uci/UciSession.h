#pragma once
// A UCI session over the engine: it reads protocol lines, keeps the
// position on a TChessBoard (which checks every move), runs searches on a
// thread of its own and writes the protocol's answers through `Output`.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>

#include "chess/rules/ChessBoard.h"
#include "chess/play/Levels.h"
#include "chess/openings/OpeningTable.h"
#include "chess/play/MoveChooser.h"
#include "tools/programs/uci/GoCommand.h"

namespace zelkor {

class UciSession {
public:
    // Gets each answer line, without its end. The calls come from the
    // thread that hands over the lines and from the search thread, one at a
    // time under the session's lock; nothing else may write to the same
    // stream meanwhile (a std::cin still tied to std::cout would flush it).
    using Output = std::function<void(const std::string& line)>;

    struct Options {
        // Search and count perft on the calling thread (for fuzzing and
        // tests); `stop` then has nothing to stop.
        bool Synchronous = false;
        // Depth used by a `go` with no limit at all.
        int DefaultDepth = 5;
        // Upper bound for `go depth` and the levels' depths (the board allows 8).
        int MaxDepth = 8;
        // How deep a search by the clock, the time, nodes or a mate, and an
        // analysis (`go infinite`), may go.
        int MaxSearchDepth = engine::MaxSearchDepth;
        int MaxPerftDepth = 7;
        // Master's transposition table until the `Hash` option says otherwise.
        size_t HashMb = TTranspositionTable::kDefaultMb;
        // Where OwnBook finds the openings' names: this folder, else the
        // program's own (openings/ beside it, or in the installed content
        // at this path from it).
        std::string OpeningsFolder = {};
        std::string InstalledContent = {};
    };

    // The defaults of the options a GUI may set.
    static constexpr int kDefaultMoveOverheadMs = 30;
    static constexpr int kMaxMoveOverheadMs = 5000;

    explicit UciSession(Output out);
    UciSession(Output out, Options options);
    ~UciSession();

    // Handles one line. Returns false after `quit`.
    bool HandleLine(std::string_view line);

    // Waits for a running search or perft to end by itself; an analysis,
    // which only ends at `stop`, is stopped (its best move is answered).
    void WaitForSearch();

    const TChessBoard& Board() const { return board_; }

private:
    void Position(std::string_view args);
    // "position pgn TEXT": the game's start and moves, read as PGN.
    void PositionOfGame(std::string_view pgn);
    void Go(std::string_view args);
    // `Level`, `Hash`, `Master Weights`, `FullRules`, `Move Overhead`, `UCI_LimitStrength`, `UCI_Elo`.
    void SetOption(std::string_view args);
    // Loads the board's position into the engine with the options in force.
    void LoadEngine();
    // Counts the leaves of the move tree below each root move, on the
    // search thread like a search, so that `isready` is answered and `stop`
    // or `quit` end it meanwhile. A stopped count lists the root moves
    // counted in full and ends with "info string perft stopped", no total.
    void Perft(int depth);
    // The leaves `depth` plies below the engine's position; a partial count
    // once `stop_` is set.
    uint64_t PerftNodes(int depth);
    void StopSearch();
    // The board ends the game once the 64 squares have been seen three
    // times, whoever was to move: it then refuses every move. Chess goes on
    // there (a GUI sends the moves played after it and expects a move
    // back), so the session starts the board's record of positions afresh
    // from where it stands; the position itself, side, rights and
    // en-passant square stay, the move number starts again at 1.
    void ForgetRepetitions();
    // What one `go` asks of the search.
    struct SearchPlan {
        TMovePlan Move;
        TMoveLimits Limits;
        bool OpenEnded = false;  // answers only at `stop` (or `ponderhit`)
        int MateMoves = 0;       // 0: no mate asked for
    };
    // The plan of a `go` at a plain level (the level in force, or none for
    // `Depth`); gentle levels do not plan.
    SearchPlan PlanSearch(const TGoCommand& go, std::optional<Level> level) const;
    // Master's plan: as deep as its limits allow, its own time (the move
    // chooser's) when none is given.
    SearchPlan PlanMasterSearch(const TGoCommand& go, SearchPlan plan) const;
    void Search(const SearchPlan& plan);
    // The `info` line of a finished iteration.
    std::string IterationLine(const SearchIteration& it, int64_t ms) const;
    // A gentle level's move, with the protocol's answer.
    void ChooseGentle(Level level);
    void Say(const std::string& line);

    Output out_;
    Options options_;
    std::mutex outMutex_;
    TChessBoard board_;
    TMoveChooser chooser_;
    std::thread searcher_;
    std::atomic<bool> stop_{false};
    // An analysis waits here, its search done, for `stop`.
    std::mutex stopMutex_;
    std::condition_variable stopped_;
    bool openEnded_ = false;  // the running search is an analysis (set before it starts)
    // The level's own play, Master (the strongest) unless set; empty for
    // `Depth`: the levels' search at the depth `go` gives.
    std::optional<Level> level_ = Level::Master;
    bool fullRules_ = false;
    bool ownBook_ = false;
    std::shared_ptr<const TOpeningTable> openings_;
    int moveOverheadMs_ = kDefaultMoveOverheadMs;
    bool limitStrength_ = false;
    int elo_ = 0;  // set from the measured range when made
    std::mt19937_64 random_{std::random_device{}()};
};

} // namespace zelkor
