// Standard algebraic notation: each kind of move written as players write
// it, read back to the same move, and texts that name no move or several
// refused with a reason.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "chess/notation/San.h"

namespace zelkor {
namespace {

using engine::EngineMove;

FenPosition Fen(std::string_view text) {
    FenPosition position;
    std::string error;
    EXPECT_TRUE(ParseFen(text, position, error)) << text << ": " << error;
    return position;
}

int Sq(std::string_view name) { return SquareIndex(SquareFromName(name)) - 1; }

// Coordinates "e7e8q" as an engine move (no flags).
EngineMove Coord(std::string_view text) {
    const std::string_view pieces = "nbrq";
    const int promote = text.size() == 5 ? static_cast<int>(pieces.find(text[4])) + 1 : 0;
    return EngineMove{static_cast<uint8_t>(Sq(text.substr(0, 2))), static_cast<uint8_t>(Sq(text.substr(2, 2))),
                      static_cast<uint8_t>(promote), 0};
}

struct SanCase {
    const char* Fen;
    const char* Move;
    const char* San;
};

const SanCase kCases[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4", "e4"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "g1f3", "Nf3"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", "O-O"},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", "O-O-O"},
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", "exd6"},
    {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", "b8=Q+"},
    {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8n", "b8=N"},
    {"2r1k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7c8r", "bxc8=R+"},
    // Two knights reach d2: the file tells them apart.
    {"4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", "b1d2", "Nbd2"},
    // Two rooks on one file: the rank.
    {"4k3/R7/8/8/8/8/8/R3K3 w - - 0 1", "a1a4", "R1a4"},
    // Three queens: neither file nor rank alone.
    {"2k5/8/8/8/1Q5Q/8/8/K3n2Q w - - 0 1", "h4e1", "Qh4xe1"},
    {"2k5/8/8/8/1Q5Q/8/8/K6Q w - - 0 1", "h4e1", "Qh4e1"},
    // A pinned knight does not count as a second one.
    {"4k3/8/8/8/8/8/8/1N2KN1r w - - 0 1", "b1d2", "Nd2"},
    {"rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq - 0 2", "d8h4", "Qh4#"},
    {"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "a1a8", "Ra8+"},
};

TEST(San, EachKindOfMoveIsWrittenAsPlayersWriteItAndReadBack) {
    for (const SanCase& c : kCases) {
        const TGamePosition position(Fen(c.Fen));
        EXPECT_EQ(SanOfMove(position, Coord(c.Move)), c.San) << c.Fen << " " << c.Move;
        std::string error;
        const auto move = MoveOfSan(position, c.San, error);
        ASSERT_TRUE(move) << c.San << ": " << error;
        EXPECT_EQ(move->From, Coord(c.Move).From) << c.San;
        EXPECT_EQ(move->To, Coord(c.Move).To) << c.San;
        EXPECT_EQ(move->Promote, Coord(c.Move).Promote) << c.San;
    }
}

// In crowded positions every legal move has its own text, and the text
// leads back to it.
TEST(San, EveryLegalMoveHasItsOwnTextThatLeadsBackToIt) {
    for (const char* fen : {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                            "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
                            "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", "1k6/8/8/8/Q1Q5/8/Q1Q5/K7 w - - 0 1",
                            "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1"}) {
        const TGamePosition position(Fen(fen));
        ASSERT_FALSE(position.LegalMoves().empty()) << fen;
        std::set<std::string> texts;
        for (const EngineMove& move : position.LegalMoves()) {
            const std::string san = SanOfMove(position, move);
            EXPECT_TRUE(texts.insert(san).second) << fen << ": " << san << " twice";
            std::string error;
            const auto back = MoveOfSan(position, san, error);
            ASSERT_TRUE(back) << fen << ": " << san << ": " << error;
            EXPECT_EQ(*back, move) << fen << ": " << san;
        }
    }
}

TEST(San, LooseButCommonFormsAreRead) {
    const TGamePosition start(Fen(StartFen));
    const TGamePosition castle(Fen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"));
    const TGamePosition promote(Fen("4k3/1P6/8/8/8/8/8/4K3 w - - 0 1"));
    struct Loose {
        const TGamePosition& Position;
        const char* Text;
        const char* Means;
    };
    for (const Loose& l : {Loose{start, "e4!?", "e2e4"}, Loose{start, "Nf3+", "g1f3"}, Loose{start, "Ng1f3", "g1f3"},
                           Loose{castle, "0-0", "e1g1"}, Loose{castle, "0-0-0", "e1c1"},
                           Loose{promote, "b8Q", "b7b8q"}, Loose{promote, "b8=N!", "b7b8n"}}) {
        std::string error;
        const auto move = MoveOfSan(l.Position, l.Text, error);
        ASSERT_TRUE(move) << l.Text << ": " << error;
        EXPECT_EQ(move->From, Coord(l.Means).From) << l.Text;
        EXPECT_EQ(move->To, Coord(l.Means).To) << l.Text;
        EXPECT_EQ(move->Promote, Coord(l.Means).Promote) << l.Text;
    }
}

TEST(San, TextsThatNameNoMoveOrSeveralAreRefusedWithAReason) {
    const TGamePosition start(Fen(StartFen));
    const TGamePosition knights(Fen("4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1"));
    const std::string longText(300, 'N');
    const TGamePosition promote(Fen("4k3/1P6/8/8/8/8/8/4K3 w - - 0 1"));
    struct Bad {
        const TGamePosition& Position;
        const char* Text;
    };
    for (const Bad& b : {Bad{start, ""}, Bad{start, "+"}, Bad{start, "e5"}, Bad{start, "Ke2"}, Bad{start, "O-O"},
                         Bad{start, "Nf4"}, Bad{start, "e9"}, Bad{start, "i4"}, Bad{start, "Zf3"}, Bad{start, "e4e"},
                         Bad{start, "exd3"}, Bad{start, "e4=Q"}, Bad{knights, "Nd2"},
                         Bad{promote, "b8"}, Bad{promote, "b8=K"}, Bad{promote, "b8=P"}, Bad{promote, "b8=QQ"},
                         Bad{start, "1g2f3"}, Bad{start, longText.c_str()}}) {
        std::string error;
        EXPECT_FALSE(MoveOfSan(b.Position, b.Text, error)) << b.Text;
        EXPECT_FALSE(error.empty()) << b.Text;
    }
    EXPECT_EQ(SanOfMove(start, Coord("e2e5")), "");
}

} // namespace
} // namespace zelkor
