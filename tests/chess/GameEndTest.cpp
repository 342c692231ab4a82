/*
 * Tests how TChessBoard ends a game: by mate, stalemate, threefold repetition, lack of mating
 * material, and the fifty-move count under full rules. Each test plays moves through the fixture's
 * Play or ExecuteMove and compares, in order, the lines an EventLog writes for the board's
 * handlers. Whether the game counts as ended depends on which handlers are set: a mate with no
 * mate handler, or a stalemate with no draw handler, leaves GameEnded false. After a draw the
 * board refuses every move until ResetBoard or SetUpBoard gives it a new position.
 */
#include <gtest/gtest.h>

#include <set>

#include "tests/chess/BoardFixture.h"

using namespace zelkor;
using namespace zelkor::testing_support;
using Lines = std::vector<std::string>;

namespace {

// An ASSERT inside a void helper returns only from the helper. The failure is still recorded, the
// remaining moves are skipped, and the refused move is named in the message.
void PlayAll(TChessBoard& board, std::initializer_list<const char*> moves) {
    for (const char* m : moves) ASSERT_TRUE(Play(board, m)) << m;
}

} // namespace

TEST(GameEnd, FoolsMateFiresCheckMateAndPaintButNoDraw) {
    TChessBoard board;
    EventLog log(board);
    PlayAll(board, {"f2f3", "e7e5", "g2g4"});
    // A legal move logs "LegalMove" and then "Paint". Paint always comes last, after any check,
    // mate or draw events for that move.
    EXPECT_EQ(log.Take(), (Lines{"LegalMove f2f3", "Paint", "LegalMove e7e5", "Paint", "LegalMove g2g4", "Paint"}));
    EXPECT_FALSE(board.GameEnded());
    PlayAll(board, {"d8h4"});
    // Check is reported before Mate. A mate fires no Draw.
    EXPECT_EQ(log.Take(), (Lines{"LegalMove d8h4", "Check d8h4", "Mate d8h4", "Paint"}));
    EXPECT_TRUE(board.GameEnded());
    EXPECT_FALSE(board.HasLegalMove());
}

TEST(GameEnd, WithoutAMateHandlerAMateLeavesGameEndedFalse) {
    TChessBoard board;
    // Here the log is built without the mate and draw handlers.
    EventLog log(board, /*withMateAndDraw=*/false);
    PlayAll(board, {"f2f3", "e7e5", "g2g4", "d8h4"});
    EXPECT_EQ(log.Take().back(), "Paint");
    // There is no legal move, yet without a mate handler the game is not marked as ended.
    EXPECT_FALSE(board.GameEnded());
    EXPECT_FALSE(board.HasLegalMove());
}

