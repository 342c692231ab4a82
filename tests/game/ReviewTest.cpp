// The review in the game without a window: when Ctrl+R opens it and when it
// says why not, the review worked out on worker threads and stopped by
// Escape, stepping through it, the boards shown from it while the game
// stays as it was, and Ctrl+C giving the game with its review.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "chess/review/ReviewedPgn.h"
#include "game/logic/GameText.h"
#include "game/logic/Input.h"
#include "game/logic/ReviewFlow.h"
#include "platform/Application.h"
#include "tests/chess/BoardFixture.h"
#include "tests/game/GameParts.h"

using namespace zelkor;
using namespace zelkor::game;
using namespace zelkor::testing_support;

namespace {

// Black's third move walks into mate: 3... Nf6?? allows 4. Qxf7#.
constexpr const char* kBlunderGame = "1. e4 e5 2. Bc4 Nc6 3. Qh5 Nf6 *";

class ReviewTest : public ::testing::Test, protected TGameParts {
protected:
    void SetUp() override {
        NewGameWithoutEngine();
        s.Screen = ScreenMode::Game;
        s.Window = OpenWindow::NoWindow;
        // A small budget: the same review on every machine, and quickly.
        s.Review.Settings.Nodes = 20000;
        windows.OnReview = [this] { review.Open(); };
        input.OnCopyText = [this](const std::string& text, std::string&) {
            copied = text;
            return true;
        };
    }
    void TearDown() override { board.StopThinking(); }

    // The game played on from `pgn` by hand on both sides, at the player's move.
    void PlayGame(const char* pgn) {
        TPgnGame game;
        std::string error;
        ASSERT_TRUE(ReadPgn(pgn, game, error)) << error;
        ASSERT_TRUE(flow.PlayOnFrom(game));
        board.SetComputerPlaysWhite(false);
        board.SetComputerPlaysBlack(false);
        s.Notice.clear();
        s.NoticeTicks = 0;
    }
    // Waits (with room for a slow machine) for the review under way to be shown.
    bool WaitForReview() {
        return TApplication::Instance().ProcessUntil(
            [&] {
                review.Tick();
                return s.Review.Phase == ReviewPhase::Shown;
            },
            std::chrono::minutes(3));
    }
    // A review of `marks.size()` moves from the start made by hand, shown at
    // its end: its marks and nothing else matter to stepping.
    void ShowMadeUpReview(const std::vector<review::Mark>& marks) {
        auto made = std::make_shared<review::TGameReview>();
        std::string error;
        ASSERT_TRUE(ParseFen(StartFen, made->Start, error)) << error;
        made->Scores.assign(marks.size() + 1, review::TScore::Cp(0));
        for (review::Mark mark : marks) {
            review::TMoveReview move;
            move.San = "Nf3";
            move.Marked = mark;
            made->Moves.push_back(move);
        }
        s.Review.Review = made;
        s.Review.Phase = ReviewPhase::Shown;
        s.Review.FirstRow = 0;
        review.ShowPly(int(marks.size()));
    }

    TSceneWindows windows{s, flow, board, clock};
    TReviewFlow review{s, flow, clock};
    TSceneInput input{s, flow, windows, &review};
    std::string copied;
};

} // namespace

