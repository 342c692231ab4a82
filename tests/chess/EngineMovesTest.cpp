/*
 * Checks the engine's own position type: the order and the ordering scores its generator gives
 * moves, the legality that DoMove decides afterwards, and how DoMove and UndoMove change pieces,
 * castling rights and the en passant square. Generation is pseudo-legal: castling follows from the
 * rights and pinned moves are listed, and only DoMove refuses them. Each test therefore generates
 * a list first and then plays entries from it. Squares are the engine's 0-to-63 indices, where 56
 * is a1, 59 d1 and 60 e1, as the pieces found on them show.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/chess/BoardFixture.h"
#include "tests/chess/EngineFixture.h"

using namespace zelkor;
using namespace zelkor::engine;
using namespace zelkor::testing_support;

namespace {

// Fills the position's move list with either generator and returns the entries between ListBegin
// and ListEnd as text in list order, so that a comparison checks the generation order too.
std::vector<std::string> GeneratedMoves(TEnginePosition& e, bool capturesOnly = false) {
    if (capturesOnly)
        e.GenerateCaptures();
    else
        e.GenerateMoves();
    std::vector<std::string> out;
    for (int i = e.ListBegin(); i < e.ListEnd(); ++i) out.push_back(MoveText(e.ListEntry(i).Move));
    return out;
}

// Looks up an entry in the list left by the last generation and returns a pointer into that list,
// or null when no entry has that text.
const ScoredMove* Find(TEnginePosition& e, const std::string& text) {
    for (int i = e.ListBegin(); i < e.ListEnd(); ++i)
        if (MoveText(e.ListEntry(i).Move) == text) return &e.ListEntry(i);
    return nullptr;
}

} // namespace

TEST(EngineMoves, InitialPositionInGenerationOrder) {
    TEnginePosition e;
    LoadPosition(e, std::string(StartFen));
    // Castling comes from the rights alone; DoMove refuses both here.
    EXPECT_EQ(GeneratedMoves(e), (std::vector<std::string>{"a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3", "d2d4",
                                                            "e2e3", "e2e4", "f2f3", "f2f4", "g2g3", "g2g4", "h2h3",
                                                            "h2h4", "b1a3", "b1c3", "g1f3", "g1h3", "e1g1", "e1c1"}));
    // Of the 22 generated moves only 20 survive DoMove; each accepted one is undone at once, so
    // the next one is tried from the start position.
    int legal = 0;
    for (int i = e.ListBegin(); i < e.ListEnd(); ++i)
        if (e.DoMove(e.ListEntry(i).Move)) ++legal, e.UndoMove();
    EXPECT_EQ(legal, 20);
    // The flag values checked here are the ones the generator gives a double step, a single pawn
    // step and a piece move.
    const ScoredMove* e4 = Find(e, "e2e4");
    ASSERT_NE(e4, nullptr);
    EXPECT_EQ(e4->Move.Flags, 24);
    EXPECT_EQ(Find(e, "e2e3")->Move.Flags, 16);
    EXPECT_EQ(Find(e, "g1f3")->Move.Flags, 0);
}

TEST(EngineMoves, PromotionsComeKnightFirstQueenLast) {
    TEnginePosition e;
    LoadPosition(e, "7k/1P6/P7/8/8/8/8/K7 w - - 0 1");
    const auto moves = GeneratedMoves(e);
    EXPECT_EQ(moves, (std::vector<std::string>{"b7b8n", "b7b8b", "b7b8r", "b7b8q", "a6a7", "a1a2", "a1b2", "a1b1"}));
    EXPECT_EQ(Find(e, "a6a7")->Move.Flags, 16);
    for (int piece = Knight; piece <= Queen; ++piece) {
        // The four promotions lead the list, so the entry at ListBegin + piece - 1 is the
        // promotion to that piece; with Knight first, the score 1000000 + 10 * piece ranks the
        // queen promotion highest of the four.
        const ScoredMove& m = e.ListEntry(e.ListBegin() + piece - 1);
        EXPECT_EQ(m.Move.Flags, 48);
        EXPECT_EQ(m.Move.Promote, piece);
        EXPECT_EQ(m.Score, 1000000 + 10 * piece);
    }
    // The capture search gives the promotions by a step too.
    EXPECT_EQ(GeneratedMoves(e, true), (std::vector<std::string>{"b7b8n", "b7b8b", "b7b8r", "b7b8q"}));
}

TEST(EngineMoves, CaptureScoresRankVictimsThenCheaperAttackers) {
    TEnginePosition e;
    LoadPosition(e, "7k/8/8/3q4/2P1N3/8/8/K7 w - - 0 1");
    e.GenerateMoves();
    // Pawn takes queen scores 1000000 + 40 - 0, and knight takes queen below scores 1000000 + 40 -
    // 1: the victim sets the tens and the attacker is subtracted, so the cheaper attacker of the
    // same victim sorts first.
    EXPECT_EQ(Find(e, "c4d5")->Score, 1000000 + 40 - 0);
    // Here d6 is empty, so the knight move is quiet and carries no capture flag.
    EXPECT_EQ(Find(e, "e4d6")->Move.Flags, 0);
    LoadPosition(e, "7k/8/3q4/2P5/4N3/8/8/K7 w - - 0 1");
    e.GenerateMoves();
    EXPECT_EQ(Find(e, "e4d6")->Score, 1000000 + 40 - 1);
    EXPECT_EQ(Find(e, "e4d6")->Move.Flags, 1);
}

// One castling attempt: the move to find in the generated list and whether DoMove should accept
// it.
struct CastleCase {
    const char* name;
    const char* fen;
    const char* move;
    bool accepted;
};
// Prints only the name, which gtest shows for a failing parameter.
std::ostream& operator<<(std::ostream& os, const CastleCase& c) { return os << c.name; }
class EngineCastling : public ::testing::TestWithParam<CastleCase> {};

TEST_P(EngineCastling, GeneratedFromTheRightsJudgedByDoMove) {
    TEnginePosition e;
    LoadPosition(e, GetParam().fen);
    e.GenerateMoves();
    const ScoredMove* m = Find(e, GetParam().move);
    ASSERT_NE(m, nullptr) << "castling is generated from the rights alone";
    EXPECT_EQ(m->Move.Flags, mfCastle);
    const std::string before = MoveText(m->Move);
    EXPECT_EQ(e.DoMove(m->Move), GetParam().accepted);
    if (GetParam().accepted) {
        e.UndoMove();
    }
    // Whether the castle was refused or undone, the king is back on e1 (60) and the ply is 0, so a
    // refusal leaves no trace.
    EXPECT_EQ(e.PieceAt(60), King);
    EXPECT_EQ(e.CurrentPly(), 0);
}

// The cases separate the squares the king crosses from those that need only be empty: an attacked
// b1 still lets e1c1 through, while an attacked f1, g1 or d1, a piece on f1, or being in check
// makes DoMove refuse.
INSTANTIATE_TEST_SUITE_P(
    Table, EngineCastling,
    ::testing::Values(CastleCase{"free", "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1g1", true},
                      CastleCase{"f1 occupied", "4k3/8/8/8/8/8/8/R3KB1R w KQ - 0 1", "e1g1", false},
                      CastleCase{"f1 attacked", "4kr2/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1g1", false},
                      CastleCase{"g1 attacked", "4k1r1/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1g1", false},
                      CastleCase{"in check", "4r1k1/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1g1", false},
                      CastleCase{"b1 attacked but empty", "1r2k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1c1", true},
                      CastleCase{"d1 attacked", "3rk3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1c1", false}));

TEST(EngineMoves, CastlingMovesTheRookAndUndoPutsItBack) {
    TEnginePosition e;
    LoadPosition(e, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    e.GenerateMoves();
    // Queen-side castling puts the a1 rook (56) on d1 (59) and the king on c1 (58); both white
    // rights go and Black's stay.
    ASSERT_TRUE(e.DoMove(Find(e, "e1c1")->Move));
    EXPECT_EQ(e.PieceAt(59), Rook);
    EXPECT_EQ(e.PieceAt(56), Empty);
    EXPECT_EQ(e.PieceAt(58), King);
    EXPECT_EQ(e.CastlingRights(), crBlackKingSide | crBlackQueenSide);
    e.UndoMove();
    EXPECT_EQ(e.PieceAt(56), Rook);
    EXPECT_EQ(e.PieceAt(59), Empty);
    // UndoMove restores the rights too, back to the value loaded from KQkq.
    EXPECT_EQ(e.CastlingRights(), 15);
}

TEST(EngineMoves, CapturingTheRookOnH8RemovesBlacksKingSideRight) {
    TEnginePosition e;
    LoadPosition(e, "r3k2r/8/8/8/8/8/8/4K2R w Kkq - 0 1");
    e.GenerateMoves();
    // The h1 rook captures on h8: White's own right goes because the rook left h1, and Black's
    // king-side right goes with the captured rook, so only Black's queen-side right remains.
    ASSERT_TRUE(e.DoMove(Find(e, "h1h8")->Move));
    EXPECT_EQ(e.CastlingRights(), crBlackQueenSide);
}

TEST(EngineMoves, DoubleStepSetsTheEnPassantSquareAndTheCaptureTakesThePawn) {
    TEnginePosition e;
    LoadPosition(e, "4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1");
    e.GenerateMoves();
    ASSERT_TRUE(e.DoMove(Find(e, "e2e4")->Move));
    // After e2e4 the en passant square is e3, index 44, the square the pawn passed over.
    EXPECT_EQ(e.EnPassantSquare(), 44);
    e.GenerateMoves();
    const ScoredMove* ep = Find(e, "d4e3");
    ASSERT_NE(ep, nullptr);
    EXPECT_EQ(ep->Move.Flags, 21);
    EXPECT_EQ(ep->Score, 1000060);
    ASSERT_TRUE(e.DoMove(ep->Move));
    // The capture lands on the empty e3 and removes the pawn on e4 (36); UndoMove puts that pawn
    // back with its color.
    EXPECT_EQ(e.ColorAt(36), Empty);
    e.UndoMove();
    EXPECT_EQ(e.PieceAt(36), Pawn);
    EXPECT_EQ(e.ColorAt(36), White);
}

TEST(EngineMoves, PinnedPieceMovesAreGeneratedButRefused) {
    TEnginePosition e;
    LoadPosition(e, "4r2k/8/8/8/8/8/4N3/4K3 w - - 0 1");
    e.GenerateMoves();
    const ScoredMove* m = Find(e, "e2c3");
    ASSERT_NE(m, nullptr);
    // The knight on e2 is pinned by the e8 rook, so DoMove refuses the move and the knight stays
    // on e2 (52).
    EXPECT_FALSE(e.DoMove(m->Move));
    EXPECT_EQ(e.PieceAt(52), Knight);
}

TEST(EnginePosition, DropsCastlingRightsWithoutKingAndRookAndStaleEnPassant) {
    TEnginePosition e;
    TChessBoard board;
    SetUpBoard(board, Diagram({"r...k...", "........", "........", "...pP...", "........", "........", "........",
                               "....K..R"}),
               true, AllCastling, Square::D6);
    // Load keeps only the rights whose king and rook stand on their squares: with no rook on a1 or
    // h8, White keeps the king side and Black the queen side out of all four.
    e.Load(board.Cells(), Side::White, AllCastling, Square::D6);
    EXPECT_EQ(e.CastlingRights(), crWhiteKingSide | crBlackQueenSide);
    // The engine index is one below the board's Square value; d6 is kept because White is to move
    // and the e5 pawn stands beside the d5 pawn that passed it.
    EXPECT_EQ(e.EnPassantSquare(), SquareIndex(Square::D6) - 1);
    // The same square with Black to move, or with no pawn that passed it.
    e.Load(board.Cells(), Side::Black, AllCastling, Square::D6);
    EXPECT_EQ(e.EnPassantSquare(), -1);
    e.Load(board.Cells(), Side::White, AllCastling, Square::C6);
    EXPECT_EQ(e.EnPassantSquare(), -1);
}
