// The openings' names: the table read from its text, strictly, and the
// name of a game found by the positions it passes through.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chess/notation/Pgn.h"
#include "chess/openings/OpeningTable.h"
#include "tests/support/BuildPaths.h"

namespace zelkor {
namespace {

// A few lines as the shipped files write them, with two that end in one
// position (the first keeps it) and one that ends where a pawn may take
// en passant.
constexpr std::string_view kSmallTable =
    "eco\tname\tpgn\n"
    "C00\tFrench Defense\t1. e4 e6\n"
    "C02\tFrench Defense: Advance Variation\t1. e4 e6 2. d4 d5 3. e5\n"
    "C10\tFrench Defense: Paulsen Variation\t1. e4 e6 2. d4 d5 3. Nc3\n"
    "D02\tQueen's Pawn Game: Zukertort Variation\t1. d4 d5 2. Nf3\n"
    "A06\tZukertort Opening: Queen's Gambit Invitation\t1. Nf3 d5 2. d4\n"
    "B02\tAlekhine Defense: Two Pawns Attack\t1. e4 Nf6 2. e5 d5\n"
    "E20\tNimzo-Indian Defense\t1. d4 Nf6 2. c4 e6 3. Nc3 Bb4\n"
    "A00\tKádas Opening\t1. h4\n";

TOpeningTable SmallTable() {
    TOpeningTable table;
    std::string why;
    EXPECT_TRUE(ReadOpeningTable(kSmallTable, table, why)) << why;
    return table;
}

// The game's start and moves from PGN text.
TPgnGame Game(const std::string& pgn) {
    TPgnGame game;
    std::string error;
    EXPECT_TRUE(ReadPgn(pgn, game, error)) << pgn << ": " << error;
    return game;
}

std::string NameText(const TOpeningTable& table, const std::string& pgn) {
    const TPgnGame game = pgn.empty() ? TPgnGame{} : Game(pgn);
    return NameOfGame(table, game.Start, game.Moves).Text();
}

TEST(OpeningNames, AGameIsNamedByTheLastNamedPositionItPassedThrough) {
    const TOpeningTable table = SmallTable();
    EXPECT_EQ(table.Lines(), 8u);
    EXPECT_EQ(table.Positions(), 7u);  // the Zukertort lines end in one position
    struct Case {
        const char* Pgn;
        const char* Name;
    };
    const Case cases[] = {
        {"", ""},                                                    // no move yet: the start has no name
        {"1. e4 *", ""},                                             // not named, nothing before it
        {"1. e4 e6 *", "C00 French Defense"},                        // the line itself
        {"1. e4 e6 2. d4 d5 3. e5 *", "C02 French Defense: Advance Variation"},  // the longer line wins
        {"1. e4 e6 2. d4 d5 *", "C00 French Defense"},               // between two names: the earlier stays
        {"1. e4 e6 2. d4 d5 3. e5 c5 4. c3 Nc6 5. Nf3 Qb6 6. a3 *",  // out of the table: the name stays
         "C02 French Defense: Advance Variation"},
        {"1. c4 e6 2. Nc3 Nf6 3. d4 Bb4 *", "E20 Nimzo-Indian Defense"},  // another order, the same position
        {"1. d4 d5 2. Nf3 *", "D02 Queen's Pawn Game: Zukertort Variation"},
        // The en-passant square d3 that 2. d4 leaves counts for nothing (no
        // pawn may take there): the first line read names this position.
        {"1. Nf3 d5 2. d4 *", "D02 Queen's Pawn Game: Zukertort Variation"},
        // After 2... d5 the e5 pawn may take on d6: not the position that
        // 2... Nf6 leaves, though the squares are the same.
        {"1. e4 Nf6 2. e5 d5 *", "B02 Alekhine Defense: Two Pawns Attack"},
        {"1. e4 d5 2. e5 Nf6 *", ""},
        // A game that leaves a named line and comes back into another by
        // transposition takes the later name.
        {"1. e4 e6 2. Nc3 d5 3. d4 *", "C10 French Defense: Paulsen Variation"},
        // Back into a named position after leaving it.
        {"1. e4 e6 2. Nf3 Nf6 3. Ng1 Ng8 4. a3 *", "C00 French Defense"},
        {"1. h4 e5 2. e4 Nf6 3. Nf3 Ng8 *", "A00 Kádas Opening"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Pgn);
        EXPECT_EQ(NameText(table, c.Pgn), c.Name);
    }
}

TEST(OpeningNames, AGameFromAnotherStartHasNoNameEvenInANamedPosition) {
    const TOpeningTable table = SmallTable();
    // Black to move after 1. e4, set up: 1... e6 reaches the French position.
    EXPECT_EQ(NameText(table, "[SetUp \"1\"]\n[FEN \"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1\"]\n\n1... e6 *"),
              "");
    // The usual squares without the castling rights are not the usual start.
    EXPECT_EQ(NameText(table, "[SetUp \"1\"]\n[FEN \"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1\"]\n\n1. e4 e6 *"),
              "");
    // The usual start given as a FEN with other clocks is the usual start.
    EXPECT_EQ(NameText(table, "[SetUp \"1\"]\n[FEN \"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 3 7\"]\n\n7. e4 e6 *"),
              "C00 French Defense");
}

TEST(OpeningNames, MovesAfterOneThatIsNotLegalAreNotLookedAt) {
    const TOpeningTable table = SmallTable();
    const TPgnGame game = Game("1. e4 e6 2. d4 d5 3. e5 *");
    std::vector<engine::EngineMove> moves = game.Moves;
    moves.insert(moves.begin() + 2, moves[0]);  // e2-e4 again: no pawn on e2
    EXPECT_EQ(NameOfGame(table, game.Start, moves).Text(), "C00 French Defense");
    EXPECT_EQ(NameOfGame(TOpeningTable{}, game.Start, game.Moves).Text(), "");
}

TEST(OpeningNames, EarlierTextsKeepTheirNamesForAPositionLaterTextsNameAgain) {
    TOpeningTable table = SmallTable();
    std::string why;
    ASSERT_TRUE(ReadOpeningTable("eco\tname\tpgn\r\nE99\tAnother French\t1. e4 e6\r\nE98\tNew\t1. a4\r\n", table, why))
        << why;
    EXPECT_EQ(table.Lines(), 10u);
    EXPECT_EQ(NameText(table, "1. e4 e6 *"), "C00 French Defense");
    EXPECT_EQ(NameText(table, "1. a4 *"), "E98 New");
}

TEST(OpeningTableReading, ABrokenTextIsRefusedByLineAndTheTableKeepsWhatItHad) {
    const std::string header = "eco\tname\tpgn\n";
    const std::string good = "B20\tSicilian Defense\t1. e4 c5\n";  // line 2 of each text below
    std::string longLine = "1. Nf3 Nf6";
    for (int n = 2; n <= 101; ++n) longLine += " " + std::to_string(n) + (n % 2 == 0 ? ". Ng1 Ng8" : ". Nf3 Nf6");
    struct Case {
        std::string Text;
        const char* Reason;
    };
    const Case cases[] = {
        {"", "the text is empty"},
        {"eco\tname\tmoves\n" + good, "line 1: the header is not"},
        {"\xEF\xBB\xBF" + header + good, "line 1: the header is not"},
        {"eco name pgn\n" + good, "line 1: the header is not"},
        {header + good + "C00\tFrench Defense\n", "line 3: 3 fields (eco, name, pgn) expected between tabs, found 2"},
        {header + good + "C00\tFrench\tDefense\t1. e4 e6\n", "line 3: 3 fields (eco, name, pgn) expected between tabs, found 4"},
        {header + good + "\n", "line 3: an empty line"},
        {header + good + "\n" + good, "line 3: an empty line"},
        {header + good + "F00\tFrench Defense\t1. e4 e6\n", "line 3: the ECO code is not"},
        {header + good + "c00\tFrench Defense\t1. e4 e6\n", "line 3: the ECO code is not"},
        {header + good + "C0\tFrench Defense\t1. e4 e6\n", "line 3: the ECO code is not"},
        {header + good + "C0A\tFrench Defense\t1. e4 e6\n", "line 3: the ECO code is not"},
        {header + good + "C000\tFrench Defense\t1. e4 e6\n", "line 3: the ECO code is not"},
        {header + good + "C00\t\t1. e4 e6\n", "line 3: the name is empty"},
        {header + good + "C00\t" + std::string(201, 'x') + "\t1. e4 e6\n", "line 3: the name is longer than 200 bytes"},
        {header + good + "C00\tFrench\x01\t1. e4 e6\n", "line 3: the name is not printable UTF-8"},
        {header + good + "C00\tFrench \xC3\t1. e4 e6\n", "line 3: the name is not printable UTF-8"},
        {header + good + "C00\tFrench \xC0\xA0\t1. e4 e6\n", "line 3: the name is not printable UTF-8"},
        {header + good + "C00\tFrench \xED\xA0\x80\t1. e4 e6\n", "line 3: the name is not printable UTF-8"},
        {header + good + "C00\tFrench Defense\t\n", "line 3: the line has no moves"},
        {header + good + "C00\tFrench Defense\t1. e5\n", "line 3: \"e5\" is not a legal move for White at move 1."},
        {header + good + "C00\tFrench Defense\t1. e4 e5 2. Ke3\n", "line 3: \"Ke3\" is not a legal move for White at move 2."},
        {header + good + "C00\tFrench Defense\t1. e4 Nc3\n", "line 3: \"Nc3\" is not a legal move for Black at move 1."},
        {header + good + "C00\tFrench Defense\t1. e4 e6 2. Nc3 d5 3. Ne2\n",
         "line 3: \"Ne2\" is not a legal move for White at move 3. (more than one"},  // two knights may go there
        {header + good + "C00\tFrench Defense\te4 e6\n", "line 3: the move \"e4\" has no number before it"},
        {header + good + "C00\tFrench Defense\t1. e4 e6 d4\n", "line 3: the move \"d4\" has no number before it"},
        {header + good + "C00\tFrench Defense\t1. e4 e6 3. d4\n", "line 3: the move number \"3.\" where \"2.\" belongs"},
        {header + good + "C00\tFrench Defense\t1. e4 2. e6\n", "line 3: the move number \"2.\" where a move belongs"},
        {header + good + "C00\tFrench Defense\t1. 1. e4\n", "line 3: the move number \"1.\" where a move belongs"},
        {header + good + "C00\tFrench Defense\t1. e4 e6 2.\n", "line 3: the moves end with a move number"},
        {header + good + "A00\tKnights\t" + longLine + "\n", "line 3: more than 200 moves"},
        {header + good + std::string(kMaxOpeningTextBytes, ' '), "the text is too long (more than 4 MB)"},
    };
    TOpeningTable table = SmallTable();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Reason);
        std::string why;
        EXPECT_FALSE(ReadOpeningTable(c.Text, table, why));
        EXPECT_EQ(why.rfind(c.Reason, 0), 0u) << why;
        // Nothing of the text was added, the good line 2 included.
        EXPECT_EQ(table.Lines(), 8u);
        EXPECT_EQ(table.Positions(), 7u);
        EXPECT_EQ(NameText(table, "1. e4 c5 *"), "");
        EXPECT_EQ(NameText(table, "1. e4 e6 *"), "C00 French Defense");
    }
    // The header alone is a table of no lines; a last line without its
    // newline counts.
    std::string why;
    EXPECT_TRUE(ReadOpeningTable(header, table, why)) << why;
    EXPECT_TRUE(ReadOpeningTable(header + "B20\tSicilian Defense\t1. e4 c5", table, why)) << why;
    EXPECT_EQ(NameText(table, "1. e4 c5 *"), "B20 Sicilian Defense");
}

