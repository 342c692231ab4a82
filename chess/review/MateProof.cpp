#include "chess/review/MateProof.h"

#include <array>
#include <vector>

#include "chess/notation/GamePosition.h"
#include "chess/position/EnginePosition.h"

namespace zelkor::review {

using engine::EngineMove;

namespace {

enum class Found { Yes, No, Unknown };

class TProver {
public:
    TProver(TEnginePosition& board, uint64_t nodeLimit) : board_(board), limit_(nodeLimit) {}

    // The side to move mates within `moves` moves.
    Found Mates(int moves, EngineMove hint, EngineMove* first) {
        std::vector<EngineMove> list = Moves();
        // The hint, then checks, then the rest: a mate is found early, and a
        // move without check cannot mate at once.
        std::vector<EngineMove> ordered;
        for (const EngineMove m : list)
            if (m == hint) ordered.push_back(m);
        std::vector<EngineMove> quiet;
        for (const EngineMove m : list) {
            if (m == hint) continue;
            (GivesCheck(m) ? ordered : quiet).push_back(m);
        }
        if (moves > 1) ordered.insert(ordered.end(), quiet.begin(), quiet.end());
        bool unknown = false;
        for (const EngineMove m : ordered) {
            if (++nodes_ > limit_) return Found::Unknown;
            if (!board_.DoMove(m)) continue;
            const Found f = Defended(moves);
            board_.UndoMove();
            if (f == Found::Yes) {
                if (first) *first = m;
                return Found::Yes;
            }
            unknown |= f == Found::Unknown;
        }
        return unknown ? Found::Unknown : Found::No;
    }

private:
    // After the attacker's move: every defence leads to mate within the moves left.
    Found Defended(int moves) {
        const bool check = board_.KingInCheck(board_.Mover());
        const std::vector<EngineMove> list = Moves();
        if (list.empty()) return check ? Found::Yes : Found::No;  // mate, or stalemate
        if (moves <= 1) return Found::No;
        // The fifty-move rule ends the game first.
        if (board_.FiftyMoveCount() >= 100) return Found::No;
        bool unknown = false;
        for (const EngineMove d : list) {
            if (++nodes_ > limit_) return Found::Unknown;
            board_.DoMove(d);
            const Found f = Mates(moves - 1, {}, nullptr);
            board_.UndoMove();
            if (f == Found::No) return Found::No;
            unknown |= f == Found::Unknown;
        }
        return unknown ? Found::Unknown : Found::Yes;
    }

    std::vector<EngineMove> Moves() {
        std::vector<EngineMove> legal;
        board_.GenerateMoves();
        for (int i = board_.ListBegin(); i < board_.ListEnd(); ++i) {
            const EngineMove m = board_.ListEntry(i).Move;
            if (!board_.DoMove(m)) continue;
            board_.UndoMove();
            legal.push_back(m);
        }
        board_.ReleaseMoveList();
        return legal;
    }

    bool GivesCheck(EngineMove m) {
        board_.DoMove(m);
        const bool check = board_.KingInCheck(board_.Mover());
        board_.UndoMove();
        return check;
    }

    TEnginePosition& board_;
    uint64_t limit_;
    uint64_t nodes_ = 0;
};

} // namespace

std::optional<TMateProof> ProveMate(const FenPosition& position, int maxMoves, EngineMove hint, uint64_t nodeLimit) {
    TEnginePosition board;
    LoadPosition(board, position);
    board.SetFiftyMoveCount(position.HalfMoveClock);
    // The shortest first: a longer mate is claimed only once every shorter one is ruled out.
    for (int moves = 1; moves <= maxMoves; ++moves) {
        TProver prover(board, nodeLimit);
        EngineMove first{};
        const Found f = prover.Mates(moves, hint, &first);
        if (f == Found::Yes) return TMateProof{moves, first};
        if (f == Found::Unknown) return std::nullopt;
    }
    return std::nullopt;
}

} // namespace zelkor::review
