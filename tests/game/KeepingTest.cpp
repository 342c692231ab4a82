// What the game keeps between runs: the options file read and written, the
// game in progress written and continued in a new run, finished games
// recorded once, damaged files set aside, faults that cost only the saving,
// and a second copy that keeps nothing.

#include <gtest/gtest.h>

#include "chess/review/GameReview.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "chess/notation/Pgn.h"
#include "game/keeping/GameKeeper.h"
#include "game/keeping/GamesFile.h"
#include "game/keeping/KeptText.h"
#include "game/keeping/OptionsText.h"
#include "game/keeping/SavedGame.h"
#include "game/logic/GameText.h"
#include "tests/chess/BoardFixture.h"
#include "tests/game/GameParts.h"

using namespace zelkor;
using namespace zelkor::game;
using namespace zelkor::testing_support;
namespace fs = std::filesystem;

namespace {

// Reads the whole file as bytes. For a file that cannot be opened the result is empty.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Binary mode: the bytes go out as given, embedded NULs and line ends included.
void WriteAll(const fs::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// ---- The options file ----

TEST(OptionsText, EveryValueOfEveryLineComesBack) {
    // Each line of the file through each of its values, the others at their defaults.
    const TKeptOptions defaults = DefaultKeptOptions();
    // Writes the defaults, then counts the lines that are neither empty nor '#' comments.
    const std::string text = WriteOptionsText(defaults);
    size_t lines = 0;
    for (std::string_view rest = text; !rest.empty();) {
        const size_t end = rest.find('\n');
        const std::string line(rest.substr(0, end));
        // For a last line without a newline, the rest is consumed whole.
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (line.empty() || line[0] == '#') continue;
        ++lines;
    }
    EXPECT_EQ(lines, 18u) << text;  // the options list's lines but "Return", and three kept beside them
    EXPECT_NE(text.find("\nCoach = Off\n"), std::string::npos) << "the coach is off at first";
    int variants = 0;
    for (int army = 1; army <= 2; ++army)
        for (int difficulty = 1; difficulty <= 7; ++difficulty)
            for (int depth : {0, 1, 10}) {
                TKeptOptions k = defaults;
                k.Options.ArmyChoice = army;
                k.Options.Difficulty = difficulty;
                // A depth is kept only with difficulty 1, and then it is at least 1. Every other
                // difficulty has 0, matching the reader's rule that a fixed depth goes with "Fixed
                // Depth" alone.
                k.Options.DepthChoice = difficulty == 1 ? std::max(1, depth) : 0;
                k.Options.Location = 1 + (variants % 2);
                k.Options.ClassicBoard = ClassicStyle(1 + variants % 3);
                // The remembered style follows the shown one. While the board is hidden, it keeps
                // its default.
                if (k.Options.ClassicBoard != ClassicStyle::Hidden) k.Options.LastClassicStyle = k.Options.ClassicBoard;
                k.Options.MusicOn = OnOff(1 + variants % 2);
                k.Options.SoundOn = OnOff(1 + (variants / 2) % 2);
                k.Options.BottomSide = 1 + (variants / 3) % 2;
                k.Options.EnginePriority = 1 + variants % 5;
                // Cycles through the first five entries of kThinkingLimits.
                k.Options.ThinkingLimit = kThinkingLimits[size_t(variants % 5)];
                k.Options.FullRules = OnOff(1 + (variants / 4) % 2);
                k.Options.ShowLastMove = OnOff(1 + (variants / 5) % 2);
                k.Options.ShowCheck = OnOff(1 + (variants / 6) % 2);
                k.Options.ShowLegalMoves = OnOff(1 + (variants / 7) % 2);
                k.Options.KeepGames = OnOff(1 + (variants / 8) % 2);
                k.Options.Coach = OnOff(1 + (variants / 9) % 2);
                k.FullScreen = variants % 3 == 0;
                TKeptOptions back;
                std::string why;
                // The round trip must give back exactly the same options.
                ASSERT_TRUE(ReadOptionsText(WriteOptionsText(k), back, why)) << why;
                EXPECT_EQ(back, k) << WriteOptionsText(k);
                ++variants;
            }
}

// Each case pairs an options text with checks. A line whose key or value cannot be read is
// skipped, and the rest of the file still applies. In the first case, "Loud" is refused, so music
// stays at its default, On.
TEST(OptionsText, ALineItCannotTakeLeavesThatSettingAloneAtItsDefault) {
    const TKeptOptions defaults = DefaultKeptOptions();
    struct Case {
        const char* Text;
        void (*Expect)(const TKeptOptions&);
    };
    const Case cases[] = {
        {"Difficulty = Hard\nMusic = Loud\n", [](const TKeptOptions& k) {
             EXPECT_EQ(k.Options.Difficulty, 4);
             EXPECT_EQ(k.Options.MusicOn, OnOff::On);
         }},
        {"Coach = Yes\nSpeech = On\nLocation = Town\n", [](const TKeptOptions& k) { EXPECT_EQ(k.Options.Location, 2); }},
        {"[Zelkor Chess]\n  difficulty=master  \r\n; a note\nDepth = 11\n", [](const TKeptOptions& k) {
             EXPECT_EQ(k.Options.Difficulty, 7);
             EXPECT_EQ(k.Options.DepthChoice, 0);
         }},
        // A fixed depth goes with "Fixed Depth" alone, as the list sets them.
        {"Difficulty = Fixed Depth\n", [](const TKeptOptions& k) { EXPECT_EQ(k.Options.DepthChoice, 1); }},
        {"Difficulty = Medium\nDepth = 7\n", [](const TKeptOptions& k) { EXPECT_EQ(k.Options.DepthChoice, 0); }},
        {"Full Screen = No\nKeep Games = No\n", [](const TKeptOptions& k) {
             EXPECT_FALSE(k.FullScreen);
             EXPECT_EQ(k.Options.KeepGames, OnOff::Off);
         }},
        {"coach = on\n", [](const TKeptOptions& k) { EXPECT_EQ(k.Options.Coach, OnOff::On); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        TKeptOptions read;
        std::string why;
        // ignored is passed only so the reader has a list to fill; its contents are not checked.
        std::vector<std::string> ignored;
        ASSERT_TRUE(ReadOptionsText(c.Text, read, why, &ignored)) << why;
        c.Expect(read);
        // Everything the case does not name is as first set.
        TKeptOptions rest = read;
        rest.Options.Difficulty = defaults.Options.Difficulty;
        rest.Options.DepthChoice = defaults.Options.DepthChoice;
        rest.Options.Location = defaults.Options.Location;
        rest.Options.KeepGames = defaults.Options.KeepGames;
        rest.Options.Coach = defaults.Options.Coach;
        rest.FullScreen = defaults.FullScreen;
        EXPECT_EQ(rest, defaults);
    }
}

// Covers an empty text, blank lines, no '=', no key, an unknown key and XML. read starts at
// Difficulty 7, and after the refusal it must hold the defaults, not the earlier value.
TEST(OptionsText, TextThatIsNotAnOptionsFileIsRefusedWithTheDefaults) {
    for (const char* text : {"", "\n\n", "hello world\n", "Difficulty Medium\n", "= Medium\n", "Colour = Blue\n",
                             "<options><difficulty>3</difficulty></options>"}) {
        SCOPED_TRACE(text);
        TKeptOptions read = DefaultKeptOptions();
        read.Options.Difficulty = 7;
        std::string why;
        EXPECT_FALSE(ReadOptionsText(text, read, why));
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(read, DefaultKeptOptions());
    }
}

// The refused strings cover a NUL, a byte never used in UTF-8, and byte sequences that are cut
// short or not allowed.
TEST(KeptText, OnlyUtf8WithoutNulIsText) {
    EXPECT_TRUE(IsKeptText("Difficulty = Medium\n"));
    EXPECT_TRUE(IsKeptText("Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"));
    for (std::string_view bad : {std::string_view("a\0b", 3), std::string_view("\xff"), std::string_view("\xc3"),
                                 std::string_view("\xc0\xaf"), std::string_view("\xed\xa0\x80"), std::string_view("\xe2\x82")})
        EXPECT_FALSE(IsKeptText(bad)) << testing::PrintToString(std::string(bad));
}

// ---- Finished games ----

const char* const kGameA = "[Event \"Zelkor Chess game\"]\n[White \"Player\"]\n[Black \"Zelkor Chess (Medium)\"]\n"
                           "[Result \"1-0\"]\n\n1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0\n\n";
const char* const kGameB = "[Event \"Zelkor Chess game\"]\n[White \"Zelkor Chess (Medium)\"]\n[Black \"Player\"]\n"
                           "[Result \"1-0\"]\n\n1. f3 e5 2. g4 Qh4# 1-0\n\n";

// CompleteGamesLength gives the byte length of the longest prefix made only of whole games.
// Anything from a game cut short onward is excluded.
TEST(GamesFile, TheCompleteGamesEndWhereAGameCutShortBegins) {
    const std::string two = std::string(kGameA) + kGameB;
    const size_t a = std::string(kGameA).size();
    struct Case {
        std::string Text;
        size_t Complete;
    };
    const Case cases[] = {
        {"", 0},
        {two, two.size()},
        {two + "\n", two.size() + 1},
        {std::string(kGameA) + std::string(kGameB).substr(0, 30), a},                 // cut in the tags
        {std::string(kGameA) + std::string(kGameB).substr(0, 110), a},                // cut after the tags' blank line
        {std::string(kGameA) + std::string(kGameB).substr(0, std::string(kGameB).size() - 6), a},  // cut in the moves
        {std::string(kGameA) + "garbage", a},
        {"not a game at all", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(CompleteGamesLength(c.Text), c.Complete) << c.Text;
}

// The list includes a game with no Zelkor side, a drawn Master game and an unfinished "*" game.
// Only the first is skipped; the "*" game counts as neither win, draw nor loss.
TEST(GamesFile, TheRecordCountsEachLevelFromThePlayersSideAndSkipsWhatItCannotRead) {
    TGamesTally tally;
    tally.AddGames(std::string(kGameA) + kGameB + kGameB +
                   "[Event \"x\"]\n[White \"Someone\"]\n[Black \"Else\"]\n[Result \"1-0\"]\n\n1-0\n\n"
                   "[Event \"x\"]\n[White \"Player\"]\n[Black \"Zelkor Chess (Master)\"]\n[Result \"1/2-1/2\"]\n\n1/2-1/2\n\n"
                   "[Event \"x\"]\n[White \"Player\"]\n[Black \"Zelkor Chess (Master)\"]\n[Result \"*\"]\n\n*\n\n");
    // Order: {won, drawn, lost}, from the player's side. Game A, with the player as White and
    // result 1-0, is a win; the two copies of B, with the player as Black, are losses.
    EXPECT_EQ(tally.Against("Medium"), (TLevelRecord{1, 0, 2}));
    EXPECT_EQ(tally.Against("Master"), (TLevelRecord{0, 1, 0}));
    EXPECT_EQ(tally.Against("Hard"), (TLevelRecord{}));
    EXPECT_EQ(RecordLine("Medium", {3, 1, 5}), "Against Medium: 3 won, 1 drawn, 5 lost");
}

// ---- The game in progress ----

class SavedGameTest : public ::testing::Test, protected TGameParts {
protected:
    // Every SavedGameTest runs the engine at depth 1 on the game screen, with the flow attached to
    // board events.
    void SetUp() override {
        s.Record.EngineDepth = 1;
        s.Screen = ScreenMode::Game;
        s.Window = OpenWindow::NoWindow;
        flow.AttachBoardEvents();
    }
    void TearDown() override { board.StopThinking(); }
};

TEST_F(SavedGameTest, AGameWithEveryKindOfStateComesBackWholeInANewRun) {
    // From a pasted position with castling rights on one side, an en passant
    // capture and a promotion, under the full rules, with clocks running.
    TPgnGame start;
    std::string why;
    // Black to move, castling rights KQk, en passant square e3, half-move clock 0, move 20.
    ASSERT_TRUE(ReadFenOrPgn("r3k2r/pPp5/8/8/3pP3/8/8/R3K2R b KQk e3 0 20", start, why)) << why;
    s.Record.PromotionLetter = 'N';  // the player's choice when White promotes
    NewGameWithoutEngine();
    s.Options.FullRules = OnOff::On;
    s.Options.Difficulty = 3;
    ASSERT_TRUE(flow.PlayOnFrom(start));
    board.SetComputerPlaysWhite(false);
    board.SetComputerPlaysBlack(false);
    // En passant capture d4xe3, White's long castling, Black's short castling, then b7xa8 with
    // promotion. The letter set above makes it a knight.
    for (std::string_view move : {"d4e3", "e1c1", "e8g8", "b7a8"}) {
        ASSERT_TRUE(Play(board, move)) << move;
        // One turn-clock entry per move. The values are built from the take-back count so that
        // each entry differs.
        s.TurnClocks.push_back({board.TakeBackCount(), int(board.TakeBackCount()) * 3, 7});
    }
    s.Record.WhiteSeconds = 75;
    s.Record.BlackSeconds = 3700;
    s.Options.ArmyChoice = 2;
    const std::string text = WriteSavedGame(board, s, "2026.12.17");

    TSavedGame saved;
    ASSERT_TRUE(ReadSavedGame(text, saved, why)) << why << "\n" << text;
    EXPECT_FALSE(saved.Ended());
    // With army choice 2 the player is Black, as read back here.
    EXPECT_EQ(saved.Player, Side::Black);
    EXPECT_EQ(saved.Difficulty, 3);
    EXPECT_EQ(saved.FullRules, OnOff::On);
    EXPECT_EQ(saved.WhiteSeconds, 75);
    EXPECT_EQ(saved.BlackSeconds, 3700);
    EXPECT_EQ(saved.TurnClocks.size(), 5u);  // the pasted start's turn and the four after it

    // A fresh TGameParts stands for the next run. The options the saved game does not carry are
    // set before ResumeGame.
    TGameParts next;
    next.s.Options.ArmyChoice = 2;
    next.s.Options.FullRules = saved.FullRules;
    next.flow.AttachBoardEvents();
    next.flow.ResumeGame(saved.Game, saved.TurnClocks, saved.WhiteSeconds, saved.BlackSeconds);
    EXPECT_EQ(next.board.State(), board.State());
    EXPECT_EQ(next.board.Position(), board.Position());
    EXPECT_EQ(next.s.Record.WhiteSeconds, 75);
    EXPECT_EQ(next.s.State, GameState::YourMove);  // Black, the player, is to move
    EXPECT_TRUE(next.flow.GameInProgress());
    // Every square of the scene's record must match the board's piece.
    for (int i = 1; i <= 64; ++i)
        EXPECT_EQ(next.s.Record.At(i), PieceCodeOfLetter(next.board.PieceAt(static_cast<Square>(i))));
    // Every move can be taken back, to the pasted start.
    EXPECT_EQ(next.board.TakeBackCount(), 4);
    ASSERT_TRUE(next.board.TakeBack(4));
    // Taking back four plies returns to the pasted placement.
    EXPECT_EQ(next.board.Position(), start.Start.Placement);
}

TEST_F(SavedGameTest, RepetitionsAndTheFiftyMoveCountBeforeTheRestartCountAfterIt) {
    // Under the full rules: the start position twice, then the position
    // after 1. Nf3 Nf6 2. Ng1 twice; one more knight move repeats the
    // start a third time, in the next run.
    NewGameWithoutEngine();
    s.Options.FullRules = OnOff::On;
    board.SetFullRules(true);
    for (std::string_view move : {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1"}) ASSERT_TRUE(Play(board, move)) << move;
    ASSERT_NE(s.State, GameState::GameOver);
    TSavedGame saved;
    std::string why;
    ASSERT_TRUE(ReadSavedGame(WriteSavedGame(board, s, "2026.12.17"), saved, why)) << why;
    ASSERT_EQ(saved.FullRules, OnOff::On);

    TGameParts next;
    next.s.Options.FullRules = saved.FullRules;
    next.s.Screen = ScreenMode::Game;
    next.flow.AttachBoardEvents();
    next.flow.ResumeGame(saved.Game, saved.TurnClocks, saved.WhiteSeconds, saved.BlackSeconds);
    EXPECT_TRUE(next.board.FullRules());
    // Seven knight moves, with no capture and no pawn move, leave the half-move clock at 7.
    EXPECT_EQ(next.board.HalfMoveClock(), 7);
    next.board.SetComputerPlaysBlack(false);
    // f6g8 brings back the start position for the third time: at ply 0, at ply 4 and now at ply 8.
    // The draw therefore counts the positions played before the restart.
    ASSERT_TRUE(Play(next.board, "f6g8"));
    EXPECT_EQ(next.s.State, GameState::GameOver);
    EXPECT_EQ(ResultText(next.s), "Drawn by threefold repetition");
}

TEST_F(SavedGameTest, WhatIsNotASavedGameIsRefused) {
    NewGameWithoutEngine();
    ASSERT_TRUE(Play(board, "e2e4"));
    const std::string good = WriteSavedGame(board, s, "2026.12.17");
    std::string why;
    TSavedGame saved;
    ASSERT_TRUE(ReadSavedGame(good, saved, why)) << why;
    // Returns a copy of the good text with the first occurrence of from replaced, and fails the
    // test if from is missing.
    auto replaced = [&](std::string_view from, std::string_view to) {
        std::string text = good;
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    // The bad texts are: empty, no game at all, half a game with a bad move, no player tag,
    // difficulty 9, unreadable clocks, a bad full-rules value, and an illegal first move.
    for (const std::string& bad : {std::string(), std::string("hello"), good.substr(0, good.size() / 2) + "e5xd4",
                                   replaced("[ZelkorPlayer \"White\"]", ""), replaced("ZelkorDifficulty \"2\"", "ZelkorDifficulty \"9\""),
                                   replaced("ZelkorClocks \"0 0\"", "ZelkorClocks \"-5 x\""),
                                   replaced("ZelkorFullRules \"No\"", "ZelkorFullRules \"Maybe\""), replaced("1. e4", "1. e5")}) {
        TSavedGame out;
        // The value 6 marks out as untouched. ReadSavedGame must leave it alone when it refuses a
        // text.
        out.Difficulty = 6;
        EXPECT_FALSE(ReadSavedGame(bad, out, why)) << bad;
        EXPECT_EQ(out.Difficulty, 6) << "changed on failure";
    }
}

// ---- The keeper ----

class KeeperTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A random suffix keeps parallel runs out of each other's folders.
        root = fs::temp_directory_path() / ("zelkor-keeping-" + std::to_string(std::random_device{}()));
        folders = TUserFolders{root / "config" / "zelkor-chess", root / "data" / "zelkor-chess"};
    }
    void TearDown() override {
        std::error_code ec;
        // Permissions are restored first, so remove_all can always enter the data folder. Errors
        // are collected in ec, not thrown.
        fs::permissions(root / "data" / "zelkor-chess", fs::perms::owner_all, ec);
        fs::remove_all(root, ec);
    }

    // One run of the game: its parts and keeper, opened on the folders.
    struct TRun : TGameParts {
        explicit TRun(const TUserFolders& folders, KeptFileFault fault = {}) {
            keeper.Fault = std::move(fault);
            keeper.OnProblem = [this](const std::string& problem) { problems.push_back(problem); };
            flow.AttachBoardEvents();
            keeper.Open(folders);
            keeper.ResumeKeptGame();
        }
        ~TRun() { keeper.Finish(); }
        // Flush after Tick, so everything the tick queued is on disk before the test reads files.
        void Tick() {
            keeper.Tick();
            keeper.Flush();
        }
        // "play game" from the title, as the windows do it.
        void PlayGame() {
            s.Screen = ScreenMode::Game;
            s.Window = OpenWindow::NoWindow;
            if (flow.GameInProgress()) flow.ContinueGame();
            else flow.ResetGame();
            board.SetComputerPlaysBlack(false);
            board.SetComputerPlaysWhite(false);
            Tick();
        }
        void Moves(std::initializer_list<std::string_view> moves) {
            for (std::string_view move : moves) {
                ASSERT_TRUE(Play(board, move)) << move;
                // As if the glide had ended and the game had begun, so each tick sees a played
                // position.
                s.Move.Animating = false;
                s.GameBegun = true;
                Tick();
            }
        }
        TGameKeeper keeper{s, flow, board};
        std::vector<std::string> problems;
    };

    fs::path root;
    TUserFolders folders;
};

// A first run has the defaults with full screen on. The changes it makes are written at a tick,
// and the next run reads them back. The next run's engine depth follows from the stored Master
// difficulty.
TEST_F(KeeperTest, AFirstStartHasTheDefaultsAndTheOptionsComeBackAtTheNext) {
    {
        TRun run(folders);
        EXPECT_TRUE(run.keeper.Keeping());
        EXPECT_EQ(run.s.Options, DefaultKeptOptions().Options);
        EXPECT_TRUE(run.keeper.FullScreen());
        run.s.Options.Difficulty = 7;
        run.s.Options.Location = 2;
        run.keeper.SetFullScreen(false);
        run.Tick();
        EXPECT_NE(ReadAll(folders.Config / "options.ini").find("Difficulty = Master"), std::string::npos);
    }
    TRun next(folders);
    EXPECT_EQ(next.s.Options.Difficulty, 7);
    EXPECT_EQ(next.s.Options.Location, 2);
    EXPECT_EQ(next.s.Record.EngineDepth, LevelInfo(Level::Master).Depth);
    EXPECT_FALSE(next.keeper.FullScreen());
    EXPECT_TRUE(next.problems.empty());
}

TEST_F(KeeperTest, AGameLeftInProgressIsContinuedInTheNextRunAndNotBefore) {
    {
        TRun run(folders);
        run.PlayGame();
        run.Moves({"e2e4", "e7e5", "g1f3"});
        run.s.Record.WhiteSeconds = 42;
    }  // the window closed
    TRun next(folders);
    // The next run opens on the menu, with the game already loaded but not yet shown. Playing
    // continues it with a notice, and the ply count is unchanged.
    EXPECT_EQ(next.s.Screen, ScreenMode::Menu);
    EXPECT_TRUE(next.flow.GameInProgress());
    EXPECT_EQ(next.board.TakeBackCount(), 3);
    EXPECT_EQ(next.s.Record.WhiteSeconds, 42);
    next.PlayGame();
    EXPECT_EQ(next.s.Notice, "Game continued");
    EXPECT_EQ(next.board.TakeBackCount(), 3);
}

TEST_F(KeeperTest, AFinishedGameIsRecordedOnceWhenLeftAndAnAbandonedOneAsUnfinished) {
    {
        TRun run(folders);
        run.PlayGame();
        run.Moves({"f2f3", "e7e5", "g2g4"});
        ASSERT_TRUE(Play(run.board, "d8h4"));  // mate
        run.Tick();
        EXPECT_EQ(run.s.State, GameState::GameOver);
        // The record line appears once the game is over. This is a loss at the default difficulty,
        // Easy.
        EXPECT_EQ(run.s.RecordText, "Against Easy: 0 won, 0 drawn, 1 lost");
        // Taken back, then ended again: recorded once, as it finally stood.
        ASSERT_TRUE(run.flow.TakeBack());
        run.Tick();
        // After the take-back the game is no longer over, so no record line shows.
        EXPECT_TRUE(run.s.RecordText.empty());
        ASSERT_TRUE(Play(run.board, "g2g4"));
        ASSERT_TRUE(Play(run.board, "d8h4"));
        run.Tick();
        EXPECT_EQ(run.s.State, GameState::GameOver);
        // Leaving for the menu is what writes the finished game.
        run.s.Screen = ScreenMode::Menu;  // Menu
        run.Tick();
        run.PlayGame();  // a new game: the finished one is not recorded again
        run.Moves({"e2e4"});
        // A game abandoned after one move is recorded with the result "*".
        run.flow.ResetGame();  // "0", confirmed: abandoned
        run.Tick();
    }
    const std::string games = ReadAll(folders.Data / "games.pgn");
    TGamesTally tally;
    tally.AddGames(games);
    EXPECT_EQ(tally.Against("Easy"), (TLevelRecord{0, 0, 1})) << games;
    // The mate is found once; no second "Qh4#" follows it.
    const size_t mate = games.find("2. g4 Qh4# 0-1");
    EXPECT_NE(mate, std::string::npos) << games;
    EXPECT_EQ(games.find("Qh4#", mate + 10), std::string::npos) << "recorded twice:\n" << games;
    EXPECT_NE(games.find("1. e4 *"), std::string::npos) << games;
    EXPECT_EQ(CompleteGamesLength(games), games.size());
    // With no game in progress, the saved-game file is gone.
    EXPECT_FALSE(fs::exists(folders.Data / "game.pgn"));
    // The next run counts them.
    TRun next(folders);
    next.PlayGame();
    next.Moves({"f2f3", "e7e5", "g2g4"});
    ASSERT_TRUE(Play(next.board, "d8h4"));
    next.Tick();
    // The next run reads games.pgn, so the new loss makes two.
    EXPECT_EQ(next.s.RecordText, "Against Easy: 0 won, 0 drawn, 2 lost");
}

TEST_F(KeeperTest, AFinishedGameIsRecordedWithItsReviewWhenOneWasMade) {
    {
        TRun run(folders);
        run.PlayGame();
        run.Moves({"f2f3", "e7e5", "g2g4"});
        ASSERT_TRUE(Play(run.board, "d8h4"));  // mate
        run.Tick();
        // The review of this game, as the review screen leaves it.
        const TPgnGame game = GameOnBoard(run.board, run.s, "2026.12.17");
        const auto review = review::ReviewGame(game.Start, game.Moves, {20'000, 2});
        ASSERT_TRUE(review);
        run.s.Review.Review = std::make_shared<const review::TGameReview>(*review);
        run.s.Review.Game = game;
        run.s.Screen = ScreenMode::Menu;
        run.Tick();
    }
    const std::string games = ReadAll(folders.Data / "games.pgn");
    // The analysis goes into the recorded game: accuracy tags, eval comments, and $4 after g4,
    // which is the PGN mark for a very poor move.
    EXPECT_NE(games.find("[WhiteAccuracy \""), std::string::npos) << games;
    EXPECT_NE(games.find("{[%eval "), std::string::npos) << games;
    EXPECT_NE(games.find("g4 $4"), std::string::npos) << games;
    EXPECT_EQ(CompleteGamesLength(games), games.size());
    TGamesTally tally;
    tally.AddGames(games);
    EXPECT_EQ(tally.Against("Easy"), (TLevelRecord{0, 0, 1})) << games;
}

TEST_F(KeeperTest, AGameThatEndedInARunThatDiedIsRecordedAtTheNextStartNotContinued) {
    {
        TRun run(folders);
        run.PlayGame();
        run.Moves({"f2f3", "e7e5", "g2g4"});
        ASSERT_TRUE(Play(run.board, "d8h4"));
        run.Tick();
        // The run dies here: the saved game holds the end, nothing is recorded.
        fs::copy_file(folders.Data / "game.pgn", root / "ended.pgn");
    }
    fs::remove(folders.Data / "games.pgn");
    fs::copy_file(root / "ended.pgn", folders.Data / "game.pgn");
    // The file is restored after the first start, so the second start sees the same ended game
    // again. The final tally shows one loss, so the game is recorded only once.
    for (int start = 0; start < 2; ++start) {  // a second start does not record it again
        TRun next(folders);
        next.keeper.Flush();
        EXPECT_FALSE(next.flow.GameInProgress());
        EXPECT_FALSE(fs::exists(folders.Data / "game.pgn"));
        if (start == 0) fs::copy_file(root / "ended.pgn", folders.Data / "game.pgn");
    }
    TGamesTally tally;
    tally.AddGames(ReadAll(folders.Data / "games.pgn"));
    EXPECT_EQ(tally.Against("Easy"), (TLevelRecord{0, 0, 1}));
}

TEST_F(KeeperTest, ADamagedFileIsSetAsideAndTheGameStartsWithTheDefaults) {
    struct Case {
        const char* Name;
        std::string File;
        std::function<void(const fs::path&)> Make;
    };
    const Case cases[] = {
        {"a NUL byte", "options.ini", [](const fs::path& p) { WriteAll(p, std::string("Difficulty = Hard\n\0\n", 21)); }},
        {"not UTF-8", "options.ini", [](const fs::path& p) { WriteAll(p, "Difficulty = H\xe4rd\n"); }},
        {"not ours", "options.ini", [](const fs::path& p) { WriteAll(p, "<?xml version=\"1.0\"?><options/>"); }},
        {"truncated to nothing", "options.ini", [](const fs::path& p) { WriteAll(p, ""); }},
        {"larger than 1 MB", "options.ini", [](const fs::path& p) { WriteAll(p, "Difficulty = Hard\n" + std::string(1 << 20, '#')); }},
        {"a folder", "options.ini", [](const fs::path& p) { fs::create_directories(p / "inside"); }},
        {"a game cut short", "game.pgn", [](const fs::path& p) { WriteAll(p, "[Event \"Zelkor Chess game\"]\n[ZelkorPlayer \"Wh"); }},
        {"a game not ours", "game.pgn", [](const fs::path& p) { WriteAll(p, "[Event \"x\"]\n\n1. e4 e5 *\n"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove_all(root);
        fs::create_directories(folders.Config);
        fs::create_directories(folders.Data);
        // options.ini lives in the config folder; game.pgn lives in the data folder.
        const fs::path path = (c.File == "options.ini" ? folders.Config : folders.Data) / c.File;
        c.Make(path);
        const bool folder = fs::is_directory(path);
        // The content before the start is kept, to compare with the file set aside.
        const std::string before = folder ? std::string() : ReadAll(path);
        {
            TRun run(folders);
            EXPECT_EQ(run.s.Options, DefaultKeptOptions().Options);
            EXPECT_FALSE(run.flow.GameInProgress());
            ASSERT_FALSE(run.problems.empty());
            EXPECT_NE(run.problems.front().find("set aside"), std::string::npos) << run.problems.front();
            // Said on the status bar of the game screen, whole.
            run.PlayGame();
            // The notice names the file it was set aside as: the original name, ".bad-", then the
            // date part from TodayForFileName.
            EXPECT_NE(run.s.Notice.find("set aside as " + c.File + ".bad-"), std::string::npos) << run.s.Notice;
        }
        const fs::path aside = path.parent_path() / (c.File + ".bad-" + TodayForFileName());
        ASSERT_TRUE(fs::exists(aside));
        // The file is moved aside whole: a folder together with its contents, or a file with the
        // same bytes.
        if (folder) EXPECT_TRUE(fs::is_directory(aside / "inside"));
        else EXPECT_EQ(ReadAll(aside), before);
    }
}

// games.pgn holds game A whole plus the first 100 bytes of game B. The start trims the file back
// to A and moves the cut-off bytes aside. Later additions keep the file made of whole games only.
TEST_F(KeeperTest, AnAdditionCutShortIsSetAsideAndTheCompleteGamesKept) {
    fs::create_directories(folders.Data);
    const std::string cut = std::string(kGameB).substr(0, 100);
    WriteAll(folders.Data / "games.pgn", std::string(kGameA) + cut);
    {
        TRun run(folders);
        run.keeper.Flush();
        EXPECT_EQ(ReadAll(folders.Data / "games.pgn"), kGameA);
        EXPECT_EQ(ReadAll(folders.Data / ("games.pgn.bad-" + TodayForFileName())), cut);
        run.PlayGame();
        run.Moves({"e2e4"});
        run.flow.ResetGame();
        run.Tick();
    }
    EXPECT_EQ(CompleteGamesLength(ReadAll(folders.Data / "games.pgn")), ReadAll(folders.Data / "games.pgn").size());
}

TEST_F(KeeperTest, AFolderThatCannotBeWrittenCostsOnlyTheSavingSaidOnce) {
    // A fault at the first step of every write: a full disk, a read-only folder.
    TRun run(folders, [](KeptFileStep) { return false; });
    run.PlayGame();
    run.Moves({"e2e4", "e7e5"});
    run.s.Options.Difficulty = 4;
    run.Tick();
    // The first failed write is reported in the notice.
    EXPECT_NE(run.s.Notice.find("Not saved"), std::string::npos) << run.s.Notice;
    const size_t said = run.problems.size();
    run.Moves({"g1f3"});
    // The notice is cleared, so a repeated report would show.
    run.s.NoticeTicks = 0;
    run.s.Notice.clear();
    run.Moves({"b8c6"});
    EXPECT_TRUE(run.s.Notice.empty()) << "said again: " << run.s.Notice;
    EXPECT_EQ(run.problems.size(), said);
    EXPECT_FALSE(fs::exists(folders.Data / "game.pgn"));
    // Four plies: failed saving does not stop play.
    EXPECT_EQ(run.board.TakeBackCount(), 4);  // the game goes on
}

// For each step: a first run saves a one-ply game. The second run's write of the two-ply game
// fails at that step, and then every write fails, as if the run had died. The next start must find
// no problems, a game in progress, and no leftover ".new" files.
TEST_F(KeeperTest, AWriteStoppedAtAnyStepLeavesTheOldGameOrTheNewOneAndTheNextStartClean) {
    for (KeptFileStep stop : {KeptFileStep::Opened, KeptFileStep::HalfWritten, KeptFileStep::Written,
                              KeptFileStep::Flushed, KeptFileStep::Renamed}) {
        SCOPED_TRACE(int(stop));
        fs::remove_all(root);
        {
            TRun run(folders);
            run.PlayGame();
            run.Moves({"e2e4"});
        }
        // The fault fires only at the chosen step, and only while armed.
        bool armed = true;
        {
            TRun run(folders, [&](KeptFileStep step) { return !(armed && step == stop); });
            run.PlayGame();
            run.Moves({"e7e5"});  // this write stops at `stop`
            armed = false;
            // Every later write fails, including the one in Finish.
            run.keeper.Fault = [](KeptFileStep) { return false; };  // and the run dies: nothing more is written
        }
        TRun next(folders);
        EXPECT_TRUE(next.problems.empty()) << next.problems.front();
        EXPECT_TRUE(next.flow.GameInProgress());
        const int plies = next.board.TakeBackCount();
        // Only a write stopped after the rename has put the two-ply game in place.
        EXPECT_TRUE(plies == 1 || (stop == KeptFileStep::Renamed && plies == 2)) << plies;
        for (const auto& entry : fs::directory_iterator(folders.Data))
            EXPECT_EQ(entry.path().filename().string().find(".new"), std::string::npos) << entry.path();
    }
}

#ifndef _WIN32
TEST_F(KeeperTest, ARunKilledOutrightAtAnyMomentLeavesWholeFilesAndTheNextStartClean) {
    // A fixed seed gives the same kill delays on every run.
    std::mt19937 random(7);
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        fs::remove_all(root);
        // The pipe lets the child signal that it has finished one full round.
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child loops forever; only SIGKILL ends it.
        if (child == 0) {
            // A run that plays, takes back and starts new games as fast as it can.
            close(ready[0]);
            TRun run(folders);
            run.PlayGame();
            bool told = false;
            for (;;) {
                run.Moves({"e2e4", "e7e5", "g1f3"});
                run.flow.TakeBack();
                run.Tick();
                run.flow.ResetGame();  // the game abandoned: added to games.pgn
                run.Tick();
                if (!told) {
                    const char c = 1;
                    // One byte, sent once after the first round, so games.pgn already holds an
                    // abandoned game when the kill comes.
                    told = write(ready[1], &c, 1) == 1;
                }
            }
        }
        close(ready[1]);
        char c = 0;
        ASSERT_EQ(read(ready[0], &c, 1), 1);
        close(ready[0]);
        // A delay of 0 to 39,999 µs, then SIGKILL: the child gets no chance to run Finish or clean
        // up.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 40000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);

        TRun next(folders);
        next.keeper.Flush();
        for (const std::string& problem : next.problems)  // at most a cut-short game set aside
            EXPECT_NE(problem.find("A game cut short in games.pgn was set aside"), std::string::npos) << problem;
        const std::string games = ReadAll(folders.Data / "games.pgn");
        // At least one abandoned game was written before the signal.
        EXPECT_GT(games.size(), 0u);
        EXPECT_EQ(CompleteGamesLength(games), games.size());
        if (fs::exists(folders.Data / "game.pgn")) {
            TSavedGame saved;
            std::string why;
            EXPECT_TRUE(ReadSavedGame(ReadAll(folders.Data / "game.pgn"), saved, why)) << why;
        }
        // No temporary ".new-" file may be left in either folder.
        for (const fs::path& folder : {folders.Config, folders.Data})
            for (const auto& entry : fs::directory_iterator(folder))
                EXPECT_EQ(entry.path().filename().string().find(".new-"), std::string::npos) << entry.path();
    }
}
#endif

// While the first copy holds the folders, the second reads the options but neither resumes the
// game nor writes anything. Its move and its option change are lost, so game.pgn and Location =
// Town stay as the first copy left them.
TEST_F(KeeperTest, ASecondCopyReadsTheOptionsSaysSoAndKeepsNothing) {
    {
        TRun run(folders);
        run.s.Options.Location = 2;
        run.PlayGame();
        run.Moves({"e2e4"});
    }
    TRun first(folders);
    ASSERT_TRUE(first.keeper.Keeping());
    const std::string game = ReadAll(folders.Data / "game.pgn");
    {
        TRun second(folders);
        EXPECT_FALSE(second.keeper.Keeping());
        EXPECT_EQ(second.s.Options.Location, 2);
        EXPECT_FALSE(second.flow.GameInProgress());
        second.PlayGame();
        EXPECT_NE(second.s.Notice.find("Another Zelkor Chess keeps the game in progress"), std::string::npos);
        second.Moves({"d2d4"});
        second.s.Options.Location = 1;
        second.Tick();
    }
    EXPECT_EQ(ReadAll(folders.Data / "game.pgn"), game);
    EXPECT_NE(ReadAll(folders.Config / "options.ini").find("Location = Town"), std::string::npos);
}

// Once Keep Games is off, the next tick removes the saved game, and the abandoned game is not
// added to games.pgn. The options are still written, with "Keep Games = No".
TEST_F(KeeperTest, WithKeepGamesOffOnlyTheOptionsAreWritten) {
    {
        TRun run(folders);
        run.PlayGame();
        run.Moves({"e2e4"});
        ASSERT_TRUE(fs::exists(folders.Data / "game.pgn"));
        run.s.Options.KeepGames = OnOff::Off;
        run.Moves({"e7e5"});
        EXPECT_FALSE(fs::exists(folders.Data / "game.pgn"));
        run.flow.ResetGame();
        run.Tick();
    }
    EXPECT_FALSE(fs::exists(folders.Data / "game.pgn"));
    EXPECT_FALSE(fs::exists(folders.Data / "games.pgn"));
    EXPECT_NE(ReadAll(folders.Config / "options.ini").find("Keep Games = No"), std::string::npos);
}

} // namespace
