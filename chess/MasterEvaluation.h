#pragma once
// The Master level's evaluation of an engine board: material and
// piece-square terms blended from middlegame to endgame by the material
// left, mobility, pawn structure, king safety, the bishop pair and rooks on
// open files. In centipawns, from the view of the side to move.

#include <cstdint>

#include "chess/ChessEngine.h"

namespace zelkor {

// The weights, as middlegame / endgame pairs where a term has both.
struct TMasterWeights {
    int PieceMg[6] = {85, 330, 345, 480, 990, 0};
    int PieceEg[6] = {105, 300, 320, 540, 980, 0};
    // Per square of reach beyond a middling count.
    int MobilityMg[6] = {0, 4, 5, 2, 1, 0};
    int MobilityEg[6] = {0, 4, 5, 4, 2, 0};
    int DoubledMg = 10, DoubledEg = 20;
    int IsolatedMg = 10, IsolatedEg = 15;
    // Passed pawns by the rank they stand on, as their side counts (2..7).
    int PassedMg[8] = {0, 0, 0, 5, 12, 25, 45, 70};
    int PassedEg[8] = {0, 0, 10, 15, 30, 55, 95, 150};
    int BishopPairMg = 30, BishopPairEg = 50;
    int RookOpenMg = 25, RookOpenEg = 10;
    int RookHalfOpenMg = 12, RookHalfOpenEg = 6;
    int ShieldPawnMg = 12;       // each pawn in front of a castled king
    int KingAttackScale = 100;   // percent of the attack table
    int Tempo = 10;
};

const TMasterWeights& DefaultMasterWeights();

int MasterEvaluate(const TChessEngine& board, const TMasterWeights& weights = DefaultMasterWeights());

// The game phase: 24 with every piece on the board, 0 with pawns and kings only.
int MasterPhase(const TChessEngine& board);

} // namespace zelkor
