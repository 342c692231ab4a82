/*
 * Tests ExecuteMove and PlayMove on the board the user sees. It checks how a move changes the
 * pieces, the side to move, the en passant square, the castling rights and the history, which
 * events the move fires and in what order, and what the move asks of the board's view. Events are
 * read through the fixture's EventLog, whose Take returns the lines logged since the last Take,
 * and a recording view logs paint, draw and animate calls. Handlers may change the board while
 * they run, including clearing themselves or starting a new game.
 */
#include <gtest/gtest.h>

#include "chess/notation/Fen.h"
#include "tests/chess/BoardFixture.h"

using namespace zelkor;
using namespace zelkor::testing_support;
using Lines = std::vector<std::string>;

namespace {

// Records what the board asks of its view.
struct RecordingView : TChessBoardView {
    // Points at the test's own vector, which must outlive the view because the board owns the view
    // once SetView takes it.
    std::vector<std::string>* log;
    explicit RecordingView(std::vector<std::string>* l) : log(l) {}
    void Paint() override { log->push_back("paint"); }
    // Each drawn square is logged with its piece letter, and a space for an empty square, as in
    // "draw e2 ".
    void DrawSquare(Square sq, char piece) override { log->push_back("draw " + SquareName(sq) + piece); }
    void AnimateMove(Square a, Square b, int delay) override {
        log->push_back("animate " + SquareName(a) + SquareName(b) + " " + std::to_string(delay));
    }
};

} // namespace

TEST(ExecuteMove, MovesAdvanceTheSideTheMoveNumberAndTheEnPassantSquare) {
    TChessBoard board;
    // CurrentMove is 1 after White's first move and 2 after Black's reply; only a double step sets
    // the en passant square, and the next move clears it.
    ASSERT_TRUE(Play(board, "e2e4"));
    EXPECT_EQ(board.PieceAt(Square::E4), 'P');
    EXPECT_EQ(board.PieceAt(Square::E2), ' ');
    EXPECT_EQ(board.EnPassant(), Square::E3);
    EXPECT_FALSE(board.WhiteToMove());
    EXPECT_EQ(board.CurrentMove(), 1);
    ASSERT_TRUE(Play(board, "e7e5"));
    EXPECT_EQ(board.EnPassant(), Square::E6);
    EXPECT_EQ(board.CurrentMove(), 2);
    ASSERT_TRUE(Play(board, "g1f3"));
    EXPECT_EQ(board.EnPassant(), Square::None);
}

TEST(ExecuteMove, RecordsThePositionBeforeAndAfter) {
    TChessBoard board;
    ASSERT_TRUE(Play(board, "e2e4"));
    // History(move, 0) holds the position before that move, with its squares, rights and en
    // passant square, and History(move, 1) the position after it; a move not yet played gives
    // null.
    const MoveInfo* before = board.History(1, 0);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->Text(), InitialPosition);
    EXPECT_EQ(before->FromSq, Square::E2);
    EXPECT_EQ(before->ToSq, Square::E4);
    EXPECT_EQ(before->EnPassantSq, Square::None);
    EXPECT_EQ(before->Castling, AllCastling);
    const MoveInfo* after = board.History(1, 1);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->Text(), board.Position());
    EXPECT_EQ(after->EnPassantSq, Square::E3);
    EXPECT_EQ(board.History(2, 0), nullptr);
}

TEST(ExecuteMove, IllegalMovesFireNothingAndChangeNothingButGameEnded) {
    TChessBoard board;
    // Fool's mate, with a mate handler so that GameEnded gets set.
    EventLog log(board);
    for (const char* m : {"f2f3", "e7e5", "g2g4", "d8h4"}) ASSERT_TRUE(Play(board, m));
    ASSERT_TRUE(board.GameEnded());
    log.Take();
    const std::string position = board.Position();
    // Each illegal attempt returns false and resets GameEnded, but fires no event and leaves the
    // position and the move count where mate left them.
    for (const char* m : {"e2e4", "d8h4", "e1f2"}) {
        EXPECT_FALSE(Play(board, m)) << m;
        EXPECT_FALSE(board.GameEnded());
    }
    // An origin of Square::None is rejected like any illegal move.
    EXPECT_FALSE(board.ExecuteMove(Square::None, Square::E4));
    EXPECT_TRUE(log.Take().empty());
    EXPECT_EQ(board.Position(), position);
    EXPECT_EQ(board.CurrentMove(), 3);
}

