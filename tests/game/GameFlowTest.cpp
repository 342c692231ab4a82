// The game flow on the scene's side, driven without a window: the scene's
// board against the board component, with the real engine where the test
// is about the hand-off, and with the engine's moves played directly where
// a fixed reply is needed.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "game/logic/GameFlow.h"
#include "platform/Application.h"
#include "tests/chess/BoardFixture.h"
#include "tests/game/GameParts.h"

using namespace zelkor;
using namespace zelkor::game;
using namespace zelkor::testing_support;

namespace {

// This fixture drives the scene state s, the flow, the board component and the clock that
// TGameParts provides, with no window.
class GameFlowTest : public ::testing::Test, protected TGameParts {
protected:
    void SetUp() override {
        // Depth 1 keeps each real engine reply short.
        s.Record.EngineDepth = 1;
        s.Screen = ScreenMode::Game;
        s.Window = OpenWindow::NoWindow;
        // Without this the flow would not see the board's moves; the Detached test shows what
        // happens then.
        flow.AttachBoardEvents();
        // Sounds are collected in the order they play, so tests can count each cue.
        flow.OnPlaySound = [this](SoundCue cue) { sounds.push_back(cue); };
    }
    // The engine stops before the listeners below go.
    void TearDown() override { board.StopThinking(); }
    // The same position on both boards.
    void Setup(const std::string& position, bool whiteToMove, CastleSet castling = CastleSet{}) {
        // The scene's square i takes the piece code of position[i - 1], so square 1 is the
        // diagram's first character, a8.
        NewGameWithoutEngine();
        SetUpBoard(board, position, whiteToMove, castling);
        for (int i = 1; i <= 64; ++i) s.Record.Put(i, PieceCodeOfLetter(position[size_t(i - 1)]));
        // As with piece codes, positive means White and negative means Black.
        s.Record.SideToMove = int8_t(whiteToMove ? 1 : -1);
    }
    // Ticks until the gliding piece has arrived.
    void Glide() {
        // The glide is limited to 1000 ticks, so a glide that never lands fails the test instead
        // of hanging it.
        for (int i = 0; i < 1000 && s.Move.Animating; ++i) flow.TimerProcess();
        ASSERT_FALSE(s.Move.Animating) << "the glide never arrived";
    }
    // The player's click on a piece, then on its destination, and the glide.
    void PlayerMoves(std::string_view move) {
        auto [from, to] = Mv(move);
        // The selected square and piece are set as a click on the piece would set them, before the
        // destination is given.
        s.SelectedSquare = SquareIndex(from);
        s.SelectedPiece = s.Record.At(SquareIndex(from));
        flow.StartPlayerMove(SquareIndex(from), SquareIndex(to));
        ASSERT_TRUE(s.Move.Animating) << move << " was refused";
        Glide();
    }
    // The engine's move as the board delivers it, and its glide.
    void EngineMoves(std::string_view move) {
        // The move is played on the board component itself; the flow hears the board's event and
        // must have a glide running as soon as Play returns.
        ASSERT_TRUE(Play(board, move)) << move;
        ASSERT_TRUE(s.Move.Animating) << move;
        Glide();
    }
    // Waits for the real engine's move to start gliding.
    void AwaitEngine() {
        // This runs the application's event loop until the glide starts, or fails after 30
        // seconds.
        ASSERT_TRUE(TApplication::Instance().ProcessUntil([&] { return s.Move.Animating; }, std::chrono::seconds(30)))
            << "the engine never moved";
    }
    // The scene's board agrees with the board component.
    void ExpectBoardsAgree() {
        // Each board letter is turned into a piece code and compared square by square; the
        // square's name shows which one differs.
        for (int i = 1; i <= 64; ++i)
            EXPECT_EQ(s.Record.At(i), PieceCodeOfLetter(board.PieceAt(static_cast<Square>(i)))) << SquareName(static_cast<Square>(i));
    }

    std::vector<SoundCue> sounds;
};

} // namespace

