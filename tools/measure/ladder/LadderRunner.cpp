/*
 * Plays every pairing's games on a fixed set of slots, each holding a board and the two sides'
 * move choosers. TRun starts a game in each slot, then hands the side to move's job to the pool.
 * It takes results back one at a time on the calling thread, where the referee judges each move
 * and Advance either submits the next job or finishes the game and refills the slot. Each slot has
 * at most one job out at a time. A refused move throws TFault, and the pool is stopped before the
 * slots are destroyed.
 */
#include "tools/measure/ladder/LadderRunner.h"

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>
#include <string>

#include "tools/measure/ladder/Seeds.h"

namespace zelkor::ladder {

namespace {


// A board and the game on it. Its engines and generators belong to the
// pool's job while one is out.
struct TSlot {
    // Judges every move on the calling thread; the pool's threads never touch it.
    TReferee Referee;
    int Game = -1;  // index into the run's games; -1 when idle
    // Replaced at each new game. That is done only while no job of this slot is out, since the job
    // holds a raw pointer to its chooser.
    std::array<std::unique_ptr<TMoveChooser>, 2> Choosers;  // by colour, each with the side's generator
};

class TRun {
public:
    TRun(const TLadderOptions& options, const std::vector<TOpening>& openings, const TRunHooks& hooks);
    TLadderResults Play();

private:
    TGameRecord& Record(const TSlot& slot) { return results_.Games[static_cast<size_t>(slot.Game)]; }
    const TPairing& PairingOf(const TGameRecord& game) const { return options_.Pairings[game.Pairing]; }
    TContestant SideOfColour(const TGameRecord& game, Side colour) const;
    Side ColourToMove(const TSlot& slot) const { return slot.Referee.Board().ToMove(); }

    void StartGame(TSlot& slot, int game);
    // Hands the side to move's job to the pool, or, once the game has
    // ended, records it and starts the next game, until a job is out or no
    // game is left.
    void Advance(int slotIndex);
    void Submit(int slotIndex);
    void TakeResult(const TMoveResult& result);
    void FinishGame(TSlot& slot);
    std::vector<double>& TimesOf(const TContestant& side);
    // `what` names whose move it is ("the opening move").
    [[noreturn]] void Refused(const TSlot& slot, engine::EngineMove move, const std::string& what) const;
    std::string MoveOfSideToMove(const TSlot& slot) const;

