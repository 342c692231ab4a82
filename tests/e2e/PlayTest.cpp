// Playing the real program as a person would, on the test display: clicks
// and keys through XTEST, every step checked on what the window shows
// (pixels read back and compared with the golden pictures of the screens,
// or with what the same place showed before).

#include <gtest/gtest.h>

#include "tests/e2e/PlayFixture.h"
#include "tools/testing/xdrive/SelectionOwner.h"

using namespace zelkor;
using namespace zelkor::game;
using namespace zelkor::testing_support;
using namespace std::chrono_literals;

namespace {

TEST_F(PlayTest, WhiteMovesOnBothBoardsThenLeavesThroughTheQuitConfirmation) {
    auto game = StartGameInTheCastle();
    ASSERT_TRUE(game);
    const auto before = Patches();
    const auto e2 = before[SquareIndex(Square::E2) - 1], e4 = before[SquareIndex(Square::E4) - 1];
    ClickSquare3D("e2", 1);
    ClickSquare3D("e4", 1);
    Rest();
    // A light pawn standing on a light square differs from the bare square
    // in only about a quarter of its patch; a higher bar is passed only by
    // a frame of the glide, which a busy machine may never show.
    ASSERT_TRUE(WaitForChange(PiecePatch("e4", 1), e4, "the pawn arriving on e4", 0.15));
    EXPECT_GT(Changed(Grab(PiecePatch("e2", 1)), e2), 0.15) << "e2 must be empty";
    AwaitReply("castle", before, {Square::E2, Square::E3, Square::E4, Square::E5});

    // Options: the town, the wooden classic board; "play game" goes on
    // with the game there.
    ToMainMenu();
    SetOptions({4, 5});
    Click(kItemX, ItemY(1));
    ASSERT_TRUE(WaitFor("town", kBackdrop, "the town"));
    ASSERT_TRUE(WaitFor("town", kStatus, "\"Your move?\" in the town"));
    Rest();
    const auto classic = Grab(kClassic);
    const auto d2 = Grab(ClassicSquare(Square::D2)), d4 = Grab(ClassicSquare(Square::D4));
    ClickClassic(Square::D2);
    ClickClassic(Square::D4);
    Rest();
    ASSERT_TRUE(WaitForChange(ClassicSquare(Square::D4), d4, "the pawn arriving on the classic board's d4", 0.1));
    EXPECT_GT(Changed(Grab(ClassicSquare(Square::D2)), d2), 0.1) << "d2 must be empty";
    AwaitClassicReply("town", classic, Square::D2, Square::D4);

    ToMainMenu();
    Quit(*game);
}

TEST_F(PlayTest, BlackWaitsForTheEnginesOpeningThenAnswers) {
    CopyContent();
    auto game = Start();
    scene = StartWindowed(*game);
    ASSERT_NE(scene.Id, 0u);
    SetOptions({1});  // "Brunettes"
    Click(kItemX, ItemY(1));
    ASSERT_TRUE(WaitFor("castle", kBackdrop, "the castle"));
    Rest();
    // The middle of the board is empty in the starting picture; the engine's
    // piece glides onto the third or fourth rank and stands there. Until it
    // has arrived the board takes no reply, though the status already says
    // the player is to move.
    const auto start = StartPatches();
    std::set<Square> outside;
    for (int i = 1; i <= 64; ++i)
        if (i < SquareIndex(Square::A4) || i > SquareIndex(Square::H3)) outside.insert(static_cast<Square>(i));
    std::vector<std::vector<uint32_t>> last;
    int unchanged = 0;
    auto arrived = [&] {
        std::this_thread::sleep_for(80ms);
        auto now = Patches();
        unchanged = now == last ? unchanged + 1 : 0;
        last = std::move(now);
        return unchanged >= 4 && AnyPatchChanged(start, last, outside);
    };
    ASSERT_TRUE(TXDriver::WaitUntil(arrived, 60s)) << "White's first move never came: " << Keep(scene, "opening");
    ASSERT_TRUE(WaitFor("castle", kStatus, "\"Your move?\" for Black"));
    const auto before = Patches();
    const auto e5 = before[SquareIndex(Square::E5) - 1];
    ClickSquare3D("e7", 1);
    ClickSquare3D("e5", 1);
    Rest();
    ASSERT_TRUE(WaitForChange(PiecePatch("e5", 1), e5, "Black's pawn arriving on e5"));
    AwaitReply("castle", before, {Square::E8, Square::E7, Square::E6, Square::E5});
    ToMainMenu();
    Quit(*game);
}

// Minimised, the game draws nothing but goes on: the player's piece glides
// in, the computer answers and its piece glides in while the window is
// away; restored, the window shows the game where it now stands, and the
// clocks have counted the time.
TEST_F(PlayTest, BackspaceTakesBackAMovePairAndTheGameGoesOnFromThere) {
    auto game = StartGameInTheCastle();
    ASSERT_TRUE(game);
    Rest();
    const auto start = Patches();
    MoveAndAwaitReply("e2", "e4", start, {Square::E2, Square::E3, Square::E4, Square::E5});

    // Both moves go: every square shows what it showed at the start.
    driver.Key(scene, "BackSpace");
    EXPECT_TRUE(TXDriver::WaitUntil([&] { return !AnyPatchChanged(start, Patches(), {}, 0.05); }, 20s))
        << "the board after Backspace: " << Keep(scene, "take-back");
    EXPECT_TRUE(WaitFor("castle", kStatus, "\"Your move?\" after Backspace"));

    // A second press with nothing left to take back changes nothing, and
    // the game goes on: a move is answered.
    driver.Key(scene, "BackSpace");
    Rest();
    EXPECT_FALSE(AnyPatchChanged(start, Patches(), {}, 0.05)) << Keep(scene, "take-back-twice");
    MoveAndAwaitReply("d2", "d4", start, {Square::D2, Square::D3, Square::D4, Square::D5});

    ToMainMenu();
    Quit(*game);
}

TEST_F(PlayTest, CtrlCCopiesTheGameToTheClipboardAndCtrlVPlaysOnFromIt) {
    // With the openings' names beside the content, as the game is installed.
    fs::copy(fs::path(ZELKOR_GAME).parent_path() / "openings", folder / "openings");
    auto game = StartGameInTheCastle();
    ASSERT_TRUE(game);
    Rest();
    const auto start = Patches();
    MoveAndAwaitReply("e2", "e4", start, {Square::E2, Square::E3, Square::E4, Square::E5});
    Rest();
    const auto replied = Patches();

    driver.Key(scene, "Control_L+c");
    std::string pgn;
    EXPECT_TRUE(TXDriver::WaitUntil(
        [&] {
            pgn = driver.ClipboardText(2s);
            return pgn.find("1. e4 ") != std::string::npos;
        },
        20s))
        << "the clipboard holds: " << pgn;
    EXPECT_NE(pgn.find("[White \"Player\"]"), std::string::npos) << pgn;
    EXPECT_NE(pgn.find("[Result \"*\"]"), std::string::npos) << pgn;
    // 1. e4 is named, whatever the reply: the names beside the content were read.
    EXPECT_NE(pgn.find("[ECO \"B"), std::string::npos) << pgn;

    // Back to the start, then the copied game pasted: the board stands as
    // it did after the engine's reply, and the player is to move.
    driver.Key(scene, "BackSpace");
    ASSERT_TRUE(TXDriver::WaitUntil([&] { return !AnyPatchChanged(start, Patches(), {}, 0.05); }, 20s))
        << Keep(scene, "take-back-before-paste");
    driver.Key(scene, "Control_L+v");
    EXPECT_TRUE(TXDriver::WaitUntil([&] { return !AnyPatchChanged(replied, Patches(), {}, 0.05); }, 20s))
        << "the board after Ctrl+V: " << Keep(scene, "paste");
    EXPECT_TRUE(WaitFor("castle", kStatus, "\"Your move?\" after the paste's notice", 30s));
    MoveAndAwaitReply("d2", "d4", replied, {Square::D2, Square::D3, Square::D4, Square::D5});

    ToMainMenu();
    Quit(*game);
}

// A game in progress is never lost to a single key or click: after Escape,
// "play game" goes on with it; "0" asks first, and the confirmation's
// "Cancel" keeps the game while its "New Game" starts again.
TEST_F(PlayTest, NoGameInProgressIsLostToASingleKey) {
    auto game = StartGameInTheCastle();
    ASSERT_TRUE(game);
    Rest();
    const auto start = Patches();
    MoveAndAwaitReply("e2", "e4", start, {Square::E2, Square::E3, Square::E4, Square::E5});
    Rest();
    const auto played = Patches();

    ToMainMenu();
    Click(kItemX, ItemY(1));  // "play game"
    ASSERT_TRUE(WaitFor("castle", kBackdrop, "the castle"));
    Rest();
    EXPECT_FALSE(AnyPatchChanged(played, Patches(), {}, 0.05)) << "play game goes on: " << Keep(scene, "continued");

    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "New Game" : "Cancel");
        driver.Key(scene, "0");
        ASSERT_TRUE(WaitFor("quit", kWindowPatch, "the new-game confirmation"));
        Click(confirm ? 562 : 462, 412);
        ASSERT_TRUE(TXDriver::WaitUntil([&] { return !Shows("quit", kWindowPatch); }, 20s)) << Keep(scene, "confirmation");
        const auto& expected = confirm ? start : played;
        EXPECT_TRUE(TXDriver::WaitUntil([&] { return !AnyPatchChanged(expected, Patches(), {}, 0.05); }, 20s))
            << Keep(scene, confirm ? "new-game" : "cancelled");
    }
    ToMainMenu();
    Quit(*game);
}