TEST(ExecuteMove, EnPassantRemovesThePassedPawnAndIsGoneAMoveLater) {
    TChessBoard board;
    for (const char* m : {"e2e4", "a7a6", "e4e5", "d7d5"}) ASSERT_TRUE(Play(board, m));
    EXPECT_EQ(board.EnPassant(), Square::D6);
    EventLog log(board);
    ASSERT_TRUE(Play(board, "e5d6"));
    // The en passant capture reports the taken black pawn as p, though that pawn stood on d5 and
    // not on the destination d6.
    EXPECT_EQ(log.Take(), (Lines{"LegalMove e5d6", "Capture e5d6 p", "Paint"}));
    EXPECT_EQ(board.PieceAt(Square::D5), ' ');
    EXPECT_EQ(board.PieceAt(Square::D6), 'P');
    EXPECT_EQ(board.EnPassant(), Square::None);

    // The chance passes when it is not taken at once.
    TChessBoard later;
    // After h2h3 and h7h6 the double step is no longer the last move, so e5d6 is refused.
    for (const char* m : {"e2e4", "a7a6", "e4e5", "d7d5", "h2h3", "h7h6"}) ASSERT_TRUE(Play(later, m));
    EXPECT_FALSE(Play(later, "e5d6"));
}

TEST(ExecuteMove, OnlyAPawnCapturesEnPassant) {
    TChessBoard board;
    SetUpBoard(board, Diagram({"....k...", "........", "........", "...p....", "........", "......B.", "........",
                          "....K..."}),
          true, CastleSet{}, Square::D6);
    EventLog log(board);
    // Even with d6 as the en passant square, a bishop moving to the empty d6 makes a plain move:
    // no Capture event, and the d5 pawn stays.
    ASSERT_TRUE(Play(board, "g3d6"));
    EXPECT_EQ(log.Take(), (Lines{"LegalMove g3d6", "Paint"}));
    EXPECT_EQ(board.PieceAt(Square::D5), 'p');
}

TEST(ExecuteMove, CastlingMovesTheRookAndFiresOnCastle) {
    struct Case {
        const char* move;
        bool white;
        Square rookFrom, rookTo;
    };
    const std::string position = Diagram({"r...k..r", "pppppppp", "........", "........", "........", "........",
                                          "PPPPPPPP", "R...K..R"});
    // Each case castles on a fresh board with all rights: the rook moves beside the king, Castle
    // fires between LegalMove and Paint, and only the other side's rights remain.
    for (const Case& c : {Case{"e1g1", true, Square::H1, Square::F1}, Case{"e1c1", true, Square::A1, Square::D1},
                          Case{"e8g8", false, Square::H8, Square::F8}, Case{"e8c8", false, Square::A8, Square::D8}}) {
        TChessBoard board;
        SetUpBoard(board, position, c.white, AllCastling);
        EventLog log(board);
        ASSERT_TRUE(Play(board, c.move)) << c.move;
        EXPECT_EQ(log.Take(), (Lines{std::string("LegalMove ") + c.move, std::string("Castle ") + c.move, "Paint"}));
        EXPECT_EQ(board.PieceAt(c.rookFrom), ' ') << c.move;
        EXPECT_EQ(board.PieceAt(c.rookTo), c.white ? 'R' : 'r') << c.move;
        if (c.white) {
            EXPECT_EQ(board.CastlingAllowed().Bits(), 12) << c.move;
        } else {
            EXPECT_EQ(board.CastlingAllowed().Bits(), 3) << c.move;
        }
    }
}

