#include <gtest/gtest.h>

#include <set>

#include <random>

#include <fstream>

#include <filesystem>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "chess/notation/Fen.h"
#include "tests/chess/BoardFixture.h"
#include "tools/programs/uci/Strength.h"
#include "tools/programs/uci/UciSession.h"

using namespace zelkor;
using namespace zelkor::testing_support;

namespace {

// A session whose answers are kept; searches run on the calling thread
// unless a test asks for the searcher thread.
struct UciSessionTest : ::testing::Test {
    std::vector<std::string> said;
    std::mutex saidMutex;  // for a test that looks while the search thread writes
    std::condition_variable saidMore;
    std::unique_ptr<UciSession> session;

    // Most cases are about the levels' search at the depth `go` gives, so
    // the session starts at Level Depth; a null `level` keeps the default.
    void Start(bool synchronous = true, int maxPerftDepth = 3, int maxSearchDepth = 6, const char* level = "Depth") {
        UciSession::Options options;
        options.Synchronous = synchronous;
        options.DefaultDepth = 3;
        options.MaxPerftDepth = maxPerftDepth;
        options.MaxSearchDepth = maxSearchDepth;
        session = std::make_unique<UciSession>(
            [this](const std::string& line) {
                {
                    std::lock_guard lock(saidMutex);
                    said.push_back(line);
                }
                saidMore.notify_all();
            },
            options);
        if (level) Feed({std::string("setoption name Level value ") + level});
    }
    // Waits until a line starting with `prefix` has been said (false after
    // a minute: a hang).
    bool WaitForLine(const std::string& prefix) {
        std::unique_lock lock(saidMutex);
        return saidMore.wait_for(lock, std::chrono::minutes(1), [&] {
            return std::any_of(said.begin(), said.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
        });
    }
    // The last iteration's `info depth` line ("" if none).
    std::string LastIteration() const {
        for (auto it = said.rbegin(); it != said.rend(); ++it)
            if (it->rfind("info depth ", 0) == 0) return *it;
        return {};
    }
    // A word's value in an info line: "7" for "depth" in "info depth 7 ...".
    static std::string Field(const std::string& line, const std::string& name) {
        const size_t at = line.find(" " + name + " ");
        if (at == std::string::npos) return {};
        const size_t start = at + name.size() + 2;
        return line.substr(start, line.find(' ', start) - start);
    }
    void SetUp() override { Start(); }

    // Hands the lines over without looking at the answers: a search on the
    // session's own thread may still be writing them.
    void Feed(std::initializer_list<std::string_view> lines) {
        for (std::string_view line : lines) EXPECT_TRUE(session->HandleLine(line)) << line;
    }
    // Sends the lines and returns what the session answered to them.
    std::vector<std::string> Send(std::initializer_list<std::string_view> lines) {
        said.clear();
        Feed(lines);
        return said;
    }
    int BestMoveCount() const {
        int n = 0;
        for (const std::string& line : said) n += line.rfind("bestmove ", 0) == 0;
        return n;
    }
    std::string Fen() const { return BoardToFen(session->Board()); }

    // The move of the last answer, which must be a "bestmove" line.
    std::string BestMove() const {
        EXPECT_FALSE(said.empty());
        if (said.empty()) return {};
        const std::string& last = said.back();
        EXPECT_EQ(last.rfind("bestmove ", 0), 0u) << last;
        return last.substr(9);
    }
    // Whether the move is legal in chess in the session's position: judged
    // on a fresh board set up from it, which has no record of earlier
    // positions for its repetition rule to refuse moves with.
    bool LegalHere(const std::string& move) const {
        if (move.size() < 4) return false;
        FenPosition here;
        std::string error;
        EXPECT_TRUE(ParseFen(Fen(), here, error)) << error;
        TChessBoard judge;
        ApplyFen(judge, here);
        const auto [from, to] = Mv(move);
        return judge.IsLegalMove(from, to);
    }
};

using Lines = std::vector<std::string>;

TEST_F(UciSessionTest, AnswersTheHandshakeAndIgnoresWhatItHasNothingToDoWith) {
    EXPECT_EQ(Send({"uci"}), (Lines{"id name Zelkor Chess", "id author the Zelkor Chess developers",
                                    "option name Level type combo default Master var Depth var Beginner var Novice "
                                    "var Easy var Medium var Hard var Master",
                                    "option name Hash type spin default 64 min 1 max 1024",
                                    "option name Master Weights type string default <empty>",
                                    "option name FullRules type check default false",
                                    "option name OwnBook type check default false",
                                    "option name Move Overhead type spin default 30 min 0 max 5000",
                                    "option name UCI_LimitStrength type check default false",
                                    "option name UCI_Elo type spin default " + std::to_string(StrongestElo()) +
                                        " min " + std::to_string(WeakestElo()) + " max " +
                                        std::to_string(StrongestElo()),
                                    "uciok"}));
    EXPECT_EQ(Send({"  isready\r"}), (Lines{"readyok"}));
    EXPECT_EQ(Send({"", " \t ", "setoption name Threads value 1", "debug on", "register later", "ponderhit"}), Lines{});
    EXPECT_EQ(Send({"xyzzy 1 2"}), (Lines{"info string unknown command: xyzzy"}));
    // A long unknown word is cut short in the answer.
    EXPECT_EQ(Send({std::string(5000, 'a')}), (Lines{"info string unknown command: " + std::string(64, 'a')}));
    EXPECT_FALSE(session->HandleLine("quit"));
}

TEST(UciOwnBook, VariesMastersFirstMovesAmongTheNamedLinesOrSaysWhyItCannot) {
    // A table of four named first moves.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zelkor-ownbook-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder);
    for (const char* name : {"a.tsv", "b.tsv", "c.tsv", "d.tsv", "e.tsv"}) {
        std::ofstream file(folder / name, std::ios::binary);
        file << "eco\tname\tpgn\n";
        if (std::string(name) == "a.tsv") file << "B00\tKing's Pawn\t1. e4\nD00\tQueen's Pawn\t1. d4\nA10\tEnglish\t1. c4\nA04\tZukertort\t1. Nf3\n";
    }
    auto run = [](const std::string& openings, std::initializer_list<std::string_view> lines) {
        std::vector<std::string> said;
        UciSession::Options options;
        options.Synchronous = true;
        options.OpeningsFolder = openings;
        UciSession session([&](const std::string& line) { said.push_back(line); }, options);
        for (std::string_view line : lines) session.HandleLine(line);
        return said;
    };
    std::set<std::string> first;
    for (int game = 0; game < 12; ++game)
        for (const std::string& line :
             run(folder.string(), {"setoption name OwnBook value true", "position startpos", "go nodes 5000"}))
            if (line.rfind("bestmove ", 0) == 0) first.insert(line.substr(9));
    EXPECT_GE(first.size(), 2u);
    for (const std::string& move : first)
        EXPECT_TRUE(move == "e2e4" || move == "d2d4" || move == "c2c4" || move == "g1f3") << move;
    const std::vector<std::string> refused = run((folder / "none").string(), {"setoption name OwnBook value true"});
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].rfind("info string OwnBook: the openings' names cannot be read (", 0), 0u) << refused[0];
    EXPECT_NE(refused[0].find("; it stays off"), std::string::npos);
    std::filesystem::remove_all(folder);
}

