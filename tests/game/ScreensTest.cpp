// Golden pictures of the game's screens: each screen is drawn from a known
// scene state by the game's own drawing code with the committed content,
// read back from the device and compared with tests/golden/<name>.png.
// Any change in drawing shows up here; when a change is meant, run the
// test with ZELKOR_UPDATE_GOLDEN=1 to write the new pictures, and look at
// them before committing. Some screens are drawn again as on a display
// twice the picture's size, from the double-detail content
// (tests/golden/<name>_2x.png, 2048 x 1536).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "chess/notation/Pgn.h"
#include "game/Graph.h"
#include "game/WindowsView.h"
#include "game/logic/ReviewFlow.h"
#include "game/logic/Windows.h"
#include "platform/Application.h"
#include "tests/game/GameParts.h"
#include "tests/gfx/GameContentFixture.h"
#include "tests/support/BuildPaths.h"
#include "tools/content/pack/Png.h"

using namespace zelkor;
using namespace zelkor::game;
using namespace zelkor::testing_support;

namespace {

int N(std::string_view name) { return SquareIndex(SquareFromName(name)); }

class ScreensTest : public GameContentTest, protected TGameParts {
protected:
    explicit ScreensTest(int detail = 1) : GameContentTest(detail) {}

    void SetUp() override {
        GameContentTest::SetUp();
        graph.OnDrawWindow = [this] { windowsView.Draw(); };
        windowsView.OptionsPage = [this] { return windows.OptionsPage(); };
        NewGameWithoutEngine();
    }
    void TearDown() override { board.StopThinking(); }

    void Ticks(int n) {
        for (int i = 0; i < n; ++i) flow.TimerProcess();
    }

    // Draws the frame and compares it with the golden picture `name`.
    void ExpectGolden(std::string name) {
        if (Detail() > 1) name += "_" + std::to_string(Detail()) + "x";
        Frame([&] { graph.DeviceRender(); }, 0xFF400000);
        ASSERT_FALSE(HasFatalFailure());
        const int w = device.Device().BackBufferWidth(), h = device.Device().BackBufferHeight();
        ASSERT_EQ(w, W * Detail());
        TPixelSheet actual{w, h, {}};
        actual.Pixels.reserve(pixels.size());
        for (uint32_t p : pixels) actual.Pixels.push_back(0xFF000000u | (p & 0xFFFFFF));
        const std::string golden = std::string(ZELKOR_GOLDEN_DIR) + "/" + name + ".png";
        std::string error;
        const char* update = std::getenv("ZELKOR_UPDATE_GOLDEN");
        if (update && std::string(update) == "1") {
            ASSERT_TRUE(WritePng(golden, actual, error)) << error;
            return;
        }
        TPixelSheet expected;
        ASSERT_TRUE(ReadPng(golden, expected, error)) << error << " (ZELKOR_UPDATE_GOLDEN=1 writes it)";
        ASSERT_EQ(expected.Width, w);
        ASSERT_EQ(expected.Height, h);
        // A pixel differs when a channel is off by more than a rounding
        // step of the software renderer; a few such pixels are tolerated.
        TPixelSheet diff{w, h, std::vector<uint32_t>(actual.Pixels.size(), 0xFF000000u)};
        int differing = 0;
        for (size_t i = 0; i < actual.Pixels.size(); ++i)
            if (ColorDistance(actual.Pixels[i], expected.Pixels[i]) > 24) {
                ++differing;
                diff.Pixels[i] = 0xFFFF00FFu;
            }
        if (differing > 64 * Detail() * Detail()) {
            const std::string out = std::string(ZELKOR_GOLDEN_OUT) + "/" + name;
            std::filesystem::create_directories(ZELKOR_GOLDEN_OUT);
            WritePng(out + ".actual.png", actual, error);
            WritePng(out + ".diff.png", diff, error);
            ADD_FAILURE() << name << ": " << differing << " pixels differ from " << golden << "; see " << out
                          << ".actual.png and .diff.png";
        }
    }

