/*
 * Builds the engine's constant tables once and hands out a shared read-only copy. BuildTables
 * fills, in turn, the mapping between the 64-square board and the bordered 120-square board, the
 * step offsets of each piece kind, the castling masks, the material and square tables, and the
 * per-square hash keys. Tables keeps the result in a function-local static, which C++ initialises
 * exactly once, even if several threads make the first call together.
 */
#include "chess/position/EngineTables.h"

#include <algorithm>

#include "chess/core/CastlingRules.h"
#include "chess/core/EngineTypes.h"

namespace zelkor::engine {

namespace {

EngineTables BuildTables() {
    EngineTables t;
    // Every border cell keeps -1, so a step that leaves the 8 x 8 area reads -1 instead of a
    // square.
    t.BorderIndex.fill(-1);
    for (int r = 0; r < 8; ++r)
        for (int f = 0; f < 8; ++f) {
            // The board sits two rows in from the top and bottom and one column in from each side:
            // r=0,f=0 gives 21 and r=7,f=7 gives 98. A knight's ±21 from either corner lands on 0
            // or 119, so no offset ever indexes outside the 120 cells.
            t.BorderIndex[static_cast<size_t>(21 + 10 * r + f)] = static_cast<int8_t>(8 * r + f);
            t.BoardToBorder[static_cast<size_t>(8 * r + f)] = static_cast<int8_t>(21 + 10 * r + f);
        }

    // Indexed by piece kind in the same order as DirOffsets and Slides. The first kind has a count
    // of 0, so none of its offsets is ever read.
    t.DirCount = {0, 8, 4, 4, 8, 8};
    t.DirOffsets[Knight] = {-21, -19, -12, -8, 8, 12, 19, 21};
    // The trailing zeros only pad the row to eight entries. They are never read as long as loops
    // stop at DirCount.
    t.DirOffsets[Bishop] = {-11, -9, 9, 11, 0, 0, 0, 0};
    t.DirOffsets[Rook] = {-10, -1, 1, 10, 0, 0, 0, 0};
    // Queen and king share offsets; only Slides tells them apart, letting the queen repeat a step
    // and the king take it once.
    t.DirOffsets[Queen] = {-11, -10, -9, -1, 1, 9, 10, 11};
    t.DirOffsets[King] = {-11, -10, -9, -1, 1, 9, 10, 11};
    t.Slides = {false, false, true, true, true, false};

    // A move from or to a king's or rook's home square clears the rights
    // that need it there.
    t.CastleMask.fill(15);
    for (const TCastlingRule& rule : kCastlingRules) {
        // All four bits start set, and each rule clears its own bit on its king's and rook's home
        // squares. A king square shared by two rules therefore loses both bits.
        t.CastleMask[EngineSquareOf(rule.KingFrom)] &= ~rule.EngineBit();
        t.CastleMask[EngineSquareOf(rule.RookFrom)] &= ~rule.EngineBit();
    }

    // The last kind, the king, adds nothing to material.
    t.PieceValue = {100, 300, 300, 500, 900, 0};

    t.PawnTable = {
        0, 0,  0,  0,   0,   0,  0,  0,   //
        5, 10, 15, 20,  20,  15, 10, 5,   //
        4, 8,  12, 16,  16,  12, 8,  4,   //
        3, 6,  9,  12,  12,  9,  6,  3,   //
        2, 4,  6,  8,   8,   6,  4,  2,   //
        1, 2,  3,  4,   4,   3,  2,  1,   //
        0, 0,  0,  -20, -20, 0,  0,  0,   //
        0, 0,  0,  0,   0,   0,  0,  0,   //
    };
    t.MinorTable = {
        -10, -10, -10, -10, -10, -10, -10, -10,  //
        -10, 0,   0,   0,   0,   0,   0,   -10,  //
        -10, 0,   5,   5,   5,   5,   0,   -10,  //
        -10, 0,   5,   10,  10,  5,   0,   -10,  //
        -10, 0,   5,   10,  10,  5,   0,   -10,  //
        -10, 0,   5,   5,   5,   5,   0,   -10,  //
        -10, 0,   0,   0,   0,   0,   0,   -10,  //
        -20, -20, -20, -20, -20, -20, -20, -20,  //
    };
    for (int s = 0; s < 64; ++s) {
        const int row = RowOfSq(s);
        // Rows 0 to 5 (ranks 8 to 3) give -40 and row 6 gives -20. Row 7 is set to 0 here and then
        // overwritten just below.
        t.KingMiddleTable[static_cast<size_t>(s)] = row <= 5 ? -40 : (row == 6 ? -20 : 0);
    }
    const int rank1[8] = {-10, 0, 10, -20, 0, -20, 10, 0};
    // Square 56 + f is row 7, rank 1; for example, 62 takes rank1[6] = 10.
    for (int f = 0; f < 8; ++f) t.KingMiddleTable[static_cast<size_t>(56 + f)] = rank1[f];

    for (int s = 0; s < 64; ++s) {
        const int f = FileOfSq(s);
        const int r = RowOfSq(s);
        // The ring can be at most 3, so kRingValue needs four entries. For s=27 (row 3, file 3),
        // min(3,4,3,4) = 3 gives 10, and a corner gives -5.
        const int ring = std::min(std::min(f, 7 - f), std::min(r, 7 - r));  // 0 at the edge
        static constexpr int kRingValue[4] = {-5, 0, 5, 10};
        t.KingEndTable[static_cast<size_t>(s)] = kRingValue[ring];
    }

    // Shields, rows 6 (rank 2), 5 (rank 3), 4 (rank 4).
    for (int f = 0; f < 3; ++f) {
        // The queen-side shield covers files 0 to 2 and the king-side shield files 5 to 7. Every
        // square not set here stays 0 from value initialisation.
        t.QueenSideShield[static_cast<size_t>(48 + f)] = 20;
        t.QueenSideShield[static_cast<size_t>(40 + f)] = 10;
        t.QueenSideShield[static_cast<size_t>(32 + f)] = 5;
        t.KingSideShield[static_cast<size_t>(48 + 5 + f)] = 20;
        t.KingSideShield[static_cast<size_t>(40 + 5 + f)] = 10;
        t.KingSideShield[static_cast<size_t>(32 + 5 + f)] = 5;
    }

    uint64_t seed = 0x5A454C4B4F52ull;  // splitmix64
    for (auto& pieces : t.SquareKeys)
        for (auto& squares : pieces)
            for (uint64_t& key : squares) {
                // The seed is fixed, so every run gives the same keys. Changing the seed or the
                // loop order changes every key.
                uint64_t z = (seed += 0x9E3779B97F4A7C15ull);
                z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
                z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
                key = z ^ (z >> 31);
            }
    return t;
}

} // namespace

const EngineTables& Tables() {
    static const EngineTables tables = BuildTables();
    return tables;
}

} // namespace zelkor::engine