struct PositionCase {
    const char* name;
    std::string line;
    std::string fen;      // the position afterwards
    std::string answer;   // the start of the one answer, or empty for none
};
// A failing case names its line.
void PrintTo(const PositionCase& c, std::ostream* os) { *os << '"' << c.line << '"'; }

class UciPositionTest : public UciSessionTest, public ::testing::WithParamInterface<PositionCase> {};

// Every case starts from a position of its own, so "unchanged" shows.
const std::string kBefore = "4k3/8/8/8/8/8/8/4K2R w K - 0 1";

TEST_P(UciPositionTest, SetsThePositionOrSaysWhyNot) {
    const PositionCase& c = GetParam();
    ASSERT_EQ(Send({"position fen " + kBefore}), Lines{});
    const Lines answer = Send({c.line});
    if (c.answer.empty()) {
        EXPECT_EQ(answer, Lines{});
    } else {
        ASSERT_EQ(answer.size(), 1u);
        EXPECT_EQ(answer[0].rfind(c.answer, 0), 0u) << answer[0];
    }
    EXPECT_EQ(Fen(), c.fen);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, UciPositionTest,
    ::testing::Values(
        PositionCase{"StartPosition", "position startpos", std::string(StartFen), ""},
        PositionCase{"StartWithMoves", "position startpos moves e2e4 c7c5 g1f3",
                     "rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 0 2", ""},
        PositionCase{"FenWithMoves", "position fen r3k3/8/8/8/8/8/8/4K2R w Kq - 0 1 moves e1g1 a8a1",
                     "4k3/8/8/8/8/8/8/r4RK1 w - - 0 2", ""},
        PositionCase{"FenWithoutCounters", "position fen 4k3/8/8/8/8/8/8/4K3 b - -", "4k3/8/8/8/8/8/8/4K3 b - - 0 1",
                     ""},
        PositionCase{"EnPassantAfterDoubleStep", "position fen 4k3/8/8/8/5p2/8/4P3/4K3 w - - 0 1 moves e2e4 f4e3",
                     "4k3/8/8/8/8/4p3/8/4K3 w - - 0 2", ""},
        PositionCase{"UnderPromotion", "position fen 7k/P7/8/8/8/8/8/K7 w - - 0 1 moves a7a8n",
                     "N6k/8/8/8/8/8/8/K7 b - - 0 1", ""},
        PositionCase{"PromotionLetterInCapitals", "position fen 7k/P7/8/8/8/8/8/K7 w - - 0 1 moves a7a8R",
                     "R6k/8/8/8/8/8/8/K7 b - - 0 1", ""},
        PositionCase{"ExtraSpacesAndTabs", "position \t startpos   moves  d2d4\t",
                     "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 1", ""},
        PositionCase{"Game", "position pgn 1. e4 c5 {Sicilian} 2. Nf3",
                     "rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 0 2", ""},
        PositionCase{"GameFromAStartOfItsOwn", "position pgn [FEN \"7k/P7/8/8/8/8/8/K7 w - - 0 1\"] 1. a8=N *",
                     "N6k/8/8/8/8/8/8/K7 b - - 0 1", ""},
        PositionCase{"GameWithAnIllegalMove", "position pgn 1. e4 e5 2. Ke3", kBefore,
                     "info string bad PGN (2. Ke3: no legal move fits)"},
        PositionCase{"GameOfNothing", "position pgn", kBefore, "info string bad PGN"},
        PositionCase{"NeitherStartposNorFen", "position e2e4", kBefore, "info string position needs"},
        PositionCase{"NothingAtAll", "position", kBefore, "info string position needs"},
        PositionCase{"FenMissing", "position fen moves e2e4", kBefore, "info string bad FEN"},
        PositionCase{"FenWithTwoWhiteKings", "position fen 4k3/8/8/8/8/8/8/K3K3 w - - 0 1", kBefore,
                     "info string bad FEN"},
        PositionCase{"FenSideNotToMoveInCheck", "position fen 4k3/8/8/8/8/8/8/4R2K w - - 0 1", kBefore,
                     "info string bad FEN"},
        // Bad and illegal moves keep the moves before them.
        PositionCase{"MoveWordOffTheBoard", "position startpos moves e2e4 e7e9 d2d4",
                     "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "info string bad move 'e7e9'"},
        PositionCase{"BadPromotionLetter", "position fen 7k/P7/8/8/8/8/8/K7 w - - 0 1 moves a7a8k",
                     "7k/P7/8/8/8/8/8/K7 w - - 0 1", "info string bad move 'a7a8k'"},
        PositionCase{"IllegalMove", "position startpos moves e2e4 e7e5 e4e5",
                     "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2",
                     "info string illegal move 'e4e5'"},
        PositionCase{"CastlingThroughCheck", "position fen 4k3/8/8/8/8/8/6r1/4K2R w K - 0 1 moves e1g1",
                     "4k3/8/8/8/8/8/6r1/4K2R w K - 0 1", "info string illegal move 'e1g1'"}),
    [](const ::testing::TestParamInfo<PositionCase>& param) { return std::string(param.param.name); });

TEST_F(UciSessionTest, NewGameGoesBackToTheStartingPosition) {
    Send({"position startpos moves e2e4 e7e5 g1f3", "ucinewgame"});
    EXPECT_EQ(Fen(), StartFen);
}

TEST_F(UciSessionTest, GoAnswersWithInfoLinesAndALegalBestMove) {
    Send({"position startpos moves e2e4", "go depth 2"});
    ASSERT_GE(said.size(), 3u);
    EXPECT_EQ(said[0].rfind("info depth 1 seldepth ", 0), 0u) << said[0];
    EXPECT_EQ(said[1].rfind("info depth 2 seldepth ", 0), 0u) << said[1];
    for (const char* field : {"seldepth", "nodes", "nps", "time"}) EXPECT_NE(Field(said[1], field), "") << field;
    EXPECT_NE(said[1].find(" score cp "), std::string::npos) << said[1];
    EXPECT_GE(std::stoi(Field(said[1], "seldepth")), 2) << said[1];
    // Then the whole search's count and time.
    EXPECT_EQ(said[2].rfind("info nodes ", 0), 0u) << said[2];
    EXPECT_TRUE(LegalHere(BestMove())) << BestMove();
    // The search leaves the position as it was.
    EXPECT_EQ(Fen(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
}

// The Level option plays as the game's level does: a plain level searches
// its own depth whatever `go depth` says, a gentle one answers at once;
// "Depth" goes back to `go depth` as given. Bad values change nothing.
TEST_F(UciSessionTest, LevelsAndFullRulesAreOptions) {
    Send({"setoption name Level value Medium", "position startpos moves e2e4", "go depth 2"});
    ASSERT_GE(said.size(), 2u);
    EXPECT_EQ(Field(LastIteration(), "depth"), "5") << LastIteration();
    EXPECT_TRUE(LegalHere(BestMove()));
    for (const char* level : {"Beginner", "novice"}) {
        Send({std::string("setoption name Level value ") + level, "go depth 6"});
        ASSERT_EQ(said.size(), 2u) << level;
        EXPECT_EQ(said[0].rfind("info depth ", 0), 0u) << said[0];
        EXPECT_TRUE(LegalHere(BestMove())) << level << " " << BestMove();
    }
    EXPECT_EQ(Send({"setoption name Level value Grandmaster"}),
              Lines{"info string unknown level 'Grandmaster'; the level is unchanged"});
    Send({"setoption name Level value Depth", "go depth 2"});
    EXPECT_EQ(Field(LastIteration(), "depth"), "2") << LastIteration();
    EXPECT_EQ(Send({"setoption name FullRules value maybe"}),
              Lines{"info string FullRules takes true or false; it is unchanged"});
    // With full rules the side a queen behind takes the repetition.
    Send({"setoption name FullRules value true",
          "position fen 6k1/8/8/8/8/8/q7/6K1 w - - 0 1 moves g1h1 a2a3 h1g1 a3a2", "go depth 3"});
    EXPECT_EQ(BestMove(), "g1h1");
}

// Without a Level set the session plays Master, at full strength: the same
// search as Level Master, not the levels' search at the depth `go` gives
// (each on a session of its own: Master's move ordering learns from one
// search to the next).
TEST_F(UciSessionTest, PlaysMasterUnlessToldOtherwise) {
    const auto nodesAt = [&](const char* level) {
        Start(/*synchronous=*/true, 3, 6, level);
        Send({"position startpos moves e2e4", "go depth 4"});
        EXPECT_TRUE(LegalHere(BestMove()));
        return Field(LastIteration(), "nodes");
    };
    const std::string byDefault = nodesAt(nullptr);
    ASSERT_FALSE(byDefault.empty());
    EXPECT_EQ(nodesAt("Master"), byDefault);
    EXPECT_NE(nodesAt("Depth"), byDefault);
}

TEST_F(UciSessionTest, GoFindsAMateInOne) {
    Send({"position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "go depth 3"});
    EXPECT_EQ(BestMove(), "a1a8");
}

TEST_F(UciSessionTest, GoDepthOutOfRangeIsClamped) {
    Send({"position startpos", "go depth 0"});
    EXPECT_EQ(said.front().rfind("info depth 1 ", 0), 0u) << said.front();
    EXPECT_TRUE(LegalHere(BestMove()));
    Send({"go depth 99999999999 wtime 100 infinite"});  // too long a number: the default depth
    EXPECT_EQ(Field(LastIteration(), "depth"), "3") << LastIteration();
    EXPECT_TRUE(LegalHere(BestMove()));
}

TEST_F(UciSessionTest, GoWithoutAMoveAnswersTheNullMove) {
    for (const char* fen : {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3",  // mated
                            "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"}) {                            // stalemated
        Send({std::string("position fen ") + fen, "go depth 4"});
        EXPECT_EQ(said, (Lines{"info depth 0 score cp 0", "bestmove 0000"})) << fen;
    }
}

struct RepetitionCase {
    const char* name;
    std::string start;  // FEN
    std::string moves;  // along them the squares repeat a third time
    std::string fen;    // the position afterwards, without the counters
    bool noMove;        // mate or stalemate: no best move
};
void PrintTo(const RepetitionCase& c, std::ostream* os) { *os << c.name; }

class UciRepetitionTest : public UciSessionTest, public ::testing::WithParamInterface<RepetitionCase> {};

// The board ends its game when the 64 squares have been seen three times,
// whoever was to move. Chess goes on there: the session takes the moves
// played after it and answers with a move while there is one.
TEST_P(UciRepetitionTest, GoAnswersWithAMoveWhileChessGoesOn) {
    const RepetitionCase& c = GetParam();
    std::vector<std::string> moves;
    std::istringstream words(c.moves);
    for (std::string word; words >> word;) moves.push_back(word);
    {
        // The case meets the board's rule: played on a board of its own,
        // the repetition ends that board's game somewhere along the moves.
        FenPosition start;
        std::string error;
        ASSERT_TRUE(ParseFen(c.start, start, error)) << error;
        TChessBoard board;
        ApplyFen(board, start);
        bool ended = false;
        for (const std::string& move : moves) {
            ended = ended || board.IsThreefoldRepetition();
            if (!Play(board, move)) break;
        }
        ASSERT_TRUE(ended || board.IsThreefoldRepetition());
    }

    EXPECT_EQ(Send({"position fen " + c.start + " moves " + c.moves}), Lines{});
    const std::string fen = Fen();
    EXPECT_EQ(fen.substr(0, fen.rfind(' ', fen.rfind(' ') - 1)), c.fen);
    Send({"go depth 2"});
    if (c.noMove) {
        EXPECT_EQ(said, (Lines{"info depth 0 score cp 0", "bestmove 0000"}));
    } else {
        EXPECT_NE(BestMove(), "0000");
        EXPECT_TRUE(LegalHere(BestMove())) << BestMove();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Positions, UciRepetitionTest,
    ::testing::Values(
        // The starting position a third time, White to move.
        RepetitionCase{"KnightsBackHomeTwice", std::string(StartFen), "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8",
                       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", false},
        // One move more, itself a third repetition, Black to move.
        RepetitionCase{"OneMoveOnFromTheRepetition", std::string(StartFen),
                       "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 g1f3",
                       "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq -", false},
        // Moves played after the repetition count.
        RepetitionCase{"PlayGoesOnAfterTheRepetition", std::string(StartFen),
                       "b1c3 b8c6 c3b1 c6b8 b1c3 b8c6 c3b1 c6b8 e2e4 e7e5 g1f3",
                       "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq -", false},
        // The white king walks a triangle while the black king steps back
        // and forth: the same squares come back with Black to move, then
        // again, the third time for the board though only the second in
        // chess, where the side to move counts.
        RepetitionCase{"SameSquaresWithTheOtherSideToMove", "7r/4k3/8/8/8/8/4K3/R7 w - - 0 1",
                       "e2d2 e7d7 d2d3 d7e7 d3e2 e7d7 e2d2 d7e7 d2e2", "7r/4k3/8/8/8/8/4K3/R7 b - -", false},
        // A stalemate after the repetition still has no move.
        RepetitionCase{"StalemateAfterTheRepetition", "7k/8/6K1/8/8/8/8/5Q2 w - - 0 1",
                       "f1f2 h8g8 f2f1 g8h8 f1f2 h8g8 f2f1 g8h8 f1f7", "7k/5Q2/6K1/8/8/8/8/8 b - -", true},
        // And so does a mate.
        RepetitionCase{"MateAfterTheRepetition", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1",
                       "g1h1 g8h8 h1g1 h8g8 g1h1 g8h8 h1g1 h8g8 a1a8", "R5k1/5ppp/8/8/8/8/8/6K1 b - -", true}),
    [](const ::testing::TestParamInfo<RepetitionCase>& param) { return std::string(param.param.name); });

TEST_F(UciSessionTest, PerftCountsEachRootMoveAndTheTotal) {
    Send({"position startpos", "go perft 2"});
    ASSERT_EQ(said.size(), 22u);
    EXPECT_EQ(said.back(), "Nodes searched: 400");
    EXPECT_EQ(said[20].rfind("info string perft 2 nodes 400 time ", 0), 0u) << said[20];
    for (size_t i = 0; i < 20; ++i) EXPECT_EQ(said[i].substr(4), ": 20") << said[i];

    // Kiwipete, a position full of castling, en passant and promotions.
    Send({"position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", "go perft 3"});
    EXPECT_EQ(said.back(), "Nodes searched: 97862");
    // Deeper than the session allows: its own limit.
    Send({"position startpos", "go perft 9"});
    EXPECT_EQ(said.back(), "Nodes searched: 8902");
}

TEST_F(UciSessionTest, PerftWithoutADepthSaysSo) {
    for (const char* line : {"go perft", "go perft 0", "go perft -1", "go perft x"}) {
        EXPECT_EQ(Send({line}), (Lines{"info string go perft needs a depth of 1 or more"})) << line;
    }
}

// How long handing over a line may take before the session counts as
// hung. A line that needs no search returns in microseconds; the limit only
// turns a session that holds up its caller into a failure.
constexpr auto kHangLimit = std::chrono::seconds(120);

// Runs `work` while a watchdog waits up to kHangLimit for it. The work
// stays on this thread, which the session and its boards belong to (a
// board's engine thread hands calls back to it); a hang cannot be undone,
// so it ends the test program with the failure.
void WithinLimit(const char* what, const std::function<void()>& work) {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (!changed.wait_for(lock, kHangLimit, [&] { return done; })) {
            ADD_FAILURE() << what << " did not return within " << kHangLimit.count() << " s";
            std::fflush(stdout);
            std::_Exit(1);
        }
    });
    work();
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    changed.notify_one();
    watchdog.join();
}

// Kiwipete: 374 billion leaves at depth 7, hours of counting on any machine.
constexpr const char* kDeepPerft = "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

TEST_F(UciSessionTest, PerftRunsOnTheSearchThreadAndGivesWayToIsreadyStopAndQuit) {
    Start(/*synchronous=*/false, /*maxPerftDepth=*/7);
    WithinLimit("go perft 7, isready, stop", [&] { Feed({kDeepPerft, "go perft 7", "isready", "stop"}); });
    // After `stop` returns the count has ended: the root moves counted in
    // full, then the note that it stopped, and no total; `isready` was
    // answered while it counted.
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.back(), "info string perft stopped");
    EXPECT_EQ(std::count(said.begin(), said.end(), "readyok"), 1);
    for (size_t i = 0; i + 1 < said.size(); ++i)
        EXPECT_TRUE(said[i] == "readyok" || said[i].find(": ") == 4) << said[i];
    for (const std::string& line : said) EXPECT_NE(line.rfind("Nodes searched", 0), 0u) << line;

    // A count that is let run still ends with its total.
    Feed({"position startpos", "go perft 2"});
    session->WaitForSearch();
    EXPECT_EQ(said.back(), "Nodes searched: 400");

    said.clear();
    WithinLimit("go perft 7, quit", [&] {
        Feed({kDeepPerft, "go perft 7"});
        EXPECT_FALSE(session->HandleLine("quit"));
    });
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.back(), "info string perft stopped");
}

TEST_F(UciSessionTest, StopEndsASearchOnItsThreadWithALegalMove) {
    Start(/*synchronous=*/false);
    Feed({"position startpos moves d2d4 d7d5", "go depth 8", "isready", "stop"});
    // After `stop` returns the answer is there, exactly once; `isready` was
    // answered while the search ran.
    EXPECT_EQ(BestMoveCount(), 1);
    EXPECT_TRUE(LegalHere(BestMove())) << BestMove();
    EXPECT_NE(std::find(said.begin(), said.end(), "readyok"), said.end());
}

TEST_F(UciSessionTest, PositionAndGoWaitForTheRunningSearch) {
    Start(/*synchronous=*/false);
    Feed({"position startpos", "go depth 2", "position startpos moves e2e4", "go depth 2"});
    session->WaitForSearch();
    EXPECT_EQ(BestMoveCount(), 2);
    EXPECT_TRUE(LegalHere(BestMove())) << BestMove();
}

TEST_F(UciSessionTest, ClosingInTheMiddleOfASearchStopsIt) {
    Start(/*synchronous=*/false);
    Feed({"position startpos", "go depth 8"});
    session.reset();  // stops the search instead of waiting for it
    EXPECT_EQ(BestMoveCount(), 1);
}

// ---- Limits: the clock, nodes, a mate to find ----

// The Depth level by the clock deepens past the default depth, as far as
// the session lets it (here 6); `go depth` with a clock still stops at its
// depth.
TEST_F(UciSessionTest, TheDepthLevelByTheClockDeepensAsFarAsItIsLet) {
    Send({"position startpos moves e2e4", "go wtime 600000 btime 600000"});
    EXPECT_EQ(Field(LastIteration(), "depth"), "6") << LastIteration();
    EXPECT_TRUE(LegalHere(BestMove()));
    Send({"go depth 2 btime 600000 wtime 600000"});
    EXPECT_EQ(Field(LastIteration(), "depth"), "2") << LastIteration();
}

// With no time left the limit is now: the first iteration still finishes
// and gives the move, no other begins. Which side's clock counts is the
// side to move's.
TEST_F(UciSessionTest, ALevelPastItsLimitPlaysItsLastWholeIteration) {
    Send({"setoption name Level value Hard", "position startpos moves e2e4", "go wtime 600000 btime 0"});
    EXPECT_EQ(Field(LastIteration(), "depth"), "1") << LastIteration();
    EXPECT_EQ(BestMove(), Field(LastIteration() + " ", "pv"));
    Send({"position startpos", "go wtime 0 btime 600000"});
    EXPECT_EQ(Field(LastIteration(), "depth"), "1") << LastIteration();
    EXPECT_EQ(BestMove(), Field(LastIteration() + " ", "pv"));
}

// `go nodes` ends once that many are searched, with the move of the last
// iteration that finished within them.
TEST_F(UciSessionTest, GoNodesEndsWithTheLastWholeIteration) {
    Send({"position startpos moves d2d4", "go nodes 3000"});
    const std::string last = LastIteration();
    EXPECT_LT(std::stoull(Field(last, "nodes")), 3000u) << last;
    EXPECT_EQ(BestMove(), Field(last + " ", "pv"));
    ASSERT_GE(said.size(), 2u);
    const std::string& total = said[said.size() - 2];
    EXPECT_GE(std::stoull(Field(total, "nodes")), 3000u) << total;
    EXPECT_LT(std::stoull(Field(total, "nodes")), 3100u) << total;
}

struct MateCase {
    const char* Name;
    const char* Fen;
    const char* Go;
    const char* Score;     // of the last iteration
    const char* MaxDepth;  // it stops once found
};

void PrintTo(const MateCase& c, std::ostream* os) { *os << c.Name; }

class UciMateTest : public UciSessionTest, public ::testing::WithParamInterface<MateCase> {};

TEST_P(UciMateTest, ReportsMatesInMovesAndStopsWhenTheOneAskedForIsFound) {
    const MateCase& c = GetParam();
    Send({std::string("position fen ") + c.Fen, c.Go});
    const std::string last = LastIteration();
    EXPECT_NE(last.find(std::string(" score ") + c.Score + " "), std::string::npos) << last;
    EXPECT_LE(std::stoi(Field(last, "depth")), std::stoi(c.MaxDepth)) << last;
    EXPECT_EQ(BestMove(), Field(last + " ", "pv"));
    EXPECT_TRUE(LegalHere(BestMove()));
}

INSTANTIATE_TEST_SUITE_P(
    Mates, UciMateTest,
    ::testing::Values(
        MateCase{"MateInOne", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "go mate 1", "mate 1", "1"},
        // Two rooks: one cuts the king off, the other mates.
        MateCase{"MateInTwo", "7k/8/8/8/8/8/R7/1R4K1 w - - 0 1", "go mate 2", "mate 2", "3"},
        MateCase{"MateInTwoByTheClock", "7k/8/8/8/8/8/R7/1R4K1 w - - 0 1", "go mate 2 wtime 600000 btime 600000",
                 "mate 2", "3"},
        // The side to move is mated after its only move.
        MateCase{"MatedInOne", "7k/R7/8/8/8/8/8/1R4K1 b - - 0 1", "go depth 3", "mate -1", "3"}),
    [](const ::testing::TestParamInfo<MateCase>& p) { return std::string(p.param.Name); });

// Master: its own search, deeper than the board's depth limit when let,
// ending at a node count with its last whole iteration, finding mates.
TEST_F(UciSessionTest, MasterSearchesBeyondTheLevelsAndKeepsToItsLimits) {
    Start(true, 3, 30);
    Send({"setoption name Level value Master", "setoption name Hash value 4", "position startpos moves e2e4",
          "go depth 10"});
    EXPECT_EQ(Field(LastIteration(), "depth"), "10") << LastIteration();
    EXPECT_TRUE(LegalHere(BestMove()));

    Send({"go nodes 20000"});
    const std::string last = LastIteration();
    EXPECT_EQ(BestMove(), Field(last + " ", "pv"));
    const std::string& total = said[said.size() - 2];
    EXPECT_LT(std::stoull(Field(total, "nodes")), 21000u) << total;

    Send({"position fen 7k/8/8/8/8/8/R7/1R4K1 w - - 0 1", "go mate 2"});
    EXPECT_NE(LastIteration().find(" score mate 2 "), std::string::npos) << LastIteration();
    EXPECT_TRUE(LegalHere(BestMove()));
}

TEST_F(UciSessionTest, MasterOptionsSayWhatIsWrong) {
    EXPECT_EQ(Send({"setoption name Hash value lots"}), Lines{"info string Hash takes a whole number; it is unchanged"});
    EXPECT_EQ(Send({"setoption name Hash value 0", "setoption name Hash value 99999"}), Lines{});
    EXPECT_EQ(Send({"setoption name Master Weights value Tempo=x"}),
              Lines{"info string Master Weights: 'Tempo=x' needs a whole number from -10000 to 10000; the weights "
                    "are unchanged"});
    EXPECT_EQ(Send({"setoption name Master Weights value Tempo=5 MobilityScale=120",
                    "setoption name Master Weights value <empty>"}),
              Lines{});
}

// ---- Options ----

TEST_F(UciSessionTest, StrengthAndOverheadOptionsTakeNumbersInRange) {
    EXPECT_EQ(Send({"setoption name Move Overhead value fast"}),
              Lines{"info string Move Overhead takes a whole number; it is unchanged"});
    EXPECT_EQ(Send({"setoption name UCI_Elo value 1500.5"}),
              Lines{"info string UCI_Elo takes a whole number; it is unchanged"});
    EXPECT_EQ(Send({"setoption name UCI_LimitStrength value yes"}),
              Lines{"info string UCI_LimitStrength takes true or false; it is unchanged"});
    EXPECT_EQ(Send({"setoption name Move Overhead value 99999", "setoption name UCI_Elo value 100"}), Lines{});
}

// With the strength limited, UCI_Elo picks the level: the weakest Elo plays
// the gentlest level (one info line, then the move), Hard's Elo Hard's own
// depth, the strongest Master (which keeps to `go depth`); without the
// limit the Level option holds again.
TEST_F(UciSessionTest, UciEloChoosesTheLevelWhenTheStrengthIsLimited) {
    Send({"setoption name UCI_LimitStrength value true", "setoption name UCI_Elo value 0",
          "position fen 7k/8/8/8/8/8/R7/1R4K1 w - - 0 1", "go depth 5"});
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[0].rfind("info depth " + std::to_string(LevelInfo(Level::Beginner).Depth) + " nodes", 0), 0u)
        << said[0];
    EXPECT_TRUE(LegalHere(BestMove()));
    const int hardElo = MeasuredStrengths()[MeasuredStrengths().size() - 2].Elo;
    ASSERT_EQ(MeasuredStrengths()[MeasuredStrengths().size() - 2].Id, Level::Hard);
    Send({"setoption name UCI_Elo value " + std::to_string(hardElo), "position startpos moves e2e4", "go depth 3"});
    EXPECT_EQ(Field(LastIteration(), "depth"), std::to_string(LevelInfo(Level::Hard).Depth)) << LastIteration();
    Send({"setoption name UCI_Elo value 9999", "go depth 3"});
    EXPECT_EQ(Field(LastIteration(), "depth"), "3") << LastIteration();
    EXPECT_TRUE(LegalHere(BestMove()));
    Send({"setoption name UCI_LimitStrength value false", "go depth 2"});
    EXPECT_EQ(Field(LastIteration(), "depth"), "2") << LastIteration();
}

// ---- Analysis ----

// `go infinite` deepens and keeps its answer until `stop`, even once it can
// go no deeper; `isready` is answered meanwhile.
TEST_F(UciSessionTest, GoInfiniteSearchesUntilStop) {
    Start(/*synchronous=*/false, 3, /*maxSearchDepth=*/4);
    Feed({"position startpos moves e2e4", "go infinite"});
    ASSERT_TRUE(WaitForLine("info depth 4 ")) << "the analysis did not reach its deepest iteration";
    Feed({"isready"});
    ASSERT_TRUE(WaitForLine("readyok"));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(BestMoveCount(), 0);
    Feed({"stop"});
    EXPECT_EQ(BestMoveCount(), 1);
    EXPECT_EQ(BestMove(), Field(LastIteration() + " ", "pv"));
    EXPECT_TRUE(LegalHere(BestMove()));
}

// An analysis has no end of its own: the next position, `ponderhit` after
// `go ponder`, and closing the session each stop it with one answer.
TEST_F(UciSessionTest, AnAnalysisEndsAtTheNextCommandThatNeedsTheEngine) {
    Start(/*synchronous=*/false, 3, /*maxSearchDepth=*/3);
    Feed({"position startpos", "go infinite", "position startpos moves e2e4"});
    EXPECT_EQ(BestMoveCount(), 1);
    EXPECT_EQ(Fen(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    Feed({"go ponder wtime 1000 btime 1000"});
    ASSERT_TRUE(WaitForLine("info depth 3 "));
    EXPECT_EQ(BestMoveCount(), 1);
    Feed({"ponderhit"});
    EXPECT_EQ(BestMoveCount(), 2);
    Feed({"go infinite"});
    session.reset();
    EXPECT_EQ(BestMoveCount(), 3);
}

} // namespace