    static int ColorDistance(uint32_t a, uint32_t b) {
        int d = 0;
        for (int shift : {0, 8, 16}) d = std::max(d, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
        return d;
    }

    // The screens drawn at both details.
    void ShowTitle() {
        s.Screen = ScreenMode::Menu;
        s.Window = OpenWindow::MainMenu;
        s.HoverItem = 2;
        Ticks(40);
        s.MouseX = 520;
        s.MouseY = 600;
    }
    // The options list with some values changed from their defaults, an
    // item hovered.
    void ShowOptions() {
        s.Screen = ScreenMode::Menu;
        s.Window = OpenWindow::OptionsList;
        s.Options.ArmyChoice = 2;
        s.Options.Difficulty = 1;
        s.Options.DepthChoice = 10;
        s.Options.ClassicBoard = ClassicStyle::Marble;
        s.Options.MusicOn = OnOff::Off;
        s.Options.EnginePriority = 5;
        s.HoverItem = 4;
        Ticks(10);
    }
    // The last move (the queen from h5 taking on f7) and the king it
    // checks, on the board of `location`, the classic board `classic`.
    void ShowCheckMarks(int location, ClassicStyle classic) {
        TPgnGame game;
        std::string error;
        ASSERT_TRUE(ReadPgn("1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7+ *", game, error)) << error;
        s.Screen = ScreenMode::Game;
        s.Window = OpenWindow::NoWindow;
        s.Options.Location = location;
        s.Options.ClassicBoard = classic;
        s.ClassicScale = 40;
        flow.ResetGame();
        ASSERT_TRUE(flow.PlayOnFrom(game));
        EXPECT_EQ(s.LastMoveFrom, N("h5"));
        EXPECT_EQ(s.LastMoveTo, N("f7"));
        EXPECT_EQ(s.CheckSquare, N("e8"));
        s.MouseX = 900;
        s.MouseY = 300;
    }
    // A game ended by mate in the town: the end-of-game window over the
    // board, the status line giving the result, Rematch hovered.
    void ShowGameOver() {
        s.Screen = ScreenMode::Game;
        s.Options.Location = 2;
        s.Window = OpenWindow::GameMenu;
        s.State = GameState::GameOver;
        s.GameOverText = "Mate";
        s.Winner = 1;  // the player's White mated the computer
        s.HoverItem = 2;
        s.Record.WhiteSeconds = 125;
        s.Record.BlackSeconds = 98;
        s.MouseX = 510;
        s.MouseY = 410;
    }

    // The review of a short game (1. e4 e5 2. Bc4 Nc6 3. Qh5 Nf6 4. Qxf7#)
    // over the castle with the wooden classic board, at a fixed small
    // number of nodes (the same review on every machine), stepped to Black's
    // blunder 3... Nf6??.
    void ShowReview() {
        TPgnGame game;
        std::string error;
        ASSERT_TRUE(ReadPgn("1. e4 e5 2. Bc4 Nc6 3. Qh5 Nf6 4. Qxf7# 1-0", game, error)) << error;
        s.Screen = ScreenMode::Game;
        s.Window = OpenWindow::NoWindow;
        s.Options.Location = 1;
        s.Options.ClassicBoard = ClassicStyle::Wood;
        s.ClassicScale = 34;
        flow.ResetGame();
        ASSERT_TRUE(flow.PlayOnFrom(game));
        s.Review.Settings.Nodes = 20000;
        review.Open();
        ASSERT_EQ(s.Review.Phase, ReviewPhase::Running);
        ASSERT_TRUE(TApplication::Instance().ProcessUntil(
            [&] {
                review.Tick();
                return s.Review.Phase == ReviewPhase::Shown;
            },
            std::chrono::minutes(3)));
        review.ShowPly(6);
        ASSERT_EQ(s.Review.Review->Moves[5].Marked, review::Mark::Blunder);
        s.MouseX = 600;
        s.MouseY = 690;
    }

    TGraph graph{s, canvas, images, fonts};
    TWindowsView windowsView{s, graph, canvas};
    TSceneWindows windows{s, flow, board, clock};
    TReviewFlow review{s, flow, clock};
};

// Drawn as on a display twice the picture's size: each picture and glyph
// at its place and size, from pixels of twice the detail.
class ScreensAtTwiceTheDetailTest : public ScreensTest {
protected:
    ScreensAtTwiceTheDetailTest() : ScreensTest(2) {}
};

TEST_F(ScreensTest, TitleWithItsRingOfPiecesAndTheMainMenu) {
    ShowTitle();
    ExpectGolden("title");
}

TEST_F(ScreensTest, HelpWithItsLegendAndButtonBar) {
    s.Screen = ScreenMode::Help;
    s.Window = OpenWindow::HelpBar;
    s.HoverItem = 2;
    s.MouseX = 640;
    s.MouseY = 300;
    ExpectGolden("help");
}

// The castle: a selected pawn with its pulsing marker, a hover marker on
// its destination, the zooming preview, the wooden classic board, a
// hovered side button and running clocks; the legal moves' marks hidden
// (they have pictures of their own).
TEST_F(ScreensTest, CastleWithSelectionHoverAndClassicBoard) {
    s.Screen = ScreenMode::Game;
    s.Window = OpenWindow::NoWindow;
    s.Options.ShowLegalMoves = OnOff::Off;
    s.Options.Location = 1;
    s.Options.ClassicBoard = ClassicStyle::Wood;
    s.SelectedSquare = N("e2");
    s.SelectedPiece = s.Record.At(N("e2"));
    s.PreviewZoom = 6.0;
    Ticks(30);
    s.HoverSquare = N("e4");
    s.HoverButton = 3;
    s.Record.WhiteSeconds = 75;
    s.Record.BlackSeconds = 3601;
    s.MouseX = 120;
    s.MouseY = 31;
    ExpectGolden("castle");
}

// The town: a knight in the middle of its glide (the glide shows only
// while the classic board is hidden) and a black piece in the selection box.
TEST_F(ScreensTest, TownWithAGlide) {
    s.Screen = ScreenMode::Game;
    s.Window = OpenWindow::NoWindow;
    s.Options.Location = 2;
    s.Options.ClassicBoard = ClassicStyle::Hidden;
    s.SelectedSquare = N("g1");
    s.SelectedPiece = s.Record.At(N("g1"));
    flow.StartPlayerMove(N("g1"), N("f3"));
    ASSERT_TRUE(s.Move.Animating);
    Ticks(8);
    ASSERT_TRUE(s.Move.Animating) << "the glide must still be under way";
    s.SelectedPiece = -5;
    s.MouseX = 900;
    s.MouseY = 400;
    ExpectGolden("town");
}

// The promotion picker over the castle, the queen hovered, with the
// marble classic board seen from Black's side, larger.
TEST_F(ScreensTest, PromotionPickerAndTheMarbleBoardTurned) {
    s.Screen = ScreenMode::Game;
    s.Window = OpenWindow::NoWindow;
    s.Options.Location = 1;
    s.Options.ClassicBoard = ClassicStyle::Marble;
    s.Options.BottomSide = 1;
    s.ClassicScale = 40;
    s.State = GameState::ChoosePromotion;
    s.HoverPromotion = 5;
    s.MouseX = 660;
    s.MouseY = 600;
    ExpectGolden("promotion");
}

// The last move (the queen from h5 taking on f7) and the king it checks,
// marked on the castle's painted board, and on the town's with the wooden
// classic board beside it.
TEST_F(ScreensTest, TheLastMoveAndAKingInCheckAreMarkedOnBothBoards) {
    struct Case {
        const char* Golden;
        int Location;
        ClassicStyle Classic;
    };
    for (const Case& c : {Case{"marks_castle", 1, ClassicStyle::Hidden}, Case{"marks_classic", 2, ClassicStyle::Wood}}) {
        SCOPED_TRACE(c.Golden);
        ShowCheckMarks(c.Location, c.Classic);
        ExpectGolden(c.Golden);
    }
}

// A selected pawn's square and where it may go (a dot on e5, a ring on the
// pawn it may take on d5), and a hint's two squares with its line on the
// status bar, on the castle's painted board, and on the town's with the
// wooden classic board beside it.
TEST_F(ScreensTest, LegalMovesAndAHintAreMarkedOnBothBoards) {
    TPgnGame game;
    std::string error;
    ASSERT_TRUE(ReadPgn("1. e4 d5 *", game, error)) << error;
    struct Case {
        const char* Golden;
        int Location;
        ClassicStyle Classic;
    };
    for (const Case& c : {Case{"legal_castle", 1, ClassicStyle::Hidden}, Case{"legal_classic", 2, ClassicStyle::Wood}}) {
        SCOPED_TRACE(c.Golden);
        s.Screen = ScreenMode::Game;
        s.Window = OpenWindow::NoWindow;
        s.Options.Location = c.Location;
        s.Options.ClassicBoard = c.Classic;
        s.ClassicScale = 40;
        flow.ResetGame();
        ASSERT_TRUE(flow.PlayOnFrom(game));
        s.Notice.clear();
        s.SelectedSquare = N("e4");
        s.SelectedPiece = s.Record.At(N("e4"));
        flow.FindLegalTargets();
        s.HintFrom = N("g1");
        s.HintTo = N("f3");
        s.HintText = "Hint: Nf3";
        s.MouseX = 900;
        s.MouseY = 300;
        ExpectGolden(c.Golden);
    }
}

// The opening's name in the status bar's second field, cut before the
// clocks: one of the longest names of the shipped table.
TEST_F(ScreensTest, TheOpeningsNameBesideTheStatusLine) {
    auto table = std::make_shared<TOpeningTable>();
    std::string why;
    ASSERT_TRUE(LoadOpeningTable(std::string(ZELKOR_DATA_DIR) + "/openings", *table, why)) << why;
    s.Openings = table;
    TPgnGame game;
    ASSERT_TRUE(ReadPgn("1. c4 Nf6 2. Nf3 d5 3. cxd5 Nxd5 *", game, why)) << why;
    s.Screen = ScreenMode::Game;
    s.Window = OpenWindow::NoWindow;
    s.Options.Location = 1;
    s.Options.ClassicBoard = ClassicStyle::Hidden;
    flow.ResetGame();
    ASSERT_TRUE(flow.PlayOnFrom(game));
    s.Notice.clear();
    ASSERT_EQ(OpeningStatusText(s), "A15 English Opening: Anglo-Indian Defense, Scandinavian Defense, Exchange Variation");
    s.MouseX = 900;
    s.MouseY = 300;
    ExpectGolden("opening");
}

TEST_F(ScreensTest, OptionsListOverTheTitle) {
    ShowOptions();
    ExpectGolden("options");
}

// The second page below the rule: "Legal Moves", "Keep Games" (set to No,
// hovered), "Coach" (Off), an empty row, and "More Options" at 2 / 2.
TEST_F(ScreensTest, OptionsListAtItsSecondPage) {
    ShowOptions();
    windows.NextOptionsPage();
    s.Options.KeepGames = OnOff::Off;
    s.HoverItem = 11;
    ExpectGolden("options_more");
}

TEST_F(ScreensTest, QuitConfirmationWithQuitHovered) {
    s.Screen = ScreenMode::Menu;
    s.Window = OpenWindow::QuitConfirm;
    s.HoverItem = 2;
    Ticks(10);
    s.MouseX = 620;
    s.MouseY = 410;
    ExpectGolden("quit");
}

TEST_F(ScreensTest, EndOfGameWindowOverAFinishedGame) {
    ShowGameOver();
    ExpectGolden("game_over");
}

TEST_F(ScreensTest, EndOfGameWindowWithThePlayersRecordAgainstTheLevel) {
    ShowGameOver();
    s.RecordText = "Against Medium: 3 won, 1 drawn, 5 lost";
    ExpectGolden("game_over_record");
}

// The review's panel beside the boards: the accuracies and marks, the graph
// of White's chances with the shown move, the list with 3... Nf6?? chosen,
// and its judgement; the boards show the position after it, its squares as
// the last move and the better move's in the hint's blue.
TEST_F(ScreensTest, TheReviewOfAShortGameAtItsBlunder) {
    ShowReview();
    ExpectGolden("review");
}

// While the review is worked out its panel says how far it has got.
TEST_F(ScreensTest, TheReviewWhileItIsWorkedOut) {
    TPgnGame game;
    std::string error;
    ASSERT_TRUE(ReadPgn("1. e4 e5 2. Bc4 Nc6 3. Qh5 Nf6 *", game, error)) << error;
    s.Screen = ScreenMode::Game;
    s.Window = OpenWindow::NoWindow;
    s.Options.Location = 2;
    flow.ResetGame();
    ASSERT_TRUE(flow.PlayOnFrom(game));
    s.Notice.clear();
    // As the worker leaves it part of the way through.
    s.Review.Phase = ReviewPhase::Running;
    s.Review.Done = 2;
    s.Review.Total = 6;
    s.MouseX = 600;
    s.MouseY = 690;
    ExpectGolden("review_running");
}

TEST_F(ScreensAtTwiceTheDetailTest, TheReviewOfAShortGameAtItsBlunder) {
    ShowReview();
    ExpectGolden("review");
}

TEST_F(ScreensAtTwiceTheDetailTest, TitleWithItsRingOfPiecesAndTheMainMenu) {
    ShowTitle();
    ExpectGolden("title");
}

// Shrunk to the picture's size, the title is the 1x title: every picture
// and glyph at its place and size. Yet it is no 1x picture enlarged: on the
// logo's edges (where the 1x title changes sharply) many blocks of two by
// two pixels are not of one colour (about a quarter; none, doubled).
TEST_F(ScreensAtTwiceTheDetailTest, ShrunkItIsThe1xTitleYetItHasDetailBeyondIt) {
    ShowTitle();
    Frame([&] { graph.DeviceRender(); }, 0xFF400000);
    ASSERT_FALSE(HasFatalFailure());
    TPixelSheet single;
    std::string error;
    ASSERT_TRUE(ReadPng(std::string(ZELKOR_GOLDEN_DIR) + "/title.png", single, error)) << error;
    ASSERT_EQ(single.Width, W);
    auto at = [&](int x, int y) { return pixels[size_t(y) * size_t(2 * W) + size_t(x)]; };
    int far = 0, blocks = 0, detailed = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const uint32_t block[4] = {at(2 * x, 2 * y), at(2 * x + 1, 2 * y), at(2 * x, 2 * y + 1), at(2 * x + 1, 2 * y + 1)};
            uint32_t mean = 0;
            int spread = 0;
            for (int shift : {0, 8, 16}) {
                int sum = 0, lo = 255, hi = 0;
                for (uint32_t p : block) {
                    const int c = int((p >> shift) & 0xFF);
                    sum += c, lo = std::min(lo, c), hi = std::max(hi, c);
                }
                mean |= uint32_t((sum + 2) / 4) << shift;
                spread = std::max(spread, hi - lo);
            }
            far += ColorDistance(mean, single.Pixels[size_t(y) * size_t(W) + size_t(x)]) > 48;
            auto single1 = [&](int i, int j) { return single.Pixels[size_t(j) * size_t(W) + size_t(i)]; };
            if (x >= 560 && x < 1000 && y >= 60 && y < 300 &&
                std::max(ColorDistance(single1(x, y), single1(x + 1, y)), ColorDistance(single1(x, y), single1(x, y + 1))) > 48) {
                ++blocks;
                detailed += spread > 12;
            }
        }
    EXPECT_LE(far * 100, W * H * 3) << far << " pixels of the shrunk title are far from the 1x title";
    EXPECT_GE(detailed * 100, blocks * 20) << "only " << detailed << " of " << blocks << " blocks of the logo have detail";
}

TEST_F(ScreensAtTwiceTheDetailTest, OptionsListOverTheTitle) {
    ShowOptions();
    ExpectGolden("options");
}

TEST_F(ScreensAtTwiceTheDetailTest, TheLastMoveAndAKingInCheckMarkedOnTheClassicBoard) {
    ShowCheckMarks(2, ClassicStyle::Wood);
    ExpectGolden("marks_classic");
}

TEST_F(ScreensAtTwiceTheDetailTest, EndOfGameWindowOverAFinishedGame) {
    ShowGameOver();
    ExpectGolden("game_over");
}

} // namespace
