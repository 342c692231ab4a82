// The opening's name in the game: on the status bar beside the turn's line
// once the game has reached a named position, and in the game's PGN as its
// ECO and Opening tags.

#include <gtest/gtest.h>

#include <memory>

#include "game/keeping/SavedGame.h"
#include "game/logic/GameText.h"
#include "tests/chess/BoardFixture.h"
#include "tests/game/GameParts.h"

using namespace zelkor;
using namespace zelkor::game;
using namespace zelkor::testing_support;

namespace {

constexpr std::string_view kTable =
    "eco\tname\tpgn\n"
    "B00\tKing's Pawn Game\t1. e4\n"
    "C00\tFrench Defense\t1. e4 e6\n"
    "C02\tFrench Defense: Advance Variation\t1. e4 e6 2. d4 d5 3. e5\n"
    "C10\tFrench Defense: Paulsen Variation\t1. e4 e6 2. d4 d5 3. Nc3\n"
    "A00\tKádas Opening\t1. h4\n"
    "A40\tQueen's Pawn Game: A Name Long Enough To Run Past What The Status Bar Holds\t1. d4\n";

std::shared_ptr<const TOpeningTable> Table() {
    auto table = std::make_shared<TOpeningTable>();
    std::string why;
    EXPECT_TRUE(ReadOpeningTable(kTable, *table, why)) << why;
    return table;
}

class OpeningNameTest : public ::testing::Test, protected TGameParts {
protected:
    void SetUp() override {
        s.Openings = Table();
        NewGameWithoutEngine();
        s.Screen = ScreenMode::Game;
        s.Window = OpenWindow::NoWindow;
        flow.AttachBoardEvents();
    }
    void TearDown() override { board.StopThinking(); }

    void Glide() {
        for (int i = 0; i < 1000 && s.Move.Animating; ++i) flow.TimerProcess();
        ASSERT_FALSE(s.Move.Animating) << "the glide never arrived";
    }
    // The player's move (White), then the answer the board is given for
    // the engine, each with its glide.
    void Moves(std::string_view player, std::string_view engine) {
        auto [from, to] = Mv(player);
        s.SelectedSquare = SquareIndex(from);
        s.SelectedPiece = s.Record.At(SquareIndex(from));
        flow.StartPlayerMove(SquareIndex(from), SquareIndex(to));
        ASSERT_TRUE(s.Move.Animating) << player << " was refused";
        Glide();
        if (engine.empty()) return;
        ASSERT_TRUE(Play(board, engine)) << engine;
        Glide();
    }
    TPgnGame Copied() {
        TPgnGame game;
        std::string error;
        EXPECT_TRUE(ReadPgn(GameAsPgn(board, s, "2026.01.02"), game, error)) << error;
        return game;
    }
};

} // namespace

