// What the engine does beyond the plain search: full rules and the game's
// earlier positions, the deadline, and the gentle levels. Mating a bare
// king is tested with the ladder's conversion runner.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <random>
#include <string>

#include "chess/rules/BoardAndEngine.h"
#include "chess/rules/ChessBoard.h"
#include "chess/engine/ChessEngine.h"
#include "chess/notation/Fen.h"
#include "chess/play/Levels.h"
#include "chess/play/MoveChooser.h"
#include "chess/notation/MoveText.h"
#include "tests/chess/EngineFixture.h"

using namespace zelkor;
using namespace zelkor::testing_support;

namespace {

void Load(TChessBoard& board, const std::string& fen) {
    FenPosition position;
    std::string error;
    ASSERT_TRUE(ParseFen(fen, position, error)) << fen << ": " << error;
    ApplyFen(board, position);
}

// The engine on the board's position, with full rules and the game so far
// (its positions, and `fiftyCount` half moves since its last capture or
// pawn move) when asked.
void LoadEngine(TEngineOnPosition& engine, const TChessBoard& board, bool fullRules, int fiftyCount = 0) {
    LoadBoard(engine.Position, board);
    engine.Engine.SetFullRules(fullRules);
    engine.Engine.SetGameFiftyCount(fiftyCount);
    engine.Engine.SetGameHistory(fullRules ? GamePositionKeys(board) : std::vector<uint64_t>{});
}

bool PlayOnBoard(TChessBoard& board, engine::EngineMove m) {
    board.SetPromotionPiece("nbrq"[m.Promote > 0 ? m.Promote - 1 : 3]);
    return board.ExecuteMove(static_cast<Square>(m.From + 1), static_cast<Square>(m.To + 1));
}

} // namespace

// ---- Full rules: repetitions ----

// Behind by a queen, the side to move takes the repetition the game offers
// with full rules, and the side ahead steers clear of one.
TEST(FullRules, TheSideBehindTakesARepetitionAndTheSideAheadAvoidsIt) {
    TChessBoard board;
    Load(board, "6k1/8/8/8/8/8/q7/6K1 w - - 0 1");
    for (const char* move : {"g1h1", "a2a3", "h1g1", "a3a2"}) {
        const auto [from, to] = std::pair(SquareFromName(std::string_view(move).substr(0, 2)),
                                          SquareFromName(std::string_view(move).substr(2, 2)));
        ASSERT_TRUE(board.ExecuteMove(from, to)) << move;
    }
    // The first position again, White to move: Kh1 repeats the position after it.
    TEngineOnPosition engine;
    LoadEngine(engine, board, true);
    for (const auto& s : engine.ScoreRootMoves(3, true)) {
        if (MoveText(s.Move) == "g1h1")
            EXPECT_EQ(s.Score, 0) << "a repeat counts as a draw";
        else
            EXPECT_LT(s.Score, -500) << MoveText(s.Move);
    }
    LoadEngine(engine, board, true);
    EXPECT_EQ(MoveText(engine.Think(3)), "g1h1");
    LoadEngine(engine, board, false);
    for (const auto& s : engine.ScoreRootMoves(3, true))
        EXPECT_LT(s.Score, -500) << MoveText(s.Move) << ": the plain search knows nothing of the game";

    // Black, a queen ahead, does not play Qa3 again.
    ASSERT_TRUE(board.ExecuteMove(SquareFromName("g1"), SquareFromName("h1")));
    LoadEngine(engine, board, true);
    for (const auto& s : engine.ScoreRootMoves(3, true)) {
        if (MoveText(s.Move) == "a2a3") {
            EXPECT_EQ(s.Score, 0);
        }
    }
    LoadEngine(engine, board, true);
    EXPECT_NE(MoveText(engine.Think(3)), "a2a3");
}

