// Static evaluation: material folded into piece-square tables built once
// per search, pawn structure and rooks on open files.

#include "tools/testing/reference-engine/ReferenceEngine.h"
#include "chess/position/EngineTables.h"

namespace zelkor {

using namespace engine;

// Fills PieceSquare for each color with material plus a positional bonus, so that EvaluatePosition
// needs only a single lookup per piece. The king table and the pawn shield depend on the material
// and king square at the moment of the call, and Think calls this once per search, so those parts
// follow the root position.
void TReferenceEngine::BuildPieceSquareTables() {
    const EngineTables& t = Tables();
    for (int c = White; c <= Black; ++c) {
        auto& table = PieceSquare[c];
        for (int s = 0; s < 64; ++s) {
            // XOR with 56 mirrors the rank and keeps the file, so Black reads the tables from its
            // own side; for example, 52 becomes 12.
            const auto m = static_cast<size_t>(c == White ? s : s ^ 56);
            table[Pawn][s] = t.PawnTable[m] + 100;
            table[Knight][s] = t.MinorTable[m] + 300;
            table[Bishop][s] = t.MinorTable[m] + 300;
            table[Rook][s] = 500;
            table[Queen][s] = 900;
        }

        int opponentMaterial = 0;
        int kingSquare = -1;
        for (int s = 0; s < 64; ++s) {
            // Only pieces from Knight to Queen count, so the opponent's pawns and king never tip
            // the middle-game test.
            if (Colors[s] == 1 - c && Pieces[s] >= Knight && Pieces[s] <= Queen)
                opponentMaterial += t.PieceValue[static_cast<size_t>(Pieces[s])];
            if (kingSquare == -1 && Colors[s] == c && Pieces[s] == King) kingSquare = s;
        }

        const bool middleGame = opponentMaterial > 1400;
        for (int s = 0; s < 64; ++s) {
            const auto m = static_cast<size_t>(c == White ? s : s ^ 56);
            table[King][s] = middleGame ? t.KingMiddleTable[m] : t.KingEndTable[m];
        }
        // A king on files 0 to 2 or 5 to 7 adds its side's shield bonus to the pawn values; a king
        // on a central file adds nothing.
        if (middleGame && kingSquare != -1) {
            const int file = FileOfSq(kingSquare);
            const auto* shield = file >= 5 ? &t.KingSideShield : (file <= 2 ? &t.QueenSideShield : nullptr);
            if (shield)
                for (int s = 0; s < 64; ++s) table[Pawn][s] += (*shield)[static_cast<size_t>(c == White ? s : s ^ 56)];
        }
    }
}

// Scores both sides in one pass over the board and returns the difference from the side to move's
// view. Rules are scored per pawn: a doubled pawn loses 5, an isolated pawn loses 20 (or 30 if its
// file has no enemy pawn), and a pawn with no enemy pawn on its own or neighbouring files gains
// twice its table value. A rook on a file without its own pawns gains 10, or 15 if the file has no
// pawns at all.
int TReferenceEngine::EvaluatePosition() const {
    // Files sit in columns 1 to 8, with columns 0 and 9 always zero, so f - 1 and f + 1 need no
    // edge checks.
    int pawnCount[2][10] = {};
    for (int s = 0; s < 64; ++s)
        if (Pieces[s] == Pawn) ++pawnCount[Colors[s]][FileOfSq(s) + 1];

    int score[2] = {0, 0};
    for (int s = 0; s < 64; ++s) {
        const int c = Colors[s];
        if (c == Empty) continue;
        const int piece = Pieces[s];
        score[c] += PieceSquare[c][piece][s];
        const int o = 1 - c;
        const int f = FileOfSq(s) + 1;
        if (piece == Pawn) {
            if (pawnCount[c][f] > 1) score[c] -= 5;
            if (pawnCount[c][f - 1] == 0 && pawnCount[c][f + 1] == 0) {
                score[c] -= 20;
                if (pawnCount[o][f] == 0) score[c] -= 10;
            }
            // The test counts enemy pawns anywhere on the three files, including ones behind the
            // pawn.
            if (pawnCount[o][f - 1] == 0 && pawnCount[o][f] == 0 && pawnCount[o][f + 1] == 0)
                score[c] += 2 * PieceSquare[c][Pawn][s];
        } else if (piece == Rook) {
            if (pawnCount[c][f] == 0) {
                score[c] += 10;
                if (pawnCount[o][f] == 0) score[c] += 5;
            }
        }
    }
    return score[SideToMove] - score[1 - SideToMove];
}

} // namespace zelkor
