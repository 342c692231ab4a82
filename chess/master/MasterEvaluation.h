#pragma once
// The Master level's evaluation of an engine board: material and
// piece-square terms blended from middlegame to endgame by the material
// left, mobility, pawn structure, king safety, the bishop pair and rooks on
// open files. In centipawns, from the view of the side to move.

#include <cstdint>

#include "chess/position/EnginePosition.h"

namespace zelkor {

// The weights, as middlegame / endgame pairs where a term has both. Set by
// hand, then tuned by self-play (zelkor-ladder, Master against Master with
// other "Master Weights", 60 games at 5 s + 0.05 s each): mobility and
// passed pawns at 150 % of the first tables scored 58 % and 61 % alone and
// 59 % together, and were kept; king attacks at 200 % scored 38 %.
struct TMasterWeights {
    int PieceMg[6] = {85, 330, 345, 480, 990, 0};
    int PieceEg[6] = {105, 300, 320, 540, 980, 0};
    // Per square of reach beyond a middling count.
    int MobilityMg[6] = {0, 6, 7, 3, 1, 0};
    int MobilityEg[6] = {0, 6, 7, 6, 3, 0};
    int DoubledMg = 10, DoubledEg = 20;
    int IsolatedMg = 10, IsolatedEg = 15;
    // Passed pawns by the rank they stand on, as their side counts (2..7).
    int PassedMg[8] = {0, 0, 0, 7, 18, 37, 67, 105};
    int PassedEg[8] = {0, 0, 15, 22, 45, 82, 142, 225};
    int BishopPairMg = 30, BishopPairEg = 50;
    int RookOpenMg = 25, RookOpenEg = 10;
    int RookHalfOpenMg = 12, RookHalfOpenEg = 6;
    int ShieldPawnMg = 12;       // each pawn in front of a castled king
    int KingAttackScale = 100;   // percent of the attack table
    int Tempo = 10;
};

const TMasterWeights& DefaultMasterWeights();

int MasterEvaluate(const TEnginePosition& board, const TMasterWeights& weights = DefaultMasterWeights());

// The game phase: 24 with every piece on the board, 0 with pawns and kings only.
int MasterPhase(const TEnginePosition& board);

} // namespace zelkor
