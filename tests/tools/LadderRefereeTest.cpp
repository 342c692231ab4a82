// The ladder's referee: engine moves judged by the game's board, the
// promotion piece handed to the board, and the ends of a game.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "chess/engine/ChessEngine.h"
#include "chess/notation/Fen.h"
#include "tools/measure/ladder/Referee.h"

namespace zelkor::ladder {
namespace {

// "e2e4" or "a7a8n" as an engine move (squares 0..63 = a8..h1).
engine::EngineMove Mv(std::string_view text) {
    engine::EngineMove move;
    // SquareIndex is one-based, so subtracting 1 gives the engine's 0..63 index.
    move.From = static_cast<uint8_t>(SquareIndex(SquareFromName(text.substr(0, 2))) - 1);
    move.To = static_cast<uint8_t>(SquareIndex(SquareFromName(text.substr(2, 2))) - 1);
    // The promotion letter's position in "?nbrq" becomes the piece number: n is 1, b 2, r 3 and q
    // 4. Four-character text leaves Promote untouched.
    if (text.size() == 5) move.Promote = static_cast<uint8_t>(std::string_view("?nbrq").find(text[4]));
    return move;
}

FenPosition Fen(std::string_view text) {
    FenPosition position;
    std::string error;
    // A bad FEN fails the test here but still returns the position, so the caller goes on.
    EXPECT_TRUE(ParseFen(text, position, error)) << error;
    return position;
}

void PlayAll(TReferee& referee, std::initializer_list<std::string_view> moves) {
    // A fatal failure in this helper returns only from the helper: the remaining moves are
    // skipped, and the calling test continues.
    for (std::string_view m : moves) ASSERT_TRUE(referee.Play(Mv(m))) << m;
}

TEST(LadderReferee, ANewGameStandsAtTheStartWithItsKey) {
    TReferee referee;
    // Only a prefix of the FEN is compared with the start position.
    EXPECT_EQ(referee.Fen().substr(0, 56), std::string(StartFen).substr(0, 56));
    const TPositionView view = referee.View();
    EXPECT_TRUE(view.WhiteToMove);
    ASSERT_EQ(view.HistoryKeys.size(), 1u);
    // A new game's history already holds one key, that of the initial squares, before any ply is
    // played.
    EXPECT_EQ(view.HistoryKeys[0], TEnginePosition::KeyOfSquares(InitialPosition));
    EXPECT_FALSE(referee.Ended());
}

TEST(LadderReferee, AMoveTheBoardRefusesChangesNothing) {
    TReferee referee;
    const std::string before = referee.Fen();
    EXPECT_FALSE(referee.Play(Mv("e2e5")));
    EXPECT_FALSE(referee.Play(Mv("e7e5")));  // not Black's turn
    EXPECT_FALSE(referee.Play(Mv("e2e2")));  // no move at all
    // Each refused move leaves the FEN, the ply count and the history exactly as they were.
    EXPECT_EQ(referee.Fen(), before);
    EXPECT_EQ(referee.Plies(), 0);
    EXPECT_EQ(referee.View().HistoryKeys.size(), 1u);
}

TEST(LadderReferee, EveryPositionOfTheGameIsInTheHistoryKeys) {
    TReferee referee;
    PlayAll(referee, {"e2e4", "c7c5", "g1f3"});
    const TPositionView view = referee.View();
    // Three plies give four keys: the start plus one per ply, with the last being the current
    // board.
    ASSERT_EQ(view.HistoryKeys.size(), 4u);
    EXPECT_EQ(view.HistoryKeys.back(), TEnginePosition::KeyOfSquares(referee.Board().Position()));
    EXPECT_NE(view.HistoryKeys[1], view.HistoryKeys[0]);
    EXPECT_FALSE(view.WhiteToMove);
    // After c7c5 the knight move g1f3 leaves no en-passant square.
    EXPECT_EQ(view.EnPassant, Square::None);
}

TEST(LadderReferee, TheBoardIsGivenTheEnginesPromotionPiece) {
    TReferee referee;
    // Both sides promote to a piece other than a queen. The board shows White's piece in upper
    // case and Black's in lower case.
    referee.NewGameFrom(Fen("8/P6k/8/8/8/8/p6K/8 w - - 0 1"));
    ASSERT_TRUE(referee.Play(Mv("a7a8n")));
    EXPECT_EQ(referee.Board().PieceAt(Square::A8), 'N');
    ASSERT_TRUE(referee.Play(Mv("a2a1r")));
    EXPECT_EQ(referee.Board().PieceAt(Square::A1), 'r');
}

TEST(LadderReferee, APromotionPieceMustFitTheMove) {
    TReferee referee;
    referee.NewGameFrom(Fen("8/P6k/8/8/8/8/7K/8 w - - 0 1"));
    const std::string before = referee.Fen();
    EXPECT_FALSE(referee.Play(Mv("a7a8")));    // a pawn on the last rank needs a piece
    EXPECT_FALSE(referee.Play(Mv("h2h3q")));   // a king move takes none
    engine::EngineMove tooMuch = Mv("a7a8");
    // Five lies past the last piece in "?nbrq", where q is 4, so the move is refused like the two
    // cases above.
    tooMuch.Promote = 5;
    EXPECT_FALSE(referee.Play(tooMuch));
    EXPECT_EQ(referee.Fen(), before);
    // After the three refusals, the same position still accepts a proper promotion.
    EXPECT_TRUE(referee.Play(Mv("a7a8q")));
    EXPECT_EQ(referee.Board().PieceAt(Square::A8), 'Q');
}

TEST(LadderReferee, MateEndsTheGameForTheSideThatMoved) {
    TReferee referee;
    // Fool's mate: Black mates on the fourth ply, and Result gives -1.
    PlayAll(referee, {"f2f3", "e7e5", "g2g4", "d8h4"});
    EXPECT_TRUE(referee.Ended());
    EXPECT_EQ(referee.End(), TGameEnd::Mate);
    EXPECT_EQ(referee.Result(), -1);
    // Once the game has ended, every further move is refused.
    EXPECT_FALSE(referee.Play(Mv("a2a3")));  // nothing after the end

    referee.NewGame();
    // Scholar's mate: White mates on the seventh ply, and Result gives +1.
    PlayAll(referee, {"e2e4", "e7e5", "f1c4", "b8c6", "d1h5", "g8f6", "h5f7"});
    EXPECT_EQ(referee.End(), TGameEnd::Mate);
    EXPECT_EQ(referee.Result(), 1);
}

TEST(LadderReferee, StalemateAndBareKingsAreDraws) {
    TReferee referee;
    // Qg6 leaves the king on h8 with no legal move while not in check.
    referee.NewGameFrom(Fen("7k/8/8/6Q1/8/8/8/K7 w - - 0 1"));
    ASSERT_TRUE(referee.Play(Mv("g5g6")));
    EXPECT_EQ(referee.End(), TGameEnd::StaleMate);
    EXPECT_EQ(referee.Result(), 0);

    // The knight takes the rook on g2, leaving two bare kings.
    referee.NewGameFrom(Fen("7k/8/8/8/8/8/6r1/K3N3 w - - 0 1"));
    EXPECT_FALSE(referee.Ended());  // the end comes with a move
    ASSERT_TRUE(referee.Play(Mv("e1g2")));
    EXPECT_EQ(referee.End(), TGameEnd::NoMatingMaterial);
    EXPECT_EQ(referee.Result(), 0);
}

TEST(LadderReferee, TheThirdTimeTheSameSquaresAreSeenIsADraw) {
    TReferee referee;
    // The knights go out and back twice. The start squares are seen at plies 0 and 4, and the
    // eighth ply, f6g8, brings them a third time.
    PlayAll(referee, {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1"});
    EXPECT_FALSE(referee.Ended());
    ASSERT_TRUE(referee.Play(Mv("f6g8")));
    EXPECT_EQ(referee.End(), TGameEnd::Threefold);
    EXPECT_EQ(referee.Result(), 0);
}

TEST(LadderReferee, QuietPliesCountUntilACaptureOrAPawnMove) {
    // Trace with a limit of 4: three knight moves count 3, the pawn move e7e5 resets to 0, and the
    // capture f3e5 keeps it at 0. Then g8f6, e5g4 and f8e7 count 1, 2 and 3, and g4e3 reaches 4
    // and ends the game.
    TReferee referee(TGameLimits{.FiftyMovePlies = 4, .MaxPlies = 500});
    PlayAll(referee, {"g1f3", "b8c6", "b1c3"});
    EXPECT_EQ(referee.QuietPlies(), 3);
    PlayAll(referee, {"e7e5"});  // a pawn move
    EXPECT_EQ(referee.QuietPlies(), 0);
    PlayAll(referee, {"f3e5"});  // a capture
    EXPECT_EQ(referee.QuietPlies(), 0);
    PlayAll(referee, {"g8f6", "e5g4", "f8e7"});
    EXPECT_FALSE(referee.Ended());
    ASSERT_TRUE(referee.Play(Mv("g4e3")));
    EXPECT_EQ(referee.End(), TGameEnd::FiftyMoves);
    EXPECT_EQ(referee.Result(), 0);
}

TEST(LadderReferee, AGameEndsAtItsLongestLength) {
    // A limit of 3 plies ends the game on the third ply, scored as a draw.
    TReferee referee(TGameLimits{.FiftyMovePlies = 100, .MaxPlies = 3});
    PlayAll(referee, {"e2e4", "e7e5"});
    EXPECT_FALSE(referee.Ended());
    ASSERT_TRUE(referee.Play(Mv("g1f3")));
    EXPECT_EQ(referee.End(), TGameEnd::MoveLimit);
    EXPECT_EQ(referee.Plies(), 3);
    EXPECT_EQ(referee.Result(), 0);
}

TEST(LadderReferee, MoveTextNamesTheSquaresAndThePromotion) {
    // MoveText turns each Mv back into the same text, including the promotion letter.
    EXPECT_EQ(MoveText(Mv("e2e4")), "e2e4");
    EXPECT_EQ(MoveText(Mv("a7a8n")), "a7a8n");
    EXPECT_EQ(MoveText(Mv("h2h1q")), "h2h1q");
}

} // namespace
} // namespace zelkor::ladder
