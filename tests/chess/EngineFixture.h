#pragma once
// Engine positions from FEN for the engine tests.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "chess/rules/BoardAndEngine.h"
#include "chess/rules/ChessBoard.h"
#include "chess/engine/ChessEngine.h"
#include "chess/position/EnginePosition.h"
#include "chess/notation/Fen.h"
#include "chess/notation/MoveText.h"

namespace zelkor::testing_support {

inline void LoadBoard(TChessBoard& board, const std::string& fen) {
    FenPosition p;
    std::string error;
    ASSERT_TRUE(ParseFen(fen, p, error)) << fen << ": " << error;
    ApplyFen(board, p);
}

inline void LoadPosition(TEnginePosition& position, const std::string& fen) {
    TChessBoard board;
    LoadBoard(board, fen);
    LoadBoard(position, board);
}

// The levels' engine and the position it searches. `Limits` holds what
// bounds every search but its depth and stop, which Think takes; the game's
// rules and history are set on `Engine` itself.
struct TEngineOnPosition {
    TChessEngine Engine;
    TEnginePosition Position;
    TSearchLimits Limits;

    void Load(const std::string& fen) { LoadPosition(Position, fen); }
    engine::EngineMove Think(int depth, const std::atomic<bool>* stop = nullptr,
                             const std::function<void(const SearchIteration&)>& onIteration = {}) {
        TSearchLimits limits = Limits;
        limits.Depth = depth;
        limits.Stop = stop;
        return Engine.Think(Position, limits, onIteration);
    }
    std::vector<TChessEngine::RootScore> ScoreRootMoves(int depth, bool replies) {
        return Engine.ScoreRootMoves(Position, depth, replies);
    }
    uint64_t Nodes() const { return Engine.Nodes(); }
    engine::EngineMove BestMove() const { return Engine.BestMove(); }
    bool DeadlineReached() const { return Engine.DeadlineReached(); }
};

inline void LoadEngine(TEngineOnPosition& engine, const std::string& fen) { engine.Load(fen); }

inline const char* const kKiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

} // namespace zelkor::testing_support
