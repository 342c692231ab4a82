// The coach in the game, driven without a window: with "Coach" on, the
// computer's reply waits for the check of the player's move; a blunder is
// announced and the player takes it back or plays on. Master's own check
// judges the moves where the test is about its verdict; elsewhere a check
// of the test's own answers, at once or when told.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "game/logic/Coach.h"
#include "game/logic/Input.h"
#include "platform/Application.h"
#include "tests/chess/BoardFixture.h"
#include "tests/game/GameParts.h"

using namespace zelkor;
using namespace zelkor::game;
using namespace zelkor::testing_support;

namespace {

constexpr auto kPatience = std::chrono::seconds(30);

// White, the player, a queen up; Qd5 gives it away to exd5, h3 is quiet.
const std::string kQueenUp =
    Diagram({"......k.", ".....pp.", "....p..p", "........", "........", "........", ".....PPP", "...Q..K."});

review::TMoveCheck Blunder() {
    review::TMoveCheck check;
    check.Marked = review::Mark::Blunder;
    check.BetterSan = "h3";
    check.Why = "Loses the queen: exd5 follows";
    return check;
}

class CoachTest : public ::testing::Test, protected TGameParts {
protected:
    void SetUp() override {
        s.Record.EngineDepth = 1;
        s.Screen = ScreenMode::Game;
        s.Window = OpenWindow::NoWindow;
        s.Options.Coach = OnOff::On;
        flow.AttachBoardEvents();
        // The engine plays Black from the position, White (the player) to move.
        NewGameWithoutEngine();
        SetUpBoard(board, kQueenUp, true);
        for (int i = 1; i <= 64; ++i) s.Record.Put(i, PieceCodeOfLetter(kQueenUp[size_t(i - 1)]));
        s.Record.SideToMove = 1;
        board.SetComputerPlaysBlack(true);
    }
    void TearDown() override {
        probe->Release = true;
        board.StopThinking();
    }

    // The check answers `answer`: at once, or with `wait` once released or
    // stopped (whichever comes first; a check that is never either answers
    // after a long while, so that a fault fails rather than hangs).
    void CheckAnswers(std::optional<review::TMoveCheck> answer, bool wait = false) {
        // The worker shares the probe: it may outlive the test's own members.
        flow.Coach.Check = [probe = probe, answer, wait](const FenPosition&, const std::vector<engine::EngineMove>&,
                                                         engine::EngineMove, const std::atomic<bool>* stop) {
            ++probe->Calls;
            const auto end = std::chrono::steady_clock::now() + kPatience;
            while (wait && !probe->Release && !(stop && *stop) && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            probe->Answered = true;
            return answer;  // even when stopped: the flow must drop it
        };
    }

    void Glide() {
        for (int i = 0; i < 1000 && s.Move.Animating; ++i) flow.TimerProcess();
        ASSERT_FALSE(s.Move.Animating) << "the glide never arrived";
    }
    void PlayerMoves(std::string_view move) {
        auto [from, to] = Mv(move);
        s.SelectedSquare = SquareIndex(from);
        s.SelectedPiece = s.Record.At(SquareIndex(from));
        flow.StartPlayerMove(SquareIndex(from), SquareIndex(to));
        ASSERT_TRUE(s.Move.Animating) << move << " was refused";
        Glide();
    }
    bool Until(const std::function<bool()>& done) {
        return TApplication::Instance().ProcessUntil([&] {
            flow.TimerProcess();
            return done();
        }, kPatience);
    }
    // The engine's reply arrives and lands; the player is to move again.
    void AwaitReply() {
        ASSERT_TRUE(Until([&] { return s.Move.Animating; })) << "the computer never replied";
        Glide();
        EXPECT_EQ(s.State, GameState::YourMove);
        EXPECT_EQ(board.MovesPlayed().size(), 2u);
    }
    void AwaitWord() { ASSERT_TRUE(Until([&] { return !s.CoachText.empty(); })) << "no word from the coach"; }
    // What the main thread still has to run of a check that has answered.
    void Settle() {
        ASSERT_TRUE(Until([&] { return probe->Answered.load(); }));
        TApplication::Instance().ProcessUntil([] { return false; }, std::chrono::milliseconds(200));
        flow.TimerProcess();
    }
    void ExpectStartingPosition() {
        for (int i = 1; i <= 64; ++i) EXPECT_EQ(s.Record.At(i), PieceCodeOfLetter(kQueenUp[size_t(i - 1)])) << i;
        EXPECT_TRUE(board.MovesPlayed().empty());
        EXPECT_EQ(s.State, GameState::YourMove);
    }

    TSceneWindows windows{s, flow, board, clock};
    TSceneInput input{s, flow, windows};
    // What the check has been asked, and whether it has answered.
    struct TProbe {
        std::atomic<int> Calls{0};
        std::atomic<bool> Release{false}, Answered{false};
    };
    std::shared_ptr<TProbe> probe = std::make_shared<TProbe>();
};

} // namespace

TEST(CoachText, TheBlunderIsToldInOneSentence) {
    struct Case {
        const char* Why;
        const char* Better;
        const char* Said;
    } cases[] = {
        {"Loses the queen: Bxd8 follows", "Nf3", "That move loses the queen: Bxd8 follows. Backspace takes it back."},
        {"Allows mate in 2: Qh4+", "", "That move allows mate in 2: Qh4+. Backspace takes it back."},
        {"", "Nf3", "That move is a blunder: Nf3 was better. Backspace takes it back."},
    };
    for (const Case& c : cases) {
        review::TMoveCheck check;
        check.Marked = review::Mark::Blunder;
        check.Why = c.Why;
        check.BetterSan = c.Better;
        EXPECT_EQ(CoachBlunderText(check), c.Said);
    }
}

// Master's own check: the queen given away is announced before the
// computer replies, and the computer does not think meanwhile; a quiet move
// is answered at once, without a word.
TEST_F(CoachTest, MastersCheckAnnouncesTheBlunderAndLetsAQuietMoveBe) {
    PlayerMoves("d1d5");
    EXPECT_EQ(s.State, GameState::ComputerThinking);
    EXPECT_FALSE(board.Thinking()) << "the computer waits for the check";
    AwaitWord();
    EXPECT_EQ(StatusText(s), "That move leaves the queen en prise: exd5 takes it. Backspace takes it back.");
    EXPECT_EQ(s.State, GameState::ComputerThinking);
    EXPECT_FALSE(board.Thinking());
    EXPECT_EQ(board.MovesPlayed().size(), 1u);
    // Other texts of the status bar wait behind it.
    flow.ShowNotice("Game copied as PGN");
    EXPECT_EQ(StatusText(s), s.CoachText);
    EXPECT_EQ(OpeningStatusText(s), "");

    ASSERT_TRUE(flow.TakeBack());
    PlayerMoves("h2h3");
    bool spoke = false;
    ASSERT_TRUE(Until([&] {
        spoke = spoke || !s.CoachText.empty();
        return s.Move.Animating;
    })) << "the computer never replied";
    EXPECT_FALSE(spoke);
    Glide();
    EXPECT_EQ(s.State, GameState::YourMove);
}

// After the word on a blunder: Backspace takes the move back, with the
// clocks of the turn's start, and the computer replies to the next move;
// Enter, Space and a click on the board play on and the computer replies.
TEST_F(CoachTest, AfterTheWordTheMoveIsTakenBackOrPlayedOn) {
    struct Way {
        const char* What;
        std::function<void()> Do;
        bool TakesBack;
    } ways[] = {
        {"Backspace", [this] { input.FormKeyPress(8); }, true},
        {"Enter", [this] { input.FormKeyPress(13); }, false},
        {"Space", [this] { input.FormKeyPress(' '); }, false},
        {"a click on the board",
         [this] {
             const TScreenPoint c = flow.CenterOf(N("b4"));
             input.FormMouseMove(c.X, c.Y);
             input.FormMouseDown(c.X, c.Y);
         },
         false},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.What);
        SetUp();
        CheckAnswers(Blunder());
        PlayerMoves("d1d5");
        AwaitWord();
        EXPECT_FALSE(s.Move.Animating) << "the computer has not replied";
        EXPECT_EQ(board.MovesPlayed().size(), 1u);
        // The computer's clock runs while it waits, as while it thinks.
        flow.Timer1Timer();
        EXPECT_EQ(s.Record.BlackSeconds, 1);
        // Keys of no meaning here leave the word.
        input.FormKeyPress('h');
        EXPECT_FALSE(s.CoachText.empty());
        way.Do();
        EXPECT_EQ(s.CoachText, "");
        if (way.TakesBack) {
            ExpectStartingPosition();
            EXPECT_EQ(s.Record.BlackSeconds, 0);
            CheckAnswers(std::nullopt);
            PlayerMoves("h2h3");
        }
        AwaitReply();
    }
}