TEST(ExecuteMove, RightsGoWithAMoveFromTheirSquareAndWithACaptureOnTheCorner) {
    TChessBoard board;
    SetUpBoard(board, Diagram({"r...k..r", "........", "........", "........", "........", "........", "........",
                          "R...K..R"}),
          true, AllCastling);
    // King out and back: both white rights are gone.
    for (const char* m : {"e1e2", "e8e7", "e2e1", "e7e8"}) ASSERT_TRUE(Play(board, m)) << m;
    // Both kings went out and came back, so all four rights are gone although the kings stand on
    // their squares again, and e1g1 is no longer legal.
    EXPECT_EQ(board.CastlingAllowed(), CastleSet{});
    EXPECT_FALSE(board.IsLegalMove(Square::E1, Square::G1));

    // A rook taken on its corner takes its right with it.
    SetUpBoard(board, Diagram({"r...k..r", "p.......", "......N.", "........", "........", "........", "........",
                               "R...K..R"}),
               true, AllCastling);
    // The knight takes the h8 rook, which removes Black's king-side right only.
    ASSERT_TRUE(Play(board, "g6h8"));
    EXPECT_EQ(board.CastlingAllowed(), (CastleSet{CanStillCastle::WhiteKingSide, CanStillCastle::WhiteQueenSide,
                                                  CanStillCastle::BlackQueenSide}));
    ASSERT_TRUE(Play(board, "a7a6"));
    // The white king's move and then the a8 rook's move clear the last three rights.
    ASSERT_TRUE(Play(board, "e1f1"));
    ASSERT_TRUE(Play(board, "a8a7"));
    EXPECT_EQ(board.CastlingAllowed(), CastleSet{});

    // Nor can another rook that takes the corner back castle.
    FenPosition fen;
    std::string error;
    ASSERT_TRUE(ParseFen("4k2r/8/8/8/7r/8/1B6/4K3 w k - 0 1", fen, error)) << error;
    ApplyFen(board, fen);
    // The bishop takes on h8 and a black rook retakes: a rook stands on h8 again, but the right
    // went with the capture and does not come back.
    for (const char* m : {"b2h8", "h4h8", "e1d1"}) ASSERT_TRUE(Play(board, m)) << m;
    EXPECT_FALSE(board.IsLegalMove(Square::E8, Square::G8)) << "castling with a rook that has moved";
    EXPECT_EQ(board.CastlingAllowed(), CastleSet{});
}

TEST(ExecuteMove, PromotionWithoutAHandlerMakesAQueenAndAHandlersLetterLasts) {
    const std::string position = Diagram({"........", "P......k", "........", "........", "........", "........",
                                          "p......K", "........"});
    TChessBoard board;
    SetUpBoard(board, position, true);
    EventLog log(board);
    // With no OnPromotion handler the pawn becomes a queen and the event names the piece in lower
    // case; Black's promotion on a1 also gives a queen, in lower case.
    ASSERT_TRUE(Play(board, "a7a8"));
    EXPECT_EQ(board.PieceAt(Square::A8), 'Q');
    EXPECT_EQ(log.Take(), (Lines{"LegalMove a7a8", "Promotion a7a8 q", "Paint"}));
    ASSERT_TRUE(Play(board, "a2a1"));
    EXPECT_EQ(board.PieceAt(Square::A1), 'q');

    // The handler's letter is stored as the board's promotion piece and stays after the handler is
    // removed, so Black's next promotion is a knight too.
    board.OnPromotion = [](TObject*, Square, Square, char& piece) { piece = 'n'; };
    SetUpBoard(board, position, true);
    ASSERT_TRUE(Play(board, "a7a8"));
    EXPECT_EQ(board.PieceAt(Square::A8), 'N');
    EXPECT_EQ(board.PromotionPiece(), 'n');
    board.OnPromotion = nullptr;
    ASSERT_TRUE(Play(board, "a2a1"));
    EXPECT_EQ(board.PieceAt(Square::A1), 'n');
}

TEST(ExecuteMove, PromotionByCaptureFiresCaptureFirst) {
    TChessBoard board;
    SetUpBoard(board, Diagram({".r.....k", "P.......", "........", "........", "........", "........", "........",
                          ".......K"}),
          true);
    EventLog log(board);
    // SetPromotionPiece chooses the piece when no handler is set.
    board.SetPromotionPiece('r');
    ASSERT_TRUE(Play(board, "a7b8"));
    // Capture comes before Promotion, and Check, from the new rook on b8 against h8, comes after
    // both and before Paint.
    EXPECT_EQ(log.Take(), (Lines{"LegalMove a7b8", "Capture a7b8 r", "Promotion a7b8 r", "Check a7b8", "Paint"}));
    EXPECT_EQ(board.PieceAt(Square::B8), 'R');
}

TEST(ExecuteMove, APromotionLetterOutsideTheSetIsNotCorrected) {
    TChessBoard board;
    SetUpBoard(board, Diagram({"........", "P......k", "........", "........", "........", "........", "........",
                          ".......K"}),
          true);
    // The handler's letter is upper-cased for White and placed as it is; PieceColor gives -1 for
    // the unknown piece.
    board.OnPromotion = [](TObject*, Square, Square, char& piece) { piece = 'x'; };
    ASSERT_TRUE(Play(board, "a7a8"));
    EXPECT_EQ(board.PieceAt(Square::A8), 'X');
    EXPECT_EQ(board.PieceColor(Square::A8), -1);
}