TEST_F(GameFlowTest, PlayerWhiteMovesThenTheEnginesReplyGlidesIn) {
    flow.ResetGame();
    EXPECT_EQ(s.State, GameState::YourMove);
    EXPECT_EQ(s.Record.SideToMove, 1);
    EXPECT_TRUE(clock.Enabled());
    EXPECT_TRUE(board.ComputerPlaysBlack());
    EXPECT_FALSE(board.ComputerPlaysWhite());
    // The engine's depth comes from EngineDepth, which SetUp set to 1.
    EXPECT_EQ(board.SearchDepth(), 1);

    s.SelectedSquare = N("e2");
    s.SelectedPiece = 1;
    flow.StartPlayerMove(N("e2"), N("e4"));
    EXPECT_TRUE(s.Move.Animating);
    EXPECT_FALSE(clock.Enabled()) << "the clocks pause while a piece glides";
    // The scene empties e2 as soon as the glide starts.
    EXPECT_EQ(s.Record.At(N("e2")), 0);
    EXPECT_EQ(board.PieceAt(Sq("e2")), 'P') << "the board hears of the move only on arrival";
    Glide();
    EXPECT_TRUE(clock.Enabled());
    EXPECT_EQ(s.State, GameState::ComputerThinking);
    EXPECT_EQ(StatusText(s), "Please wait. Thinking...");
    EXPECT_EQ(s.Record.SideToMove, -1);
    EXPECT_EQ(board.PieceAt(Sq("e4")), 'P');

    AwaitEngine();
    // A negative code is a Black piece: the engine's.
    EXPECT_LT(s.SelectedPiece, 0) << "the selection box shows the engine's piece";
    EXPECT_EQ(s.State, GameState::ComputerThinking);
    Glide();
    EXPECT_EQ(s.State, GameState::YourMove);
    EXPECT_EQ(StatusText(s), "Your move?");
    EXPECT_EQ(s.Record.SideToMove, 1);
    ExpectBoardsAgree();
    // One Piece sound for the player's arrival and one for the engine's.
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), SoundCue::Piece), 2) << "each arrival sounds";
}

TEST_F(GameFlowTest, PlayerBlackWaitsForTheEnginesFirstMoveThenPlays) {
    // ArmyChoice 2 gives the player Black, so the engine opens the game.
    s.Options.ArmyChoice = 2;
    flow.ResetGame();
    EXPECT_EQ(s.Record.SideToMove, -1);
    EXPECT_EQ(s.State, GameState::YourMove);
    EXPECT_TRUE(board.ComputerPlaysWhite());
    // Before White's move has arrived the board accepts no Black move.
    s.SelectedSquare = N("e7");
    s.SelectedPiece = -1;
    // This Black move is tried before the engine's first move has arrived.
    flow.StartPlayerMove(N("e7"), N("e5"));
    EXPECT_FALSE(s.Move.Animating);

    AwaitEngine();
    // While White's opening move glides in, the scene already has White to move.
    EXPECT_EQ(s.Record.SideToMove, 1) << "the start-up correction gives White this move";
    EXPECT_GT(s.MovingPiece, 0);
    Glide();
    EXPECT_EQ(s.State, GameState::YourMove);
    EXPECT_EQ(s.Record.SideToMove, -1);
    ExpectBoardsAgree();

    PlayerMoves("b8c6");
    EXPECT_EQ(s.State, GameState::ComputerThinking);
    EXPECT_EQ(s.Record.SideToMove, 1);
    AwaitEngine();
    Glide();
    EXPECT_EQ(s.State, GameState::YourMove);
    ExpectBoardsAgree();
}

TEST_F(GameFlowTest, ARefusedDestinationChangesNothing) {
    flow.ResetGame();
    s.SelectedSquare = N("e2");
    s.SelectedPiece = 1;
    // A whole copy of the scene state, to compare the squares after the refusal.
    const TSceneState before = s;
    flow.StartPlayerMove(N("e2"), N("e5"));
    EXPECT_FALSE(s.Move.Animating);
    EXPECT_EQ(s.SelectedSquare, N("e2")) << "the piece stays selected";
    EXPECT_EQ(s.Record.Squares, before.Record.Squares);
    EXPECT_TRUE(clock.Enabled());
}

// Detached, the flow hears nothing more of the board: not a move, a
// capture, a check, a castling nor the end of the game.
TEST_F(GameFlowTest, DetachedTheFlowHearsNothingOfTheBoard) {
    Setup(Diagram({"....k...", "...q....", "........", "........", "........", "........", "........", "R...K..R"}), true,
          AllCastling);
    // Everything below is played on the board component alone.
    flow.DetachBoardEvents();
    const TSceneState before = s;
    // Castling, a quiet move, a check and a capture.
    for (const char* m : {"e1g1", "d7a4", "f1f8", "e8f8"}) ASSERT_TRUE(Play(board, m)) << m;
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(s.Record.Squares, before.Record.Squares);
    EXPECT_EQ(s.State, before.State);
    // The events are attached again so the fixture ends as SetUp left it.
    flow.AttachBoardEvents();
}

TEST_F(GameFlowTest, CastlingMovesTheRookOnTheScenesBoard) {
    Setup(Diagram({"r...k..r", "pppppppp", "........", "........", "........", "........", "PPPPPPPP", "R...K..R"}), true,
          AllCastling);
    PlayerMoves("e1g1");
    // Codes 6 and 4 are White's king and rook: the rook has gone from h1 to f1 with the king.
    EXPECT_EQ(s.Record.At(N("g1")), 6);
    EXPECT_EQ(s.Record.At(N("f1")), 4);
    EXPECT_EQ(s.Record.At(N("h1")), 0);
    // The rook stays on its corner until the king has arrived.
    ASSERT_TRUE(Play(board, "e8c8"));
    // One tick lets the engine's castling start gliding before its squares are checked.
    flow.TimerProcess();
    ASSERT_TRUE(s.Move.Animating);
    EXPECT_EQ(s.Record.At(N("a8")), -4);
    EXPECT_EQ(s.Record.At(N("d8")), 0);
    Glide();
    EXPECT_EQ(s.Record.At(N("c8")), -6);
    EXPECT_EQ(s.Record.At(N("d8")), -4);
    EXPECT_EQ(s.Record.At(N("a8")), 0);
    ExpectBoardsAgree();
    PlayerMoves("f1e1");
    EngineMoves("d8e8");
    ExpectBoardsAgree();
}

