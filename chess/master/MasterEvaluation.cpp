/*
 * Scores a position in centipawns for the side to move. Piece-square and mask tables are built
 * once on first use; MasterEvaluate then runs one loop per colour that adds material, table,
 * mobility, rook-file, pawn-structure, bishop-pair and king-shield terms to separate middlegame
 * and endgame totals while counting attacks on the enemy king zone. King danger and a bare-king
 * drive follow, then a blend of the two totals by MasterPhase, a cut for small pawnless leads and
 * a clamp. The tables are laid out as White sees the board, and Black reads them mirrored.
 */
#include "chess/master/MasterEvaluation.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>

#include "chess/master/BoardAttacks.h"

namespace zelkor {

using namespace engine;

namespace {

struct TEvalTables {
    // As White sees the board (a8 = 0); Black reads them at s ^ 56.
    int PstMg[6][64];
    int PstEg[6][64];
    // Squares in front of a pawn on its file and the two beside it, toward
    // the far side: a pawn with no enemy pawn there is passed.
    uint64_t PassedMask[2][64];
    uint64_t AdjacentFiles[8];
    // The king's neighbourhood, which enemy attacks threaten.
    uint64_t KingZone[64];
};

// Half-steps from the centre on each axis: a8 (file 0, row 0) gives 3 + 3 = 6, and file c adds 1.
int Centrality(int s) {
    // 0 in the four centre squares, up to 6 in the corners.
    const int f = s & 7, r = s >> 3;
    return std::abs(2 * f - 7) / 2 + std::abs(2 * r - 7) / 2;
}

// Row 0 is rank 8, so White's rank is 8 minus the row. Worked: a pawn on e4 scores 6 + 12 = 18 in
// the middlegame and one on e2 scores -8; a king on g1 gets 20, on rank 2 -10, on rank 4 -40.
TEvalTables BuildTables() {
    TEvalTables t{};
    for (int s = 0; s < 64; ++s) {
        const int f = s & 7;
        const int rank = 8 - (s >> 3);  // White's rank, 1..8
        const int c = Centrality(s);
        const bool centreFile = f == 3 || f == 4;
        const bool nearCentreFile = f == 2 || f == 5;

        t.PstMg[Pawn][s] = (rank - 2) * 3 + (centreFile && (rank == 4 || rank == 5) ? 12 : 0) +
                           (nearCentreFile && (rank == 4 || rank == 5) ? 5 : 0) + (centreFile && rank == 2 ? -8 : 0);
        t.PstEg[Pawn][s] = (rank - 2) * 8;
        t.PstMg[Knight][s] = 18 - 6 * c - (rank == 1 ? 6 : 0);
        t.PstEg[Knight][s] = 14 - 5 * c;
        t.PstMg[Bishop][s] = 8 - 3 * c - (rank == 1 ? 6 : 0);
        t.PstEg[Bishop][s] = 8 - 3 * c;
        t.PstMg[Rook][s] = (rank == 7 ? 18 : 0) + (centreFile ? 5 : 0);
        t.PstEg[Rook][s] = rank == 7 ? 10 : 0;
        t.PstMg[Queen][s] = 4 - c - (rank == 1 ? 0 : 0);
        t.PstEg[Queen][s] = 12 - 4 * c;
        const bool castledFile = f <= 2 || f >= 6;
        t.PstMg[King][s] = rank == 1 ? (castledFile ? 20 : 0) : rank == 2 ? -10 : -30 - 10 * (rank - 3);
        t.PstEg[King][s] = 24 - 8 * c;
    }
    for (int f = 0; f < 8; ++f) {
        const uint64_t file = kFileA << f;
        // Shifting a file mask by one moves every bit one file; the bounds checks stop files a and
        // h from wrapping.
        t.AdjacentFiles[f] = (f > 0 ? file >> 1 : 0) | (f < 7 ? file << 1 : 0);
    }
    for (int s = 0; s < 64; ++s) {
        const int f = s & 7, r = s >> 3;
        const uint64_t files = (kFileA << f) | t.AdjacentFiles[f];
        uint64_t ahead[2] = {0, 0};
        for (int row = 0; row < 8; ++row) {
            const uint64_t rowBits = uint64_t{0xFF} << (8 * row);
            // Rows below r lie toward rank 8, ahead for White, and rows above lie ahead for Black:
            // a white pawn on e4 (row 4) gets rows 0 to 3 on files d, e and f.
            if (row < r) ahead[White] |= rowBits;
            if (row > r) ahead[Black] |= rowBits;
        }
        t.PassedMask[White][s] = files & ahead[White];
        t.PassedMask[Black][s] = files & ahead[Black];
        // The king's attacked squares plus its own.
        t.KingZone[s] = Geometry().KingAttacks[s] | (uint64_t{1} << s);
    }
    return t;
}

const TEvalTables& EvalTables() {
    static const TEvalTables tables = BuildTables();
    return tables;
}

// Indexed by piece. The phase weights add up to 24 over the starting pieces: 12 a side, with
// knights and bishops at 1, rooks at 2 and the queen at 4.
constexpr int kMobilityMiddle[6] = {0, 4, 6, 7, 13, 0};
constexpr int kAttackWeight[6] = {0, 2, 2, 3, 5, 0};
constexpr int kPhaseWeight[6] = {0, 1, 1, 2, 4, 0};

int Distance(int a, int b) { return std::max(std::abs((a & 7) - (b & 7)), std::abs((a >> 3) - (b >> 3))); }

} // namespace

const TMasterWeights& DefaultMasterWeights() {
    static const TMasterWeights weights;
    return weights;
}

int MasterPhase(const TEnginePosition& board) {
    int phase = 0;
    for (int c = White; c <= Black; ++c)
        for (int p = Knight; p <= Queen; ++p) phase += kPhaseWeight[p] * std::popcount(board.PieceSet(c, p));
    // Capped so that extra promoted pieces cannot push it past 24.
    return std::min(phase, 24);
}

int MasterEvaluate(const TEnginePosition& board, const TMasterWeights& w) {
    const TEvalTables& t = EvalTables();
    const uint64_t occupied = board.Occupied(White) | board.Occupied(Black);
    const uint64_t pawns[2] = {board.PieceSet(White, Pawn), board.PieceSet(Black, Pawn)};
    const uint64_t pawnAttacks[2] = {PawnAttacks(White, pawns[White]), PawnAttacks(Black, pawns[Black])};
    int kingSquare[2];
    for (int c = White; c <= Black; ++c) {
        const uint64_t king = board.PieceSet(c, King);
        // A missing king is read as square 0.
        kingSquare[c] = king ? std::countr_zero(king) : 0;
    }

    int mg[2] = {0, 0}, eg[2] = {0, 0};
    int attackUnits[2] = {0, 0}, attackers[2] = {0, 0};
    int pieceMaterial[2] = {0, 0};

    for (int c = White; c <= Black; ++c) {
        const int enemy = 1 - c;
        const uint64_t enemyZone = t.KingZone[kingSquare[enemy]];
        // Mobility counts squares that are free of own pieces and not hit by enemy pawns.
        const uint64_t reachable = ~board.Occupied(c) & ~pawnAttacks[enemy];
        for (int p = Pawn; p <= King; ++p) {
            for (uint64_t set = board.PieceSet(c, p); set; set &= set - 1) {
                const int s = std::countr_zero(set);
                const int idx = c == White ? s : s ^ 56;
                mg[c] += w.PieceMg[p] + t.PstMg[p][idx];
                eg[c] += w.PieceEg[p] + t.PstEg[p][idx];
                if (p == Pawn || p == King) continue;
                pieceMaterial[c] += w.PieceMg[p];
                uint64_t attacks = 0;
                switch (p) {
                case Knight: attacks = Geometry().KnightAttacks[s]; break;
                case Bishop: attacks = BishopAttacks(s, occupied); break;
                case Rook: attacks = RookAttacks(s, occupied); break;
                default: attacks = BishopAttacks(s, occupied) | RookAttacks(s, occupied); break;
                }
                // Counted from a middling count: a knight reaching 6 such squares scores (6 - 4) ×
                // 6 = 12 in the middlegame.
                const int reach = std::popcount(attacks & reachable) - kMobilityMiddle[p];
                mg[c] += reach * w.MobilityMg[p];
                eg[c] += reach * w.MobilityEg[p];
                if (const uint64_t hits = attacks & enemyZone) {
                    ++attackers[c];
                    attackUnits[c] += kAttackWeight[p] * std::popcount(hits);
                }
                if (p == Rook) {
                    const uint64_t file = kFileA << (s & 7);
                    // With no own pawn on the file it is open if the enemy has none either, and
                    // half-open otherwise.
                    if (!(file & pawns[c])) {
                        const bool open = !(file & pawns[enemy]);
                        mg[c] += open ? w.RookOpenMg : w.RookHalfOpenMg;
                        eg[c] += open ? w.RookOpenEg : w.RookHalfOpenEg;
                    }
                }
            }
        }

        // Pawn structure.
        for (int f = 0; f < 8; ++f) {
            const int onFile = std::popcount(pawns[c] & (kFileA << f));
            // Each pawn beyond the first on a file counts as doubled.
            if (onFile > 1) {
                mg[c] -= (onFile - 1) * w.DoubledMg;
                eg[c] -= (onFile - 1) * w.DoubledEg;
            }
            // Every pawn on a file with no own pawn on a neighbouring file counts as isolated.
            if (onFile && !(pawns[c] & t.AdjacentFiles[f])) {
                mg[c] -= onFile * w.IsolatedMg;
                eg[c] -= onFile * w.IsolatedEg;
            }
        }
        for (uint64_t set = pawns[c]; set; set &= set - 1) {
            const int s = std::countr_zero(set);
            // Rank counts from the pawn's own side, so a black pawn on row 6 (White's second rank)
            // is on its seventh.
            if (t.PassedMask[c][s] & pawns[enemy]) continue;
            const int rank = c == White ? 8 - (s >> 3) : (s >> 3) + 1;
            mg[c] += w.PassedMg[rank];
            eg[c] += w.PassedEg[rank];
        }

        if (std::popcount(board.PieceSet(c, Bishop)) >= 2) {
            mg[c] += w.BishopPairMg;
            eg[c] += w.BishopPairEg;
        }

        // A king at home behind its pawns.
        const int k = kingSquare[c];
        const int kingRank = c == White ? 8 - (k >> 3) : (k >> 3) + 1;
        const int kingFile = k & 7;
        // Only a king on its first two ranks on files a to c or f to h counts. Own pawns one or
        // two rows ahead on its file and the neighbouring files score, at most 3: g1 with pawns on
        // f2, g2 and h3 earns 3 × 12.
        if (kingRank <= 2 && (kingFile <= 2 || kingFile >= 5)) {
            const uint64_t files = (kFileA << kingFile) | t.AdjacentFiles[kingFile];
            uint64_t front = 0;
            for (int step = 1; step <= 2; ++step) {
                const int row = c == White ? (k >> 3) - step : (k >> 3) + step;
                if (row >= 0 && row < 8) front |= uint64_t{0xFF} << (8 * row);
            }
            mg[c] += std::min(3, std::popcount(pawns[c] & files & front)) * w.ShieldPawnMg;
        }
    }

    // Attacks on a king count once two pieces take part and the attacker
    // still has its queen.
    for (int c = White; c <= Black; ++c) {
        if (attackers[c] < 2 || !board.PieceSet(c, Queen)) continue;
        // Grows with the square of the units and is capped at 500: 10 units give 150, scaled by
        // KingAttackScale percent and taken from the defender's middlegame score.
        const int danger = std::min(500, 3 * attackUnits[c] * attackUnits[c] / 2);
        mg[1 - c] -= danger * w.KingAttackScale / 100;
    }

    // A bare king is driven to the edge and met by the other king.
    for (int c = White; c <= Black; ++c) {
        const int enemy = 1 - c;
        // Applies only when the enemy has nothing but its king and this side has at least a rook's
        // worth of pieces: a cornered king (6) with the kings 2 apart gives 60 + 20 + 200 = 280.
        if (board.Occupied(enemy) != board.PieceSet(enemy, King) || pieceMaterial[c] < w.PieceMg[Rook]) continue;
        eg[c] += 10 * Centrality(kingSquare[enemy]) + 4 * (7 - Distance(kingSquare[c], kingSquare[enemy])) + 200;
    }

    const int phase = MasterPhase(board);
    // Phase 24 uses only the middlegame totals and 0 only the endgame ones; at 12 each counts
    // half.
    int score = ((mg[White] - mg[Black]) * phase + (eg[White] - eg[Black]) * (24 - phase)) / 24;

    // Without pawns, a lead of less than a rook rarely wins.
    const int strong = score > 0 ? White : Black;
    // A level score counts as Black's lead. Rook against bishop with no pawns, 480 - 345 = 135
    // apart, is cut to an eighth.
    if (!pawns[strong] && pieceMaterial[strong] - pieceMaterial[1 - strong] < w.PieceMg[Rook]) score /= 8;

    score = std::clamp(score, -9000, 9000);
    // Negated for Black; the tempo bonus then goes to the side to move.
    return (board.Mover() == White ? score : -score) + w.Tempo;
}

} // namespace zelkor
