// Master's search: mates and their distances, draws by repetition and the
// fifty-move rule (also as the transposition table remembers them), a
// search cut short, exchanges, and the evaluation's symmetry.

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <string>
#include <vector>

#include "chess/core/EngineSquares.h"
#include "chess/master/MasterSearch.h"
#include "chess/master/MasterWeightsText.h"
#include "tests/chess/EngineFixture.h"
#include "tests/chess/TacticsTable.h"

using namespace zelkor;
using namespace zelkor::engine;
using namespace zelkor::testing_support;

namespace {

struct Found {
    std::string Move;
    int Score = 0;
    int Depth = 0;
};

TSearchLimits Limits(int depth, uint64_t nodes = 0) {
    TSearchLimits limits;
    limits.Depth = depth;
    limits.Nodes = nodes;
    return limits;
}

class MasterTest : public ::testing::Test {
protected:
    Found Search(const std::string& fen, int depth, uint64_t nodes = 0) {
        LoadPosition(board, fen);
        Found f;
        f.Move = MoveText(master.Think(board, Limits(depth, nodes)));
        f.Score = master.LastScore();
        f.Depth = master.LastDepth();
        return f;
    }

    // The squares' keys of the positions each legal move leads to, but `except`.
    std::vector<uint64_t> KeysAfterMoves(const std::string& fen, const std::string& except = "") {
        TEnginePosition e;
        LoadPosition(e, fen);
        e.GenerateMoves();
        std::vector<uint64_t> keys;
        for (int i = e.ListBegin(); i < e.ListEnd(); ++i) {
            const EngineMove m = e.ListEntry(i).Move;
            if (!e.DoMove(m)) continue;
            if (MoveText(m) != except) keys.push_back(e.PositionKey());
            e.UndoMove();
        }
        return keys;
    }

    uint64_t KeyAfter(const std::string& fen, const std::string& move) {
        TEnginePosition e;
        LoadPosition(e, fen);
        e.GenerateMoves();
        for (int i = e.ListBegin(); i < e.ListEnd(); ++i)
            if (MoveText(e.ListEntry(i).Move) == move && e.DoMove(e.ListEntry(i).Move)) return e.PositionKey();
        ADD_FAILURE() << move << " is not a move of " << fen;
        return 0;
    }

    TEnginePosition board;
    TMasterSearch master{8};
};

constexpr int kWinning = 500;

} // namespace

// ---- Mates and their distances ------------------------------------------------

TEST_F(MasterTest, AMateInOneIsFoundAtEveryDepth) {
    for (int depth = 1; depth <= 6; ++depth) {
        const Found f = Search("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", depth);
        EXPECT_EQ(f.Move, "a1a8") << depth;
        EXPECT_EQ(f.Score, Infinity - 1) << depth;
    }
}

TEST_F(MasterTest, TheSideThatIsMatedSeesHowSoon) {
    // Black to move: the king is boxed in and the rook mates next move
    // whatever Black does (mated in one: -(Infinity - 2)).
    const Found f = Search("7k/8/6K1/8/8/8/8/R7 b - - 0 1", 6);
    EXPECT_EQ(f.Score, -(Infinity - 2)) << f.Move;
}

TEST_F(MasterTest, PrefersTheShorterMate) {
    // The rook mates at once; the longer ways are not taken.
    const Found f = Search("k7/8/1K6/8/8/8/8/7R w - - 0 1", 8);
    EXPECT_EQ(f.Move, "h1h8");
    EXPECT_EQ(f.Score, Infinity - 1);
}

TEST_F(MasterTest, NoMoveInStalemateOrMate) {
    for (const char* fen : {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "R6k/6pp/8/8/8/8/8/6K1 b - - 0 1"}) {
        LoadPosition(board, fen);
        const EngineMove m = master.Think(board, Limits(4));
        EXPECT_EQ(m.From, m.To) << fen;
    }
}

// Each position of the table within a node budget (the hardest needs some
// 30,000 nodes); a mate with its distance.
class MasterTactics : public MasterTest, public ::testing::WithParamInterface<TTactic> {};