TEST(ExecuteMove, PromotePawnUsesTheRankForTheCase) {
    TChessBoard board;
    // The empty position text leaves c4 empty; PromotePawn writes the chosen piece in upper case
    // on rank 8, in lower case on rank 1, and changes nothing on any other rank.
    board.SetPosition("");
    board.SetPromotionPiece('b');
    board.PromotePawn(Square::C8);
    board.PromotePawn(Square::C1);
    board.PromotePawn(Square::C4);
    EXPECT_EQ(board.PieceAt(Square::C8), 'B');
    EXPECT_EQ(board.PieceAt(Square::C1), 'b');
    EXPECT_EQ(board.PieceAt(Square::C4), ' ');
}

TEST(ExecuteMove, OnLegalMoveSeesTheMovedPieceButNotYetTheRookOrTheRights) {
    TChessBoard board;
    SetUpBoard(board, Diagram({"r...k..r", "........", "........", "........", "........", "........", "........",
                          "R...K..R"}),
          true, AllCastling);
    bool checked = false;
    // OnLegalMove runs after the king has reached g1 and the side to move has switched, but before
    // the rook leaves h1, before the rights are cleared and before the move is recorded in
    // history.
    board.OnLegalMove = [&](TObject* sender, Square, Square) {
        auto* b = static_cast<TChessBoard*>(sender);
        EXPECT_EQ(b->PieceAt(Square::G1), 'K');
        EXPECT_EQ(b->PieceAt(Square::H1), 'R');
        EXPECT_FALSE(b->WhiteToMove());
        EXPECT_EQ(b->CastlingAllowed(), AllCastling);
        EXPECT_EQ(b->History(1, 1), nullptr);
        checked = true;
    };
    ASSERT_TRUE(Play(board, "e1g1"));
    EXPECT_TRUE(checked);
}

TEST(ExecuteMove, AHandlerMayClearItsOwnEventWhileRunning) {
    TChessBoard board;
    int calls = 0;
    // Clearing OnLegalMove from inside itself is allowed, and the second move no longer calls it.
    board.OnLegalMove = [&](TObject*, Square, Square) {
        board.OnLegalMove = nullptr;
        ++calls;
    };
    ASSERT_TRUE(Play(board, "e2e4"));
    ASSERT_TRUE(Play(board, "e7e5"));
    EXPECT_EQ(calls, 1);
}

TEST(ExecuteMove, AHandlerMayStartANewGame) {
    TChessBoard board;
    // d1h5 gives check, and the handler's NewGame resets the board during ExecuteMove; the move
    // still returns true, and White can then play from the start.
    board.OnCheck = [&](TObject*, Square, Square) { board.NewGame(); };
    for (const char* m : {"e2e4", "f7f6", "d1h5"}) ASSERT_TRUE(Play(board, m)) << m;
    EXPECT_EQ(board.Position(), std::string(InitialPosition));
    EXPECT_TRUE(board.WhiteToMove());
    EXPECT_TRUE(Play(board, "d2d4"));
}

TEST(ExecuteMove, TellsTheViewWhatToRedrawAndAnimatesUnlessTheMoveWasDropped) {
    TChessBoard board;
    std::vector<std::string> log;
    // The board owns the view; the log shows the origin cleared, the animation with its delay, and
    // then the destination drawn.
    board.SetView(std::make_unique<RecordingView>(&log));
    board.SetAnimationDelay(3);
    ASSERT_TRUE(Play(board, "e2e4"));
    EXPECT_EQ(log, (Lines{"draw e2 ", "animate e2e4 3", "draw e4P"}));
    log.clear();
    // With animation off, the same kind of move draws both squares and makes no animate call.
    board.SetAnimateMoves(false);
    ASSERT_TRUE(Play(board, "e7e5"));
    EXPECT_EQ(log, (Lines{"draw e7 ", "draw e5p"}));
}

TEST(PlayMove, ClearsEngineStoppedAndReturnsTheResult) {
    TChessBoard board;
    // PlayMove clears the flag that StopThinking set, both when the move is refused, as E2 to E5
    // is, and when it is played.
    board.StopThinking();
    EXPECT_TRUE(board.EngineStopped());
    EXPECT_FALSE(board.PlayMove(Square::E2, Square::E5));
    EXPECT_FALSE(board.EngineStopped());
    board.StopThinking();
    EXPECT_TRUE(board.PlayMove(Square::E2, Square::E4));
    EXPECT_FALSE(board.EngineStopped());
}