// A check still running when the move leaves the board (a take-back, a new
// game) is dropped: its answer, a blunder, is never announced. Opening the
// menu drops it too; the game going on checks the move again.
TEST_F(CoachTest, ACheckOverTakenByTheGameIsDropped) {
    struct Way {
        const char* What;
        std::function<void()> Do;
    } ways[] = {
        {"Backspace", [this] { input.FormKeyPress(8); }},
        {"a new game", [this] { flow.ResetGame(); }},
        {"the menu", [this] { input.FormKeyPress(27); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.What);
        SetUp();
        probe = std::make_shared<TProbe>();
        CheckAnswers(Blunder(), true);
        PlayerMoves("d1d5");
        ASSERT_TRUE(Until([&] { return probe->Calls.load() == 1; }));
        way.Do();
        Settle();
        EXPECT_EQ(s.CoachText, "");
    }
    // From the menu the game goes on, and the move is checked again.
    ASSERT_EQ(s.Screen, ScreenMode::Menu);
    CheckAnswers(std::nullopt);
    windows.StartGame();
    ASSERT_TRUE(Until([&] { return probe->Calls.load() == 2; }));
    AwaitReply();
}

// With the coach off nothing is checked and the computer replies at once.
TEST_F(CoachTest, OffNothingIsChecked) {
    s.Options.Coach = OnOff::Off;
    CheckAnswers(Blunder());
    PlayerMoves("d1d5");
    AwaitReply();
    EXPECT_EQ(probe->Calls.load(), 0);
    EXPECT_EQ(s.CoachText, "");
}

// Turned off while the reply waits behind the menu, the coach lets the
// computer reply when the game goes on, without checking again.
TEST_F(CoachTest, TurnedOffFromTheMenuTheComputerReplies) {
    CheckAnswers(Blunder(), true);
    PlayerMoves("d1d5");
    ASSERT_TRUE(Until([&] { return probe->Calls.load() == 1; }));
    input.FormKeyPress(27);
    windows.ShowOptions();
    windows.OptionClick(16);
    ASSERT_EQ(s.Options.Coach, OnOff::Off);
    windows.StartGame();
    AwaitReply();
    EXPECT_EQ(probe->Calls.load(), 1);
    EXPECT_EQ(s.CoachText, "");
}