TEST_P(MasterTactics, FindsTheOneMove) {
    const TTactic& t = GetParam();
    const Found f = Search(t.Fen, TMasterSearch::kMaxDepth, 300'000);
    EXPECT_EQ(f.Move, t.Move) << t.Idea;
    const std::string category = t.Category;
    if (category == "mate2") {
        EXPECT_EQ(f.Score, Infinity - 3) << t.Idea;
    } else if (category == "mate3") {
        EXPECT_GE(f.Score, Infinity - 5) << t.Idea;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, MasterTactics, ::testing::ValuesIn(kTactics), [](const auto& p) {
    return std::string(p.param.Category) + "_" + p.param.Move + "_" + std::to_string(p.index);
});

// ---- Draws, and what the table keeps of them --------------------------------

TEST_F(MasterTest, AheadItStepsAroundARepetitionThatTheTableThenForgets) {
    const std::string fen = "6k1/8/8/8/8/8/8/3Q2K1 w - - 0 1";
    // Every move but d1d5 would repeat a position of the game.
    master.SetGameHistory(KeysAfterMoves(fen, "d1d5"));
    const Found only = Search(fen, 8);
    EXPECT_EQ(only.Move, "d1d5");
    EXPECT_GT(only.Score, kWinning);

    // Every move repeats: a draw.
    master.SetGameHistory(KeysAfterMoves(fen));
    EXPECT_EQ(Search(fen, 8).Score, 0);

    // The same table in another game without those positions: the draws
    // it saw were that game's, and the win is back.
    master.SetGameHistory({});
    EXPECT_GT(Search(fen, 8).Score, kWinning);
}

TEST_F(MasterTest, BehindItRunsIntoARepetition) {
    // A queen down, White takes the draw that the game's history offers.
    const std::string fen = "6k1/8/8/8/8/8/3q4/6K1 w - - 0 1";
    master.SetGameHistory({KeyAfter(fen, "g1h1")});
    const Found f = Search(fen, 6);
    EXPECT_EQ(f.Move, "g1h1");
    EXPECT_EQ(f.Score, 0);
}

TEST_F(MasterTest, TheFiftyMoveRuleDrawsUnlessAPawnMovesOrAMateComes) {
    // 99 half moves without a capture or a pawn move: only the pawn's move
    // keeps the win.
    master.SetGameFiftyCount(99);
    const Found pawn = Search("6k1/8/8/8/8/8/4P3/3Q2K1 w - - 0 1", 6);
    EXPECT_TRUE(pawn.Move == "e2e3" || pawn.Move == "e2e4") << pawn.Move;
    EXPECT_GT(pawn.Score, kWinning);

    // Without a pawn everything draws ...
    EXPECT_EQ(Search("6k1/8/8/8/8/8/8/3Q2K1 w - - 0 1", 6).Score, 0);
    // ... but a mate on the hundredth half move is a mate.
    EXPECT_EQ(Search("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 4).Score, Infinity - 1);

    // The table does not carry those draws into a game with time to spare.
    master.SetGameFiftyCount(0);
    EXPECT_GT(Search("6k1/8/8/8/8/8/8/3Q2K1 w - - 0 1", 6).Score, kWinning);
}

// ---- A search cut short ---------------------------------------------------------

TEST_F(MasterTest, ANodeLimitPlaysTheLastWholeIterationsMove) {
    for (const uint64_t limit : {uint64_t{2'000}, uint64_t{30'000}, uint64_t{200'000}}) {
        LoadPosition(board, kKiwipete);
        EngineMove lastWhole{};
        int iterations = 0;
        const EngineMove m = master.Think(board, Limits(40, limit), [&](const SearchIteration& it) {
            lastWhole = it.Pv[0];
            ++iterations;
        });
        EXPECT_TRUE(master.DeadlineReached()) << limit;
        EXPECT_GE(iterations, 1);
        EXPECT_EQ(m, lastWhole) << limit;
        TChessBoard b;
        LoadBoard(b, kKiwipete);
        EXPECT_TRUE(b.IsLegalMove(BoardSquare(m.From), BoardSquare(m.To))) << MoveText(m);
    }
}

TEST_F(MasterTest, AStopOrAPassedDeadlineStillGivesALegalMove) {
    TChessBoard b;
    LoadBoard(b, kKiwipete);
    // Stopped before it began: the likeliest legal move.
    std::atomic<bool> stop{true};
    LoadPosition(board, kKiwipete);
    TSearchLimits stopped = Limits(20);
    stopped.Stop = &stop;
    EngineMove m = master.Think(board, stopped);
    EXPECT_TRUE(b.IsLegalMove(BoardSquare(m.From), BoardSquare(m.To))) << MoveText(m);
    // A deadline already past: the first iteration is finished and played.
    TSearchLimits past = Limits(20);
    past.Deadline = std::chrono::steady_clock::now();
    EngineMove first{};
    m = master.Think(board, past, [&](const SearchIteration& it) {
        if (it.Depth == 1) first = it.Pv[0];
    });
    EXPECT_EQ(m, first);
    EXPECT_EQ(master.LastDepth(), 1);
    // The board is left as it was found.
    EXPECT_EQ(board.Mover(), White);
    EXPECT_EQ(board.CurrentPly(), 0);
    EXPECT_EQ(board.Perft(2), 2039u);
}

// ---- Pieces of the search -------------------------------------------------------

TEST(MasterExchange, GainsAfterTheRecaptures) {
    struct Case {
        const char* Fen;
        const char* Move;
        int Gain;
    } cases[] = {
        {"4k3/8/3p4/8/4N3/8/8/4K3 w - - 0 1", "e4d6", 100},          // a free pawn
        {"4k3/2p5/3p4/8/4N3/8/8/4K3 w - - 0 1", "e4d6", 100 - 320},  // a pawn that a pawn guards
        {"4k3/2p5/3p4/8/8/8/3Q4/4K3 w - - 0 1", "d2d6", 100 - 900},  // the queen for a pawn
        {"3rk3/8/8/8/8/8/3R4/3RK3 w - - 0 1", "d2d8", 500},          // the king may not take back
        {"3rk3/8/8/8/8/8/3R4/4K3 w - - 0 1", "d2d8", 0},             // rook for rook
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 100},          // en passant
    };
    for (const Case& c : cases) {
        TEnginePosition e;
        LoadPosition(e, c.Fen);
        e.GenerateMoves();
        bool seen = false;
        for (int i = e.ListBegin(); i < e.ListEnd(); ++i)
            if (MoveText(e.ListEntry(i).Move) == c.Move) {
                EXPECT_EQ(TMasterSearch::ExchangeGain(e, e.ListEntry(i).Move), c.Gain) << c.Fen;
                seen = true;
            }
        EXPECT_TRUE(seen) << c.Move;
    }
}

TEST(MasterTable, KeepsTheDeeperAndTheNewer) {
    TTranspositionTable t(1);
    EXPECT_EQ(t.Megabytes(), 1u);
    const uint64_t k = 12345;
    const uint64_t span = 1024 * 1024 / 32;  // buckets in a megabyte: the same bucket again
    EXPECT_EQ(t.Probe(k), nullptr);
    t.Store(k, EngineMove{1, 2, 0, 0}, 50, 6, TBound::Exact);
    t.Store(k + span, EngineMove{3, 4, 0, 0}, -20, 2, TBound::Upper);
    ASSERT_NE(t.Probe(k), nullptr);
    EXPECT_EQ(t.Probe(k)->Score, 50);
    EXPECT_EQ(t.Probe(k + span)->Bound, TBound::Upper);
    // A third position in the bucket replaces the shallower.
    t.Store(k + 2 * span, EngineMove{5, 6, 0, 0}, 7, 4, TBound::Lower);
    EXPECT_NE(t.Probe(k), nullptr);
    EXPECT_EQ(t.Probe(k + span), nullptr);
    // A new search's entry replaces an old one, however deep.
    t.NewSearch();
    t.Store(k + 3 * span, EngineMove{7, 8, 0, 0}, 1, 1, TBound::Exact);
    t.Store(k + 4 * span, EngineMove{7, 8, 0, 0}, 1, 1, TBound::Exact);
    EXPECT_EQ(t.Probe(k), nullptr);
    EXPECT_NE(t.Probe(k + 4 * span), nullptr);
    t.Clear();
    EXPECT_EQ(t.Probe(k + 4 * span), nullptr);
    t.Resize(0);
    EXPECT_EQ(t.Megabytes(), 1u);
}

TEST(MasterBoard, APassedTurnIsUndoneExactly) {
    for (const char* fen : {kKiwipete, "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1"}) {
        TEnginePosition e;
        LoadPosition(e, fen);
        const uint64_t key = TMasterSearch::FullKey(e);
        const uint64_t before = e.Perft(3);
        e.DoNullMove();
        EXPECT_NE(TMasterSearch::FullKey(e), key);
        EXPECT_EQ(e.EnPassantSquare(), -1);
        e.UndoNullMove();
        EXPECT_EQ(TMasterSearch::FullKey(e), key) << fen;
        EXPECT_EQ(e.Perft(3), before) << fen;
    }
}

// ---- Evaluation -----------------------------------------------------------------

namespace {

// The same position with the colours exchanged and the board turned.
std::string Mirrored(const std::string& fen) {
    std::vector<std::string> fields;
    size_t at = 0;
    while (at <= fen.size()) {
        const size_t end = std::min(fen.find(' ', at), fen.size());
        fields.push_back(fen.substr(at, end - at));
        at = end + 1;
    }
    std::vector<std::string> ranks;
    at = 0;
    while (at <= fields[0].size()) {
        const size_t end = std::min(fields[0].find('/', at), fields[0].size());
        ranks.push_back(fields[0].substr(at, end - at));
        at = end + 1;
    }
    auto swapCase = [](std::string s) {
        for (char& c : s) c = std::isupper(static_cast<unsigned char>(c)) ? char(std::tolower(c)) : char(std::toupper(c));
        return s;
    };
    std::string placement;
    for (size_t i = ranks.size(); i-- > 0;) placement += swapCase(ranks[i]) + (i ? "/" : "");
    std::string ep = fields[3];
    if (ep != "-") ep[1] = ep[1] == '3' ? '6' : '3';
    return placement + (fields[1] == "w" ? " b " : " w ") + (fields[2] == "-" ? "-" : swapCase(fields[2])) + " " + ep +
           " 0 1";
}

} // namespace

TEST(MasterEvaluation, IsTheSameForEitherColour) {
    for (const char* fen : {kKiwipete, "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
                            "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", "6k1/5ppp/8/8/8/8/5PPP/R5K1 b - - 0 1",
                            "2r3k1/pp3ppp/2n1b3/3pP3/3P4/P1N2N2/1P3PPP/R4RK1 b - - 0 1"}) {
        TEnginePosition a, b;
        LoadPosition(a, fen);
        LoadPosition(b, Mirrored(fen));
        EXPECT_EQ(MasterEvaluate(a), MasterEvaluate(b)) << fen << " / " << Mirrored(fen);
    }
}

TEST(MasterEvaluation, SeesWhatAPlayerSees) {
    auto eval = [](const char* fen) {
        TEnginePosition e;
        LoadPosition(e, fen);
        return MasterEvaluate(e);
    };
    // An extra knight; a passed pawn on the seventh against one at home;
    // the bishop pair against bishop and knight; a doubled, isolated pawn.
    EXPECT_GT(eval("4k3/pppp4/8/8/8/8/PPPP4/1N2K3 w - - 0 1"), 200);
    EXPECT_GT(eval("4k3/P6p/8/8/8/8/8/4K3 w - - 0 1"), eval("4k3/7p/8/8/8/8/P7/4K3 w - - 0 1") + 50);
    EXPECT_GT(eval("2b1k3/pppp4/8/8/8/8/PPPP4/2B1KB2 w - - 0 1"), eval("2b1k3/pppp4/8/8/8/8/PPPP4/2B1KN2 w - - 0 1") + 20);
    EXPECT_LT(eval("4k3/pp6/8/8/8/P7/P7/4K3 w - - 0 1"), 0);
    // Without pawns a minor piece cannot win.
    EXPECT_LT(eval("4k3/8/8/8/8/8/8/1N2K3 w - - 0 1"), 100);
    // A king bare against a rook is driven to the edge.
    EXPECT_GT(eval("k7/8/8/8/8/8/8/4K2R w - - 0 1"), eval("8/8/8/3k4/8/8/8/4K2R w - - 0 1"));
}

// ---- Weights as text ------------------------------------------------------------

TEST(MasterWeightsText, ReadsNamesAndRefusesTheRest) {
    TMasterWeights w;
    std::string error;
    ASSERT_TRUE(ReadMasterWeights("", w, error));
    ASSERT_TRUE(ReadMasterWeights("Tempo=20 KingAttackScale=150,MobilityScale=50", w, error)) << error;
    EXPECT_EQ(w.Tempo, 20);
    EXPECT_EQ(w.KingAttackScale, 150);
    EXPECT_EQ(w.MobilityMg[Bishop], TMasterWeights{}.MobilityMg[Bishop] * 50 / 100);
    for (const char* bad : {"Tempo", "Tempo=", "Tempo=x", "Tempo=1e3", "Nope=1", "Tempo=99999", "=5", "Tempo=5 Tempo"}) {
        const TMasterWeights before = w;
        error.clear();
        EXPECT_FALSE(ReadMasterWeights(bad, w, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
        EXPECT_EQ(w.Tempo, before.Tempo) << bad;
    }
    EXPECT_FALSE(MasterWeightNames().empty());
}