TEST_F(GameFlowTest, EnPassantRemovesThePawnBehindTheDestination) {
    // The player's capture.
    Setup(Diagram({"....k...", "...p....", "........", "....P...", "........", "........", "........", "....K..."}), false);
    s.Record.SideToMove = -1;
    // The engine's double step to d5 makes e5xd6 en passant possible on the next move.
    EngineMoves("d7d5");
    PlayerMoves("e5d6");
    EXPECT_EQ(s.Record.At(N("d5")), 0);
    EXPECT_EQ(s.Record.At(N("d6")), 1);
    ExpectBoardsAgree();

    // The engine's capture.
    Setup(Diagram({"....k...", "........", "........", "........", "...p....", "........", "....P...", "....K..."}), true);
    PlayerMoves("e2e4");
    // The engine's pawn on d4 takes the e4 pawn en passant, landing on e3.
    EngineMoves("d4e3");
    EXPECT_EQ(s.Record.At(N("e4")), 0);
    EXPECT_EQ(s.Record.At(N("e3")), -1);
    ExpectBoardsAgree();
}

TEST_F(GameFlowTest, ThePlayersPromotionWaitsForTheChoiceAndTheEnginesBecomesAQueen) {
    Setup(Diagram({"....k...", "P.......", "........", "........", "........", "........", ".......p", "....K..."}), true);
    PlayerMoves("a7a8");
    EXPECT_EQ(s.State, GameState::ChoosePromotion);
    EXPECT_EQ(StatusText(s), "Please select piece");
    EXPECT_EQ(s.Record.SideToMove, 1);
    EXPECT_EQ(board.PieceAt(Sq("a7")), 'P') << "the board is told only after the choice";

    // Choice 2 is a knight: code 2 on the scene, and 'N' recorded and sent to the board.
    flow.CompletePromotion(2);
    EXPECT_EQ(s.Record.At(N("a8")), 2);
    EXPECT_EQ(s.Record.PromotionLetter, 'N');
    EXPECT_EQ(board.PieceAt(Sq("a8")), 'N');
    EXPECT_EQ(s.State, GameState::ComputerThinking);
    EXPECT_EQ(s.Record.SideToMove, -1);
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), SoundCue::Promotion), sounds.end());

    // The engine's promotion becomes a queen without any choice: 'q' on the board and -5 on the
    // scene.
    EngineMoves("h2h1");
    EXPECT_EQ(board.PieceAt(Sq("h1")), 'q');
    EXPECT_EQ(s.Record.At(N("h1")), -5);
    EXPECT_EQ(s.State, GameState::YourMove);
}

TEST_F(GameFlowTest, ClocksCountForTheSideToMoveAndPauseDuringAGlide) {
    flow.ResetGame();
    // Each Timer1Timer call counts one second for the side to move: here White gets two.
    flow.Timer1Timer();
    flow.Timer1Timer();
    EXPECT_EQ(s.Record.WhiteSeconds, 2);
    s.SelectedSquare = N("g1");
    s.SelectedPiece = 2;
    flow.StartPlayerMove(N("g1"), N("f3"));
    EXPECT_FALSE(clock.Enabled());
    // From here the computer does not play Black, and the test ticks Black's clock itself.
    board.SetComputerPlaysBlack(false);
    Glide();
    EXPECT_TRUE(clock.Enabled());
    flow.Timer1Timer();
    EXPECT_EQ(s.Record.BlackSeconds, 1);
    // Two seconds format as hours, minutes and seconds with two digits each.
    EXPECT_EQ(FormatClock(s.Record.WhiteSeconds), "00 : 00 : 02");
}

TEST_F(GameFlowTest, MateEndsTheGameWithTwoCheckSounds) {
    Setup(Diagram({".......k", "......pp", "........", "........", "........", "........", "........", "R.....K."}), true);
    PlayerMoves("a1a8");
    EXPECT_EQ(s.State, GameState::GameOver);
    EXPECT_EQ(StatusText(s), "Mate");
    EXPECT_EQ(s.Window, OpenWindow::GameMenu);
    EXPECT_FALSE(clock.Enabled());
    // The test expects two Check cues for a mating move.
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), SoundCue::Check), 2);
    EXPECT_EQ(ResultText(s), "You win by checkmate");
}

