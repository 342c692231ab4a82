// zelkor-review's work on a stream: its arguments, each game reviewed and
// written out, a game it cannot read named with its line and passed over
// while the others are still reviewed, and input that is no PGN at all.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "chess/notation/Pgn.h"
#include "chess/notation/PgnFile.h"
#include "tests/support/BuildPaths.h"
#include "tools/programs/review/ReviewCommand.h"

using namespace zelkor;
using namespace std::string_literals;

namespace {

// Each case gives the arguments and either the reason the parser must refuse them or the Nodes and
// Jobs it must set. A lone file, including "-", gets 400'000 nodes and 2 jobs.
TEST(ReviewCommand, ArgumentsAreReadOrRefusedWithTheReason) {
    const struct {
        std::vector<std::string> Args;
        const char* Why;  // empty: accepted
        uint64_t Nodes;
        int Jobs;
    } cases[] = {
        {{"games.pgn"}, "", 400'000, 2},
        {{"--nodes", "20000", "--jobs", "1", "games.pgn"}, "", 20'000, 1},
        {{"-"}, "", 400'000, 2},
        {{}, "which PGN file?", 0, 0},
        {{"--nodes"}, "--nodes takes a whole number", 0, 0},
        {{"--nodes", "12x", "a.pgn"}, "--nodes takes a whole number", 0, 0},
        {{"--nodes", "10", "a.pgn"}, "--nodes takes 1000 to 1000000000", 0, 0},
        {{"--jobs", "0", "a.pgn"}, "--jobs takes 1 to 64", 0, 0},
        {{"--depth", "3", "a.pgn"}, "no option --depth", 0, 0},
        {{"a.pgn", "b.pgn"}, "one file at a time", 0, 0},
    };
    for (const auto& c : cases) {
        std::string why;
        // help starts true, so the check below shows the parser clears it itself; none of these
        // arguments asks for help.
        bool help = true;
        const auto command = ParseReviewArguments(c.Args, why, help);
        EXPECT_FALSE(help);
        // A non-empty Why marks a refusal: no command comes back, and `why` holds exactly that
        // reason.
        if (*c.Why) {
            EXPECT_FALSE(command);
            EXPECT_EQ(why, c.Why);
            continue;
        }
        // Printing `why` on failure shows which reason refused a case that should have been
        // accepted.
        ASSERT_TRUE(command) << why;
        EXPECT_EQ(command->Nodes, c.Nodes);
        EXPECT_EQ(command->Jobs, c.Jobs);
    }
}

TEST(ReviewCommand, AGameThatCannotBeReadIsNamedAndTheOthersAreStillReviewed) {
    // Binary mode keeps line endings as they are, so RunReview sees the file's own bytes.
    std::ifstream file(std::string(ZELKOR_SOURCE_DIR) + "/tests/tools/review/three-games.pgn", std::ios::binary);
    ASSERT_TRUE(file);
    TReviewCommand command;
    command.Nodes = 20'000;
    command.File = "three-games.pgn";
    std::ostringstream out, err;
    // Status 1 means some games were passed over while the rest were reviewed; the other tests
    // show 2 for input refused outright and 0 for a clean run.
    EXPECT_EQ(RunReview(command, file, out, err), 1);
    EXPECT_NE(err.str().find("zelkor-review: game 2 (line 12): 2. Ke3: no legal move fits; passed over"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("2 games reviewed, 1 passed over"), std::string::npos) << err.str();
    // Both reviewed games come out, annotated, and read back.
    std::istringstream back(out.str());
    TPgnFileReader reader(back);
    TPgnFileGame entry;
    std::vector<std::string> events;
    // The output is read back with the same reader and parser, so each reviewed game must still be
    // valid PGN and carry an accuracy tag and eval comments.
    while (reader.Next(entry)) {
        TPgnGame game;
        std::string error;
        ASSERT_TRUE(ReadPgn(entry.Text, game, error)) << error;
        events.push_back(game.Tag("Event"));
        EXPECT_FALSE(game.Tag("WhiteAccuracy").empty());
        EXPECT_NE(entry.Text.find("[%eval "), std::string::npos);
    }
    // Only the two readable games come out, in this order.
    EXPECT_EQ(events, (std::vector<std::string>{"Paris Opera", "Scholar's mate"}));
}

TEST(ReviewCommand, InputThatIsNoTextIsRefusedAsAWhole) {
    // The literal suffix keeps the embedded NUL bytes, where a plain char pointer would stop at
    // the first one.
    std::istringstream in("\x89PNG\r\n\x1a\n\0\0\0\rIHDR"s);
    TReviewCommand command;
    command.File = "picture.png";
    std::ostringstream out, err;
    // Refusing the whole input gives status 2 and a single error line, and nothing is written to
    // out.
    EXPECT_EQ(RunReview(command, in, out, err), 2);
    EXPECT_EQ(err.str(), "zelkor-review: picture.png is not a PGN file: not text: it holds a NUL byte\n");
    EXPECT_TRUE(out.str().empty());
}

TEST(ReviewCommand, AnEmptyFileReviewsNothingAndSaysSo) {
    // A file of blank lines is not an error: status 0 and a count of zero games.
    std::istringstream in("\n\n");
    TReviewCommand command;
    std::ostringstream out, err;
    EXPECT_EQ(RunReview(command, in, out, err), 0);
    EXPECT_EQ(err.str(), "zelkor-review: 0 games reviewed\n");
}

} // namespace
