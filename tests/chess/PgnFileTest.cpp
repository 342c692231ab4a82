// A PGN file split into its games as they come: with and without tags,
// comments that hold brackets, escaped lines, other encodings, and the
// games that cannot be read named with their line.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "chess/notation/Pgn.h"
#include "chess/notation/PgnFile.h"

using namespace zelkor;
using namespace std::string_literals;

namespace {

std::vector<TPgnFileGame> Split(const std::string& text) {
    std::istringstream in(text);
    TPgnFileReader reader(in);
    std::vector<TPgnFileGame> games;
    TPgnFileGame game;
    while (reader.Next(game)) games.push_back(game);
    return games;
}

TEST(PgnFile, GamesAreSplitWhereTheNextBegins) {
    const struct {
        const char* Name;
        std::string Text;
        std::vector<size_t> FirstLines;
    } cases[] = {
        {"tags each", "[Event \"a\"]\n\n1. e4 e5 1-0\n\n[Event \"b\"]\n\n1. d4 *\n", {1, 5}},
        {"no tags, a result ends each", "1. e4 e5 1-0\n1. d4 d5 0-1\n\n1. c4 *\n", {1, 2, 4}},
        {"a comment holding a bracket line", "[Event \"a\"]\n\n1. e4 {a note\n[not a tag]} e5 *\n[Event \"b\"]\n\n1. d4 *\n",
         {1, 5}},
        {"escaped lines and a byte-order mark", "\xEF\xBB\xBF% made by hand\n[Event \"a\"]\n\n1. e4 *\n%x\n", {2}},
        {"CRLF lines", "[Event \"a\"]\r\n\r\n1. e4 *\r\n[Event \"b\"]\r\n\r\n1. d4 *\r\n", {1, 4}},
        {"nothing", "\n\n  \n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<TPgnFileGame> games = Split(c.Text);
        ASSERT_EQ(games.size(), c.FirstLines.size());
        for (size_t i = 0; i < games.size(); ++i) {
            EXPECT_EQ(games[i].FirstLine, c.FirstLines[i]);
            EXPECT_EQ(games[i].Number, i + 1);
            TPgnGame game;
            std::string error;
            EXPECT_TRUE(ReadPgn(games[i].Text, game, error)) << error << "\n" << games[i].Text;
        }
    }
}

TEST(PgnFile, TextInAnotherEncodingIsReadAsLatin1) {
    const std::vector<TPgnFileGame> games = Split("[White \"R\xE9ti\"]\n\n1. Nf3 *\n[White \"R\xC3\xA9ti\"]\n\n1. Nf3 *\n");
    ASSERT_EQ(games.size(), 2u);
    TPgnGame a, b;
    std::string error;
    ASSERT_TRUE(ReadPgn(games[0].Text, a, error));
    ASSERT_TRUE(ReadPgn(games[1].Text, b, error));
    EXPECT_EQ(a.Tag("White"), "R\xC3\xA9ti");
    EXPECT_EQ(b.Tag("White"), "R\xC3\xA9ti");
}

TEST(PgnFile, AGameThatIsNoTextOrTooLongIsNamedAndTheNextStillRead) {
    std::string huge = "[Event \"big\"]\n\n1. e4 {" + std::string(kMaxPgnBytes + 10, 'x') + "} *\n";
    const std::string text = "[Event \"a\"]\n\n1. e4 \0 e5 *\n"s + huge + "[Event \"c\"]\n\n1. d4 *\n";
    const std::vector<TPgnFileGame> games = Split(text);
    ASSERT_EQ(games.size(), 3u);
    EXPECT_EQ(games[0].Problem, "not text: it holds a NUL byte");
    EXPECT_EQ(games[1].Problem, "longer than 4 MB");
    EXPECT_TRUE(games[1].Text.empty());
    EXPECT_TRUE(games[2].Problem.empty());
    EXPECT_EQ(games[2].FirstLine, 7u);
}

} // namespace