TEST(GameEnd, KnightShuffleReachesThreefoldAndThenNothingMoves) {
    TChessBoard board;
    EventLog log(board);
    PlayAll(board, {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1"});
    // After these seven moves the start position has stood only twice: at the start and after the
    // fourth move.
    EXPECT_FALSE(board.IsThreefoldRepetition());
    log.Take();
    // This returns the knights home and gives the start position a third time.
    PlayAll(board, {"f6g8"});
    EXPECT_EQ(log.Take(), (Lines{"LegalMove f6g8", "ThreefoldPosition", "Draw", "Paint"}));
    EXPECT_TRUE(board.GameEnded());
    EXPECT_TRUE(board.IsThreefoldRepetition());
    // After the draw, moves that were legal before are refused too.
    EXPECT_FALSE(board.IsLegalMove(Square::E2, Square::E4));
    EXPECT_FALSE(board.IsLegalMove(Square::G1, Square::F3));
    EXPECT_FALSE(board.HasLegalMove());
    EXPECT_FALSE(Play(board, "e2e4"));
    // A refused move fires no event, not even Paint.
    EXPECT_TRUE(log.Take().empty());

    // ResetBoard also clears the position history, so the repetition no longer counts.
    board.ResetBoard();
    EXPECT_FALSE(board.IsThreefoldRepetition());
    EXPECT_TRUE(Play(board, "e2e4"));
}

TEST(GameEnd, StalemateIsADrawWithOrWithoutItsHandler) {
    // Black king on a8, White king on b6 and White queen on c1. After Qc7, a7, b7 and b8 are all
    // covered and the king is not in check, so this is stalemate.
    const std::string position = Diagram({"k.......", "........", ".K......", "........", "........", "........",
                                          "........", "..Q....."});
    TChessBoard board;
    SetUpBoard(board, position, true);
    EventLog log(board);
    PlayAll(board, {"c1c7"});
    EXPECT_EQ(log.Take(), (Lines{"LegalMove c1c7", "StaleMate c1c7", "Draw", "Paint"}));
    EXPECT_TRUE(board.GameEnded());

    SetUpBoard(board, position, true);
    // Without a stalemate handler, the stalemate still draws.
    board.OnStaleMate = nullptr;
    // Drops the events left over from the previous run.
    log.Take();
    PlayAll(board, {"c1c7"});
    EXPECT_EQ(log.Take(), (Lines{"LegalMove c1c7", "Draw", "Paint"}));

    SetUpBoard(board, position, true);
    // With no draw handler, GameEnded stays false even though Black cannot move.
    board.OnDraw = nullptr;
    log.Take();
    PlayAll(board, {"c1c7"});
    EXPECT_FALSE(board.GameEnded());
}

TEST(GameEnd, CaptureLeavingKingAndBishopAgainstKingIsDrawn) {
    TChessBoard board;
    SetUpBoard(board, Diagram({".......k", "........", "........", "........", "........", "n.......", "........",
                          "..B.K..."}),
          true);
    EventLog log(board);
    PlayAll(board, {"c1a3"});
    // Taking the only black piece leaves king and bishop against king. The Capture line names the
    // captured piece, and the material check fires after it.
    EXPECT_EQ(log.Take(), (Lines{"LegalMove c1a3", "Capture c1a3 n", "NoMatingMaterial", "Draw", "Paint"}));
}

struct MaterialCase {
    const char* name;
    std::string position;  // white king on a1 moves to a2 next
    // Whether OnNoMatingMaterial should fire after a1a2.
    bool drawn;
};
// Lets gtest print a case by its name in failure messages.
std::ostream& operator<<(std::ostream& os, const MaterialCase& c) { return os << c.name; }

class MatingMaterial : public ::testing::TestWithParam<MaterialCase> {};

// Only OnNoMatingMaterial is hooked up, and the move played is a quiet king step, so the material
// check runs without any capture or check.
TEST_P(MatingMaterial, BothSidesBelowFivePointsDraw) {
    TChessBoard board;
    SetUpBoard(board, GetParam().position, true);
    bool drawn = false;
    board.OnNoMatingMaterial = [&](TObject*) { drawn = true; };
    ASSERT_TRUE(Play(board, "a1a2"));
    EXPECT_EQ(drawn, GetParam().drawn);
}

// The drawn cases have only kings, knights or a single bishop per side. Two minor pieces together
// with a bishop, any pawn, or a rook on either side keeps the game going.
INSTANTIATE_TEST_SUITE_P(
    Table, MatingMaterial,
    ::testing::Values(
        MaterialCase{"K against K", Diagram({".......k", "........", "........", "........", "........", "........",
                                             "........", "K......."}),
                     true},
        MaterialCase{"K+N+N against K", Diagram({".......k", "........", "........", "...NN...", "........", "........",
                                                 "........", "K......."}),
                     true},
        MaterialCase{"K+B against K+B on the same colour",
                     Diagram({".......k", "........", "...b....", "........", "........", "...B....", "........",
                              "K......."}),
                     true},
        MaterialCase{"K+N against K+N+N", Diagram({".......k", "...nn...", "........", "........", "........",
                                                   "...N....", "........", "K......."}),
                     true},
        MaterialCase{"K+B+N against K", Diagram({".......k", "........", "........", "...BN...", "........", "........",
                                                 "........", "K......."}),
                     false},
        MaterialCase{"K+B+B against K", Diagram({".......k", "........", "........", "...BB...", "........", "........",
                                                 "........", "K......."}),
                     false},
        MaterialCase{"K+P against K", Diagram({".......k", "........", "........", "........", "...P....", "........",
                                               "........", "K......."}),
                     false},
        MaterialCase{"K against K+R", Diagram({".......k", "........", "........", "........", "...r....", "........",
                                               "........", "K......."}),
                     false}));

// Queenside castling puts the rook on d1, which checks the king on d8. The Castle line follows
// LegalMove, and Check follows Castle.
TEST(GameEnd, CastlingThatGivesCheckAndCastlingThatMates) {
    TChessBoard board;
    SetUpBoard(board, Diagram({"...k....", "........", "........", "........", "........", "........", "........",
                          "R...K..."}),
          true, CastleSet{CanStillCastle::WhiteQueenSide});
    EventLog log(board);
    PlayAll(board, {"e1c1"});
    EXPECT_EQ(log.Take(), (Lines{"LegalMove e1c1", "Castle e1c1", "Check e1c1", "Paint"}));

    // The king on f8 is hemmed in by its own rooks on e8 and g8 and pawns on e7 and g7. Once the
    // rook lands on f1 it covers f7, so the castling move both checks and mates.
    SetUpBoard(board, Diagram({"....rkr.", "....p.p.", "........", "........", "........", "........", "........",
                          "....K..R"}),
          true, CastleSet{CanStillCastle::WhiteKingSide});
    log.Take();
    PlayAll(board, {"e1g1"});
    EXPECT_EQ(log.Take(), (Lines{"LegalMove e1g1", "Castle e1g1", "Check e1g1", "Mate e1g1", "Paint"}));
}

// Nc7 mates the king on a8: a7 and b7 are covered by the king on b6, and b8 is blocked by Black's
// own knight. Knight against knight then fires NoMatingMaterial and a draw after the mate.
TEST(GameEnd, AMateWithoutMatingMaterialAlsoDraws) {
    TChessBoard board;
    SetUpBoard(board, Diagram({"kn......", "........", ".K......", "...N....", "........", "........", "........",
                          "........"}),
          true);
    EventLog log(board);
    PlayAll(board, {"d5c7"});
    EXPECT_EQ(log.Take(),
              (Lines{"LegalMove d5c7", "Check d5c7", "Mate d5c7", "NoMatingMaterial", "Draw", "Paint"}));
    EXPECT_TRUE(board.GameEnded());
}

// The board has no black king. Even a quiet king step is reported as check and mate.
TEST(GameEnd, WithoutABlackKingEveryWhiteMoveChecksAndMates) {
    TChessBoard board;
    SetUpBoard(board, Diagram({"........", "p.......", "........", "........", "........", "........", "R.......",
                          "....K..."}),
          true);
    EventLog log(board);
    PlayAll(board, {"e1e2"});
    EXPECT_EQ(log.Take(), (Lines{"LegalMove e1e2", "Check e1e2", "Mate e1e2", "Paint"}));
}

// Plays quiet rook and king moves that never repeat a position, far past
// move 256, then shuffles back and forth: the repetition is still found.
// Without the full rules, hundreds of quiet moves draw nothing.
TEST(GameEnd, AGameGoesOnPastMove256AndRepetitionIsStillDetected) {
    TChessBoard board;
    SetUpBoard(board, Diagram({"r......k", "........", "........", "........", "........", "........", "........",
                          "R......K"}),
          true);
    QuietWalk walk(board);
    auto nextMove = [&] { return walk.Next(board); };
    while (board.CurrentMove() <= 300) ASSERT_TRUE(walk.Play(board, 1)) << "no fresh move at move " << board.CurrentMove();
    // Without full rules, 300 moves with no capture or pawn move draw nothing.
    ASSERT_FALSE(board.GameEnded());
    ASSERT_FALSE(board.IsThreefoldRepetition());

    // A move and its reverse for each side, until a position stands for the
    // third time (at the latest after two rounds).
    std::pair<Square, Square> shuffle[4];
    int threefold = 0;
    int played = 0;
    // Counts how often the threefold handler fires. It must fire once, not again on later moves.
    board.OnThreefoldPosition = [&](TObject*) { ++threefold; };
    for (int round = 0; round < 2 && threefold == 0; ++round) {
        for (int i = 0; i < 4 && threefold == 0; ++i) {
            // In the first round, the first two half moves (White, then Black) come from the walk.
            // The last two undo them in reverse order.
            if (round == 0 && i < 2) shuffle[i] = nextMove();
            if (round == 0 && i >= 2) shuffle[i] = {shuffle[i - 2].second, shuffle[i - 2].first};
            // The first round ends where it began, so that position has now stood twice. In the
            // second round the start position stands a third time after its fourth half move, so
            // played reaches 8.
            ASSERT_TRUE(board.ExecuteMove(shuffle[i].first, shuffle[i].second)) << round << " " << i;
            ++played;
        }
    }
    EXPECT_GT(played, 4);
    EXPECT_EQ(threefold, 1);
    EXPECT_TRUE(board.IsThreefoldRepetition());
    // The threefold draw leaves the board with no legal move.
    EXPECT_FALSE(board.HasLegalMove());
}

// With the full rules, the hundredth half move without a capture or a pawn
// move draws. Taking it back gives a game at 99 again, and a pawn move
// starts the count afresh.
TEST(GameEnd, WithFullRulesTheHundredthQuietHalfMoveDraws) {
    TChessBoard board;
    SetUpBoard(board, Diagram({"r......k", "p.......", "........", "........", "........", "........", "P.......",
                               "R......K"}),
               true);
    // With full rules on, the fifty-move count can draw.
    board.SetFullRules(true);
    // A pawn move sets the half-move clock to 0 before the quiet walk begins.
    ASSERT_TRUE(Play(board, "a2a3"));
    QuietWalk walk(board);
    // 99 quiet half moves take the clock to 99, one short of the draw.
    ASSERT_TRUE(walk.Play(board, 99));
    EXPECT_EQ(board.HalfMoveClock(), 99);
    EXPECT_FALSE(board.GameEnded());

    // The log is attached only now, so it holds just the hundredth half move.
    EventLog log(board);
    ASSERT_TRUE(walk.Play(board, 1));
    const Lines lines = log.Take();
    // Only the last three lines are checked, because the walk's move may log other events before
    // them.
    EXPECT_EQ(std::vector(lines.end() - 3, lines.end()), (Lines{"FiftyMoves", "Draw", "Paint"}));
    EXPECT_TRUE(board.GameEnded());
    EXPECT_EQ(board.HalfMoveClock(), 100);

    // Taking back the hundredth half move clears the draw and restores the clock to 99.
    ASSERT_TRUE(board.TakeBack());
    EXPECT_FALSE(board.GameEnded());
    EXPECT_EQ(board.HalfMoveClock(), 99);
    // After the take-back White is to move. A pawn push resets the clock to 0.
    ASSERT_TRUE(Play(board, "a3a4"));
    EXPECT_EQ(board.HalfMoveClock(), 0);
    EXPECT_FALSE(board.GameEnded());
}

// A capture also starts the count afresh, and a position set up other than
// by moves counts from nothing.
TEST(GameEnd, TheHalfMoveClockCountsFromTheLastCaptureOrPawnMove) {
    TChessBoard board;
    EXPECT_EQ(board.HalfMoveClock(), 0);
    // e5 is empty in the start position, so f3e5 is a quiet move and the clock reaches 3.
    PlayAll(board, {"g1f3", "b8c6", "f3e5"});
    EXPECT_EQ(board.HalfMoveClock(), 3);
    // Nxe5 captures, so the clock restarts at 0.
    PlayAll(board, {"c6e5"});
    EXPECT_EQ(board.HalfMoveClock(), 0);
    PlayAll(board, {"b1c3", "g8f6"});
    EXPECT_EQ(board.HalfMoveClock(), 2);
    // Setting up even the same position restarts the count from 0.
    board.SetPosition(board.Position());
    EXPECT_EQ(board.HalfMoveClock(), 0);
}
