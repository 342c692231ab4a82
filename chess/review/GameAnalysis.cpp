/*
 * Judges game positions for review on worker threads. AnalysePositions gives out task indices
 * through a shared atomic counter, and each worker, owning its own TMoveChooser, runs Analyse on
 * each index it draws. Analyse first settles positions the rules have already ended: no legal
 * move, a third repetition, or a hundred half moves. Otherwise it loads the position and the
 * repetition keys of the game so far, clears Master's memory, searches to a node count, and turns
 * the score to White's side. GameTasks builds the tasks by replaying the game and carries along
 * the earlier positions that could still repeat.
 */
#include "chess/review/GameAnalysis.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>

#include "chess/core/Side.h"
#include "chess/notation/GamePosition.h"
#include "chess/play/Levels.h"
#include "chess/play/MoveChooser.h"
#include "chess/position/EnginePosition.h"

namespace zelkor::review {

using engine::EngineMove;

namespace {

// A worker's table: ample for a search of a few million nodes, and quick to clear.
constexpr size_t kWorkerHashMb = 16;

// The position's identity for repetitions: its squares, side, rights and en-passant square.
std::string Identity(const FenPosition& p) {
    std::string id = p.Placement;
    id += p.WhiteToMove ? 'w' : 'b';
    // Castling bits and the en-passant value become single characters offset from '0' and 'A'.
    // Only equality of the whole string matters.
    id += char('0' + p.Castling.Bits());
    id += char('A' + int(p.EnPassant));
    return id;
}

// A mate in `plies` half moves, or centipawns, from the side to move, as White's score.
TScore ScoreOfSearch(int score, bool whiteToMove) {
    TScore s;
    if (std::abs(score) >= TMasterSearch::kMateBound) {
        // Example: score = Infinity - 3 gives plies 3 and moves (3+1)/2 = 2, a mate in 2. The
        // centipawns carry ±1 with the mate's sign.
        const int plies = engine::Infinity - std::abs(score);
        const int moves = (plies + 1) / 2;
        s = TScore::MateIn(score > 0 ? moves : -moves);
        s.Centipawns = score > 0 ? 1 : -1;
    } else {
        s = TScore::Cp(score);
    }
    return whiteToMove ? s : s.Negated();
}

// The position's end, when the game cannot go on from it.
bool EndOfGame(const TAnalysisTask& task, const TGamePosition& position, TPositionAnalysis& out) {
    const FenPosition& p = task.Position;
    if (position.LegalMoves().empty()) {
        // Mate counts as a mate in 0 against the side to move; stalemate is a draw.
        out.Score = position.InCheck() ? TScore{-SideSign(SideOfWhite(p.WhiteToMove)), 0} : TScore::Cp(0);
        return out.GameOver = true;
    }
    // The position itself counts once, and each earlier position with the same identity adds one.
    int seen = 1;
    const std::string id = Identity(p);
    for (const FenPosition& earlier : task.Earlier) seen += Identity(earlier) == id;
    // Unlike the engine's keys, this count also compares the side to move, the castling rights and
    // the en-passant square.
    if (seen >= 3 || p.HalfMoveClock >= 100) {
        out.Score = TScore::Cp(0);
        return out.GameOver = true;
    }
    return false;
}

TPositionAnalysis Analyse(TMoveChooser& chooser, const TAnalysisTask& task, const std::atomic<bool>* stop) {
    TPositionAnalysis out;
    const TGamePosition position(task.Position);
    if (EndOfGame(task, position, out)) return out;

    LoadPosition(chooser.Position(), task.Position);
    // The clock is loaded so that the search sees how close the fifty-move rule is.
    chooser.Position().SetFiftyMoveCount(task.Position.HalfMoveClock);
    std::vector<uint64_t> keys;
    keys.reserve(task.Earlier.size() + 1);
    // The engine keys cover the squares only, with the current position pushed last.
    for (const FenPosition& earlier : task.Earlier) keys.push_back(TEnginePosition::KeyOfSquares(earlier.Placement));
    keys.push_back(TEnginePosition::KeyOfSquares(task.Position.Placement));
    chooser.SetGame(std::move(keys), task.Position.HalfMoveClock, true);
    // Clearing here keeps a result from depending on which task this worker searched before.
    chooser.Master().Forget();

    TMovePlan plan = PlanForLevel(Level::Master);
    TMoveLimits limits;
    // A task of 0 nodes still gets a search of at least one node.
    limits.Nodes = std::max<uint64_t>(task.Nodes, 1);
    limits.BoundedByCaller = true;
    limits.Stop = stop;
    int score = 0;
    // Each finished iteration overwrites the line, depth and score, so the last whole iteration is
    // what remains.
    const EngineMove best = chooser.Choose(plan, limits, [&](const SearchIteration& it) {
        out.Line.assign(it.Pv, it.Pv + it.PvLength);
        out.Depth = it.Depth;
        score = it.Score;
    });
    out.Nodes = chooser.Nodes();
    // When the reported line does not begin with the move chosen, the line shrinks to that move
    // alone.
    if (out.Line.empty() || !(out.Line.front() == best)) out.Line.assign(1, best);
    out.Score = ScoreOfSearch(score, task.Position.WhiteToMove);
    return out;
}

} // namespace

std::vector<TPositionAnalysis> AnalysePositions(const std::vector<TAnalysisTask>& tasks, const TAnalysisRun& run) {
    // Sized up front so that each worker writes only its own index and the results need no lock.
    std::vector<TPositionAnalysis> results(tasks.size());
    std::atomic<size_t> next{0};
    std::mutex progress;
    size_t done = 0;
    auto work = [&] {
        TMoveChooser chooser(0);
        chooser.Master().SetHashMb(kWorkerHashMb);
        for (;;) {
            const size_t i = next.fetch_add(1);
            // The stop flag is checked before each task, so a stopped run starts no new task.
            if (i >= tasks.size() || (run.Stop && run.Stop->load())) return;
            results[i] = Analyse(chooser, tasks[i], run.Stop);
            // The mutex serialises the done count and the calls to OnProgress, so they arrive one
            // at a time.
            std::lock_guard lock(progress);
            ++done;
            if (run.OnProgress && !(run.Stop && run.Stop->load())) run.OnProgress(done, tasks.size());
        }
    };
    // Example: Jobs=8 with 3 tasks gives 3 workers, and Jobs=0 gives 1.
    const size_t jobs = std::clamp<size_t>(size_t(std::max(run.Jobs, 1)), 1, std::max<size_t>(tasks.size(), 1));
    std::vector<std::thread> workers;
    for (size_t j = 1; j < jobs; ++j) workers.emplace_back(work);
    // The calling thread is itself one worker, so only jobs - 1 threads are started.
    work();
    for (std::thread& t : workers) t.join();
    // Once stopped, the run returns empty even if every task had finished.
    if (run.Stop && run.Stop->load()) return {};
    return results;
}

std::vector<TAnalysisTask> GameTasks(const FenPosition& start, const std::vector<EngineMove>& moves, uint64_t nodes) {
    std::vector<TAnalysisTask> tasks;
    tasks.reserve(moves.size() + 1);
    TGamePosition position(start);
    std::vector<FenPosition> earlier;
    for (size_t i = 0;; ++i) {
        // Each task gets its own copy of the earlier positions as they stand now.
        tasks.push_back({position.Position(), earlier, nodes});
        // A refused move ends the list there, so tasks number moves.size() + 1 only when every
        // move was played.
        if (i == moves.size() || !position.Play(moves[i])) break;
        // Only positions since the last capture or pawn move can come again.
        if (position.Position().HalfMoveClock == 0)
            earlier.clear();
        else
            earlier.push_back(tasks.back().Position);
    }
    return tasks;
}

} // namespace zelkor::review