// Another program offers a game larger than one X request, in increments:
// Ctrl+V takes it whole. A text over the limit is refused and changes
// nothing. Either way the offering program is never left waiting.
TEST_F(PlayTest, CtrlVTakesALargeGameInIncrementsAndRefusesATextTooLong) {
    auto game = StartGameInTheCastle();
    ASSERT_TRUE(game);
    Rest();
    const auto start = Patches();
    auto offered = [](size_t comment) { return "[Event \"Large\"]\n\n1. d4 {" + std::string(comment, 'x') + "} d5 *\n"; };
    {
        TSelectionOwner owner(nullptr, offered(5 << 20));
        ASSERT_TRUE(owner.Ok());
        driver.Key(scene, "Control_L+v");
        EXPECT_TRUE(TXDriver::WaitUntil([&] { return owner.Finished() == 1; }, 60s)) << "the owner was left waiting";
        Rest();
        EXPECT_FALSE(AnyPatchChanged(start, Patches(), {}, 0.05)) << Keep(scene, "paste-too-long");
    }
    TSelectionOwner owner(nullptr, offered(2 << 20));
    ASSERT_TRUE(owner.Ok());
    driver.Key(scene, "Control_L+v");
    auto moved = [&](const std::vector<std::vector<uint32_t>>& now, Square sq) {
        return Changed(start[size_t(SquareIndex(sq) - 1)], now[size_t(SquareIndex(sq) - 1)]) > 0.3;
    };
    EXPECT_TRUE(TXDriver::WaitUntil(
        [&] {
            const auto now = Patches();
            return moved(now, Square::D2) && moved(now, Square::D7);
        },
        60s))
        << "the board after Ctrl+V: " << Keep(scene, "paste-large");
    EXPECT_EQ(owner.Finished(), 1);
    EXPECT_TRUE(WaitFor("castle", kStatus, "\"Your move?\" after the paste's notice", 30s));

    ToMainMenu();
    Quit(*game);
}

