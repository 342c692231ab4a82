// Games in Portable Game Notation: written with the seven tags and read
// back to the same moves; what other programs write (comments, variations,
// glyphs, a start of its own) read; broken texts refused with the move or
// the place named and nothing changed.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "chess/notation/GamePosition.h"
#include "chess/notation/Pgn.h"
#include "chess/notation/San.h"

namespace zelkor {
namespace {

using engine::EngineMove;

TPgnGame Read(std::string_view text) {
    TPgnGame game;
    std::string error;
    EXPECT_TRUE(ReadPgn(text, game, error)) << error << "\n" << text;
    return game;
}

// The moves' SAN, one after the other.
std::string SanLine(const TPgnGame& game) {
    TGamePosition position(game.Start);
    std::string line;
    for (const EngineMove& move : game.Moves) {
        line += (line.empty() ? "" : " ") + SanOfMove(position, move);
        position.Play(move);
    }
    return line;
}

TEST(Pgn, AGameIsWrittenWithTheSevenTagsAndItsMovesInLinesAndReadBack) {
    TPgnGame game = Read("1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 *");
    game.SetTag("White", "Kasia \"K\" Nowak");
    game.SetTag("Event", "Evening game");
    game.SetTag("Annotator", "nobody");
    game.Result = "1/2-1/2";
    const std::string text = WritePgn(game);
    EXPECT_EQ(text,
              "[Event \"Evening game\"]\n[Site \"?\"]\n[Date \"????.??.??\"]\n[Round \"?\"]\n"
              "[White \"Kasia \\\"K\\\" Nowak\"]\n[Black \"?\"]\n[Result \"1/2-1/2\"]\n[Annotator \"nobody\"]\n\n"
              "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 1/2-1/2\n");
    const TPgnGame back = Read(text);
    EXPECT_EQ(back.Moves, game.Moves);
    EXPECT_EQ(back.Tag("White"), "Kasia \"K\" Nowak");
    EXPECT_EQ(back.Result, "1/2-1/2");
}

// Random games, with every kind of move they happen to meet, go out and
// come back move for move; no line is longer than 79 characters.
TEST(Pgn, RandomGamesComeBackMoveForMove) {
    std::mt19937 random(12);
    for (int g = 0; g < 30; ++g) {
        TPgnGame game;
        TGamePosition position(game.Start);
        for (int ply = 0; ply < 300 && !position.LegalMoves().empty(); ++ply) {
            const auto& legal = position.LegalMoves();
            const EngineMove move = legal[random() % legal.size()];
            game.Moves.push_back(move);
            position.Play(move);
        }
        const std::string text = WritePgn(game);
        size_t lineStart = 0;
        for (size_t i = 0; i <= text.size(); ++i)
            if (i == text.size() || text[i] == '\n') {
                EXPECT_LE(i - lineStart, 79u) << text.substr(lineStart, i - lineStart);
                lineStart = i + 1;
            }
        const TPgnGame back = Read(text);
        ASSERT_EQ(back.Moves, game.Moves) << text;
        EXPECT_EQ(back.EndPosition().Placement, position.Position().Placement);
    }
}

TEST(Pgn, AStartOfItsOwnIsWrittenAsSetUpAndFenAndReadBack) {
    TPgnGame game;
    std::string error;
    ASSERT_TRUE(ParseFen("4k3/1P6/8/8/8/8/8/4K3 b - - 3 40", game.Start, error));
    game.Moves = Read("[FEN \"4k3/1P6/8/8/8/8/8/4K3 b - - 3 40\"]\n40... Kd7 41. b8=Q").Moves;
    ASSERT_EQ(game.Moves.size(), 2u);
    const std::string text = WritePgn(game);
    EXPECT_NE(text.find("[SetUp \"1\"]\n[FEN \"4k3/1P6/8/8/8/8/8/4K3 b - - 3 40\"]\n"), std::string::npos) << text;
    EXPECT_NE(text.find("40... Kd7 41. b8=Q *"), std::string::npos) << text;
    const TPgnGame back = Read(text);
    EXPECT_EQ(back.Moves, game.Moves);
    EXPECT_EQ(back.EndPosition().Placement, game.EndPosition().Placement);
    EXPECT_EQ(back.EndPosition().FullMoveNumber, 41);
    EXPECT_FALSE(back.EndPosition().WhiteToMove);
}

TEST(Pgn, WhatOtherProgramsWriteIsRead) {
    const TPgnGame game = Read(
        "% a line for the program\n"
        "[Event \"Club\"] [Site \"Here\"]\n"
        "[Result \"1-0\"]\n"
        "\n"
        "{The game begins.} 1.e4 $1 e5!? 2.Nf3 ; a remark to the end of the line\n"
        "Nc6 (2...d6 3.d4 (3.Bc4) exd4) 3.Bc4 Nf6?? 4.Ng5 {and so on}\n"
        "4... d5\n"
        "0-1\n"
        "\n"
        "[Event \"The next game\"]\n1. d4 *\n");
    EXPECT_EQ(SanLine(game), "e4 e5 Nf3 Nc6 Bc4 Nf6 Ng5 d5");
    EXPECT_EQ(game.Tag("Event"), "Club");
    EXPECT_EQ(game.Tag("Site"), "Here");
    EXPECT_EQ(game.Result, "0-1");  // the moves' own end counts over the tag
    EXPECT_EQ(Read("[Result \"1-0\"] 1. e4").Result, "1-0");
    EXPECT_EQ(Read("1. e4 e5").Result, "*");
}

TEST(Pgn, BrokenTextsAreRefusedWithTheMoveOrThePlaceNamedAndNothingChanged) {
    std::string manyMoves;
    for (int i = 0; i < 3001; ++i) manyMoves += "Nf3 Nf6 Ng1 Ng8 ";
    const struct {
        std::string Text;
        const char* Says;
    } cases[] = {
        {"1. e4 e5 2. Ke3", "2. Ke3: no legal move fits"},
        {"1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Bxc6 dxc6 5. O-O-O", "5. O-O-O"},
        {"1. Nf3 Nf6 2. Nc3 Nc6 3. Nd4 Nd5 4. Nb5", "4. Nb5: more than one legal move fits"},
        {"[Event \"x\"", "not closed with ']'"},
        {"[Event \"x", "not closed"},
        {"[Event x]", "no quoted value"},
        {"[ \"x\"]", "no name"},
        {"1. e4 {a comment", "comment is not closed"},
        {"1. e4 (1. d4", "variation is not closed"},
        {"1. e4 (1. d4 [Event \"x\"]", "variation is not closed"},
        {"1. e4 )", "closes no variation"},
        {"1. e4 }", "nothing opened"},
        {"", "no game"},
        {"  \n ; nothing\n", "no game"},
        {"[FEN \"8/8/8/8/8/8/8/8 w - - 0 1\"] *", "the FEN tag"},
        {"1. e4 e5 2. hello", "2. hello"},
        {std::string(kMaxPgnBytes + 1, ' '), "longer"},
        {manyMoves, "more than 12000 moves"},
    };
    for (const auto& c : cases) {
        TPgnGame game;
        game.SetTag("Event", "kept");
        game.Moves.push_back(EngineMove{52, 36, 0, 0});
        std::string error;
        EXPECT_FALSE(ReadPgn(c.Text, game, error)) << c.Text.substr(0, 80);
        EXPECT_NE(error.find(c.Says), std::string::npos) << c.Text.substr(0, 80) << " -> " << error;
        EXPECT_EQ(game.Tag("Event"), "kept");
        EXPECT_EQ(game.Moves.size(), 1u);
    }
}

TEST(Pgn, AFenOrAGameIsTakenFromTheSameText) {
    TPgnGame game;
    std::string error;
    ASSERT_TRUE(ReadFenOrPgn("  4k3/8/8/8/8/8/8/4K2R w K - 0 30\n", game, error)) << error;
    EXPECT_TRUE(game.Moves.empty());
    EXPECT_EQ(game.Start.FullMoveNumber, 30);
    ASSERT_TRUE(ReadFenOrPgn("1. e4 e5 1/2-1/2", game, error)) << error;
    EXPECT_EQ(game.Moves.size(), 2u);
    EXPECT_EQ(game.Result, "1/2-1/2");
    EXPECT_FALSE(ReadFenOrPgn("rnbqkbnr/pppppppp/8/8 w KQkq - 0 1", game, error));
    EXPECT_NE(error.find("not a position"), std::string::npos) << error;
    EXPECT_FALSE(ReadFenOrPgn("hello", game, error));
    EXPECT_EQ(game.Moves.size(), 2u);
}

} // namespace
} // namespace zelkor