TEST_F(GameFlowTest, TheEndOfGameWindowNamesTheWinnerOfAMateFromThePlayersSide) {
    // The engine mates: as White it mates the player's Black, and the other way round.
    struct Case {
        int Army;
        std::string Position;
        bool WhiteToMove;
        const char* Move;
    };
    // In each case the engine plays the mating move against the side given by Army, so the window
    // names the computer as the winner either way.
    const Case cases[] = {
        {2, Diagram({"......kr", ".....ppp", "........", "........", "........", "........", "........", "R.....K."}), true, "a1a8"},
        {1, Diagram({"r.....k.", "........", "........", "........", "........", "........", ".....PPP", "......KR"}), false, "a8a1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Move);
        s.Options.ArmyChoice = c.Army;
        Setup(c.Position, c.WhiteToMove);
        EngineMoves(c.Move);
        EXPECT_EQ(s.State, GameState::GameOver);
        EXPECT_EQ(ResultText(s), "The computer wins by checkmate");
    }
    // Once the game is no longer over, the same scene has no result text.
    s.State = GameState::YourMove;
    EXPECT_EQ(ResultText(s), "") << "no result while a game goes on";
}

struct DrawCase {
    const char* Name;
    std::string Position;
    std::vector<const char*> Moves;  // alternately the player's (White) and the engine's
    const char* Text;
    const char* Result;  // what the end-of-game window says
};

// The draw cases reuse the fixture's setup and helpers, with one DrawCase for each instance.
class GameFlowDrawTest : public GameFlowTest, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(GameFlowDrawTest, EachDrawEndsTheGameWithItsReason) {
    const DrawCase& c = GetParam();
    Setup(c.Position, true);
    for (size_t i = 0; i < c.Moves.size(); ++i) {
        // Even indexes are the player's (White's) moves and odd ones the engine's, matching the
        // comment on Moves.
        if (i % 2 == 0)
            PlayerMoves(c.Moves[i]);
        else
            EngineMoves(c.Moves[i]);
    }
    EXPECT_EQ(s.State, GameState::GameOver);
    EXPECT_EQ(StatusText(s), c.Text);
    EXPECT_EQ(ResultText(s), c.Result);
    EXPECT_EQ(s.Window, OpenWindow::GameMenu);
    EXPECT_FALSE(clock.Enabled()) << "the clocks of a finished game stay stopped, also after the last glide";
}

// Each case's Name becomes its test's name. In the threefold case the rooks shuffle up and back;
// the start position comes back after the 4th and the 8th half move, which makes three
// occurrences.
INSTANTIATE_TEST_SUITE_P(
    Draws, GameFlowDrawTest,
    ::testing::Values(
        DrawCase{"Stalemate", Diagram({"k.......", "........", ".K......", "..Q.....", "........", "........", "........", "........"}),
                 {"c5c7"}, "StaleMate", "Drawn by stalemate"},
        DrawCase{"NoMatingMaterial",
                 Diagram({".......k", "........", "........", "........", "........", "........", "..p.....", "KB......"}),
                 {"b1c2"}, "No Mating Material", "Drawn: neither side can mate"},
        DrawCase{"Threefold", Diagram({"k......r", "........", "........", "........", "........", "........", "........", "K......R"}),
                 {"h1h2", "h8h7", "h2h1", "h7h8", "h1h2", "h8h7", "h2h1", "h7h8"}, "Threefold Position", "Drawn by threefold repetition"}),
    [](const auto& param) { return std::string(param.param.Name); });

// Selecting a piece finds exactly the squares it may legally move to, and
// which of them capture.
TEST_F(GameFlowTest, ASelectedPieceKnowsWhereItMayLegallyGo) {
    struct Case {
        const char* Name;
        std::string Position;
        CastleSet Castling;
        const char* EnPassant;
        const char* Selected;
        const char* Targets;   // every square, in square order (a8 first)
        const char* Captures;
    } cases[] = {
        {"a rook pinned to its king moves along the pin",
         Diagram({"....r..k", "........", "........", "........", "........", "........", "....R...", "....K..."}), {}, "", "e2",
         "e8 e7 e6 e5 e4 e3", "e8"},
        {"the king castles both ways",
         Diagram({"r...k..r", "........", "........", "........", "........", "........", "........", "R...K..R"}), AllCastling, "",
         "e1", "d2 e2 f2 c1 d1 f1 g1", ""},
        {"a pawn takes en passant",
         Diagram({"....k...", "........", "........", "...pP...", "........", "........", "........", "....K..."}), {}, "d6", "e5",
         "d6 e6", "d6"},
        {"a pawn promotes straight on and by taking",
         Diagram({"...r...k", "....P...", "........", "........", "........", "........", "........", "....K..."}), {}, "", "e7",
         "d8 e8", "d8"},
        {"a king in check takes the checker or steps aside",
         Diagram({"....k...", "........", "........", "........", "........", "........", "...q....", "....K..."}), {}, "", "e1",
         "d2 f1", "d2"},
        {"a knight that cannot answer the check has nowhere to go",
         Diagram({"....k...", "........", "........", "........", "........", "........", "........", "r...K.N."}), {}, "", "g1", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Setup(c.Position, true, c.Castling);
        // An empty EnPassant string means no en-passant square is set.
        if (*c.EnPassant) board.SetEnPassant(Sq(c.EnPassant));
        s.SelectedSquare = N(c.Selected);
        // This fills LegalTargets and LegalCaptures as 64-bit masks for the selected square.
        flow.FindLegalTargets();
        // Bit square - 1 stands for square, so listing squares 1 to 64 in order gives the a8-first
        // order of Targets.
        auto names = [](uint64_t bits) {
            std::string text;
            for (int square = 1; square <= 64; ++square)
                if (bits >> (square - 1) & 1) text += (text.empty() ? "" : " ") + SquareName(static_cast<Square>(square));
            return text;
        };
        EXPECT_EQ(names(s.LegalTargets), c.Targets);
        EXPECT_EQ(names(s.LegalCaptures), c.Captures);
    }
}

// ---- The hint ----

// H finds the move that wins the queen on the engine's thread, marks its
// squares and names it, and changes nothing in the game; the next move
// takes it away.
TEST_F(GameFlowTest, AHintNamesTheWinningMoveChangesNothingAndGoesWithTheNextMove) {
    Setup(Diagram({"......k.", ".....ppp", "........", "...q....", "........", "........", ".....PPP", "...R..K."}), true);
    const std::string position = board.Position();
    flow.AskHint();
    EXPECT_TRUE(s.HintAsked);
    EXPECT_EQ(StatusText(s), "Finding a hint...");
    // The search runs on the engine's thread; HintAsked clears once its answer has been handled,
    // which is allowed up to 60 seconds.
    ASSERT_TRUE(TApplication::Instance().ProcessUntil([&] { return !s.HintAsked; }, std::chrono::seconds(60)));
    EXPECT_EQ(StatusText(s), "Hint: Rxd5");
    EXPECT_EQ(s.HintFrom, N("d1"));
    EXPECT_EQ(s.HintTo, N("d5"));
    EXPECT_EQ(board.Position(), position);
    EXPECT_TRUE(board.WhiteToMove());
    EXPECT_EQ(s.State, GameState::YourMove);
    // Neither the position nor the take-back count changed, so the search played nothing on the
    // board.
    EXPECT_EQ(board.TakeBackCount(), 0) << "the hint plays nothing";

    // Any move of the player's clears the hint's squares and its status text.
    PlayerMoves("g2g3");
    EXPECT_EQ(s.HintFrom, 0);
    EXPECT_EQ(s.HintTo, 0);
    EXPECT_NE(StatusText(s).substr(0, 4), "Hint");
}

// The player moves while the hint is worked out: the search is dropped and
// no hint turns up later for a position it was not asked for.
TEST_F(GameFlowTest, AMoveWhileTheHintIsWorkedOutDropsIt) {
    Setup(Diagram({"......k.", ".....ppp", "........", "...q....", "........", "........", ".....PPP", "...R..K."}), true);
    flow.AskHint();
    // The player moves before the search can answer.
    PlayerMoves("g2g3");
    EXPECT_FALSE(s.HintAsked);
    EXPECT_FALSE(board.HintPending());
    // The event loop runs for half a second so that a late answer, if one came, would be handled
    // before the checks.
    TApplication::Instance().ProcessUntil([] { return false; }, std::chrono::milliseconds(500));
    EXPECT_EQ(s.HintFrom, 0);
    EXPECT_TRUE(s.HintText.empty());
}

// No hint at the computer's move or after the end of the game.
TEST_F(GameFlowTest, AHintIsGivenOnlyAtThePlayersMove) {
    Setup(Diagram({"......k.", ".....ppp", "........", "...q....", "........", "........", ".....PPP", "...R..K."}), true);
    // A finished game refuses the request at the flow.
    s.State = GameState::GameOver;
    flow.AskHint();
    EXPECT_FALSE(s.HintAsked);
    s.State = GameState::YourMove;
    board.SetComputerPlaysWhite(true);
    // The board itself refuses a hint when the computer is the side to move.
    EXPECT_FALSE(board.RequestHint(3)) << "the computer is to move";
    board.SetComputerPlaysWhite(false);
}

// With the full rules, the hundredth quiet half move of the game ends it.
TEST_F(GameFlowTest, WithFullRulesTheFiftyMoveRuleEndsTheGameDrawn) {
    Setup(Diagram({"r......k", "........", "........", "........", "........", "........", "........", "R......K"}), true);
    board.SetFullRules(true);
    // QuietWalk provides the half moves played here; Played keeps it in step after each move is
    // made.
    QuietWalk walk(board);
    for (int i = 0; i < 100; ++i) {
        // The game must still be running before each of the 100 half moves, so it is the hundredth
        // that ends it.
        ASSERT_NE(s.State, GameState::GameOver) << "after " << i << " half moves";
        const auto [from, to] = walk.Next(board);
        ASSERT_NE(from, Square::None);
        const std::string move = SquareName(from) + SquareName(to);
        if (i % 2 == 0)
            PlayerMoves(move);
        else
            EngineMoves(move);
        walk.Played(board);
    }
    EXPECT_EQ(s.State, GameState::GameOver);
    EXPECT_EQ(ResultText(s), "Drawn by the fifty-move rule");
    EXPECT_EQ(s.Window, OpenWindow::GameMenu);
}

TEST_F(GameFlowTest, ANewGameStopsAGlideOfTheOldOne) {
    flow.ResetGame();
    s.SelectedSquare = N("e2");
    s.SelectedPiece = 1;
    flow.StartPlayerMove(N("e2"), N("e4"));
    ASSERT_TRUE(s.Move.Animating);
    // The new game starts while the e2-e4 glide is still on its way.
    flow.ResetGame();
    EXPECT_FALSE(s.Move.Animating);
    // The ticks give the stopped glide every chance to land; the squares must stay at the new
    // game's start.
    for (int i = 0; i < 200; ++i) flow.TimerProcess();
    EXPECT_EQ(s.Record.Squares, StartingSquares) << "the old glide never lands on the new board";
    EXPECT_EQ(s.State, GameState::YourMove);
    EXPECT_EQ(board.PieceAt(Sq("e2")), 'P');
}

// ---- Taking back ----

namespace {

// Each call to Timer1Timer counts one second for the side to move.
void Tick(TGameFlow& flow, int seconds) {
    for (int i = 0; i < seconds; ++i) flow.Timer1Timer();
}

} // namespace

TEST_F(GameFlowTest, TakeBackGivesThePlayerTheMoveAgainWithBothBoardsAndTheClocksAsTheTurnBegan) {
    NewGameWithoutEngine();
    Tick(flow, 3);
    PlayerMoves("e2e4");
    Tick(flow, 2);
    EngineMoves("e7e5");
    const auto afterE5 = s.Record.Squares;
    Tick(flow, 4);
    PlayerMoves("g1f3");
    Tick(flow, 1);
    EngineMoves("b8c6");
    Tick(flow, 5);
    // White: 3 + 4 + 5 = 12 seconds; Black: 2 + 1 = 3.
    ASSERT_EQ(s.Record.WhiteSeconds, 12);
    ASSERT_EQ(s.Record.BlackSeconds, 3);

    // The take-back removes the player's g1f3 and the engine's b8c6 together, giving back the
    // position after e7e5.
    ASSERT_TRUE(flow.TakeBack());
    EXPECT_EQ(s.Record.Squares, afterE5);
    ExpectBoardsAgree();
    EXPECT_EQ(s.State, GameState::YourMove);
    EXPECT_EQ(s.Record.SideToMove, 1);
    EXPECT_TRUE(board.WhiteToMove());
    // The clocks return to 3 and 2, their values when that turn of the player's began.
    EXPECT_EQ(s.Record.WhiteSeconds, 3);
    EXPECT_EQ(s.Record.BlackSeconds, 2);
    EXPECT_TRUE(clock.Enabled());

    // A second take-back removes e2e4 and e7e5, leaving the start position with both clocks at
    // zero.
    ASSERT_TRUE(flow.TakeBack());
    EXPECT_EQ(s.Record.Squares, StartingSquares);
    EXPECT_EQ(board.Position(), std::string(InitialPosition));
    EXPECT_EQ(s.Record.WhiteSeconds, 0);
    EXPECT_EQ(s.Record.BlackSeconds, 0);
    EXPECT_FALSE(flow.TakeBack()) << "nothing is left to take back";

    // The game goes on from there as from the start.
    PlayerMoves("d2d4");
    EXPECT_EQ(s.State, GameState::ComputerThinking);
    EngineMoves("d7d5");
    ExpectBoardsAgree();
}

TEST_F(GameFlowTest, TakeBackWhileTheEngineThinksOrItsAnswerGlidesStopsItFirst) {
    // The first pass takes back while the engine is still thinking; the second waits until its
    // answer is already gliding.
    for (const bool duringGlide : {false, true}) {
        SCOPED_TRACE(duringGlide ? "during the answer's glide" : "while the engine thinks");
        flow.ResetGame();
        PlayerMoves("e2e4");
        ASSERT_EQ(s.State, GameState::ComputerThinking);
        if (duringGlide) AwaitEngine();
        ASSERT_TRUE(flow.TakeBack());
        EXPECT_FALSE(s.Move.Animating);
        EXPECT_EQ(s.State, GameState::YourMove);
        EXPECT_EQ(board.Position(), std::string(InitialPosition));
        EXPECT_EQ(s.Record.Squares, StartingSquares);
        // No answer to the move taken back comes later.
        TApplication::Instance().ProcessUntil([] { return false; }, std::chrono::milliseconds(300));
        for (int i = 0; i < 200; ++i) flow.TimerProcess();
        EXPECT_EQ(s.Record.Squares, StartingSquares);
        EXPECT_EQ(s.State, GameState::YourMove);
        EXPECT_TRUE(board.WhiteToMove());
        // And the engine answers the next move.
        PlayerMoves("d2d4");
        AwaitEngine();
        Glide();
        EXPECT_EQ(s.State, GameState::YourMove);
        ExpectBoardsAgree();
    }
}

TEST_F(GameFlowTest, TakeBackOfAMoveTheBoardHasNotBeenGivenPutsThePieceBack) {
    // A glide still on its way, and a promotion waiting for its piece.
    NewGameWithoutEngine();
    s.SelectedSquare = N("e2");
    s.SelectedPiece = 1;
    flow.StartPlayerMove(N("e2"), N("e4"));
    ASSERT_TRUE(s.Move.Animating);
    // The board has not been told of e2e4 yet, so only the scene's glide is undone.
    ASSERT_TRUE(flow.TakeBack());
    EXPECT_FALSE(s.Move.Animating);
    for (int i = 0; i < 200; ++i) flow.TimerProcess();
    EXPECT_EQ(s.Record.Squares, StartingSquares);
    // The board was never given the move, so it has nothing to take back.
    EXPECT_EQ(board.TakeBackCount(), 0);

    Setup(Diagram({"k.......", "....P...", "........", "........", "........", "........", "........", "....K..."}), true);
    PlayerMoves("e7e8");
    ASSERT_EQ(s.State, GameState::ChoosePromotion);
    // The pawn has reached e8 on the scene, but the board is still waiting for the promotion
    // choice.
    ASSERT_TRUE(flow.TakeBack());
    EXPECT_EQ(s.State, GameState::YourMove);
    EXPECT_EQ(s.Record.At(N("e7")), 1);
    EXPECT_EQ(s.Record.At(N("e8")), 0);
    ExpectBoardsAgree();
}

TEST_F(GameFlowTest, TakeBackAfterTheEndOfAGameClosesItsWindowAndPlaysOn) {
    Setup(Diagram({".......k", "......pp", "........", "........", "........", "........", "........", "R.....K."}), true);
    PlayerMoves("a1a8");
    ASSERT_EQ(s.State, GameState::GameOver);
    ASSERT_TRUE(flow.TakeBack());
    EXPECT_EQ(s.State, GameState::YourMove);
    EXPECT_EQ(s.Window, OpenWindow::NoWindow);
    EXPECT_FALSE(board.GameEnded());
    // On the scene, a White piece's code is its PieceKind value.
    EXPECT_EQ(s.Record.At(N("a1")), int(PieceKind::Rook));
    EXPECT_TRUE(clock.Enabled());
    ExpectBoardsAgree();
}

TEST_F(GameFlowTest, TakeBackBeforeThePlayersFirstMoveDoesNothing) {
    s.Options.ArmyChoice = 2;
    flow.ResetGame();
    AwaitEngine();
    Glide();
    const auto squares = s.Record.Squares;
    // The board holds the engine's opening move, but with no move of the player's there is nothing
    // to take back.
    EXPECT_FALSE(flow.TakeBack()) << "the engine's opening move is no move of the player's";
    EXPECT_EQ(s.Record.Squares, squares);
    EXPECT_EQ(board.TakeBackCount(), 1);
    EXPECT_EQ(s.State, GameState::YourMove);
}

TEST_F(GameFlowTest, TheMarksFollowTheBoardsLastMoveAndAKingInCheck) {
    NewGameWithoutEngine();
    EXPECT_EQ(s.LastMoveFrom, 0);
    PlayerMoves("e2e4");
    EXPECT_EQ(s.LastMoveFrom, N("e2"));
    EXPECT_EQ(s.LastMoveTo, N("e4"));
    EngineMoves("f7f6");
    EXPECT_EQ(s.LastMoveTo, N("f6"));
    PlayerMoves("d1h5");
    // The queen on h5 gives check along the diagonal, so the mark sits on Black's king square.
    EXPECT_EQ(s.CheckSquare, N("e8")) << "the engine's king is in check";
    EngineMoves("g7g6");
    EXPECT_EQ(s.CheckSquare, 0);
    EXPECT_EQ(s.LastMoveFrom, N("g7"));
    PlayerMoves("h5g6");
    EXPECT_EQ(s.CheckSquare, N("e8"));
    EngineMoves("h7g6");
    EXPECT_EQ(s.CheckSquare, 0);

    ASSERT_TRUE(flow.TakeBack());
    // After a take-back, the marks show the move now last on the board.
    EXPECT_EQ(s.LastMoveFrom, N("g7"));
    EXPECT_EQ(s.LastMoveTo, N("g6"));
    EXPECT_EQ(s.CheckSquare, 0);
    ASSERT_TRUE(flow.TakeBack());
    EXPECT_EQ(s.LastMoveTo, N("f6"));
    flow.ResetGame();
    EXPECT_EQ(s.LastMoveFrom, 0);
    EXPECT_EQ(s.LastMoveTo, 0);
}

struct GlideCase {
    int FromX, FromY, ToX, ToY;
    double StepX, StepY;
};

// The longer axis steps by one pixel per tick and the other by the ratio of the distances. From
// (100,100) to (200,150): dx 100, dy 50, so the steps are 1 and 0.5. To (50,300): dx -50, dy 200,
// so the steps are -0.25 and 1.
TEST_F(GameFlowTest, GlideDirections) {
    const GlideCase cases[] = {
        {100, 200, 300, 200, 1, 0},     // same row: horizontal
        {300, 200, 100, 200, -1, 0},
        {100, 200, 100, 100, 0, -1},    // same column: vertical
        {100, 100, 200, 150, 1, 0.5},   // longer across
        {100, 100, 50, 300, -0.25, 1},  // longer down
        {100, 100, 100, 100, 1, 0},     // both equal: the row rule wins
    };
    for (const GlideCase& c : cases) {
        // The whole glide is reset, so nothing from the previous case carries over.
        s.Move = {};
        s.Move.FromX = c.FromX;
        s.Move.FromY = c.FromY;
        s.Move.ToX = c.ToX;
        s.Move.ToY = c.ToY;
        flow.StartMoveAnimation();
        EXPECT_DOUBLE_EQ(s.Move.StepX, c.StepX) << c.FromX << "," << c.FromY << " to " << c.ToX << "," << c.ToY;
        EXPECT_DOUBLE_EQ(s.Move.StepY, c.StepY) << c.FromX << "," << c.FromY << " to " << c.ToX << "," << c.ToY;
        EXPECT_TRUE(s.Move.Animating);
    }
}

TEST_F(GameFlowTest, WithTheClassicBoardShownAMoveArrivesOnTheNextTick) {
    NewGameWithoutEngine();
    // With a classic board style set, the piece does not glide across; one tick lands it.
    s.Options.ClassicBoard = ClassicStyle::Wood;
    s.SelectedSquare = N("e2");
    s.SelectedPiece = 1;
    flow.StartPlayerMove(N("e2"), N("e4"));
    flow.TimerProcess();
    EXPECT_FALSE(s.Move.Animating);
    EXPECT_EQ(s.Record.At(N("e4")), 1);
}

TEST_F(GameFlowTest, TickAnimations) {
    TSceneState fresh;
    // A state that has never ticked still has its ring at 0.
    EXPECT_EQ(fresh.RingX[0], 0) << "no ring before the first tick";
    s.Pulse = 20;
    s.PulseStep = -1;
    s.Screen = ScreenMode::Menu;
    s.PreviewZoom = 6.0;
    int lowest = 100, highest = 0;
    // Over 300 ticks the pulse must reach both ends of its range, 1 and 51.
    for (int i = 0; i < 300; ++i) {
        flow.TimerProcess();
        lowest = std::min(lowest, s.Pulse);
        highest = std::max(highest, s.Pulse);
        // The ring swings around (222, 419) at a radius between about 84 and 168.
        const double r = std::hypot(s.RingX[0] - 222, s.RingY[0] - 419);
        EXPECT_GE(r, 82);
        EXPECT_LE(r, 169);
    }
    EXPECT_EQ(lowest, 1);
    EXPECT_EQ(highest, 51);
    EXPECT_DOUBLE_EQ(s.PreviewZoom, 6.0) << "the zoom decays on the game screen only";
    // On the game screen the zoom has to decay from 6.0 to exactly 1.0 within 400 ticks.
    s.Screen = ScreenMode::Game;
    for (int i = 0; i < 400; ++i) flow.TimerProcess();
    EXPECT_DOUBLE_EQ(s.PreviewZoom, 1.0);
}

TEST(Records, FormatClockAndPieceTables) {
    EXPECT_EQ(FormatClock(0), "00 : 00 : 00");
    // 3725 seconds is 1 hour, 2 minutes and 5 seconds; 360000 seconds is 100 hours, and the hours
    // field widens to three digits.
    EXPECT_EQ(FormatClock(3725), "01 : 02 : 05");
    EXPECT_EQ(FormatClock(360000), "100 : 00 : 00");
    // White codes 1 to 6 map to patterns 0 to 5 and Black codes -1 to -6 to patterns 6 to 11.
    EXPECT_EQ(PiecePattern(1), 0);
    EXPECT_EQ(PiecePattern(6), 5);
    EXPECT_EQ(PiecePattern(-1), 6);
    EXPECT_EQ(PiecePattern(-6), 11);
    EXPECT_EQ(PieceName(-2), "Black Knight");
    EXPECT_EQ(PieceAnchor(5).Y, 188);
    TSceneState s;
    // The default options give depth 3, White for the player, and priority 2.
    SetDefaultOptions(s);
    EXPECT_EQ(s.Record.EngineDepth, 3);
    EXPECT_EQ(PlayerSide(s.Options), 1);
    EXPECT_EQ(s.Options.EnginePriority, 2);
}