TEST_F(PlayTest, AMinimisedGameGoesOnAndShowsWhereItStandsWhenRestored) {
    CopyContent();
    auto game = Start();
    scene = StartWindowed(*game);
    ASSERT_NE(scene.Id, 0u);
    Click(kItemX, ItemY(1));
    ASSERT_TRUE(WaitFor("castle", kStatus, "\"Your move?\""));
    Rest();
    const auto before = Patches();
    const TRect clocks{700, 718, 300, 30};
    const auto clocksBefore = Settled(clocks);
    ClickSquare3D("e2", 1);
    ClickSquare3D("e4", 1);
    driver.Minimize(scene);
    // Long enough for both glides and an "Easy" search, on a busy machine too.
    std::this_thread::sleep_for(std::chrono::duration<double>(4.0 * MachineSlowdown()));
    driver.Restore(scene);
    ASSERT_TRUE(TXDriver::WaitUntil([&] { return driver.Refresh(scene) && scene.Viewable; }, 10s));
    // The first picture shown again has the reply on the board and the
    // player to move already: a game that stood still while away would
    // only now glide a piece in.
    ASSERT_TRUE(WaitFor("castle", kBackdrop, "the castle shown again"));
    const std::set<Square> path{Square::E2, Square::E3, Square::E4, Square::E5};
    const bool replied = AnyPatchChanged(before, Patches(), path), yourMove = Shows("castle", kStatus);
    EXPECT_TRUE(replied && yourMove) << "the game was not where it stands when the window came back: "
                                     << Keep(scene, "restored");
    Rest();
    AwaitReply("castle", before, path);
    EXPECT_GT(Changed(Grab(PiecePatch("e4", 1)), before[SquareIndex(Square::E4) - 1]), 0.15) << "the pawn must stand on e4";
    EXPECT_GT(Changed(Grab(clocks), clocksBefore), 0.0) << "the clocks must have run: " << Keep(scene, "clocks");
    ToMainMenu();
    Quit(*game);
}

