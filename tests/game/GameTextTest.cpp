// Games in and out as text: Ctrl+C writes the game on the board as PGN,
// Ctrl+V plays on from a FEN or a PGN at the player's move, and a text that
// is neither changes nothing and says why on the status bar.

#include <gtest/gtest.h>

#include "chess/notation/Fen.h"
#include "game/logic/GameText.h"
#include "game/logic/Input.h"
#include "tests/chess/BoardFixture.h"
#include "tests/game/GameParts.h"

using namespace zelkor;
using namespace zelkor::game;
using namespace zelkor::testing_support;

namespace {

// Each test starts a new game with both sides played by hand, on the game screen with no window
// open. The clipboard is replaced by strings: a copy lands in copied, and a paste reads clipboard
// and fails with clipboardError when that is not empty.
class GameTextTest : public ::testing::Test, protected TGameParts {
protected:
    void SetUp() override {
        NewGameWithoutEngine();
        s.Screen = ScreenMode::Game;
        s.Window = OpenWindow::NoWindow;
        // Tests that play moves straight on the board detach these events around those moves and
        // attach them again afterwards.
        flow.AttachBoardEvents();
        // Returning true means every copy counts as done.
        input.OnCopyText = [this](const std::string& text, std::string&) {
            copied = text;
            return true;
        };
        // The text is handed over even on failure, but the paste counts only when clipboardError
        // is empty.
        input.OnPasteText = [this](std::string& text, std::string& error) {
            text = clipboard;
            error = clipboardError;
            return error.empty();
        };
    }
    void TearDown() override { board.StopThinking(); }

    // A parse failure records a test failure with the parser's error and the text, then returns
    // whatever the parser left in game.
    TPgnGame ReadBack(const std::string& text) {
        TPgnGame game;
        std::string error;
        EXPECT_TRUE(ReadPgn(text, game, error)) << error << "\n" << text;
        return game;
    }

