#pragma once
// The review of the game in the game: Ctrl+R or the end-of-game window's
// " Review" opens it over the game's screen, Master judges the game so far
// on worker threads while the screen shows how far it has got, and then
// the screen shows the moves with their marks, each side's accuracy and a
// graph of White's winning chances, stepping through the game's positions.
// Nothing of the game changes: the boards show the reviewed positions
// through TBoardShown, and Escape gives the game back as it was.
//
// The screen's layout lives here beside its hit tests; game/Graph.cpp draws it.

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/logic/GameFlow.h"
#include "game/logic/Records.h"
#include "game/logic/Windows.h"
#include "platform/WindowTimer.h"

namespace zelkor::game {

// The review's panel, right of the painted board, over the scene.
inline constexpr TItemBox kReviewPanel = {650, 62, 1014, 704};
// The graph of White's winning chances: the start at its left edge, the
// last position at its right.
inline constexpr TItemBox kReviewGraph = {664, 150, 1000, 240};
// The move list: rows of a move number, White's move and Black's move.
inline constexpr int kReviewListTop = 252, kReviewRowHeight = 22, kReviewListRows = 14;
inline constexpr int kReviewNumberRight = 702, kReviewWhiteLeft = 710, kReviewBlackLeft = 856, kReviewMoveWidth = 140;
// Below the list: the shown move's judgement, a few lines.
inline constexpr int kReviewCommentTop = kReviewListTop + kReviewRowHeight * kReviewListRows + 12;
inline constexpr int kReviewCommentLines = 4;

// The keys that step through a review: a move back or on, to the previous
// or next marked move, to the start or the end.
enum class ReviewKey { Left, Right, Up, Down, Home, End };

// The row (from 0) and column (0 White, 1 Black) of move `ply` (1-based) of
// a review, as the list lays them out.
int ReviewRowOf(const review::TGameReview& review, int ply);
// The move (1-based) at `row` and `column` of the list; 0 for none.
int ReviewPlyOf(const review::TGameReview& review, int row, int column);
// The list's rows: one per full move, the first when Black began.
int ReviewRowCount(const review::TGameReview& review);
// The position (0..moves) under a scene point on the list's shown rows or
// on the graph; -1 for none.
int ReviewPlyAt(const TSceneState& state, int x, int y);
// What is said of the shown move: "12... Qxd5??", and at a marked move
// "Blunder. Better: Qe7. Allows mate in 1: Qxf7#" (without a proven
// reason, the better move alone); at the start "The start of the game".
std::string ReviewMoveTitle(const TSceneState& state);
std::string ReviewMoveComment(const TSceneState& state);
// "White: 87.4%" and the marks of a side "?! 2   ? 1   ?? 0".
std::string ReviewAccuracyText(const review::TGameReview& review, bool white);
std::string ReviewMarksText(const review::TGameReview& review, bool white);

// The review of `game` (its start and moves) when the one kept is of it;
// null otherwise.
const review::TGameReview* ReviewOfGame(const TSceneState& state, const TPgnGame& game);

class TReviewFlow {
public:
    // `clock` is the game clock, stopped while the review is open.
    TReviewFlow(TSceneState& state, TGameFlow& flow, TWindowTimer& clock);
    // A review under way is stopped, and its threads waited for.
    ~TReviewFlow();
    TReviewFlow(const TReviewFlow&) = delete;
    TReviewFlow& operator=(const TReviewFlow&) = delete;

    // Opens the review of the game so far, at any time of a game after its
    // first move; refused with a word on the status bar while the computer
    // thinks, while a piece glides or its promotion is chosen, and before
    // the first move. A game reviewed already is shown at once.
    void Open();
    // Escape: stops a review under way (its threads finish on their own
    // and are joined later) and gives the game back as it was: its window,
    // its clocks.
    void Leave();
    // One logic tick: the progress, and threads of stopped reviews joined
    // once they have ended.
    void Tick();
    bool IsOpen() const { return s_.Review.Phase != ReviewPhase::Closed; }

    // Stepping through a shown review; the list scrolls to the move shown.
    void Step(ReviewKey key);
    // A click on a move of the list or on the graph shows that position.
    void Click(int x, int y);
    // The list scrolled by `rows` (positive: towards the end).
    void Scroll(int rows);
    // Shows position `ply` (0..moves, clamped).
    void ShowPly(int ply);

private:
    // One review under way: its stop flag, its progress and its thread.
    struct TRun {
        std::atomic<bool> Stop{false};
        std::atomic<int> Done{0};
        std::atomic<bool> Finished{false};
        std::thread Thread;
    };
    // The worker's result, on the main thread: shown when it is the review
    // still wanted.
    void Deliver(const TRun* run, std::optional<review::TGameReview> result);
    void Show();
    void JoinFinished(bool wait);

    TSceneState& s_;
    TGameFlow& flow_;
    TWindowTimer& clock_;
    bool clockWasRunning_ = false;
    // The game being reviewed, until its review is delivered.
    TPgnGame pending_;
    std::unique_ptr<TRun> current_;
    std::vector<std::unique_ptr<TRun>> retired_;
};

} // namespace zelkor::game
