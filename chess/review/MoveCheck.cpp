/*
 * Marks a single move. CheckMove replays the earlier moves plus the new one through GameTasks at
 * kCheckNodes and judges only the positions just before and just after the move. A Blunder is
 * searched again at kCheckConfirmNodes and may only soften. The mark is cleared when the engine
 * would have played the move itself, and otherwise the better move's SAN and a reason are added.
 * An illegal move or a stop gives nullopt.
 */
#include "chess/review/MoveCheck.h"

#include "chess/notation/GamePosition.h"
#include "chess/notation/San.h"
#include "chess/review/GameAnalysis.h"
#include "chess/review/MoveExplanation.h"

namespace zelkor::review {

using engine::EngineMove;

std::optional<TMoveCheck> CheckMove(const FenPosition& start, const std::vector<EngineMove>& earlier, EngineMove move,
                                    const std::atomic<bool>* stop) {
    std::vector<EngineMove> moves = earlier;
    moves.push_back(move);
    std::vector<TAnalysisTask> tasks = GameTasks(start, moves, kCheckNodes);
    // Any refused move, the earlier ones included, shortens the task list.
    if (tasks.size() != moves.size() + 1) return std::nullopt;  // a move the rules refuse
    // The last two tasks are the positions before and after the move being checked.
    const std::vector<TAnalysisTask> pair(tasks.end() - 2, tasks.end());
    TAnalysisRun run;
    run.Jobs = 2;
    run.Stop = stop;
    std::vector<TPositionAnalysis> seen = AnalysePositions(pair, run);
    if (seen.size() != 2) return std::nullopt;
    const bool white = pair[0].Position.WhiteToMove;
    auto mark = [&] {
        return MarkOfMove(white ? seen[0].Score : seen[0].Score.Negated(), white ? seen[1].Score : seen[1].Score.Negated());
    };
    TMoveCheck check;
    check.Marked = mark();
    if (check.Marked == Mark::Blunder) {
        std::vector<TAnalysisTask> again = pair;
        for (TAnalysisTask& t : again) t.Nodes = kCheckConfirmNodes;
        // The deeper results replace the first ones, so the scores, the line and the reason below
        // all come from them.
        seen = AnalysePositions(again, run);
        if (seen.size() != 2) return std::nullopt;
        const Mark deeper = mark();
        if (int(deeper) < int(check.Marked)) check.Marked = deeper;
    }
    check.Before = seen[0].Score;
    check.After = seen[1].Score;
    const TGamePosition position(pair[0].Position);
    const std::vector<EngineMove>& line = seen[0].Line;
    const bool engineAgrees = !line.empty() && line.front().From == move.From && line.front().To == move.To &&
                              line.front().Promote == move.Promote;
    // An empty line also clears the mark, since there would be no better move to name.
    if (check.Marked != Mark::None && (line.empty() || engineAgrees)) check.Marked = Mark::None;
    if (check.Marked != Mark::None) {
        check.BetterSan = SanOfMove(position, line.front());
        check.Why = ExplainMove({pair[0].Position, move, seen[0].Score, seen[1].Score, line, seen[1].Line});
    }
    return check;
}

} // namespace zelkor::review
