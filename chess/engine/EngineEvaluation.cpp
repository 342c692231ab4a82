// Static evaluation: material folded into piece-square tables built once
// per search, pawn structure and rooks on open files. The sum of the table
// entries of all pieces is kept up to date by the search's moves; the pawn
// and rook terms are counted here from the bitboards.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>

#include "chess/engine/ChessEngine.h"
#include "chess/position/EngineGeometry.h"
#include "chess/position/EngineTables.h"

namespace zelkor {

using namespace engine;

void TChessEngine::BuildPieceSquareTables() {
    const EngineTables& t = T;
    for (int c = White; c <= Black; ++c) {
        auto& table = PieceSquare[c];
        for (int s = 0; s < 64; ++s) {
            const auto m = static_cast<size_t>(c == White ? s : s ^ 56);
            table[Pawn][s] = t.PawnTable[m] + 100;
            table[Knight][s] = t.MinorTable[m] + 300;
            table[Bishop][s] = t.MinorTable[m] + 300;
            table[Rook][s] = 500;
            table[Queen][s] = 900;
        }

        int opponentMaterial = 0;
        for (int piece = Knight; piece <= Queen; ++piece)
            opponentMaterial += std::popcount(P->PieceSet(1 - c, piece)) * t.PieceValue[static_cast<size_t>(piece)];
        const uint64_t kings = P->PieceSet(c, King);
        const int kingSquare = kings ? std::countr_zero(kings) : -1;

        const bool middleGame = opponentMaterial > 1400;
        for (int s = 0; s < 64; ++s) {
            const auto m = static_cast<size_t>(c == White ? s : s ^ 56);
            table[King][s] = middleGame ? t.KingMiddleTable[m] : t.KingEndTable[m];
        }
        if (middleGame && kingSquare != -1) {
            const int file = FileOfSq(kingSquare);
            const auto* shield = file >= 5 ? &t.KingSideShield : (file <= 2 ? &t.QueenSideShield : nullptr);
            if (shield)
                for (int s = 0; s < 64; ++s) table[Pawn][s] += (*shield)[static_cast<size_t>(c == White ? s : s ^ 56)];
        }
    }
    RecountPieceSquareSums();
    PawnCache.fill(PawnEntry{});
}

void TChessEngine::RecountPieceSquareSums() {
    PstSum = {0, 0};
    for (int s = 0; s < 64; ++s) {
        const int color = P->ColorAt(s);
        if (color != Empty) PstSum[color] += PieceSquare[color][P->PieceAt(s)][s];
    }
}

namespace {

// Pawns per file and colour, files a..h at 1..8 with an always-empty file
// on either side.
using PawnFileCounts = std::array<std::array<int, 10>, 2>;

PawnFileCounts CountPawnFiles(const TEnginePosition& p) {
    PawnFileCounts count{};
    for (int c = White; c <= Black; ++c)
        for (uint64_t pawns = p.PieceSet(c, Pawn); pawns; pawns &= pawns - 1)
            ++count[c][(std::countr_zero(pawns) & 7) + 1];
    return count;
}

} // namespace

void TChessEngine::PawnTerms(int score[2]) const {
    const PawnFileCounts pawnCount = CountPawnFiles(*P);
    for (int c = White; c <= Black; ++c) {
        const int o = 1 - c;
        for (uint64_t pawns = P->PieceSet(c, Pawn); pawns; pawns &= pawns - 1) {
            const int s = std::countr_zero(pawns);
            const int f = (s & 7) + 1;
            if (pawnCount[c][f] > 1) score[c] -= 5;
            if (pawnCount[c][f - 1] == 0 && pawnCount[c][f + 1] == 0) {
                score[c] -= 20;
                if (pawnCount[o][f] == 0) score[c] -= 10;
            }
            if (pawnCount[o][f - 1] == 0 && pawnCount[o][f] == 0 && pawnCount[o][f + 1] == 0)
                score[c] += 2 * PieceSquare[c][Pawn][s];
        }
    }
}

int TChessEngine::EvaluatePosition() const {
    const uint64_t white = P->PieceSet(White, Pawn);
    const uint64_t black = P->PieceSet(Black, Pawn);
    PawnEntry& entry =
        PawnCache[((white * 0x9E3779B97F4A7C15ull) ^ (black * 0xC2B2AE3D27D4EB4Full)) >> 52 & (PawnCacheSize - 1)];
    if (entry.Pawns[White] != white || entry.Pawns[Black] != black) {
        int pawnScore[2] = {0, 0};
        PawnTerms(pawnScore);
        entry.Pawns[White] = white;
        entry.Pawns[Black] = black;
        entry.Score[White] = pawnScore[White];
        entry.Score[Black] = pawnScore[Black];
    }

    int score[2] = {PstSum[White] + entry.Score[White], PstSum[Black] + entry.Score[Black]};
    // Rooks on files without pawns of their own, and more so without any.
    const engine::EngineGeometry& g = engine::Geometry();
    for (int c = White; c <= Black; ++c) {
        const uint64_t own = P->PieceSet(c, Pawn), enemy = P->PieceSet(1 - c, Pawn);
        for (uint64_t rooks = P->PieceSet(c, Rook); rooks; rooks &= rooks - 1) {
            const uint64_t file = g.FileMask[std::countr_zero(rooks) & 7];
            if (!(own & file)) {
                score[c] += 10;
                if (!(enemy & file)) score[c] += 5;
            }
        }
    }
    if (FullRules) BareKingTerms(score);
    const int side = P->Mover();
    return score[side] - score[1 - side];
}

void TChessEngine::BuildTables(const TEnginePosition& position) {
    // Building the tables only reads the position.
    P = const_cast<TEnginePosition*>(&position);
    BuildPieceSquareTables();
    P = nullptr;
}

int TChessEngine::Evaluate(const TEnginePosition& position) {
    // The evaluation only reads the position.
    P = const_cast<TEnginePosition*>(&position);
    BuildPieceSquareTables();
    const int score = EvaluatePosition();
    P = nullptr;
    return score;
}

void TChessEngine::BareKingTerms(int score[2]) const {
    for (int c = White; c <= Black; ++c) {
        const int o = 1 - c;
        // Only against a bare king, and only with a rook or a queen to mate with.
        if (P->Occupied(o) != P->PieceSet(o, King) || !(P->PieceSet(c, Rook) | P->PieceSet(c, Queen))) continue;
        if (!P->PieceSet(o, King) || !P->PieceSet(c, King)) continue;
        const int lone = std::countr_zero(P->PieceSet(o, King));
        const int own = std::countr_zero(P->PieceSet(c, King));
        const int file = FileOfSq(lone), row = RowOfSq(lone);
        // Distance from the centre, 0 on the four middle squares to 6 in a corner.
        const int fromCentre = std::max(3 - file, file - 4) + std::max(3 - row, row - 4);
        const int between = std::abs(FileOfSq(own) - file) + std::abs(RowOfSq(own) - row);
        score[c] += 10 * fromCentre + 4 * (14 - between);
    }
}

} // namespace zelkor