// The status bar's second field holds the name beside the two plain turn
// lines; the status line itself reads as it did.
TEST_F(OpeningNameTest, TheStatusBarShowsTheNameBesideThePlainTurnLinesOnceTheGameHasOne) {
    EXPECT_EQ(OpeningStatusText(s), "") << "the start has no name";
    Moves("e2e4", "");
    EXPECT_EQ(StatusText(s), "Please wait. Thinking...");
    EXPECT_EQ(OpeningStatusText(s), "B00 King's Pawn Game");
    ASSERT_TRUE(Play(board, "e7e6"));
    Glide();
    EXPECT_EQ(StatusText(s), "Your move?");
    EXPECT_EQ(OpeningStatusText(s), "C00 French Defense");

    // Beside every other line the field is empty: those lines may be long.
    struct Case {
        const char* What;
        void (*Set)(TSceneState&);
        const char* Text;
    };
    const Case cases[] = {
        {"a notice", [](TSceneState& t) { t.Notice = "Game copied as PGN"; }, "Game copied as PGN"},
        {"a hint worked out", [](TSceneState& t) { t.HintAsked = true; }, "Finding a hint..."},
        {"a hint", [](TSceneState& t) { t.HintText = "Hint: Nf3"; }, "Hint: Nf3"},
        {"the promotion", [](TSceneState& t) { t.State = GameState::ChoosePromotion; }, "Please select piece"},
        {"the end", [](TSceneState& t) {
             t.State = GameState::GameOver;
             t.GameOverText = "Mate";
         }, "Mate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TSceneState shown = s;
        c.Set(shown);
        EXPECT_EQ(StatusText(shown), c.Text);
        EXPECT_EQ(OpeningStatusText(shown), "");
    }
}

TEST_F(OpeningNameTest, ANameIsShownInTheFontsLettersAndCutToItsRoom) {
    Moves("h2h4", "");
    EXPECT_EQ(OpeningStatusText(s), "A00 Kadas Opening");

    struct Case {
        const char* Text;
        const char* Shown;
    };
    const Case letters[] = {
        {"K\xC3\xA1" "das", "Kadas"},        {"B\xC3\xBC" "cker", "Bucker"}, {"Ni\xC4\x87", "Nic"},
        {"\xC3\x98stergaard", "Ostergaard"}, {"\xE2\x80\x94", "?"},          {"a\tb\x7F", "a?b?"},
        {"\xC3", "?"},
    };
    for (const Case& c : letters) EXPECT_EQ(InFontLetters(c.Text), c.Shown) << c.Shown;

    // Ten units a character: a cut leaves room for "..." and no space,
    // comma or colon before it.
    const auto measure = [](std::string_view text) { return 10.0 * double(text.size()); };
    const Case cuts[] = {
        {"E20 Nimzo: Indian", "E20 Nimzo: Indian"},          // 17 characters: they fit
        {"C00 French Defense", "C00 French Def..."},         // 18: 14 kept
        {"C00 Trompowsk Attack", "C00 Trompowsk..."},         // the space before the cut dropped
        {"A00 Sokolsky, Polish", "A00 Sokolsky..."},          // the comma and the space
        {"B00 Owen, Def: Main line", "B00 Owen, Def..."},     // the colon
    };
    for (const Case& c : cuts) {
        EXPECT_EQ(FitToWidth(c.Text, 170, measure), c.Shown) << c.Text;
        EXPECT_LE(measure(FitToWidth(c.Text, 170, measure)), 170);
    }
    EXPECT_EQ(FitToWidth("ABCDEF", 20, measure), "...") << "no room for a letter";
}

TEST_F(OpeningNameTest, TheNameFollowsTheGameThroughTranspositionsTakeBacksAndANewGame) {
    Moves("e2e4", "e7e6");
    Moves("b1c3", "d7d5");
    EXPECT_EQ(s.Opening.Text(), "C00 French Defense") << "out of the table the name stays";
    Moves("d2d4", "g8f6");
    EXPECT_EQ(s.Opening.Text(), "C10 French Defense: Paulsen Variation") << "reached by another order";
    ASSERT_TRUE(flow.TakeBack());
    EXPECT_EQ(s.Opening.Text(), "C00 French Defense");
    ASSERT_TRUE(flow.TakeBack());
    ASSERT_TRUE(flow.TakeBack());
    EXPECT_EQ(s.Opening.Text(), "");
    Moves("e2e4", "e7e6");
    Moves("d2d4", "d7d5");
    Moves("e4e5", "c7c5");
    EXPECT_EQ(OpeningStatusText(s), "C02 French Defense: Advance Variation");
    flow.ResetGame();
    EXPECT_EQ(OpeningStatusText(s), "");
}

TEST_F(OpeningNameTest, APastedGameIsNamedFromItsStartAndASetUpPositionNotAtAll) {
    TPgnGame game;
    std::string error;
    ASSERT_TRUE(ReadPgn("1. e4 e6 2. d4 d5 3. e5 c5 *", game, error)) << error;
    ASSERT_TRUE(flow.PlayOnFrom(game));
    EXPECT_EQ(s.Opening.Text(), "C02 French Defense: Advance Variation");

    // After 1. e4 e6, set up: the French position, but not from the start.
    ASSERT_TRUE(ReadFenOrPgn("rnbqkbnr/pppp1ppp/4p3/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", game, error)) << error;
    ASSERT_TRUE(flow.PlayOnFrom(game));
    EXPECT_EQ(s.Opening.Text(), "");
    Moves("d2d4", "d7d5");
    Moves("e4e5", "c7c5");
    EXPECT_EQ(OpeningStatusText(s), "");
}

TEST_F(OpeningNameTest, NamesReadAfterTheGameBeganNameItFromThen) {
    s.Openings.reset();
    flow.ResetGame();
    Moves("e2e4", "e7e6");
    EXPECT_EQ(OpeningStatusText(s), "");
    EXPECT_EQ(Copied().Tag("ECO"), "");
    s.Openings = Table();
    flow.NameOpening();
    EXPECT_EQ(OpeningStatusText(s), "C00 French Defense");
}

TEST_F(OpeningNameTest, TheCopiedAndTheSavedGameCarryTheNameAsEcoAndOpeningTags) {
    EXPECT_EQ(Copied().Tag("ECO"), "") << "no name, no tags";
    Moves("h2h4", "e7e5");
    TPgnGame copied = Copied();
    EXPECT_EQ(copied.Tag("ECO"), "A00");
    EXPECT_EQ(copied.Tag("Opening"), "K\xC3\xA1" "das Opening") << "the tag keeps the name's own letters";

    flow.ResetGame();
    Moves("e2e4", "e7e6");
    Moves("d2d4", "d7d5");
    Moves("e4e5", "c7c5");
    const std::string text = GameAsPgn(board, s, "2026.01.02");
    EXPECT_NE(text.find("[ECO \"C02\"]\n[Opening \"French Defense: Advance Variation\"]\n"), std::string::npos) << text;

    // The game kept between runs: written (on the keeper's thread, from a
    // copy of the state) with the tags, read back whole.
    TSavedGame saved;
    std::string why;
    ASSERT_TRUE(ReadSavedGame(WriteSavedGame(board, TSceneState(s), "2026.01.02"), saved, why)) << why;
    EXPECT_EQ(saved.Game.Tag("ECO"), "C02");
    EXPECT_EQ(saved.Game.Tag("Opening"), "French Defense: Advance Variation");
    EXPECT_EQ(saved.Game.Moves.size(), 6u);
}