    // The base TGameParts is built before these members, so s, flow, board and clock already exist
    // when windows and input bind to them.
    TSceneWindows windows{s, flow, board, clock};
    TSceneInput input{s, flow, windows};
    std::string copied, clipboard, clipboardError;
};

// A PGN date is ten characters with dots at index 4 and 7, such as "2026.12.12". The year is
// compared as text, which orders four-digit years like numbers.
TEST(GameText, TodayIsWrittenAsPgnDates) {
    const std::string today = TodayForPgn();
    ASSERT_EQ(today.size(), 10u);
    EXPECT_EQ(today[4], '.');
    EXPECT_EQ(today[7], '.');
    EXPECT_GE(today.substr(0, 4), "2024");
}

TEST_F(GameTextTest, CtrlCCopiesTheGameWithItsSevenTagsMovesAndResult) {
    flow.DetachBoardEvents();
    for (const char* move : {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6", "e1g1"}) ASSERT_TRUE(Play(board, move)) << move;
    flow.AttachBoardEvents();
    // Key code 3 is the control character for Ctrl+C; 22 below is Ctrl+V.
    input.FormKeyPress(3);
    EXPECT_EQ(StatusText(s), "Game copied as PGN");
    const TPgnGame game = ReadBack(copied);
    EXPECT_EQ(game.Tag("White"), "Player");
    // The names follow the options, not who plays: the engine is off here, yet Black still names
    // it at its level.
    EXPECT_EQ(game.Tag("Black"), "Zelkor Chess (Easy)");
    EXPECT_EQ(game.Tag("Result"), "*");
    EXPECT_EQ(game.Tag("Date").size(), 10u);
    // The seven half-moves become four numbered moves, with e1g1 written O-O, and the result
    // closes the move text.
    EXPECT_NE(copied.find("1. e4 e5 2. Nf3 Nc6 3. Bc4 Nf6 4. O-O *"), std::string::npos) << copied;
    EXPECT_EQ(game.Tag("FEN"), "") << "a game from the start names no position";

    // The notice goes after a few seconds.
    for (int i = 0; i < 4 * 60; ++i) flow.TimerProcess();
    // Once the notice is gone, the status falls back to the prompt for the player's move.
    EXPECT_EQ(StatusText(s), "Your move?");
}

TEST_F(GameTextTest, ACopiedGameFromASetUpPositionWithAnUnderPromotionAndItsResultReadsBackTheSame) {
    flow.DetachBoardEvents();
    FenPosition start;
    std::string error;
    ASSERT_TRUE(ParseFen("7k/1P4pp/8/8/8/8/8/R5K1 w - - 0 30", start, error)) << error;
    ApplyFen(board, start);
    // The promotion piece is set before each promoting move, so 'n' makes b7b8 a knight.
    board.SetPromotionPiece('n');
    ASSERT_TRUE(Play(board, "b7b8"));
    ASSERT_TRUE(Play(board, "h8g8"));
    board.SetPromotionPiece('q');
    ASSERT_TRUE(Play(board, "a1a8"));
    // As if White had won.
    s.State = GameState::GameOver;
    s.Winner = 1;
    // The date is passed in, so the text does not depend on today's date.
    const std::string text = GameAsPgn(board, s, "2026.12.12");
    const TPgnGame game = ReadBack(text);
    EXPECT_EQ(game.Tag("SetUp"), "1");
    // The board counts moves from 1 in a position it was given.
    EXPECT_EQ(game.Tag("FEN"), "7k/1P4pp/8/8/8/8/8/R5K1 w - - 0 1");
    EXPECT_EQ(game.Result, "1-0");
    ASSERT_EQ(game.Moves.size(), 3u);
    EXPECT_EQ(game.Moves[0].Promote, 1) << "the knight the pawn became";
    EXPECT_NE(text.find("b8=N"), std::string::npos) << text;
    // Replaying the read-back moves from its FEN must reach the board's position, compared on the
    // first 30 characters of each FEN text.
    EXPECT_EQ(FenText(game.EndPosition()).substr(0, 30), BoardToFen(board).substr(0, 30));
}

TEST_F(GameTextTest, CtrlVPlaysOnFromAGameWithThePlayerOnTheSideToMove) {
    // Seven half-moves and no player tags, so Black is to move.
    clipboard = "[Event \"x\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 *";  // Black to move
    input.FormKeyPress(22);
    EXPECT_EQ(StatusText(s), "Game pasted: Black to move");
    // With Black to move, the player takes Black, which is ArmyChoice 2 and SideToMove -1, and the
    // engine takes White.
    EXPECT_EQ(s.Options.ArmyChoice, 2) << "the player takes the side to move";
    EXPECT_EQ(s.Record.SideToMove, -1);
    EXPECT_EQ(s.State, GameState::YourMove);
    EXPECT_FALSE(board.WhiteToMove());
    EXPECT_TRUE(board.ComputerPlaysWhite());
    EXPECT_FALSE(board.ComputerPlaysBlack());
    EXPECT_EQ(board.TakeBackCount(), 7) << "the game's moves are on the board";
    EXPECT_EQ(board.PieceAt(Sq("a4")), 'B');
    // The record keeps one code per square, 1 to 64, matching the board.
    for (int i = 1; i <= 64; ++i) EXPECT_EQ(s.Record.At(i), PieceCodeOfLetter(board.PieceAt(static_cast<Square>(i))));
    EXPECT_EQ(s.Record.WhiteSeconds, 0);

    // The pasted game copies back with its moves.
    input.FormKeyPress(3);
    EXPECT_NE(copied.find("1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 *"), std::string::npos) << copied;
    // After the paste the engine plays White, so the White tag names it.
    EXPECT_NE(copied.find("[White \"Zelkor Chess (Easy)\"]"), std::string::npos) << copied;
}

TEST_F(GameTextTest, CtrlVTakesAFenAndTheEngineAnswersTheFirstMove) {
    // Spaces before the FEN and a newline after it are accepted.
    clipboard = "  4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\n";
    input.FormKeyPress(22);
    EXPECT_EQ(StatusText(s), "Game pasted: White to move");
    EXPECT_EQ(board.Position(), Diagram({"....k...", "........", "........", "........", "........", "........", "....P...", "....K..."}));
    EXPECT_EQ(board.TakeBackCount(), 0);
    // White is to move, so the player takes White and the engine takes Black.
    EXPECT_TRUE(board.ComputerPlaysBlack());
    EXPECT_EQ(s.Options.ArmyChoice, 1);
}

TEST_F(GameTextTest, ATextThatIsNoPlayablePositionOrGameIsRefusedAndChangesNothing) {
    // A known two-half-move game, so each refused paste can be checked against it.
    ASSERT_TRUE(flow.PlayOnFrom(ReadBack("1. d4 d5 *")));
    const std::string position = board.Position();
    const auto squares = s.Record.Squares;
    const int army = s.Options.ArmyChoice;

    struct Case {
        std::string Text;
        const char* Notice;     // the start of the status line
        const char* Error = "";  // the clipboard's own refusal
    };
    // The cases are: an empty text, plain words, an illegal king move, a board with no pieces, a
    // mated side to move, a stalemate, 2000 brackets, and a refusal from the clipboard itself.
    const Case cases[] = {
        {"", "Not pasted: "},
        {"hello there", "Not pasted: "},
        {"1. e4 e5 2. Ke3 *", "Not pasted: "},
        {"8/8/8/8/8/8/8/8 w - - 0 1", "Not pasted: "},
        {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", "Not pasted: the side to move is mated"},
        {"k7/2Q5/1K6/8/8/8/8/8 b - - 0 1", "Not pasted: the side to move has no move"},
        {std::string(2000, '('), "Not pasted: "},
        {"", "Not pasted: the text is too long", "the text is too long (more than 4 MB)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        clipboard = c.Text;
        clipboardError = c.Error;
        input.FormKeyPress(22);
        // rfind with position 0 returns 0 only when the status starts with the notice; the status
        // also stays within 72 characters.
        EXPECT_EQ(StatusText(s).rfind(c.Notice, 0), 0u) << StatusText(s);
        EXPECT_LE(StatusText(s).size(), 72u);
        EXPECT_EQ(board.Position(), position);
        EXPECT_EQ(s.Record.Squares, squares);
        EXPECT_EQ(s.Options.ArmyChoice, army);
        // The two half-moves of d4 d5 are still there.
        EXPECT_EQ(board.TakeBackCount(), 2);
    }
}

TEST_F(GameTextTest, CtrlVOutsideThePlayersMoveIsRefused) {
    clipboard = "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1";
    // Any state other than the player's move blocks the paste, and the board keeps its starting
    // position.
    s.State = GameState::ComputerThinking;
    input.FormKeyPress(22);
    EXPECT_EQ(StatusText(s), "Paste a game at your move");
    EXPECT_EQ(board.Position(), std::string(InitialPosition));
}

} // namespace
