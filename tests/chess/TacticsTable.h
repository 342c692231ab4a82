#pragma once
// Positions with one winning (or holding) move, for the search tests.
//
// Each: FEN, the move (coordinates), category, scores, the idea.
// category: mate2    - the only move that mates in 2
//           mate3    - the only first move that mates in at most 3
//           material - wins material (fork, skewer, discovered check); best move is at least
//                      250 cp better than the second best and the result is clearly winning
//           defence  - side to move is under threat and exactly one move holds; the move is not
//                      a capture or a check and is at least 200 cp better than the second best
//           quiet    - a winning move that is neither a capture nor a check (at least 200 cp better)
// scores: "<best> / <second best>" as reported by stockfish, from the side to move's point of
//         view ("mate N" = mate in N moves, "mate -N" = gets mated, "cp N" = centipawns).
//
// The positions were composed by hand for this table. Every one was checked on 2026-12-13 with
// Debian's stockfish 15.1 (/usr/games/stockfish), Threads 1, Hash 64, MultiPV 3, "go depth 20"
// after "ucinewgame": the move given was stockfish's first line, the scores are the final
// depth-20 scores of its first and second lines. Each FEN was also checked for legality (both
// kings present, stockfish parses it back unchanged, the side not to move is not in check).
// Several positions have black to move.

