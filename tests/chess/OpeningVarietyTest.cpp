// Variety in the opening: with the named continuations given, Master and
// the gentle levels play different named moves from game to game, never a
// continuation their own judgement finds bad, and only in the first moves;
// without them every game starts alike.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "chess/notation/Fen.h"
#include "chess/notation/GamePosition.h"
#include "chess/notation/MoveText.h"
#include "chess/openings/OpeningTable.h"
#include "chess/play/Levels.h"
#include "chess/play/MoveChooser.h"

using namespace zelkor;

namespace {

constexpr const char* kTable =
    "eco\tname\tpgn\n"
    "C20\tKing's Pawn Game\t1. e4 e5\n"
    "B00\tKing's Pawn\t1. e4\n"
    "D00\tQueen's Pawn\t1. d4\n"
    "A10\tEnglish Opening\t1. c4\n"
    "A04\tZukertort Opening\t1. Nf3\n"
    "A00\tGrob Opening\t1. g4\n";

std::shared_ptr<const TOpeningTable> Table() {
    auto table = std::make_shared<TOpeningTable>();
    std::string why;
    EXPECT_TRUE(ReadOpeningTable(kTable, *table, why)) << why;
    return table;
}

// The move chosen in `fen` (the start by default) with this seed.
std::string FirstMove(const TMovePlan& plan, uint64_t seed, const TNamedMoves& named, int gamePlies = 0,
                      std::string_view fen = StartFen) {
    TMoveChooser chooser(seed);
    FenPosition start;
    std::string error;
    EXPECT_TRUE(ParseFen(fen, start, error)) << error;
    LoadPosition(chooser.Position(), start);
    chooser.SetGame({}, 0, true);
    chooser.SetOpeningVariety(named, gamePlies);
    TMoveLimits limits;
    limits.Nodes = 20'000;
    return MoveText(chooser.Choose(plan, limits));
}

TEST(OpeningVariety, MasterAndTheGentleLevelsVaryAmongTheNamedMoves) {
    const TNamedMoves named = NamedContinuations(Table());
    for (const Level level : {Level::Master, Level::Beginner, Level::Novice}) {
        SCOPED_TRACE(LevelInfo(level).Name);
        std::set<std::string> seen;
        for (uint64_t seed = 1; seed <= 12; ++seed) seen.insert(FirstMove(PlanForLevel(level), seed, named));
        EXPECT_GE(seen.size(), 2u) << "no variety";
        for (const std::string& move : seen)
            EXPECT_TRUE(move == "e2e4" || move == "d2d4" || move == "c2c4" || move == "g1f3" || move == "g2g4") << move;
        // Master keeps within 30 cp of its best: never 1. g4.
        if (level == Level::Master) {
            EXPECT_EQ(seen.count("g2g4"), 0u);
        }
    }
}

TEST(OpeningVariety, ANamedMoveThatLosesIsNeverChosen) {
    // After 1. e4 e5 2. Qh5 Nc6: 3. Bc4 and 3. Qxe5+??, which loses the queen to Nxe5.
    const char* fen = "r1bqkbnr/pppp1ppp/2n5/4p2Q/4P3/8/PPPP1PPP/RNB1KBNR w KQkq - 2 3";
    const TNamedMoves named = [](const TEnginePosition&) {
        return std::vector<engine::EngineMove>{*MoveFromText("f1c4"), *MoveFromText("h5e5")};
    };
    for (const Level level : {Level::Master, Level::Beginner, Level::Novice})
        for (uint64_t seed = 1; seed <= 6; ++seed)
            EXPECT_NE(FirstMove(PlanForLevel(level), seed, named, 4, fen), "h5e5") << LevelInfo(level).Name;
}

TEST(OpeningVariety, WithoutTheNamesOrPastTheFirstTwelveMovesMasterPlaysItsOwnMove) {
    const TNamedMoves named = NamedContinuations(Table());
    const TMovePlan master = PlanForLevel(Level::Master);
    const std::string own = FirstMove(master, 1, {});
    for (uint64_t seed = 2; seed <= 6; ++seed) {
        EXPECT_EQ(FirstMove(master, seed, {}), own);
        EXPECT_EQ(FirstMove(master, seed, named, TMoveChooser::kVarietyPlies), own);
    }
}

TEST(OpeningVariety, APositionOffTheNamedLinesHasNoNamedContinuations) {
    const TNamedMoves named = NamedContinuations(Table());
    FenPosition p;
    std::string error;
    ASSERT_TRUE(ParseFen("rnbqkbnr/pppppppp/8/8/8/7N/PPPPPPPP/RNBQKB1R b KQkq - 1 1", p, error));
    TEnginePosition board;
    LoadPosition(board, p);
    EXPECT_TRUE(named(board).empty());
    ASSERT_TRUE(ParseFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", p, error));
    LoadPosition(board, p);
    ASSERT_EQ(named(board).size(), 1u);
    EXPECT_EQ(MoveText(named(board).front()), "e7e5");
}

} // namespace
