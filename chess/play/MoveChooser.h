#pragma once
// TMoveChooser: the one way a move is chosen for a side the computer plays.
// Given how to choose (a level's way: a plain search to a depth, a gentle
// level's judgement, or Master's search for a time) and what else limits
// the search (a clock's budget, a move time, a node budget, a stop), it
// runs the search that way on its position. The game's engine thread, the
// hint, zelkor-uci and the ladder all choose their moves through it, so
// what the ladder measures is what the game plays.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <vector>

#include "chess/engine/ChessEngine.h"
#include "chess/position/EnginePosition.h"
#include "chess/core/Gentleness.h"
#include "chess/play/Levels.h"
#include "chess/play/NamedMoves.h"
#include "chess/master/MasterSearch.h"
#include "chess/position/SearchLimits.h"
#include "chess/play/TimeBudget.h"

namespace zelkor {

// How a move is chosen.
struct TMovePlan {
    // The plain search's depth, or Master's deepest iteration.
    int Depth = 1;
    // Set: a gentle level's choice (its own depth), limits unheeded.
    std::optional<TGentleness> Gentle;
    // > 0: Master's search, this long a move when nothing else limits it.
    int MasterMoveMs = 0;

    bool IsMaster() const { return MasterMoveMs > 0; }
};

// The way a level chooses its moves.
TMovePlan PlanForLevel(Level level);

// What limits the search beyond its plan.
struct TMoveLimits {
    // From a clock or a move time: the search stops at the limit; with
    // `PaceByBudget` no iteration after the first begins once half the
    // budget has passed.
    std::optional<TTimeBudget> Time;
    bool PaceByBudget = false;
    // Ends the search with its last whole iteration's move (0: none).
    uint64_t Nodes = 0;
    // The caller bounds the search in a way of its own (a depth or a mate
    // it asked for, an analysis it stops): Master then thinks without its
    // own time.
    bool BoundedByCaller = false;
    // Kept back from Master's own time for what is lost around the engine.
    int64_t OverheadMs = 0;
    // Ends the search early (its result is then not to be played).
    const std::atomic<bool>* Stop = nullptr;
};

class TMoveChooser {
public:
    // Variety in the opening: in the game's first moves, Master and the
    // gentle levels choose among the named continuations that their own
    // judgement does not find bad, the better ones more often.
    static constexpr int kVarietyPlies = 24;          // the first 12 moves
    static constexpr int kVarietyMasterCp = 30;       // Master: within this of its best
    static constexpr uint64_t kVarietyNodes = 60'000; // Master's look at each named continuation

    // `seed` drives the gentle levels' misjudgements.
    explicit TMoveChooser(uint64_t seed = std::random_device{}());

    // The position the next move is chosen in; load it first.
    TEnginePosition& Position() { return position_; }
    TChessEngine& Engine() { return engine_; }
    // Master's search, its table made at its first search.
    TMasterSearch& Master() { return master_; }
    // The generator of the gentle levels' misjudgements.
    std::mt19937_64& Random() { return random_; }

    // The game around the position: the keys of its positions so far
    // (TEnginePosition::KeyOfSquares), the half moves since its last
    // capture or pawn move, and whether the plain search keeps the full
    // rules (draws by repetition and fifty moves; Master always does).
    void SetGame(std::vector<uint64_t> positionKeys, int fiftyMoveCount, bool fullRules);

    // Turns variety on (with the named continuations) or off (empty), for a
    // game that has played `gamePlies` half moves from its start.
    void SetOpeningVariety(TNamedMoves named, int gamePlies) {
        named_ = std::move(named);
        gamePlies_ = gamePlies;
    }

    // Chooses the move of the side to move (From == To when there is no
    // legal move, or for a plain search stopped before its first iteration).
    engine::EngineMove Choose(const TMovePlan& plan, const TMoveLimits& limits,
                              const std::function<void(const SearchIteration&)>& onIteration = {});

    // Of the last Choose: the nodes searched and whether it was Master's.
    uint64_t Nodes() const { return lastWasMaster_ ? lastNodes_ : engine_.Nodes(); }
    bool LastWasMaster() const { return lastWasMaster_; }

private:
    // A named continuation chosen with weights, when variety is on and one is fit.
    std::optional<engine::EngineMove> ChooseNamed(const TMovePlan& plan, const TMoveLimits& limits,
                                                  engine::EngineMove best);

    TNamedMoves named_;
    int gamePlies_ = 0;
    uint64_t varietyNodes_ = 0;  // of the last look at the named continuations
    uint64_t lastNodes_ = 0;     // of the last Master's choice, its looks included
    TEnginePosition position_;
    TChessEngine engine_;
    TMasterSearch master_;
    std::mt19937_64 random_;
    bool lastWasMaster_ = false;
};

// The move a gentle level plays in `position` (From == To when there is no
// legal move), judged with `engine`.
engine::EngineMove ChooseGentleMove(TChessEngine& engine, TEnginePosition& position, const TGentleness& gentle,
                                    std::mt19937_64& random);

} // namespace zelkor
