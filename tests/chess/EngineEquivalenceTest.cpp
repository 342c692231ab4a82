/*
 * Plays twelve random games of up to 80 plies and, every fourth ply, loads the board into both the
 * game's engine and the reference engine. At each such ply both engines search to the same depth,
 * and the test asserts that they pick the same move and visit the same number of nodes. Both are
 * then reloaded, and their two-ply perft counts must match. Each game gets new engines, which are
 * kept across its searches.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "tests/chess/EngineFixture.h"
#include "tools/testing/reference-engine/ReferenceEngine.h"

using namespace zelkor;
using namespace zelkor::testing_support;

// The game's engine against the engine as first written, on positions of
// random games: the same move, the same node count, the same move tree.
TEST(EngineEquivalence, SameMovesAndNodesAsTheReferenceOnRandomGames) {
    // The fixed seed replays the same games on every run.
    std::mt19937 rng(2026);
    int compared = 0;
    for (int game = 0; game < 12; ++game) {
        TChessBoard board;
        auto fast = std::make_unique<TChessEngine>();
        auto position = std::make_unique<TEnginePosition>();
        auto reference = std::make_unique<TReferenceEngine>();
        for (int ply = 0; ply < 80; ++ply) {
            std::vector<std::pair<Square, Square>> legal;
            for (int a = 1; a <= 64; ++a)
                for (int b = 1; b <= 64; ++b)
                    if (board.IsLegalMove(static_cast<Square>(a), static_cast<Square>(b)))
                        legal.emplace_back(static_cast<Square>(a), static_cast<Square>(b));
            if (legal.empty()) break;
            if (ply % 4 == 3) {
                // Both engines keep their state from one search to the next.
                LoadBoard(*position, board);
                reference->LoadPosition(board.Cells(), board.WhiteToMove(), board.CastlingAllowed(), board.EnPassant());
                // Plies 3, 7, 11 and 15 give depths 1, 2, 3 and 1 again.
                const int depth = 1 + ply % 3;
                const auto a = fast->Think(*position, depth);
                const auto b = reference->Think(depth);
                ASSERT_EQ(MoveText(a), MoveText(b)) << BoardToFen(board) << " depth " << depth;
                ASSERT_EQ(fast->Nodes(), reference->Nodes()) << BoardToFen(board) << " depth " << depth;
                LoadBoard(*position, board);
                reference->LoadPosition(board.Cells(), board.WhiteToMove(), board.CastlingAllowed(), board.EnPassant());
                ASSERT_EQ(position->Perft(2), reference->Perft(2)) << BoardToFen(board);
                ++compared;
            }
            const auto& m = legal[rng() % legal.size()];
            // The random promotion piece only matters when the move promotes.
            board.SetPromotionPiece("qrbn"[rng() % 4]);
            ASSERT_TRUE(board.ExecuteMove(m.first, m.second));
        }
    }
    // The most is 20 comparisons per game, 240 in all; games that end early give fewer.
    EXPECT_GT(compared, 100);
}
