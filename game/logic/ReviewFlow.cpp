/*
 * Lays out a review's move list and graph, words what it says of the shown move, and runs the
 * review's life on the main thread. Open either shows the review kept for the same game at once or
 * starts a worker thread on copies of the game. Tick copies the worker's progress, Deliver takes
 * its result through the main-thread queue, and Show fills the positions to step through. A worker
 * is owned by current_ while its review is still wanted and by retired_ once stopped or delivered,
 * until JoinFinished joins it after it sets Finished. Leave keeps the kept review, so reopening
 * the unchanged game needs no new run.
 */
#include "game/logic/ReviewFlow.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "chess/core/Side.h"
#include "chess/notation/Fen.h"
#include "chess/review/GameAnalysis.h"
#include "chess/review/ReviewedPgn.h"
#include "game/logic/GameText.h"
#include "platform/MainThreadQueue.h"
#include "platform/ThreadName.h"

namespace zelkor::game {

namespace {

// The list's columns are the sides' (White's first): a game Black begins
// starts in the second column.
int FirstColumn(const review::TGameReview& review) { return SideIndex(SideOfWhite(review.Start.WhiteToMove)); }

// Zero while no review is kept, so the clamps that use it pin everything to 0.
int MoveCount(const TSceneState& state) {
    return state.Review.Review ? int(state.Review.Review->Moves.size()) : 0;
}

const char* MarkName(review::Mark mark) {
    switch (mark) {
    case review::Mark::Inaccuracy: return "Inaccuracy";
    case review::Mark::Mistake: return "Mistake";
    case review::Mark::Blunder: return "Blunder";
    case review::Mark::None: break;
    }
    return "";
}

// One decimal and a percent sign: 87.44 gives "87.4%".
std::string Percent(double value) {
    char text[16];
    std::snprintf(text, sizeof text, "%.1f%%", value);
    return text;
}

} // namespace

// With White first (column 0), plies 1 and 2 share row 0 and ply 3 opens row 1. When Black begins
// (column 1), ply 1 fills row 0's second cell alone and ply 2 opens row 1.
int ReviewRowOf(const review::TGameReview& review, int ply) { return (ply - 1 + FirstColumn(review)) / 2; }

// The inverse of ReviewRowOf: when Black begins, row 0 column 0 works out to ply 0, the empty
// cell. Cells past the last move also give 0.
int ReviewPlyOf(const review::TGameReview& review, int row, int column) {
    const int ply = row * 2 + column - FirstColumn(review) + 1;
    return ply >= 1 && ply <= int(review.Moves.size()) ? ply : 0;
}

// The last move's row plus one: a five-move game White begins puts move 5 in row 2, so three rows.
int ReviewRowCount(const review::TGameReview& review) {
    return review.Moves.empty() ? 0 : ReviewRowOf(review, int(review.Moves.size())) + 1;
}

int ReviewPlyAt(const TSceneState& state, int x, int y) {
    const TReviewRecord& r = state.Review;
    if (r.Phase != ReviewPhase::Shown || !r.Review) return -1;
    const int moves = MoveCount(state);
    // The graph is tested first and maps x linearly onto 0..moves, rounded. On the 336-pixel-wide
    // graph, x = 832 in a 40-move game gives 0.5 × 40 = position 20, and its left edge gives the
    // start.
    if (kReviewGraph.Left <= x && x <= kReviewGraph.Right && kReviewGraph.Top <= y && y <= kReviewGraph.Bottom) {
        const double at = double(x - kReviewGraph.Left) / (kReviewGraph.Right - kReviewGraph.Left);
        return std::clamp(int(std::lround(at * moves)), 0, moves);
    }
    // Only the rows on screen count, read from FirstRow; the number column and the gaps between
    // the move columns hit nothing.
    if (y < kReviewListTop || y >= kReviewListTop + kReviewRowHeight * kReviewListRows) return -1;
    int column = -1;
    if (kReviewWhiteLeft <= x && x < kReviewWhiteLeft + kReviewMoveWidth) column = 0;
    if (kReviewBlackLeft <= x && x < kReviewBlackLeft + kReviewMoveWidth) column = 1;
    if (column < 0) return -1;
    const int ply = ReviewPlyOf(*r.Review, r.FirstRow + (y - kReviewListTop) / kReviewRowHeight, column);
    // An empty cell gives ply 0 from ReviewPlyOf, and that becomes -1, so a click there cannot
    // jump to the start.
    return ply >= 1 ? ply : -1;
}

std::string ReviewMoveTitle(const TSceneState& state) {
    const TReviewRecord& r = state.Review;
    if (!r.Review || r.Ply < 1 || r.Ply > MoveCount(state)) return "The start of the game";
    const review::TMoveReview& move = r.Review->Moves[size_t(r.Ply - 1)];
    // The start's full-move number plus the row: in a game Black begins at move 12, ply 1 is
    // "12..." and ply 2 is "13.".
    const int number = r.Review->Start.FullMoveNumber + ReviewRowOf(*r.Review, r.Ply);
    const bool white = r.Review->WhiteMoves(size_t(r.Ply - 1));
    return std::to_string(number) + (white ? ". " : "... ") + move.San + review::MarkSign(move.Marked);
}

std::string ReviewMoveComment(const TSceneState& state) {
    const TReviewRecord& r = state.Review;
    // Nothing is said outside the scores kept; Scores is indexed by position, so ply 0, the start,
    // has one.
    if (!r.Review || r.Ply < 0 || size_t(r.Ply) >= r.Review->Scores.size()) return {};
    if (r.Ply >= 1) {
        const review::TMoveReview& move = r.Review->Moves[size_t(r.Ply - 1)];
        // A marked move explains itself instead of giving chances; an empty better move or reason
        // is left out together with its label.
        if (move.Marked != review::Mark::None) {
            std::string text = std::string(MarkName(move.Marked)) + ".";
            if (!move.BetterSan.empty()) text += " Better: " + move.BetterSan + ".";
            if (!move.Why.empty()) text += " " + move.Why;
            return text;
        }
    }
    // The start and unmarked moves show the chances from the score of that position.
    return "White's winning chances: " + Percent(review::WinningChances(r.Review->Scores[size_t(r.Ply)]));
}

std::string ReviewAccuracyText(const review::TGameReview& review, bool white) {
    return std::string(white ? "White: " : "Black: ") + Percent(white ? review.Accuracy.White : review.Accuracy.Black);
}

std::string ReviewMarksText(const review::TGameReview& review, bool white) {
    std::string text;
    // Always the three marks in this order, three spaces apart, each with its count, zeros
    // included.
    for (review::Mark mark : {review::Mark::Inaccuracy, review::Mark::Mistake, review::Mark::Blunder}) {
        if (!text.empty()) text += "   ";
        text += std::string(review::MarkSign(mark)) + " " + std::to_string(review.Count(white, mark));
    }
    return text;
}

const review::TGameReview* ReviewOfGame(const TSceneState& state, const TPgnGame& game) {
    const TReviewRecord& r = state.Review;
    // The same moves and the same start, compared as FEN text, mean the kept review still holds;
    // anything else needs a new run.
    if (!r.Review || r.Game.Moves != game.Moves || FenText(r.Game.Start) != FenText(game.Start)) return nullptr;
    return r.Review.get();
}

TReviewFlow::TReviewFlow(TSceneState& state, TGameFlow& flow, TWindowTimer& clock)
    : s_(state), flow_(flow), clock_(clock) {}

TReviewFlow::~TReviewFlow() {
    // Setting Stop and handing the worker to retired_ lets JoinFinished(true) join it with the
    // rest, blocking until every worker has finished.
    if (current_) {
        current_->Stop = true;
        retired_.push_back(std::move(current_));
    }
    JoinFinished(true);
}

void TReviewFlow::Open() {
    // A refusal changes nothing but the notice.
    if (s_.Screen != ScreenMode::Game || IsOpen()) return;
    if (s_.State == GameState::ComputerThinking) {
        flow_.ShowNotice("The computer is thinking: review after its move");
        return;
    }
    if (s_.Move.Animating || s_.State == GameState::ChoosePromotion) {
        flow_.ShowNotice("Review once the move is made");
        return;
    }
    TPgnGame game = GameOnBoard(flow_.Board(), s_, TodayForPgn());
    if (game.Moves.empty()) {
        flow_.ShowNotice("No moves to review yet");
        return;
    }
    TReviewRecord& r = s_.Review;
    // The window under the review and whether the clock ran are saved so Leave can give both back.
    // The clock stops whether the review runs or is shown at once.
    r.WindowBefore = s_.Window;
    s_.Window = OpenWindow::NoWindow;
    s_.HoverItem = 0;
    s_.HoverButton = 0;
    s_.Notice.clear();
    s_.NoticeTicks = 0;
    clockWasRunning_ = clock_.Enabled();
    clock_.SetEnabled(false);
    if (ReviewOfGame(s_, game)) {
        Show();
        return;
    }
    r.Phase = ReviewPhase::Running;
    r.Done = 0;
    r.Total = int(game.Moves.size());
    auto run = std::make_unique<TRun>();
    TRun* const worker = run.get();
    // The thread works on copies of the start, moves and settings, so it never reads the scene. It
    // writes only its TRun, which current_ or retired_ keeps alive until the thread is joined.
    run->Thread = std::thread([this, worker, start = game.Start, moves = game.Moves, settings = r.Settings] {
        NameCurrentThread("review");
        review::TAnalysisRun analysis;
        analysis.Jobs = settings.Jobs;
        analysis.Stop = &worker->Stop;
        // Positions judged, the start first: as many moves as positions after it.
        analysis.OnProgress = [worker, moves = int(moves.size())](size_t done, size_t) {
            // Progress counts positions, one more than the moves, so it is capped: 41 positions
            // done in a 40-move game read as 40.
            worker->Done = std::min(int(done), moves);
            TMainThreadQueue::Instance().Wake();
        };
        std::optional<review::TGameReview> result = review::ReviewGame(start, moves, settings, analysis);
        // A stopped worker drops its result; otherwise Synchronize runs Deliver on the main
        // thread. Finished is set only after that, so a thread is never joined while it still
        // waits to deliver.
        if (!worker->Stop) TMainThreadQueue::Instance().Synchronize([&] { Deliver(worker, std::move(result)); });
        worker->Finished = true;
        TMainThreadQueue::Instance().Wake();
    });
    // Set right after the thread starts. Deliver runs through the main thread's queue after Open
    // has returned, so both are in place by then.
    pending_ = std::move(game);
    current_ = std::move(run);
}

void TReviewFlow::Deliver(const TRun* run, std::optional<review::TGameReview> result) {
    // A run that was left or replaced no longer matches current_, and its result is dropped.
    if (!current_ || current_.get() != run) return;  // left meanwhile
    // Retired, not joined: the worker is still inside Synchronize and sets Finished afterwards,
    // and Tick joins it later.
    retired_.push_back(std::move(current_));
    if (!result) {
        // A failed review closes the screen first, so the notice shows over the game.
        Leave();
        flow_.ShowNotice("The game could not be reviewed");
        return;
    }
    // Kept as a shared const after the screen closes, so ReviewOfGame can find it when the same
    // game is opened again.
    s_.Review.Review = std::make_shared<const review::TGameReview>(std::move(*result));
    s_.Review.Game = std::move(pending_);
    Show();
}

void TReviewFlow::Show() {
    TReviewRecord& r = s_.Review;
    r.Positions.clear();
    for (const review::TAnalysisTask& task : review::GameTasks(r.Game.Start, r.Game.Moves, 0))
        r.Positions.push_back(task.Position);
    r.Phase = ReviewPhase::Shown;
    // The progress reads as complete, and the review opens at its last position with that move's
    // row scrolled into view.
    r.Done = r.Total = MoveCount(s_);
    r.FirstRow = 0;
    ShowPly(MoveCount(s_));
}

void TReviewFlow::Leave() {
    if (!IsOpen()) return;
    if (current_) {
        current_->Stop = true;
        retired_.push_back(std::move(current_));
    }
    // The kept review and its game stay for a later Open of the same game.
    s_.Review.Phase = ReviewPhase::Closed;
    s_.Window = s_.Review.WindowBefore;
    s_.HoverItem = 0;
    // The clock runs again only if it ran when the review opened.
    clock_.SetEnabled(clockWasRunning_);
    // A stopped worker may still be running; it waits in retired_ for a later Tick.
    JoinFinished(false);
}

void TReviewFlow::Tick() {
    // Done is written by the worker's progress callback; it is capped at Total.
    if (current_) s_.Review.Done = std::min(current_->Done.load(), s_.Review.Total);
    JoinFinished(false);
}

void TReviewFlow::JoinFinished(bool wait) {
    TMainThreadQueue& queue = TMainThreadQueue::Instance();
    for (auto it = retired_.begin(); it != retired_.end();) {
        // A worker may be waiting for the main thread to take its result.
        while (wait && !(*it)->Finished) {
            // Running queued calls while waiting lets a worker blocked in Synchronize finish, so
            // the wait cannot hang on it.
            queue.CheckSynchronize();
            queue.WaitForCalls(std::chrono::milliseconds(10));
        }
        if ((*it)->Finished) {
            (*it)->Thread.join();
            it = retired_.erase(it);
        } else {
            ++it;
        }
    }
}

void TReviewFlow::ShowPly(int ply) {
    TReviewRecord& r = s_.Review;
    if (r.Phase != ReviewPhase::Shown || !r.Review) return;
    // Clamped, so stepping past either end stays there.
    r.Ply = std::clamp(ply, 0, MoveCount(s_));
    if (r.Ply == 0) {
        r.FirstRow = 0;
        return;
    }
    const int row = ReviewRowOf(*r.Review, r.Ply);
    // Scrolls only as far as needed: with 14 rows shown from row 0, row 20 sets the first row to
    // 20 - 14 + 1 = 7.
    if (row < r.FirstRow) r.FirstRow = row;
    if (row >= r.FirstRow + kReviewListRows) r.FirstRow = row - kReviewListRows + 1;
}

void TReviewFlow::Step(ReviewKey key) {
    TReviewRecord& r = s_.Review;
    if (r.Phase != ReviewPhase::Shown || !r.Review) return;
    // Only called for plies 1..moves: the loops below start at Ply ± 1 and stop at 1 and at the
    // last move.
    const auto marked = [&](int ply) { return r.Review->Moves[size_t(ply - 1)].Marked != review::Mark::None; };
    switch (key) {
    case ReviewKey::Left: ShowPly(r.Ply - 1); break;
    case ReviewKey::Right: ShowPly(r.Ply + 1); break;
    case ReviewKey::Home: ShowPly(0); break;
    case ReviewKey::End: ShowPly(MoveCount(s_)); break;
    // When no move in that direction is marked, the position stays as it is.
    case ReviewKey::Up:
        for (int ply = r.Ply - 1; ply >= 1; --ply)
            if (marked(ply)) return ShowPly(ply);
        break;
    case ReviewKey::Down:
        for (int ply = r.Ply + 1; ply <= MoveCount(s_); ++ply)
            if (marked(ply)) return ShowPly(ply);
        break;
    }
}

void TReviewFlow::Click(int x, int y) {
    // A graph click may give 0, the start; -1 means nothing was hit.
    if (const int ply = ReviewPlyAt(s_, x, y); ply >= 0) ShowPly(ply);
}

void TReviewFlow::Scroll(int rows) {
    TReviewRecord& r = s_.Review;
    if (r.Phase != ReviewPhase::Shown || !r.Review) return;
    // FirstRow stays between 0 and the row count less the 14 shown. With 30 rows it stays in
    // 0..16, and a list of 14 rows or fewer never scrolls.
    r.FirstRow = std::clamp(r.FirstRow + rows, 0, std::max(0, ReviewRowCount(*r.Review) - kReviewListRows));
}

} // namespace zelkor::game
