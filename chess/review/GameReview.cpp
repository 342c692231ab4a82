/*
 * Reviews a whole game. ReviewGame searches every position once at settings.Nodes, marks each move
 * from its mover's view of the scores before and after it, and searches the positions around each
 * Mistake or worse again with kConfirmFactor times the nodes. A mark may only become milder on
 * that second look, and it is dropped where the engine's own first move is the move played. Marked
 * moves get the better move and an explanation. The game's opening name and each side's accuracy
 * are then added. Either stopped analysis makes the result nullopt.
 */
#include "chess/review/GameReview.h"

#include <algorithm>
#include <map>

#include "chess/notation/GamePosition.h"
#include "chess/notation/Pgn.h"
#include "chess/notation/San.h"
#include "chess/review/MoveExplanation.h"

namespace zelkor::review {

using engine::EngineMove;

namespace {

// The usual start counts as White's first-move edge.
constexpr int kStartEdge = 15;

TScore MoversView(const TScore& whites, bool whiteMoves) { return whiteMoves ? whites : whites.Negated(); }

// Only from, to and promotion are compared.
bool SameMove(EngineMove a, EngineMove b) { return a.From == b.From && a.To == b.To && a.Promote == b.Promote; }

// Keeps the milder mark, taken as the one with the smaller underlying value.
Mark Lesser(Mark a, Mark b) { return int(a) < int(b) ? a : b; }

} // namespace

int TGameReview::Count(bool white, Mark mark) const {
    int n = 0;
    for (size_t i = 0; i < Moves.size(); ++i) n += WhiteMoves(i) == white && Moves[i].Marked == mark;
    return n;
}

std::optional<TGameReview> ReviewGame(const FenPosition& start, const std::vector<EngineMove>& moves,
                                      const TReviewSettings& settings, const TAnalysisRun& run) {
    const std::vector<TAnalysisTask> tasks = GameTasks(start, moves, settings.Nodes);
    std::vector<TPositionAnalysis> seen = AnalysePositions(tasks, run);
    // GameTasks always yields at least the start, so a size mismatch means the run was stopped.
    if (seen.size() != tasks.size()) return std::nullopt;

    TGameReview review;
    review.Start = start;
    for (const TPositionAnalysis& a : seen) {
        review.Scores.push_back(a.Score);
        review.GameOver.push_back(a.GameOver);
        review.Nodes += a.Nodes;
    }
    // When a move was refused, played is smaller than moves.size().
    const size_t played = tasks.size() - 1;  // a move the rules refuse ends the game there
    std::vector<Mark> marks(played, Mark::None);
    for (size_t i = 0; i < played; ++i) {
        const bool white = tasks[i].Position.WhiteToMove;
        marks[i] = MarkOfMove(MoversView(seen[i].Score, white), MoversView(seen[i + 1].Score, white));
    }

    // A mistake or blunder stands only where a deeper search of the
    // positions before and after the move sees it too.
    std::map<size_t, TPositionAnalysis> deeper;
    {
        std::vector<size_t> which;
        for (size_t i = 0; i < played; ++i)
            if (int(marks[i]) >= int(Mark::Mistake)) {
                // Consecutive marked moves share a position: marks at 3 and 4 give 3, 4, 5 rather
                // than 3, 4, 4, 5.
                if (which.empty() || which.back() != i) which.push_back(i);
                which.push_back(i + 1);
            }
        std::vector<TAnalysisTask> again;
        for (const size_t p : which) {
            again.push_back(tasks[p]);
            again.back().Nodes = settings.Nodes * kConfirmFactor;
        }
        TAnalysisRun quiet = run;
        // The deeper looks report no progress of their own.
        quiet.OnProgress = {};
        std::vector<TPositionAnalysis> looked = AnalysePositions(again, quiet);
        if (looked.size() != again.size()) return std::nullopt;
        for (size_t k = 0; k < which.size(); ++k) {
            review.Nodes += looked[k].Nodes;
            deeper[which[k]] = std::move(looked[k]);
        }
    }
    // The deeper analysis is preferred wherever one exists.
    auto best = [&](size_t p) -> const TPositionAnalysis& {
        const auto it = deeper.find(p);
        return it != deeper.end() ? it->second : seen[p];
    };

    TGamePosition position(start);
    for (size_t i = 0; i < played; ++i) {
        TMoveReview m;
        m.Move = moves[i];
        m.San = SanOfMove(position, moves[i]);
        m.Marked = marks[i];
        const bool white = tasks[i].Position.WhiteToMove;
        if (deeper.count(i))
            m.Marked = Lesser(m.Marked, MarkOfMove(MoversView(best(i).Score, white), MoversView(best(i + 1).Score, white)));
        const std::vector<EngineMove>& line = best(i).Line;
        // The engine would have played this move itself: no mark.
        if (m.Marked != Mark::None && (line.empty() || SameMove(line.front(), moves[i]) ||
                                     !position.FindLegal(line.front().From, line.front().To, line.front().Promote)))
            m.Marked = Mark::None;
        if (m.Marked != Mark::None) {
            m.Better = line.front();
            m.BetterSan = SanOfMove(position, line.front());
            m.Why = ExplainMove({tasks[i].Position, moves[i], best(i).Score, best(i + 1).Score, line, best(i + 1).Line});
        }
        review.Moves.push_back(std::move(m));
        // The move is played only after its SAN is written, since SAN needs the position before
        // it.
        position.Play(moves[i]);
    }

    // Where the game left the named lines: its last named position.
    if (settings.Openings && IsUsualStart(start)) {
        TGamePosition walk(start);
        for (size_t i = 0; i <= played; ++i) {
            if (i > 0 && !walk.Play(moves[i - 1])) break;
            if (const TOpeningName* name = settings.Openings->NameOf(walk)) {
                review.Opening = *name;
                // A later named position replaces an earlier one, and OpeningPlies counts the
                // moves played to reach it.
                review.OpeningPlies = i;
            }
        }
    }

    std::vector<TScore> forAccuracy = review.Scores;
    // The start's searched score is replaced by kStartEdge centipawns, which becomes the baseline
    // White's first move is measured against.
    if (IsStandardStart(start)) forAccuracy.front() = TScore::Cp(kStartEdge);
    review.Accuracy = GameAccuracy(forAccuracy, start.WhiteToMove);
    return review;
}

} // namespace zelkor::review
