#include "chess/review/MoveExplanation.h"

#include <algorithm>
#include <array>
#include <bit>
#include <optional>

#include "chess/master/BoardAttacks.h"
#include "chess/master/MasterSearch.h"
#include "chess/notation/GamePosition.h"
#include "chess/notation/San.h"
#include "chess/position/EngineGeometry.h"
#include "chess/review/MateProof.h"

namespace zelkor::review {

using engine::EngineMove;

namespace {

// The longest mate a sentence names, and how far into a line its material is counted.
constexpr int kLongestMate = 3;
constexpr size_t kLinePlies = 10;

constexpr std::array<int, 6> kValue = {100, 300, 300, 500, 900, 0};
constexpr std::array<const char*, 6> kName = {"a pawn", "the knight", "the bishop", "the rook", "the queen", "the king"};
constexpr std::array<const char*, 6> kPlainName = {"pawn", "knight", "bishop", "rook", "queen", "king"};

// Pieces of each kind per side (engine colours), from a position's squares.
struct TMaterial {
    std::array<std::array<int, 6>, 2> Count{};
    int Value(int color) const {
        int v = 0;
        for (int p = 0; p < 5; ++p) v += Count[size_t(color)][size_t(p)] * kValue[size_t(p)];
        return v;
    }
};

TMaterial MaterialOf(const TEnginePosition& board) {
    TMaterial m;
    for (int c = 0; c < 2; ++c)
        for (int p = 0; p < 6; ++p) m.Count[size_t(c)][size_t(p)] = std::popcount(board.PieceSet(c, p));
    return m;
}

// No side to move in check and no capture or promotion that wins material:
// the material stands as the line has left it.
bool Settled(const TGamePosition& position) {
    if (position.InCheck()) return false;
    for (const EngineMove m : position.LegalMoves())
        if ((m.Flags & (engine::mfCapture | engine::mfPromotion)) &&
            TMasterSearch::ExchangeGain(position.Engine(), m) > 0)
            return false;
    return true;
}

// Whether the piece that `take` captures is guarded: its side could take back on the square.
bool Guarded(const TEnginePosition& board, EngineMove take) {
    TEnginePosition after = board;
    const int owner = board.ColorAt(take.To);
    if (!after.DoMove(take)) return false;
    return after.SquareAttacked(take.To, owner);
}

// A line played from a position: the material at its last settled point
// within its first plies, and the moves in SAN.
struct TLineOutcome {
    std::optional<TMaterial> Settled;  // none when the line never settles
    std::vector<std::string> San;
};

TLineOutcome FollowLine(TGamePosition position, const std::vector<EngineMove>& line, size_t firstCounted = 1) {
    TLineOutcome out;
    for (size_t i = 0; i < line.size() && i < kLinePlies; ++i) {
        const std::string san = SanOfMove(position, line[i]);
        if (san.empty() || !position.Play(line[i])) break;
        out.San.push_back(san);
        if (i + 1 >= firstCounted && Settled(position)) out.Settled = MaterialOf(position.Engine());
    }
    return out;
}

// The mover's gain in material (its opponent's loss less its own) from `from` to `to`.
int NetGain(const TMaterial& from, const TMaterial& to, int mover) {
    const int them = 1 - mover;
    return (from.Value(them) - to.Value(them)) - (from.Value(mover) - to.Value(mover));
}

// The worth of the pieces other than pawns that `color` has lost from `from` to `to`.
int PiecesLost(const TMaterial& from, const TMaterial& to, int color) {
    int lost = 0;
    for (int p = engine::Knight; p <= engine::Queen; ++p)
        lost += std::max(0, from.Count[size_t(color)][size_t(p)] - to.Count[size_t(color)][size_t(p)]) * kValue[size_t(p)];
    return lost;
}

// The most valuable kind of piece that `color` has fewer of at `to`; -1 when none.
int MostValuableLost(const TMaterial& from, const TMaterial& to, int color) {
    for (int p = engine::Queen; p >= engine::Pawn; --p)
        if (to.Count[size_t(color)][size_t(p)] < from.Count[size_t(color)][size_t(p)]) return p;
    return -1;
}

// The squares a piece of `color` on `s` attacks.
uint64_t AttacksOf(const TEnginePosition& board, int s) {
    const engine::EngineGeometry& g = engine::Geometry();
    const uint64_t occupied = board.Occupied(engine::White) | board.Occupied(engine::Black);
    switch (board.PieceAt(s)) {
    case engine::Pawn: return engine::PawnAttacks(board.ColorAt(s), uint64_t{1} << s);
    case engine::Knight: return g.KnightAttacks[size_t(s)];
    case engine::Bishop: return engine::BishopAttacks(s, occupied);
    case engine::Rook: return engine::RookAttacks(s, occupied);
    case engine::Queen: return engine::BishopAttacks(s, occupied) | engine::RookAttacks(s, occupied);
    case engine::King: return g.KingAttacks[size_t(s)];
    default: return 0;
    }
}

// " forks king and rook" when the line's first move attacks two pieces at
// once and the same piece later takes `won` on the square it stood on.
std::string ForkClause(const FenPosition& before, const std::vector<EngineMove>& line, int won) {
    if (line.size() < 3) return {};
    TGamePosition position(before);
    const EngineMove first = line[0];
    if (!position.Play(first)) return {};
    const TEnginePosition& board = position.Engine();
    const int them = board.Mover();
    const uint64_t attacked = AttacksOf(board, first.To) & board.Occupied(them);
    // The targets worth a fork: the king and pieces above a pawn.
    std::vector<std::pair<int, int>> targets;  // (piece, square)
    for (uint64_t set = attacked; set; set &= set - 1) {
        const int s = std::countr_zero(set);
        if (board.PieceAt(s) != engine::Pawn) targets.push_back({board.PieceAt(s), s});
    }
    if (targets.size() < 2) return {};
    // The forking piece's next move takes the won piece where it stood, and
    // nothing else has taken the forking piece first.
    for (size_t i = 1; i < line.size() && i < kLinePlies; ++i) {
        const EngineMove m = line[i];
        if (i % 2 == 1) {
            if (m.To == first.To) return {};
        } else {
            if (m.From != first.To || !(m.Flags & engine::mfCapture)) return {};
            if (position.Engine().PieceAt(m.To) != won) return {};
            if (std::find(targets.begin(), targets.end(), std::pair{won, int(m.To)}) == targets.end()) return {};
            // Named king first, then by worth.
            int other = -1;
            for (const auto& [piece, square] : targets)
                if (square != m.To && (other < 0 || other != engine::King) && (piece == engine::King || piece > other))
                    other = piece;
            if (other < 0) return {};
            const bool otherFirst = other == engine::King || other > won;
            return std::string(" forks ") + kPlainName[size_t(otherFirst ? other : won)] + " and " +
                   kPlainName[size_t(otherFirst ? won : other)];
        }
        if (!position.Play(m)) return {};
    }
    return {};
}

std::string Mates(const TMoveInQuestion& q) {
    const bool whiteMoves = q.Before.WhiteToMove;
    const TScore before = whiteMoves ? q.BeforeScore : q.BeforeScore.Negated();
    const TScore after = whiteMoves ? q.AfterScore : q.AfterScore.Negated();
    TGamePosition position(q.Before);
    // A mate the mover had and let go.
    if (before.Mate && *before.Mate > 0 && !(after.Mate && *after.Mate > 0) && !q.BestLine.empty()) {
        if (const auto proof = ProveMate(q.Before, std::min(*before.Mate, kLongestMate), q.BestLine.front()))
            return "Missed mate in " + std::to_string(proof->Moves) + ": " + SanOfMove(position, proof->First);
    }
    // A mate the move allows.
    if (after.Mate && *after.Mate < 0 && !(before.Mate && *before.Mate < 0)) {
        if (!position.Play(q.Played)) return {};
        const EngineMove hint = q.ReplyLine.empty() ? EngineMove{} : q.ReplyLine.front();
        if (const auto proof = ProveMate(position.Position(), std::min(-*after.Mate, kLongestMate), hint))
            return "Allows mate in " + std::to_string(proof->Moves) + ": " + SanOfMove(position, proof->First);
    }
    return {};
}

// What the move played costs in material, by the reply line.
std::string Losses(const TMoveInQuestion& q, const TMaterial& start, int mover) {
    TGamePosition after(q.Before);
    if (!after.Play(q.Played) || q.ReplyLine.empty()) return {};
    const TLineOutcome reply = FollowLine(after, q.ReplyLine);
    if (!reply.Settled || reply.San.empty()) return {};
    const int net = NetGain(start, *reply.Settled, mover);
    const int lost = MostValuableLost(start, *reply.Settled, mover);
    if (lost < 0) return {};
    const int theirs = MostValuableLost(start, *reply.Settled, 1 - mover);
    // A piece left en prise: the reply takes it where nothing guards it, or
    // with a piece worth less, and the line keeps the loss.
    const EngineMove take = q.ReplyLine.front();
    const TEnginePosition& board = after.Engine();
    if ((take.Flags & engine::mfCapture) && !(take.Flags & engine::mfEnPassant)) {
        const int victim = board.PieceAt(take.To);
        const int taker = board.PieceAt(take.From);
        if (victim != engine::King && victim != engine::Empty &&
            (kValue[size_t(taker)] < kValue[size_t(victim)] || !Guarded(board, take)) &&
            net <= -(kValue[size_t(victim)] - 100))
            return std::string("Leaves ") + kName[size_t(victim)] + " en prise: " + reply.San.front() + " takes it";
    }
    const int theirPieces = PiecesLost(start, *reply.Settled, 1 - mover);
    if (lost == engine::Rook && (theirs == engine::Knight || theirs == engine::Bishop) &&
        theirPieces == kValue[size_t(theirs)] && net <= -150 && net > -300)
        return "Loses the exchange: " + reply.San.front() + " follows";
    // The piece is lost for at most a pawn, nothing but pawns in return.
    if (theirPieces == 0 && net <= -(kValue[size_t(lost)] - 100) && net < 0)
        return std::string("Loses ") + kName[size_t(lost)] + ": " + reply.San.front() + " follows";
    return {};
}

// What the best line wins that the move played does not.
std::string Misses(const TMoveInQuestion& q, const TMaterial& start, int mover) {
    if (q.BestLine.empty()) return {};
    const TLineOutcome best = FollowLine(TGamePosition(q.Before), q.BestLine);
    if (!best.Settled || best.San.empty()) return {};
    TGamePosition after(q.Before);
    if (!after.Play(q.Played)) return {};
    const TLineOutcome played = FollowLine(after, q.ReplyLine, 0);
    if (!played.Settled) return {};
    const int won = MostValuableLost(start, *best.Settled, 1 - mover);
    if (won < 0) return {};
    const int bestNet = NetGain(start, *best.Settled, mover);
    const int playedNet = NetGain(start, *played.Settled, mover);
    const int ourPieces = PiecesLost(start, *best.Settled, mover);
    const int mine = MostValuableLost(start, *best.Settled, mover);
    if (won == engine::Rook && (mine == engine::Knight || mine == engine::Bishop) && ourPieces == kValue[size_t(mine)] &&
        bestNet >= 150 && bestNet - playedNet >= 150)
        return "Missed winning the exchange: " + best.San.front();
    // The piece won for at most a pawn, nothing but pawns given for it.
    const int need = kValue[size_t(won)] - 100;
    if (ourPieces != 0 || need <= 0 || bestNet < need || bestNet - playedNet < need) return {};
    return std::string("Missed winning ") + kName[size_t(won)] + ": " + best.San.front() +
           ForkClause(q.Before, q.BestLine, won);
}

} // namespace

std::string ExplainMove(const TMoveInQuestion& q) {
    if (std::string s = Mates(q); !s.empty()) return s;
    TGamePosition start(q.Before);
    if (!start.FindLegal(q.Played.From, q.Played.To, q.Played.Promote)) return {};
    const TMaterial material = MaterialOf(start.Engine());
    const int mover = start.Engine().Mover();
    if (std::string s = Losses(q, material, mover); !s.empty()) return s;
    return Misses(q, material, mover);
}

} // namespace zelkor::review
