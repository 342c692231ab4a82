// A short game through the whole review: the blunder marked with the better
// move and why, the same review from one worker or two, and the annotated
// PGN read back by the PGN reader.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "chess/notation/Pgn.h"
#include "chess/review/GameReview.h"
#include "chess/review/ReviewedPgn.h"

using namespace zelkor;
using namespace zelkor::review;

namespace {

// Small budgets keep the test quick; the review is the same at any.
constexpr uint64_t kNodes = 40'000;

TPgnGame ScholarsMate() {
    TPgnGame game;
    std::string error;
    // The game is Scholar's Mate. Nf6 is Black's blunder, and Qxf7# ends the game.
    EXPECT_TRUE(ReadPgn("[White \"a\"]\n[Black \"b\"]\n\n1. e4 e5 2. Bc4 Nc6 3. Qh5 Nf6 4. Qxf7# 1-0\n", game, error))
        << error;
    return game;
}

TEST(GameReview, TheBlunderIsMarkedWithTheBetterMoveAndTheMateItAllows) {
    const TPgnGame game = ScholarsMate();
    // The options give a node budget and the number of workers.
    const auto review = ReviewGame(game.Start, game.Moves, {kNodes, 2});
    ASSERT_TRUE(review);
    ASSERT_EQ(review->Moves.size(), 7u);
    // There is one score per position, including the start, so scores number one more than the
    // seven plies.
    ASSERT_EQ(review->Scores.size(), 8u);
    // Ply 5 (counted from 0) is Black's third move, Nf6, the move that allows Qxf7#.
    const TMoveReview& blunder = review->Moves[5];
    EXPECT_EQ(blunder.San, "Nf6");
    EXPECT_EQ(blunder.Marked, Mark::Blunder);
    ASSERT_TRUE(blunder.Better);
    EXPECT_NE(blunder.BetterSan, "Nf6");
    EXPECT_EQ(blunder.Why, "Allows mate in 1: Qxf7#");
    // The mate on the board ends the game: White mates.
    EXPECT_TRUE(review->GameOver.back());
    // The final score is compared through WinningChances against a mate in one.
    EXPECT_EQ(WinningChances(review->Scores.back()), WinningChances(TScore::MateIn(1)));
    EXPECT_EQ(review->Count(false, Mark::Blunder), 1);
    EXPECT_GT(review->Accuracy.White, review->Accuracy.Black);
}

TEST(GameReview, OneWorkerOrTwoGiveTheSameReview) {
    const TPgnGame game = ScholarsMate();
    const auto one = ReviewGame(game.Start, game.Moves, {kNodes, 1});
    const auto two = ReviewGame(game.Start, game.Moves, {kNodes, 2});
    ASSERT_TRUE(one && two);
    // Identical PGN text and node counts show that splitting the work across two workers does not
    // change the review.
    EXPECT_EQ(WritePgn(ReviewedGame(game, *one)), WritePgn(ReviewedGame(game, *two)));
    EXPECT_EQ(one->Nodes, two->Nodes);
}

TEST(GameReview, TheAnnotatedGameReadsBackWithItsMovesAndTags) {
    const TPgnGame game = ScholarsMate();
    const auto review = ReviewGame(game.Start, game.Moves, {kNodes, 2});
    ASSERT_TRUE(review);
    const std::string text = WritePgn(ReviewedGame(game, *review));
    std::string flat = text;  // the lines folded back into one
    std::replace(flat.begin(), flat.end(), '\n', ' ');
    // $4 is the blunder glyph (see MarkGlyph below), and #1 is the mate in one that Nf6 allows.
    EXPECT_NE(flat.find("Nf6 $4 {[%eval #1] Blunder: "), std::string::npos) << text;
    EXPECT_NE(flat.find("Allows mate in 1: Qxf7#.}"), std::string::npos) << text;
    EXPECT_NE(text.find("[WhiteAccuracy \""), std::string::npos);
    EXPECT_NE(text.find("[BlackAccuracy \""), std::string::npos);
    // The move after a comment is numbered again; the mate carries no score.
    EXPECT_NE(flat.find("4. Qxf7# 1-0"), std::string::npos) << text;
    TPgnGame back;
    std::string error;
    // The annotated text, with its comments, glyphs and accuracy tags, must still parse.
    ASSERT_TRUE(ReadPgn(text, back, error)) << error << "\n" << text;
    EXPECT_EQ(back.Moves, game.Moves);
    EXPECT_EQ(back.Result, "1-0");
    EXPECT_EQ(back.Tag("WhiteAccuracy"), ReviewedGame(game, *review).Tag("WhiteAccuracy"));
}

TEST(GameReview, TheReviewNamesTheOpeningAndTheMoveThatLeftItsLines) {
    const TPgnGame game = ScholarsMate();
    TOpeningTable table;
    std::string why;
    // The table is tab-separated with a header row. C20 matches two plies and B00 only one.
    ASSERT_TRUE(ReadOpeningTable("eco\tname\tpgn\nC20\tKing's Pawn Game\t1. e4 e5\nB00\tKing's Pawn\t1. e4\n", table,
                                 why))
        << why;
    const auto review = ReviewGame(game.Start, game.Moves, {kNodes, 2, &table});
    ASSERT_TRUE(review);
    EXPECT_EQ(review->Opening.Text(), "C20 King's Pawn Game");
    // C20 is named because it matches the first two plies, more than B00.
    EXPECT_EQ(review->OpeningPlies, 2u);
    const TPgnGame annotated = ReviewedGame(game, *review);
    EXPECT_EQ(annotated.Tag("ECO"), "C20");
    EXPECT_EQ(annotated.Tag("Opening"), "King's Pawn Game");
    // Notes[2] belongs to Bc4, the first ply past the table's longest matching line.
    EXPECT_NE(annotated.Notes[2].Comment.find("Leaves the named lines of C20 King's Pawn Game."), std::string::npos)
        << annotated.Notes[2].Comment;
    // Without a table, no name.
    const auto unnamed = ReviewGame(game.Start, game.Moves, {kNodes, 2});
    EXPECT_FALSE(unnamed->Opening.Known());
    EXPECT_EQ(ReviewedGame(game, *unnamed).Tag("ECO"), "");
}

TEST(GameReview, AStopEndsTheReviewWithNothing) {
    const TPgnGame game = ScholarsMate();
    // The stop flag is already set before the review starts, so no result is returned.
    std::atomic<bool> stop{true};
    TAnalysisRun run;
    run.Stop = &stop;
    EXPECT_FALSE(ReviewGame(game.Start, game.Moves, {kNodes, 2}, run));
}

TEST(ReviewedPgn, ScoresAreWrittenInPawnsOrAsMates) {
    // Centipawns are shown as pawns with two decimals; mates are shown as '#' with a signed
    // distance.
    EXPECT_EQ(EvalText(TScore::Cp(35)), "0.35");
    EXPECT_EQ(EvalText(TScore::Cp(-120)), "-1.20");
    EXPECT_EQ(EvalText(TScore::Cp(0)), "0.00");
    EXPECT_EQ(EvalText(TScore::MateIn(3)), "#3");
    EXPECT_EQ(EvalText(TScore::MateIn(-3)), "#-3");
    // These are the standard PGN NAG numbers: $6 for a dubious move, $2 for a poor move, $4 for a
    // very poor move.
    EXPECT_EQ(MarkGlyph(Mark::Inaccuracy), 6);
    EXPECT_EQ(MarkGlyph(Mark::Mistake), 2);
    EXPECT_EQ(MarkGlyph(Mark::Blunder), 4);
}

} // namespace