// Without full rules nothing changes: the same moves and node counts as a
// fresh engine that never heard of the game.
TEST(FullRules, OffByDefaultAndOffLeavesTheSearchAsItWas) {
    TChessBoard board;
    Load(board, "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    TEngineOnPosition plain, switched;
    EXPECT_FALSE(plain.Engine.FullRulesOn());
    LoadEngine(plain, board, false);
    LoadEngine(switched, board, true);
    switched.Engine.SetFullRules(false);
    const auto a = plain.Think(4);
    const auto b = switched.Think(4);
    EXPECT_EQ(a, b);
    EXPECT_EQ(plain.Nodes(), switched.Nodes());
}

// ---- Full rules: the fifty-move rule ----

// At 99 quiet half moves, a quiet move draws: the side a queen ahead keeps
// its win with a pawn move, and a quiet move that mates still mates.
TEST(FullRules, AtTheHundredthQuietHalfMoveOnlyACaptureAPawnMoveOrAMateKeepsTheGameGoing) {
    struct Case {
        const char* Fen;
        const char* Best;           // the move Think(3) plays
        bool (*Keeps)(std::string_view move);  // the moves that do not draw
    };
    const Case cases[] = {
        {"6k1/p7/8/8/8/8/q7/6K1 b - - 0 1", nullptr, [](std::string_view m) { return m.substr(0, 2) == "a7"; }},
        {"6k1/8/6K1/8/8/8/8/R7 w - - 0 1", "a1a8", [](std::string_view m) { return m == "a1a8"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Fen);
        TChessBoard board;
        Load(board, c.Fen);
        TEngineOnPosition engine;
        LoadEngine(engine, board, true, 99);
        for (const auto& s : engine.ScoreRootMoves(3, true)) {
            if (c.Keeps(MoveText(s.Move)))
                EXPECT_GT(s.Score, 300) << MoveText(s.Move);
            else
                EXPECT_EQ(s.Score, 0) << MoveText(s.Move) << ": the fifty-move rule draws";
        }
        LoadEngine(engine, board, true, 99);
        const std::string best = MoveText(engine.Think(3));
        EXPECT_TRUE(c.Keeps(best)) << best;
        if (c.Best) {
            EXPECT_EQ(best, c.Best);
        }
        // The count is the game's: at 0, or without full rules, quiet moves win on.
        for (const bool fullRules : {true, false}) {
            LoadEngine(engine, board, fullRules, fullRules ? 0 : 99);
            int winning = 0;
            for (const auto& s : engine.ScoreRootMoves(3, true)) winning += s.Score > 300;
            EXPECT_GT(winning, 3);
        }
    }
}

// ---- The deadline ----

TEST(Deadline, ASearchPastItsDeadlinePlaysItsLastWholeIteration) {
    TChessBoard board;
    Load(board, "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
    TEngineOnPosition first;
    LoadEngine(first, board, false);
    const engine::EngineMove depthOne = first.Think(1);

    TEngineOnPosition limited;
    LoadEngine(limited, board, false);
    // Already past: the first iteration still finishes, the second stops.
    limited.Limits.Deadline = std::chrono::steady_clock::now();
    const engine::EngineMove m = limited.Think(8);
    EXPECT_TRUE(limited.DeadlineReached());
    EXPECT_EQ(m, depthOne);
    EXPECT_EQ(limited.BestMove(), depthOne);

    limited.Limits.Deadline.reset();
    LoadEngine(limited, board, false);
    limited.Think(2);
    EXPECT_FALSE(limited.DeadlineReached());
}

// A node limit ends the search as the deadline does: within an iteration
// it plays the last whole one's move. An iteration deadline that has passed
// lets no iteration after the first begin, and nothing is cut short.
TEST(Deadline, NodeAndIterationLimitsKeepTheLastWholeIteration) {
    TChessBoard board;
    Load(board, "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
    TEngineOnPosition free;
    LoadEngine(free, board, false);
    std::vector<SearchIteration> iterations;
    std::vector<engine::EngineMove> moves;
    free.Think(5, nullptr, [&](const SearchIteration& it) {
        iterations.push_back(it);
        moves.push_back(it.Pv[0]);
    });
    ASSERT_EQ(iterations.size(), 5u);
    for (const SearchIteration& it : iterations) EXPECT_GE(it.SelDepth, it.Depth);

    TEngineOnPosition limited;
    LoadEngine(limited, board, false);
    limited.Limits.Nodes = iterations[2].Nodes + 1;  // one node into the fourth iteration
    int ran = 0;
    EXPECT_EQ(limited.Think(5, nullptr, [&](const SearchIteration&) { ++ran; }), moves[2]);
    EXPECT_EQ(ran, 3);
    EXPECT_TRUE(limited.DeadlineReached());
    EXPECT_LE(limited.Nodes(), iterations[2].Nodes + 2);

    TEngineOnPosition late;  // a new engine: the last search's line would order the moves
    LoadEngine(late, board, false);
    late.Limits.IterationDeadline = std::chrono::steady_clock::now();
    ran = 0;
    EXPECT_EQ(late.Think(5, nullptr, [&](const SearchIteration&) { ++ran; }), moves[0]);
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(late.DeadlineReached());
    EXPECT_EQ(late.Nodes(), iterations[0].Nodes);
}

// ---- Gentle levels ----

// The moves a way of choosing plays in `fen` over 200 games' worth of
// chance, each checked by the board.
std::map<std::string, int> Choices(const TGentleness& gentle, const std::string& fen) {
    std::map<std::string, int> played;
    for (uint64_t seed = 1; seed <= 200; ++seed) {
        TChessBoard board;
        Load(board, fen);
        TEngineOnPosition engine;
        LoadEngine(engine, board, false);
        std::mt19937_64 random(seed);
        const engine::EngineMove m = ChooseGentleMove(engine.Engine, engine.Position, gentle, random);
        ++played[MoveText(m)];
        EXPECT_TRUE(PlayOnBoard(board, m)) << MoveText(m);
    }
    return played;
}

// Both gentle levels take a queen left hanging every time.
TEST(GentleLevels, TakeWhatIsFree) {
    for (const Level level : {Level::Beginner, Level::Novice})
        EXPECT_EQ(Choices(*LevelInfo(level).Gentle, "4k3/8/8/3q4/8/8/3R4/4K3 w - - 0 1")["d2d5"], 200)
            << LevelInfo(level).Name;
}

// The shallow look at one ply sees where the moves land and not the
// replies: it takes a pawn that costs the rook, which a look at the
// replies never does; looking shallow half the time takes it about half
// the time.
TEST(GentleLevels, TheShallowLookOverlooksTheRecapture) {
    const std::string poisoned = "4k3/8/4p3/3p4/8/8/3R4/4K3 w - - 0 1";  // Rxd5 exd5
    EXPECT_EQ(Choices(TGentleness{1, 100, 0, 0}, poisoned)["d2d5"], 200);
    EXPECT_EQ(Choices(TGentleness{1, 0, 0, 0}, poisoned)["d2d5"], 0);
    const int half = Choices(TGentleness{1, 50, 0, 0}, poisoned)["d2d5"];
    EXPECT_GT(half, 50);
    EXPECT_LT(half, 150);
}

// With noise it varies among near-best moves, and never plays one more than
// three spreads below the best.
TEST(GentleLevels, NoiseVariesOnlyAmongNearBestMoves) {
    const std::string fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
    const TGentleness gentle{2, 0, 30, 0};
    const auto played = Choices(gentle, fen);
    EXPECT_GE(played.size(), 3u) << "always the same move";
    TChessBoard board;
    Load(board, fen);
    TEngineOnPosition engine;
    LoadEngine(engine, board, false);
    const auto scores = engine.ScoreRootMoves(2, true);
    int best = scores.front().Score;
    for (const auto& s : scores) best = std::max(best, s.Score);
    for (const auto& s : scores)
        if (played.count(MoveText(s.Move))) {
            EXPECT_GE(s.Score, best - 3 * gentle.NoiseCp) << MoveText(s.Move);
        }
}

TEST(GentleLevels, NamesAndOrder) {
    const auto levels = AllLevels();
    ASSERT_EQ(levels.size(), 5u);
    EXPECT_EQ(levels[0].Name, "Beginner");
    EXPECT_EQ(LevelNamed("hard"), Level::Hard);
    EXPECT_EQ(LevelNamed("Grandmaster"), std::nullopt);
    EXPECT_EQ(LevelInfo(Level::Easy).Depth, 3);
    EXPECT_EQ(LevelInfo(Level::Medium).Depth, 5);
    EXPECT_EQ(LevelInfo(Level::Hard).Depth, 7);
    EXPECT_FALSE(LevelInfo(Level::Hard).Gentle);
    EXPECT_TRUE(LevelInfo(Level::Novice).Gentle);
}