TEST(OpeningTableReading, TheShippedFilesAreReadWholeAndNameWellKnownGames) {
    const std::string folder = std::string(ZELKOR_DATA_DIR) + "/openings";
    TOpeningTable table;
    std::string why;
    // Every line of the five files read, every move of each legal (the
    // reader refuses the whole table for one wrong move).
    ASSERT_TRUE(LoadOpeningTable(folder, table, why)) << why;
    EXPECT_EQ(table.Lines(), 3807u);
    EXPECT_EQ(table.Positions(), 3807u);  // no two lines end in the same position
    struct Case {
        const char* Pgn;
        const char* Name;
    };
    const Case cases[] = {
        {"1. e4 e6 2. d4 d5 *", "C00 French Defense"},
        {"1. e4 c5 *", "B20 Sicilian Defense"},
        {"1. d4 Nf6 2. c4 e6 3. Nc3 Bb4 *", "E20 Nimzo-Indian Defense"},
        {"1. d4 d5 2. Nf3 *", "D02 Queen's Pawn Game: Zukertort Variation"},
        {"1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6 8. c3 O-O 9. h3 Nb8 10. d4 Nbd7 "
         "11. Nbd2 Bb7 12. Bc2 c5 13. a3 a5 *",
         "C95 Ruy Lopez: Closed, Breyer Defense"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Pgn);
        EXPECT_EQ(NameText(table, c.Pgn), c.Name);
    }
}

TEST(OpeningTableReading, AFolderWithoutTheFilesIsRefusedNamingTheFile) {
    TOpeningTable table = SmallTable();
    std::string why;
    EXPECT_FALSE(LoadOpeningTable(std::string(ZELKOR_DATA_DIR) + "/no-such-folder", table, why));
    EXPECT_NE(why.find("a.tsv"), std::string::npos) << why;
    EXPECT_EQ(table.Lines(), 8u);
    // The content folder itself has no a.tsv.
    EXPECT_FALSE(LoadOpeningTable(ZELKOR_DATA_DIR, table, why));
    EXPECT_EQ(table.Lines(), 8u);
}

} // namespace
} // namespace zelkor