    const TLadderOptions& options_;
    const std::vector<TOpening>& openings_;
    const TRunHooks& hooks_;
    TLadderResults results_;
    // Counts finished games per pairing, so OnPairingEnd can fire when a pairing's last game ends,
    // whatever order the slots finish in.
    std::vector<int> finished_;  // games ended, per pairing
    int nextGame_ = 0;
    // Jobs submitted and not yet taken back; Play runs until it is zero.
    int inFlight_ = 0;
    // The slots outlive the pool: its threads may be using their engines
    // until it has stopped.
    std::vector<std::unique_ptr<TSlot>> slots_;
    std::unique_ptr<TMovePool> pool_;
};

TRun::TRun(const TLadderOptions& options, const std::vector<TOpening>& openings, const TRunHooks& hooks)
    : options_(options), openings_(openings), hooks_(hooks) {
    // Example: Games 6 needs at least 3 openings, game n using opening n/2 with colours swapped
    // between n and n+1.
    if (options.Games < 2 || options.Games % 2 != 0 || openings.size() < static_cast<size_t>(options.Games / 2))
        throw std::invalid_argument("a ladder run needs an even number of games and an opening for each two");
    const int pairings = static_cast<int>(options.Pairings.size());
    results_.Tallies.resize(options.Pairings.size());
    finished_.resize(options.Pairings.size());
    // Records are laid out pairing by pairing. Example: 2 pairings, Games 4, FirstGame 2 gives
    // games 2,3 of pairing 0, then 2,3 of pairing 1: four records, with Opening 1 for each and
    // FirstIsWhite true only for game 2. A FirstGame of Games or more leaves no records, no slots,
    // and Play returns at once.
    for (int p = 0; p < pairings; ++p)
        for (int n = std::max(options.FirstGame, 0); n < options.Games; ++n)
            results_.Games.push_back(TGameRecord{.Pairing = p, .Number = n, .Opening = n / 2, .FirstIsWhite = n % 2 == 0});

    // No more slots than games: Jobs 16 with 4 games gives 4 slots, so the first loop in Play
    // never runs past the games.
    const int slots = std::min<int>(std::max(options.Jobs, 1), static_cast<int>(results_.Games.size()));
    for (int i = 0; i < slots; ++i) slots_.push_back(std::make_unique<TSlot>());
    TPickMove pick = hooks.PickMove;
    if (!pick)
        pick = [](const TContestant& side, TMoveChooser& chooser, int limitMs, const std::atomic<bool>* stop) {
            return side.ChooseMove(chooser, limitMs, stop);
        };
    pool_ = std::make_unique<TMovePool>(slots, std::move(pick));
}

TContestant TRun::SideOfColour(const TGameRecord& game, Side colour) const {
    // Example: FirstIsWhite false and Black to move gives false == false, so the first-named side
    // moves.
    const bool first = IsWhite(colour) == game.FirstIsWhite;
    return first ? PairingOf(game).First : PairingOf(game).Second;
}

TLadderResults TRun::Play() {
    for (int i = 0; i < static_cast<int>(slots_.size()); ++i) {
        // Every slot starts a game; Advance submits its first job or, if the opening already ended
        // the game, moves on.
        StartGame(*slots_[i], nextGame_++);
        Advance(i);
    }
    while (inFlight_ > 0) {
        // Results arrive in the order they are found, not slot order, so the slot comes back with
        // the result.
        const TMoveResult result = pool_->WaitResult();
        --inFlight_;
        TakeResult(result);
        Advance(result.Slot);
    }
    return std::move(results_);
}

void TRun::StartGame(TSlot& slot, int game) {
    slot.Game = game;
    const TGameRecord& record = Record(slot);
    for (Side colour : {Side::White, Side::Black}) {
        auto& chooser = slot.Choosers[static_cast<size_t>(SideIndex(colour))];
        chooser = std::make_unique<TMoveChooser>();
        // The seed depends on pairing, game number and colour, never on the slot, so a game plays
        // the same whichever slot or thread runs it.
        chooser->Random() =
            SeededGenerator(options_.Seed, TSeedUse::Side,
                            {static_cast<uint32_t>(record.Pairing), static_cast<uint32_t>(record.Number),
                             static_cast<uint32_t>(SideIndex(colour))});
    }
    slot.Referee.NewGame();
    for (const engine::EngineMove move : openings_[static_cast<size_t>(record.Opening)])
        if (slot.Referee.Ended() || !slot.Referee.Play(move)) Refused(slot, move, "the opening move");
}

void TRun::Advance(int slotIndex) {
    TSlot& slot = *slots_[static_cast<size_t>(slotIndex)];
    // A loop, because a newly started game can already be over after its opening.
    while (slot.Game >= 0 && slot.Referee.Ended()) {
        FinishGame(slot);
        slot.Game = -1;
        // With no game left, the slot stays idle (Game -1) and submits nothing.
        if (nextGame_ < static_cast<int>(results_.Games.size())) StartGame(slot, nextGame_++);
    }
    if (slot.Game >= 0) Submit(slotIndex);
}

void TRun::Submit(int slotIndex) {
    TSlot& slot = *slots_[static_cast<size_t>(slotIndex)];
    // The colour is read from the board here and again in TakeResult; nothing moves on this board
    // between them, so both name the same side.
    const Side colour = ColourToMove(slot);
    TMoveJob job;
    job.Slot = slotIndex;
    job.Side = SideOfColour(Record(slot), colour);
    job.Position = slot.Referee.View();
    job.FullRules = options_.FullRules;
    job.LimitMs = options_.LimitMs;
    job.Chooser = slot.Choosers[static_cast<size_t>(SideIndex(colour))].get();
    pool_->Submit(std::move(job));
    ++inFlight_;
}

void TRun::TakeResult(const TMoveResult& result) {
    TSlot& slot = *slots_[static_cast<size_t>(result.Slot)];
    // The time is charged before Play, while the side that moved is still the side to move.
    TimesOf(SideOfColour(Record(slot), ColourToMove(slot))).push_back(result.Seconds);
    if (!slot.Referee.Play(result.Move)) Refused(slot, result.Move, MoveOfSideToMove(slot));
}

void TRun::FinishGame(TSlot& slot) {
    TGameRecord& game = Record(slot);
    game.End = slot.Referee.End();
    game.Plies = slot.Referee.Plies();
    // Referee's result is from White's view; negated when the first-named side had Black.
    game.FirstResult = game.FirstIsWhite ? slot.Referee.Result() : -slot.Referee.Result();
    TScoreTally& tally = results_.Tallies[static_cast<size_t>(game.Pairing)];
    (game.FirstResult > 0 ? tally.Wins : game.FirstResult < 0 ? tally.Losses : tally.Draws) += 1;
    if (hooks_.OnGameEnd) hooks_.OnGameEnd(game);
    // Example: Games 10, FirstGame 4 means 6 games per pairing, so the hook fires on the sixth
    // finish.
    if (++finished_[static_cast<size_t>(game.Pairing)] == options_.Games - std::max(options_.FirstGame, 0) &&
        hooks_.OnPairingEnd)
        hooks_.OnPairingEnd(game.Pairing, tally);
}

std::vector<double>& TRun::TimesOf(const TContestant& side) {
    auto& all = results_.MoveTimes;
    // MoveTimes is kept sorted by ascending Rank. This finds the first entry of equal or higher
    // rank and inserts a new entry there unless it is this very side.
    auto at = std::find_if(all.begin(), all.end(), [&](const TMoveTimes& t) { return t.Side.Rank() >= side.Rank(); });
    if (at == all.end() || at->Side != side) at = all.insert(at, TMoveTimes{side, {}});
    return at->Seconds;
}

std::string TRun::MoveOfSideToMove(const TSlot& slot) const {
    const Side colour = ColourToMove(slot);
    return "the move of " + std::string(SideOfColour(results_.Games[static_cast<size_t>(slot.Game)], colour).Name()) +
           (IsWhite(colour) ? " (White)" : " (Black)");
}

void TRun::Refused(const TSlot& slot, engine::EngineMove move, const std::string& what) const {
    const TGameRecord& game = results_.Games[static_cast<size_t>(slot.Game)];
    // Game and ply are shown counting from 1; the ply is the one the refused move would have made.
    throw TFault(PairingOf(game).Name() + " game " + std::to_string(game.Number + 1) + ", ply " +
                 std::to_string(slot.Referee.Plies() + 1) + ": the board refuses " + what + ", " + MoveText(move) +
                 (slot.Referee.Ended() ? ", after the end of the game," : "") + " in " + slot.Referee.Fen());
}

} // namespace

TLadderResults RunLadder(const TLadderOptions& options, const std::vector<TOpening>& openings, const TRunHooks& hooks) {
    TRun run(options, openings, hooks);
    return run.Play();
}

} // namespace zelkor::ladder