// A whole game at "Easy" (the default) on the classic board against a player
// that picks a random legal move: the player follows the game on a board of
// its own, reading each reply off the screen, until the end-of-game window
// shows; " Rematch" then sets the pieces up again.
TEST_F(PlayTest, AWholeGameAtEasyEndsInTheEndOfGameWindowAndRematchStartsAgain) {
    CopyContent();
    auto game = Start();
    scene = StartWindowed(*game);
    ASSERT_NE(scene.Id, 0u);
    // The wooden classic board; no marks of the last move or of a check, so
    // that only the moves themselves change its squares.
    SetOptions({5, 12, 13});
    Click(kItemX, ItemY(1));
    ASSERT_TRUE(WaitFor("castle", kBackdrop, "the castle"));
    ASSERT_TRUE(WaitFor("castle", kStatus, "\"Your move?\""));
    Rest();
    const auto start = Settled(kClassic);

    TChessBoard model;
    model.SetComputerPlaysWhite(false);
    model.SetComputerPlaysBlack(false);
    // The board ends a game only for a listener of its mate and draw events.
    model.OnMate = [](TObject*, Square, Square) {};
    model.OnDraw = [](TObject*) {};
    model.NewGame();
    auto squares = [&] {
        std::array<char, 65> s{};
        for (int i = 1; i <= 64; ++i) s[size_t(i)] = model.PieceAt(static_cast<Square>(i));
        return s;
    };
    auto legal = [&] {
        std::vector<std::pair<Square, Square>> moves;
        for (int a = 1; a <= 64; ++a)
            for (int b = 1; b <= 64; ++b)
                if (model.IsLegalMove(static_cast<Square>(a), static_cast<Square>(b)))
                    moves.emplace_back(static_cast<Square>(a), static_cast<Square>(b));
        return moves;
    };
    // The classic board's squares that differ from a capture of it.
    auto changedSquares = [](const std::vector<uint32_t>& before, const std::vector<uint32_t>& now) {
        return ChangedSquares(before, now, 2);
    };

    std::mt19937 random(20261210);
    int moves = 0;
    bool over = false;
    for (; moves < 200 && !over; ++moves) {
        Rest();
        const auto before = Grab(kClassic);
        const auto p0 = squares();
        const auto options = legal();
        ASSERT_FALSE(options.empty()) << "the player has no move, yet no window showed";
        const auto [from, to] = options[std::uniform_int_distribution<size_t>(0, options.size() - 1)(random)];
        const bool promotes = (model.PieceAt(from) == 'P') && SquareIndex(to) <= 8;
        model.OnPromotion = [](TObject*, Square, Square, char& piece) { piece = 'Q'; };
        ASSERT_TRUE(model.PlayMove(from, to));
        ClickClassic(from);
        ClickClassic(to);
        if (promotes) {
            // The picker comes up once the pawn has arrived; the queen is the lowest choice.
            const auto picker = Grab({630, 581, 90, 90});
            Rest();
            ASSERT_TRUE(WaitForChange({630, 581, 90, 90}, picker, "the promotion picker", 0.1));
            Click(675, 626);
        }
        if (model.GameEnded()) {
            over = true;
            break;
        }
        // The engine's reply: the one legal reply whose squares are the ones
        // that changed on the screen, once the screen has settled.
        const auto p1 = squares();
        std::vector<std::pair<std::pair<Square, Square>, std::set<int>>> replies;
        for (const auto& move : legal()) replies.push_back({move, {}});
        // The squares each reply would change, from the player's position before its move.
        for (auto& [move, set] : replies) {
            std::array<char, 65> after = p1;
            const int a = SquareIndex(move.first), b = SquareIndex(move.second);
            const char piece = after[size_t(a)];
            after[size_t(b)] = (piece == 'p' && b >= 57) ? 'q' : piece;
            after[size_t(a)] = Blank;
            // Castling moves the rook too; en passant takes the pawn beside.
            if (piece == 'k' && a == 5 && b == 7) after[8] = Blank, after[6] = 'r';
            if (piece == 'k' && a == 5 && b == 3) after[1] = Blank, after[4] = 'r';
            if (piece == 'p' && (b - a == 7 || b - a == 9) && p1[size_t(b)] == Blank) after[size_t(b - 8)] = Blank;
            for (int i = 1; i <= 64; ++i)
                if (after[size_t(i)] != p0[size_t(i)]) set.insert(i);
        }
        Rest();
        std::pair<Square, Square> reply{Square::None, Square::None};
        std::set<int> last;
        const bool seen = TXDriver::WaitUntil(
            [&] {
                // The reply has arrived once the status says "Your move?" again
                // (or the game is over); before that a frame may show its piece
                // lifted from its square and not yet put down.
                const bool arrived = Shows("castle", kStatus) || Shows("game_over", kWindowPatch);
                const std::set<int> now = changedSquares(before, Grab(kClassic));
                const bool settled = arrived && now == last;
                last = arrived ? now : std::set<int>{};
                if (!settled) return false;
                for (const auto& [move, set] : replies)
                    if (set == now) {
                        reply = move;
                        return true;
                    }
                return false;
            },
            60s);
        ASSERT_TRUE(seen) << "no reply matched the screen after " << moves << " moves: " << Keep(scene, "reply");
        model.OnPromotion = [](TObject*, Square, Square, char& piece) { piece = 'q'; };
        ASSERT_TRUE(model.PlayMove(reply.first, reply.second));
        if (model.GameEnded()) over = true;
    }
    ASSERT_TRUE(over) << "no end within " << moves << " moves";
    // The player's board agrees that the game is over.
    EXPECT_TRUE(model.GameEnded()) << "the window showed after " << moves << " moves, with the game still on";
    std::printf("the game ended after %d moves of the player\n", moves + 1);
    ASSERT_TRUE(WaitFor("game_over", kWindowPatch, "the end-of-game window", 30s));

    Click(464, 412);  // " Rematch", the second of four buttons
    Rest();
    EXPECT_TRUE(TXDriver::WaitUntil([&] { return Changed(Grab(kClassic), start) == 0.0; }, 20s))
        << "the pieces were not set up again: " << Keep(scene, "rematch");
    EXPECT_FALSE(Shows("game_over", kWindowPatch)) << "the window must close";
    ASSERT_TRUE(WaitFor("castle", kStatus, "\"Your move?\" after the rematch"));
    ToMainMenu();
    Quit(*game);
}

} // namespace
