// Taking moves back on the board: every ply of a game is recorded as the
// board shows it (position, side, rights, en-passant square, move number,
// the repetition record, the end of the game and every legal move), and
// taking the moves back one at a time must give each record back exactly.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chess/notation/Fen.h"
#include "tests/chess/BoardFixture.h"

namespace zelkor {
namespace {

using testing_support::Mv;
using testing_support::Play;

// Every part of the board a take-back must restore. The defaulted == compares field by field, so
// the order of PositionsSoFar and LegalMoves must come back too, not just their contents.
struct Snapshot {
    std::string Position;
    bool WhiteToMove;
    uint8_t Castling;
    Square EnPassant;
    int CurrentMove;
    std::vector<std::string> PositionsSoFar;
    bool Threefold;
    bool Ended;
    std::vector<std::pair<int, int>> LegalMoves;

    bool operator==(const Snapshot&) const = default;
};

// The repetition record is read as string_views and copied into owned strings, so a snapshot stays
// valid after the board changes. Legal moves are found by trying all 64 by 64 square pairs, from 1
// up, so two snapshots of the same board list them in the same order.
Snapshot Take(const TChessBoard& board) {
    Snapshot s{board.Position(), board.WhiteToMove(), board.CastlingAllowed().Bits(), board.EnPassant(),
               board.CurrentMove(), {}, board.IsThreefoldRepetition(), board.GameEnded(), {}};
    for (std::string_view text : board.PositionsSoFar()) s.PositionsSoFar.emplace_back(text);
    for (int from = 1; from <= 64; ++from)
        for (int to = 1; to <= 64; ++to)
            if (board.IsLegalMove(static_cast<Square>(from), static_cast<Square>(to))) s.LegalMoves.emplace_back(from, to);
    return s;
}

// Google Test prints a snapshot this way when an EXPECT_EQ fails. Only the counts of positions and
// legal moves are shown, not the lists.
void PrintTo(const Snapshot& s, std::ostream* os) {
    *os << "[" << s.Position << "] " << (s.WhiteToMove ? "w" : "b") << " castling " << int(s.Castling) << " ep "
        << SquareIndex(s.EnPassant) << " move " << s.CurrentMove << " positions " << s.PositionsSoFar.size()
        << (s.Threefold ? " threefold" : "") << (s.Ended ? " ended" : "") << " legal " << s.LegalMoves.size();
}

// Promotion is passed to SetPromotionPiece before any move is played, so it applies to every
// promotion in the case.
struct TakeBackCase {
    const char* Name;
    const char* Fen;  // empty: the starting position
    std::vector<const char*> Moves;
    char Promotion = 'q';
};

// ResetBoard comes first, so a case with an empty Fen starts from the starting position and any
// other case is laid over a reset board.
void SetUpCase(TChessBoard& board, const TakeBackCase& c) {
    board.ResetBoard();
    if (std::string(c.Fen).empty()) return;
    FenPosition position;
    std::string error;
    ASSERT_TRUE(ParseFen(c.Fen, position, error)) << error;
    ApplyFen(board, position);
}

class TakeBackTable : public ::testing::TestWithParam<TakeBackCase> {};

// Undoes the moves in reverse and checks that each take-back gives back the snapshot taken just
// before that move was played.
TEST_P(TakeBackTable, EachMoveTakenBackGivesTheBoardBackAsItWasBeforeIt) {
    const TakeBackCase& c = GetParam();
    TChessBoard board;
    // A game that ends fires its mate and draw events only to a listener.
    board.OnMate = [](TObject*, Square, Square) {};
    board.OnDraw = [](TObject*) {};
    SetUpCase(board, c);
    board.SetPromotionPiece(c.Promotion);

    // before[i] is the board just before Moves[i], so taking back Moves[i] must give exactly
    // before[i].
    std::vector<Snapshot> before;
    for (const char* move : c.Moves) {
        before.push_back(Take(board));
        ASSERT_TRUE(Play(board, move)) << move;
    }
    const Snapshot end = Take(board);
    // One take-back is recorded per ply played.
    ASSERT_EQ(board.TakeBackCount(), static_cast<int>(c.Moves.size()));

    // The post-decrement test counts down without unsigned wrap. With 4 moves, i runs 3, 2, 1, 0,
    // then the test 0-- > 0 fails and the loop ends.
    for (size_t i = c.Moves.size(); i-- > 0;) {
        ASSERT_TRUE(board.TakeBack()) << "taking back " << c.Moves[i];
        EXPECT_EQ(Take(board), before[i]) << "after taking back " << c.Moves[i];
    }
    EXPECT_EQ(board.TakeBackCount(), 0);
    // With the record empty, TakeBack reports failure.
    EXPECT_FALSE(board.TakeBack());

    // Played again, the moves lead to the same end: the record the
    // repetition rule reads came back exactly.
    for (const char* move : c.Moves) ASSERT_TRUE(Play(board, move)) << move << " again";
    EXPECT_EQ(Take(board), end);
}

// Each case is named after the state it touches. In ThreefoldRecordAndItsDraw both knights go out
// and back twice, so the starting position is seen at ply 0, 4 and 8, a third time. The names
// become the test names.
INSTANTIATE_TEST_SUITE_P(
    Cases, TakeBackTable,
    ::testing::Values(
        TakeBackCase{"CastlingOnBothWings", "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1",
                     {"e1g1", "e8c8", "g1h1", "c8b8"}},
        TakeBackCase{"RightsLostByAKingStepAndARookStep", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
                     {"e1d1", "h8h7", "d1e1", "h7h8"}},
        TakeBackCase{"ARookTakenOnItsCorner", "r3k2r/8/8/8/8/8/1B6/R3K2R w KQkq - 0 1", {"b2h8", "a8a1"}},
        TakeBackCase{"EnPassantTakenAndOffered", "", {"e2e4", "a7a6", "e4e5", "d7d5", "e5d6", "c7d6", "c2c4"}},
        TakeBackCase{"EnPassantOfferedAndLeft", "", {"e2e4", "g8f6", "e4e5", "d7d5", "g1f3"}},
        TakeBackCase{"PromotionToAQueen", "k7/4P3/8/8/8/8/8/4K3 w - - 0 1", {"e7e8", "a8b7"}},
        TakeBackCase{"PromotionToAKnightWithACapture", "k2r4/4P3/8/8/8/8/8/4K3 w - - 0 1", {"e7d8"}, 'n'},
        TakeBackCase{"BlackPromotesAndGivesMate", "8/8/8/8/8/6k1/5p2/7K b - - 0 1", {"f2f1"}},
        TakeBackCase{"ThreefoldRecordAndItsDraw", "",
                     {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"}},
        TakeBackCase{"FoolsMate", "", {"f2f3", "e7e5", "g2g4", "d8h4"}},
        TakeBackCase{"BareKingsEndTheGame", "4k3/8/8/8/8/8/3q4/4K3 w - - 0 1", {"e1d2"}}),
    [](const ::testing::TestParamInfo<TakeBackCase>& p) { return std::string(p.param.Name); });

// A white promotion set with 'r' is recorded as 'R', and a move without promotion records Blank.
// Cells are compared from index 1, matching squares numbered 1 to 64.
TEST(TakeBack, MovesPlayedNameEachMoveAndThePieceAPawnBecame) {
    TChessBoard board;
    board.ResetBoard();
    FenPosition position;
    std::string error;
    ASSERT_TRUE(ParseFen("4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", position, error)) << error;
    ApplyFen(board, position);
    board.SetPromotionPiece('r');
    ASSERT_TRUE(Play(board, "b7b8"));
    ASSERT_TRUE(Play(board, "e8d7"));

    const std::vector<TPlayedMove> moves = board.MovesPlayed();
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].From, Square::B7);
    EXPECT_EQ(moves[0].To, Square::B8);
    EXPECT_EQ(moves[0].Promotion, 'R');
    EXPECT_EQ(moves[1].Promotion, Blank);
    EXPECT_EQ(std::string(moves[0].Before.Cells.begin() + 1, moves[0].Before.Cells.end()), position.Placement);
    EXPECT_TRUE(moves[0].Before.WhiteToMove);
    EXPECT_FALSE(moves[1].Before.WhiteToMove);
}

// Each change is applied after two moves and must empty the take-back record while keeping the
// board it set.
TEST(TakeBack, ASetUpOtherThanByAMoveStartsAfreshAndNothingBeforeItComesBack) {
    struct Change {
        const char* Name;
        void (*Apply)(TChessBoard&);
    };
    const Change changes[] = {
        {"position", [](TChessBoard& b) { b.SetPosition(b.Position()); b.SetPosition("init"); }},
        {"side to move", [](TChessBoard& b) { b.SetWhiteToMove(!b.WhiteToMove()); }},
        {"castling rights", [](TChessBoard& b) { b.SetCastlingAllowed(CastleSet{}); }},
        {"reset", [](TChessBoard& b) { b.ResetBoard(); }},
    };
    // Each change gets a fresh board, so one change's record cannot leak into the next.
    for (const Change& change : changes) {
        SCOPED_TRACE(change.Name);
        TChessBoard board;
        board.ResetBoard();
        ASSERT_TRUE(Play(board, "e2e4"));
        ASSERT_TRUE(Play(board, "e7e5"));
        change.Apply(board);
        const std::string position = board.Position();
        EXPECT_EQ(board.TakeBackCount(), 0);
        EXPECT_FALSE(board.TakeBack());
        EXPECT_EQ(board.Position(), position);

        // Moves played after the change can be taken back, and only they.
        board.SetWhiteToMove(true);
        // Side and rights are set back so that g1f3 is legal after every change. These setters
        // start afresh too, so only g1f3 is left to take back.
        board.SetCastlingAllowed(AllCastling);
        ASSERT_TRUE(Play(board, "g1f3"));
        EXPECT_EQ(board.TakeBackCount(), 1);
        // Asking for more than is recorded is refused as a whole. TakeBack(1) then still succeeds,
        // which shows the refused call took nothing back.
        EXPECT_FALSE(board.TakeBack(2));
        EXPECT_TRUE(board.TakeBack(1));
        EXPECT_EQ(board.Position(), position);
    }
}

// Six plies are played on both boards, then 4 are taken back at once on one board and one by one
// on the other. That leaves 2, so TakeBack(3) is refused and the count stays 2.
TEST(TakeBack, TakingBackSeveralAtOnceIsTheSameAsOneByOne) {
    TChessBoard a, b;
    for (TChessBoard* board : {&a, &b}) {
        board->ResetBoard();
        for (const char* move : {"d2d4", "d7d5", "c1f4", "g8f6", "e2e3", "e7e6"}) ASSERT_TRUE(Play(*board, move));
    }
    ASSERT_TRUE(a.TakeBack(4));
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(b.TakeBack());
    EXPECT_EQ(Take(a), Take(b));
    EXPECT_EQ(a.TakeBackCount(), 2);
    EXPECT_FALSE(a.TakeBack(3));
    EXPECT_EQ(a.TakeBackCount(), 2);
}

} // namespace
} // namespace zelkor
