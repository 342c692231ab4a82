#pragma once
// TEnginePosition: the position both searches work on. The squares (as
// colour and piece per square and as bitboards), the side to move, the
// castling rights, the en-passant square and the half-move count; move
// generation into a list per ply, DoMove/UndoMove and the passed turn; the
// key of the squares. Single-threaded and allocation-free while it works.
//
// It knows nothing of any evaluation: a search that keeps running sums of
// its own updates them around DoMove and UndoMove.

#include <array>
#include <cstdint>
#include <string_view>

#include "chess/core/Castling.h"
#include "chess/position/EngineGeometry.h"
#include "chess/position/EngineTables.h"
#include "chess/core/EngineTypes.h"
#include "chess/core/Side.h"
#include "chess/core/Square.h"

namespace zelkor {

class TEnginePosition {
public:
    using EngineMove = engine::EngineMove;
    // How quiet moves are scored as they are generated (captures and
    // promotions are scored by what they take or make).
    using QuietScores = std::array<std::array<int32_t, 64>, 64>;

    TEnginePosition();

    // Fills the squares from the board component's cells (indexed by
    // Square, cell 0 unused), side, rights and en-passant square. A castling
    // right whose king and rook are not both at home, and an en-passant
    // square that no enemy pawn has just passed, are left out: the board
    // would refuse any move made of them. The half-move count starts at 0.
    void Load(const std::array<char, 65>& cells, Side toMove, CastleSet castling, Square enPassant);

    int ColorAt(int s) const { return Colors[s]; }
    int PieceAt(int s) const { return Pieces[s]; }
    // The side to move as the engines number it (engine::White 0,
    // engine::Black 1), and as a Side.
    int Mover() const { return SideToMove; }
    zelkor::Side ToMove() const { return SideOfIndex(SideToMove); }
    int CastlingRights() const { return CastleRights; }
    int EnPassantSquare() const { return EpSquare; }
    uint64_t Occupied(int color) const { return ColorBB[color]; }
    uint64_t PieceSet(int color, int piece) const { return PieceBB[color][piece]; }
    // Half moves since the last capture or pawn move, counted from the
    // loaded position (or from what SetFiftyMoveCount set).
    int FiftyMoveCount() const { return FiftyCount; }
    void SetFiftyMoveCount(int halfMoves) { FiftyCount = halfMoves; }

    // The key of the squares as they stand: equal for positions whose 64
    // squares are equal, whoever is to move.
    uint64_t PositionKey() const { return Key; }
    // The same key of 64 piece letters, a8 to h1 (a blank for an empty square).
    static uint64_t KeyOfSquares(std::string_view squares);

    // ---- Attacks -----------------------------------------------------------
    bool SquareAttacked(int target, int by) const;
    bool KingInCheck(int color) const;
    // The same for the side to move, remembered for the ply.
    bool SideToMoveInCheck() {
        int8_t& known = CheckState[Ply];
        if (known < 0) known = KingInCheck(SideToMove) ? 1 : 0;
        return known != 0;
    }

    // ---- Moves -----------------------------------------------------------------
    // Fill the current ply's list with the pseudo-legal moves (or captures,
    // and promotions by a step), in generation order.
    void GenerateMoves();
    void GenerateCaptures();
    // Plays a move of the list; false (and nothing changed) when it would
    // leave its own king attacked or is a castling the rules forbid.
    bool DoMove(EngineMove m);
    void UndoMove();
    // Passes the turn: the other side moves, no en-passant square. Only
    // before the ply's moves are generated; undone by UndoNullMove.
    void DoNullMove();
    void UndoNullMove();
    // The piece the move that led to this ply took (Empty for none; the
    // pawn an en-passant capture took is not counted here).
    int CapturedBy(int ply) const { return UndoStack[ply].Captured; }

    // The list of the current ply.
    int ListBegin() const { return PlyFirst[Ply]; }
    int ListEnd() const { return PlyEnd[Ply]; }
    const engine::ScoredMove& ListEntry(int i) const { return MoveStack[i]; }
    engine::ScoredMove& ListEntry(int i) { return MoveStack[i]; }
    int CurrentPly() const { return Ply; }
    // Lets the next ply's list begin where this ply's began: for a search
    // that has copied this ply's moves and keeps them itself.
    void ReleaseMoveList() { PlyFirst[Ply + 1] = PlyFirst[Ply]; }
    // Whether a node here is searched no deeper: the ply or the move lists
    // would run past their arrays.
    bool AtArrayLimit() const;
    // Back to the root: ply 0, its list empty, its check state unknown.
    void ResetPly();

    // Quiet moves are scored from this table (by from and to) while it is
    // set, else 0. The table must outlive its use.
    void SetQuietScores(const QuietScores* scores) { Quiet = scores; }

    // Leaf count of the legal move tree of the given depth, made with the
    // generator and DoMove.
    uint64_t Perft(int depth);

private:
    void AddMove(int from, int to, uint8_t flags);
    void AddPromotions(int from, int to, uint8_t flags);
    // Pawn moves, captures, castling and en passant, shared by both generators.
    template <bool CapturesOnly>
    void Generate();
    template <int Side, bool CapturesOnly>
    void GeneratePawn(int s);
    void GenerateEnPassant();

    // Square bookkeeping: every change of a square goes through these, which
    // keep the bitboards and the key in step.
    void Put(int s, int color, int piece) {
        const uint64_t bit = uint64_t{1} << s;
        Colors[s] = static_cast<int8_t>(color);
        Pieces[s] = static_cast<int8_t>(piece);
        ColorBB[color] |= bit;
        PieceBB[color][piece] |= bit;
        Key ^= T.SquareKeys[color][piece][s];
    }
    void Clear(int s) {
        const int color = Colors[s];
        if (color == engine::Empty) return;
        const int piece = Pieces[s];
        const uint64_t bit = uint64_t{1} << s;
        ColorBB[color] &= ~bit;
        PieceBB[color][piece] &= ~bit;
        Key ^= T.SquareKeys[color][piece][s];
        Colors[s] = engine::Empty;
        Pieces[s] = engine::Empty;
    }

    struct UndoRecord {
        EngineMove Move;
        int32_t Captured = engine::Empty;
        int32_t CastleRights = 0;
        int32_t EpSquare = -1;
        int32_t FiftyCount = 0;
    };

    // Colour and piece per square, and the same as bitboards (bit s for square s).
    std::array<int8_t, 64> Colors{};
    std::array<int8_t, 64> Pieces{};
    std::array<uint64_t, 2> ColorBB{};
    std::array<std::array<uint64_t, 6>, 2> PieceBB{};
    int32_t SideToMove = engine::White;
    int32_t Opponent = engine::Black;
    int32_t CastleRights = 0;
    int32_t EpSquare = -1;
    int32_t FiftyCount = 0;
    int32_t Ply = 0;
    uint64_t Key = 0;

    // Move lists and undo.
    std::array<engine::ScoredMove, engine::MoveStackSize> MoveStack{};
    std::array<int32_t, engine::MaxPly> PlyFirst{};
    std::array<int32_t, engine::MaxPly> PlyEnd{};
    std::array<UndoRecord, engine::MaxPly> UndoStack{};
    // Whether the side to move at each ply is in check: 1, 0, or -1 while
    // not yet known. Lets DoMove skip the check test of moves that cannot
    // expose their own king.
    std::array<int8_t, engine::MaxPly> CheckState{};
    const QuietScores* Quiet = nullptr;

    const engine::EngineTables& T = engine::Tables();
    const engine::EngineGeometry& G = engine::Geometry();
};

} // namespace zelkor