TEST_F(ReviewTest, CtrlRIsRefusedWithAWordWhenThereIsNothingToReviewOrTheGameIsBusy) {
    struct Case {
        const char* Name;
        const char* Moves;  // none: the new game
        GameState State;
        bool Gliding;
        const char* Notice;
    } cases[] = {
        {"no move yet", nullptr, GameState::YourMove, false, "No moves to review yet"},
        {"the computer thinks", "1. e4 *", GameState::ComputerThinking, false,
         "The computer is thinking: review after its move"},
        {"a piece glides", "1. e4 e5 *", GameState::YourMove, true, "Review once the move is made"},
        {"a promotion is chosen", "1. e4 e5 *", GameState::ChoosePromotion, false, "Review once the move is made"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        NewGameWithoutEngine();
        if (c.Moves) PlayGame(c.Moves);
        s.State = c.State;
        s.Move.Animating = c.Gliding;
        const uint32_t version = s.GameVersion;
        input.FormKeyPress(18);
        EXPECT_EQ(s.Review.Phase, ReviewPhase::Closed);
        EXPECT_EQ(s.Notice, c.Notice);
        EXPECT_EQ(s.Window, OpenWindow::NoWindow);
        EXPECT_EQ(s.GameVersion, version);
        s.Move.Animating = false;
        s.State = GameState::YourMove;
    }
}

// Opened from the end-of-game window or in the middle of a game, stopped
// while it runs or left once shown: Escape gives back the window, the
// clock as it ran, and the boards as they were, and the game has not changed.
TEST_F(ReviewTest, EscapeGivesTheGameBackAsItWasWhetherTheReviewRunsOrIsShown) {
    struct Case {
        const char* Name;
        bool Over;
        bool WaitForIt;
    } cases[] = {
        {"at the end, stopped", true, false},
        {"at the end, shown", true, true},
        {"in the game, stopped", false, false},
        {"in the game, shown", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        NewGameWithoutEngine();
        s.Review.Review = nullptr;  // each case works its review out again
        PlayGame(kBlunderGame);
        if (c.Over) {
            s.State = GameState::GameOver;
            s.Window = OpenWindow::GameMenu;
            clock.SetEnabled(false);
        }
        const TGameRecord record = s.Record;
        const int lastFrom = s.LastMoveFrom, lastTo = s.LastMoveTo;
        const std::string position = board.Position();
        const uint32_t version = s.GameVersion;
        if (c.Over) {
            const TItemBox box = GameMenuButtonBox(4);  // " Review"
            input.FormMouseMove((box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2);
            input.FormMouseDown((box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2);
        } else {
            input.FormKeyPress(18);
        }
        ASSERT_EQ(s.Review.Phase, ReviewPhase::Running);
        EXPECT_EQ(s.Window, OpenWindow::NoWindow) << "the screen covers the window";
        EXPECT_FALSE(clock.Enabled()) << "the clocks stand still";
        EXPECT_EQ(s.Review.Total, 6);
        if (c.WaitForIt) {
            ASSERT_TRUE(WaitForReview());
            EXPECT_EQ(s.Review.Ply, 6) << "shown at the game's end";
            input.FormReviewKey(ReviewKey::Home);
            EXPECT_EQ(ShownBoard(s).Squares, StartingSquares);
        }
        // The keys that would change the game do nothing over the review.
        for (char key : {'0', char(8), 'h', char(22), char(18)}) input.FormKeyPress(key);
        EXPECT_EQ(board.Position(), position);
        input.FormKeyPress(27);
        EXPECT_EQ(s.Review.Phase, ReviewPhase::Closed);
        EXPECT_EQ(s.Screen, ScreenMode::Game) << "Escape leaves the review only";
        EXPECT_EQ(s.Window, c.Over ? OpenWindow::GameMenu : OpenWindow::NoWindow);
        EXPECT_EQ(clock.Enabled(), !c.Over);
        EXPECT_EQ(s.Record.Squares, record.Squares);
        EXPECT_EQ(s.Record.SideToMove, record.SideToMove);
        EXPECT_EQ(s.LastMoveFrom, lastFrom);
        EXPECT_EQ(s.LastMoveTo, lastTo);
        EXPECT_EQ(board.Position(), position);
        EXPECT_EQ(s.GameVersion, version) << "nothing to keep has changed";
        const TBoardShown shown = ShownBoard(s);
        EXPECT_FALSE(shown.Reviewed);
        EXPECT_EQ(shown.Squares, s.Record.Squares);
    }
}

// The blunder reviewed: the boards show the position after it with its
// squares as the last move and the better move's as the hint's, the words
// name both, and the game's own record is untouched.
TEST_F(ReviewTest, AtTheBlunderTheBoardsShowItAndTheBetterMove) {
    PlayGame(kBlunderGame);
    const TGameRecord record = s.Record;
    input.FormKeyPress(18);
    ASSERT_TRUE(WaitForReview());
    const review::TGameReview& made = *s.Review.Review;
    ASSERT_EQ(made.Moves.size(), 6u);
    ASSERT_EQ(made.Moves[5].Marked, review::Mark::Blunder);
    ASSERT_TRUE(made.Moves[5].Better.has_value());
    input.FormReviewKey(ReviewKey::Home);
    input.FormReviewKey(ReviewKey::Down);
    while (s.Review.Ply < 6 && made.Moves[size_t(s.Review.Ply - 1)].Marked != review::Mark::Blunder)
        input.FormReviewKey(ReviewKey::Down);
    ASSERT_EQ(s.Review.Ply, 6);
    const TBoardShown shown = ShownBoard(s);
    EXPECT_TRUE(shown.Reviewed);
    EXPECT_EQ(shown.LastMoveFrom, N("g8"));
    EXPECT_EQ(shown.LastMoveTo, N("f6"));
    EXPECT_EQ(shown.Squares[size_t(N("f6") - 1)], CodeOf(PieceKind::Knight, -1));
    EXPECT_EQ(shown.Squares[size_t(N("g8") - 1)], 0);
    EXPECT_NE(shown.HintFrom, 0);
    EXPECT_NE(shown.HintTo, 0);
    EXPECT_EQ(ReviewMoveTitle(s), "3... Nf6??");
    const std::string comment = ReviewMoveComment(s);
    EXPECT_EQ(comment.rfind("Blunder. Better: " + made.Moves[5].BetterSan + ".", 0), 0u) << comment;
    EXPECT_NE(comment.find("Qxf7#"), std::string::npos) << comment;
    EXPECT_EQ(s.Record.Squares, record.Squares) << "the game's own board is as it was";
}

TEST_F(ReviewTest, TheKeysStepByMoveToTheEndsAndBetweenMarkedMoves) {
    using review::Mark;
    // Marked: moves 3 and 6 of 7.
    const std::vector<Mark> marks = {Mark::None, Mark::None,    Mark::Inaccuracy, Mark::None,
                                     Mark::None, Mark::Blunder, Mark::None};
    struct Case {
        int From;
        ReviewKey Key;
        int To;
    } cases[] = {
        {7, ReviewKey::Left, 6}, {0, ReviewKey::Left, 0},  {7, ReviewKey::Right, 7}, {3, ReviewKey::Right, 4},
        {5, ReviewKey::Home, 0}, {2, ReviewKey::End, 7},   {7, ReviewKey::Up, 6},    {6, ReviewKey::Up, 3},
        {3, ReviewKey::Up, 3},   {2, ReviewKey::Up, 2},    {0, ReviewKey::Down, 3},  {3, ReviewKey::Down, 6},
        {6, ReviewKey::Down, 6}, {7, ReviewKey::Down, 7},
    };
    ShowMadeUpReview(marks);
    for (const Case& c : cases) {
        review.ShowPly(c.From);
        input.FormReviewKey(c.Key);
        EXPECT_EQ(s.Review.Ply, c.To) << "from " << c.From << " key " << int(c.Key);
    }
}

// A click on a move of the list or on the graph shows that position; the
// list follows the move shown and the wheel scrolls it within its rows.
TEST_F(ReviewTest, ClicksPickAPositionAndTheListScrollsToTheMoveShown) {
    ShowMadeUpReview(std::vector<review::Mark>(60, review::Mark::None));  // 30 rows
    EXPECT_EQ(s.Review.Ply, 60);
    EXPECT_EQ(s.Review.FirstRow, 30 - kReviewListRows) << "the last row in sight";
    const int rowY = kReviewListTop + kReviewRowHeight / 2;
    struct Case {
        int X, Y, Ply;
    } cases[] = {
        {kReviewWhiteLeft + 10, rowY, (30 - kReviewListRows) * 2 + 1},  // White's move of the first row shown
        {kReviewBlackLeft + 10, rowY + kReviewRowHeight, (30 - kReviewListRows) * 2 + 4},
        {kReviewGraph.Left, kReviewGraph.Top + 5, 0},
        {kReviewGraph.Right, kReviewGraph.Bottom - 5, 60},
        {(kReviewGraph.Left + kReviewGraph.Right) / 2, kReviewGraph.Top + 5, 30},
    };
    for (const Case& c : cases) {
        review.ShowPly(60);
        input.FormMouseMove(c.X, c.Y);
        input.FormMouseDown(c.X, c.Y);
        EXPECT_EQ(s.Review.Ply, c.Ply) << c.X << "," << c.Y;
    }
    // A click beside the moves changes nothing.
    review.ShowPly(60);
    input.FormMouseDown(kReviewPanel.Left + 2, rowY);
    EXPECT_EQ(s.Review.Ply, 60);
    input.FormReviewKey(ReviewKey::Home);
    EXPECT_EQ(s.Review.FirstRow, 0);
    input.FormMouseWheel(-3);
    EXPECT_EQ(s.Review.FirstRow, 0);
    input.FormMouseWheel(100);
    EXPECT_EQ(s.Review.FirstRow, 30 - kReviewListRows);
    EXPECT_EQ(s.Review.Ply, 0) << "scrolling shows no other position";
    input.FormReviewKey(ReviewKey::Right);
    EXPECT_EQ(s.Review.FirstRow, 0) << "stepping brings the move shown into sight";
}

// Ctrl+C gives the game with its review while the review is open and after
// it, as long as the game on the board is the game reviewed.
TEST_F(ReviewTest, CtrlCCopiesTheGameWithItsReviewWhileTheReviewIsTheGames) {
    PlayGame(kBlunderGame);
    input.FormKeyPress(3);
    const std::string plain = copied;
    EXPECT_EQ(plain.find("WhiteAccuracy"), std::string::npos);
    input.FormKeyPress(18);
    ASSERT_TRUE(WaitForReview());
    const TPgnGame game = GameOnBoard(board, s, TodayForPgn());
    const std::string annotated = WritePgn(review::ReviewedGame(game, *s.Review.Review));
    input.FormKeyPress(3);
    EXPECT_EQ(copied, annotated);
    EXPECT_NE(copied.find("[WhiteAccuracy "), std::string::npos);
    EXPECT_NE(copied.find("$4"), std::string::npos) << "the blunder's glyph";
    EXPECT_EQ(s.Notice, "Game copied as PGN with its review");
    input.FormKeyPress(27);
    copied.clear();
    input.FormKeyPress(3);
    EXPECT_EQ(copied, annotated) << "after the review, the same game";
    // Opened again on the same game, it is shown at once.
    input.FormKeyPress(18);
    EXPECT_EQ(s.Review.Phase, ReviewPhase::Shown);
    input.FormKeyPress(27);
    // Another move: the review is of another game.
    ASSERT_TRUE(Play(board, "d2d3"));
    input.FormKeyPress(3);
    EXPECT_EQ(copied.find("WhiteAccuracy"), std::string::npos);
    EXPECT_EQ(s.Notice, "Game copied as PGN");
}

// The game ends (or the program quits) while a review runs at the full
// budget: it is stopped and its threads joined, nothing left behind.
TEST_F(ReviewTest, AReviewUnderWayIsStoppedWhenItsOwnerGoes) {
    PlayGame(kBlunderGame);
    s.Review.Settings.Nodes = review::kDefaultReviewNodes;
    auto owner = std::make_unique<TReviewFlow>(s, flow, clock);
    owner->Open();
    ASSERT_EQ(s.Review.Phase, ReviewPhase::Running);
    owner.reset();
    EXPECT_EQ(s.Review.Review, nullptr) << "a stopped review gives nothing";
}