namespace zelkor::testing_support {

struct TTactic {
    const char* Fen;
    const char* Move;
    const char* Category;
    const char* Scores;
    const char* Idea;
};

inline constexpr TTactic kTactics[] = {
    {"4r1k1/pp1q1ppp/1bp5/8/8/5N2/PP2QPPP/4R1K1 w - - 0 1", "e2e8", "mate2", "mate 2 / cp -189",
     "queen sacrifice Qxe8+ deflects the queen, Rxe8 back-rank mate"},
    {"5r1k/pp4pp/2p4N/q7/2Q5/8/PP3PPP/6K1 w - - 0 1", "c4g8", "mate2", "mate 2 / cp -428",
     "smothered mate Qg8+ Rxg8 Nf7#"},
    {"r4r1k/pp2Nppp/1qp5/7Q/8/3R4/PP3PPP/6K1 w - - 0 1", "h5h7", "mate2", "mate 2 / cp 270",
     "Anastasia mate Qxh7+ Kxh7 Rh3#"},
    {"2kr3r/pp1nqppp/2n1p3/8/5B2/5Q2/PPP1BPPP/3R2K1 w - - 0 1", "f3c6", "mate2", "mate 2 / cp -487",
     "Boden mate Qxc6+ bxc6 Ba6#"},
    {"4kb1r/pp1n1ppp/q1p1p3/6B1/5Q2/2P5/PP3PPP/3R2K1 w - - 0 1", "f4b8", "mate2", "mate 2 / mate 4",
     "queen sacrifice Qb8+ Nxb8 Rd8# with Bg5 guarding d8 and e7"},
    {"r3r1k1/pbpq1ppp/1p6/1N6/8/3PBpP1/PPP2P1P/R1Q2RK1 b - - 0 1", "d7h3", "mate2", "mate 2 / mate 4",
     "black to move, quiet Qh3 and Qg2# cannot be stopped (pawn f3)"},
    {"r4rk1/pp3p1p/1qp2Bp1/8/8/2P5/PP1Q1PPP/5RK1 w - - 0 1", "d2h6", "mate3", "mate 3 / cp -121",
     "quiet Qh6 with Bf6, Qg7# next (Qxf2+ only delays)"},
    {"r4rk1/pp3ppp/1qp5/3N3Q/8/3R4/PP3PPP/6K1 w - - 0 1", "d5e7", "mate3", "mate 3 / mate 6",
     "Ne7+ Kh8 Qxh7+ Kxh7 Rh3#"},
    {"4r1k1/ppp2Npp/1q6/3Q4/8/6P1/PP3P1P/6K1 w - - 0 1", "f7h6", "mate3", "mate 3 / mate 5",
     "double check Nh6+ Kh8 Qg8+ Rxg8 Nf7# smothered"},
    {"6k1/pp2bppp/q3p3/2r5/8/5N2/PP1R1PPP/3Q2K1 w - - 0 1", "d2d8", "mate3", "mate 3 / cp -142",
     "back rank Rd8+ Bf8 Rxf8+ Kxf8 Qd8#"},
    {"r4rk1/ppqn1p1p/4p1p1/7Q/8/1P1R4/PB3PPP/5RK1 w - - 0 1", "h5h7", "mate3", "mate 3 / cp 403",
     "Qxh7+ Kxh7 Rh3+ Kg8 Rh8# with Bb2 guarding h8"},
    {"r3r1k1/pp3ppp/1qp5/3p4/Q1b3n1/2N5/PPP2PPP/R1B2RK1 b - - 0 1", "b6f2", "mate3", "mate 3 / cp 678",
     "black to move, Qxf2+ Rxf2 Re1+ Rf1 Rxf1# (Bc4 guards f1)"},
    {"r4rk1/pp3ppp/2qpbn2/3Np3/4P3/5N2/PPP2PPP/R2Q1RK1 w - - 0 1", "d5e7", "material", "cp 548 / cp 254",
     "knight fork Ne7+ of king and queen"},
    {"8/2k4r/6p1/5p1p/8/6P1/5PKP/R7 w - - 0 1", "a1a7", "material", "cp 858 / cp 300",
     "rook skewer Ra7+ wins the rook on h7"},
    {"r4r2/pp1n1ppk/2pqb2p/8/4N3/2PB4/PP3PPP/R2Q1RK1 w - - 0 1", "e4d6", "material", "cp 613 / cp 131",
     "discovered check Nxd6+ wins the queen"},
    {"5r2/pp2qpkp/4p1p1/8/n7/8/PPRQBPPP/6K1 w - - 0 1", "d2d4", "material", "cp 418 / cp 19",
     "queen fork Qd4+ of king and loose knight a4"},
    {"r4rk1/pppq1ppp/3pb3/4p3/3nP3/2Q2N2/PPPB1PPP/R4RK1 b - - 0 1", "d4e2", "material", "cp 556 / cp 219",
     "black to move, knight fork Ne2+ of king and queen"},
    {"r1bq1r2/ppp2pk1/3p1n1p/4p1p1/4P2Q/2NB4/PPP2PPP/R4RK1 w - - 0 1", "h4g3", "defence", "cp -130 / cp -528",
     "queen attacked by pawn g5, Qg3 is the only safe square"},
    {"r4rk1/ppR2ppp/8/4B3/Q2P4/2P2p1q/PP3P1P/R6K w - - 0 1", "a1g1", "defence", "cp 516 / mate -1",
     "only Rg1 stops Qg2# (pawn f3)"},
    {"r1r3k1/pp3p1p/5PpQ/8/qb6/5N2/PP3PPP/2RR2K1 b - - 0 1", "b4f8", "defence", "cp 0 / cp -536",
     "black to move, only Bf8 stops Qg7# (pawn f6)"},
    {"r4rk1/pbpn1p1p/1pnp4/4p1p1/4P2q/2NP2P1/PPP2P1P/R1BQRBK1 b - - 0 1", "h4h6", "defence", "cp -102 / cp -623",
     "black to move, queen attacked by pawn g3, Qh6 is the only safe square"},
    {"r1b2rk1/1p3ppp/1qp5/3p2B1/4n3/2N5/PPPP2PP/RQ3RK1 w - - 0 1", "g5e3", "defence", "cp -101 / cp -528",
     "in check from Qb6, only the interposition Be3 avoids losing material"},
    {"r3kb1r/pp1q1ppp/4pn2/3p4/3P4/2N1P3/PP2BPPP/R2Q1RK1 w kq - 0 1", "e2b5", "quiet", "cp 529 / cp 88",
     "Bb5 pins the queen to the king"},
    {"rn3rk1/pp3ppp/2pb4/q7/5P2/2P1PN2/PPB1Q1PP/R4RK1 w - - 0 1", "e2d3", "quiet", "cp 611 / cp 397",
     "Qd3 threatens Qxh7# and the loose bishop d6"},
};

} // namespace zelkor::testing_support
