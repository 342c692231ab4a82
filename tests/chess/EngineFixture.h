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

// The levels' engine and the position it searches, with the limits of
// its next search kept between calls.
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
    void SetDeadline(std::optional<TSearchLimits::TimePoint> at) { Limits.Deadline = at; }
    void SetIterationDeadline(std::optional<TSearchLimits::TimePoint> at) { Limits.IterationDeadline = at; }
    void SetNodeLimit(uint64_t nodes) { Limits.Nodes = nodes; }
    void SetFullRules(bool on) { Engine.SetFullRules(on); }
    void SetGameHistory(std::vector<uint64_t> keys) { Engine.SetGameHistory(std::move(keys)); }
    void SetGameFiftyCount(int halfMoves) { Engine.SetGameFiftyCount(halfMoves); }
    uint64_t Nodes() const { return Engine.Nodes(); }
    engine::EngineMove BestMove() const { return Engine.BestMove(); }
    bool DeadlineReached() const { return Engine.DeadlineReached(); }
};

inline void LoadEngine(TEngineOnPosition& engine, const std::string& fen) { engine.Load(fen); }

inline const char* const kKiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

} // namespace zelkor::testing_support
