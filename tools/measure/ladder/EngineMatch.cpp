/*
 * Plays a match between two external engines, each spoken to over UCI or xboard, with several
 * games running at once. Game numbers wait in a queue and are started up to Jobs at a time. Each
 * started game owns its referee, both engine processes and both clocks. The main loop asks the
 * side to move, polls every mover's output until one writes or a deadline nears, and hears every
 * unfinished game. A move charges the mover's clock, is checked by the referee, and leads to the
 * next request; any ending marks the game Over, and Finish then tallies it and calls the callback.
 * MatchReport turns the result into Markdown tables.
 */
#include "tools/measure/ladder/EngineMatch.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>
#include <poll.h>
#include <stdexcept>

#include "chess/notation/MoveText.h"
#include "chess/play/TimeBudget.h"
#include "tools/measure/ladder/Referee.h"
#include "tools/measure/ladder/Report.h"
#include "tools/measure/ladder/UciSide.h"
#include "tools/measure/ladder/XboardSide.h"

namespace zelkor::ladder {

namespace {

using Clock = std::chrono::steady_clock;
// Given to every engine side at start-up as its limit for the opening handshake.
constexpr std::chrono::milliseconds kHandshakeLimit{20000};

double MsBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Any protocol other than Xboard gets a UCI side.
std::unique_ptr<TEngineSide> StartEngine(const TEnginePlayer& player) {
    if (player.Protocol == TEngineProtocol::Xboard)
        return std::make_unique<TXboardSide>(player.Name, player.Command, player.Options, kHandshakeLimit);
    return std::make_unique<TUciSide>(player.Name, player.Command, player.Options, kHandshakeLimit);
}

// A game in play.
struct Game {
    TMatchGame Record;
    std::unique_ptr<TReferee> Referee = std::make_unique<TReferee>();
    std::unique_ptr<TEngineSide> Engines[2];  // first, second
    std::vector<std::string> Played;          // the moves from the start
    int OpeningPlies = 0;
    std::string OpeningFen;                   // the position after the opening
    double ClockMs[2] = {0, 0};               // first, second
    int Mover = 0;                            // the player asked for a move
    // Set right after the request is sent. Wait, Hear and Answered measure the mover's thinking
    // time from this point.
    Clock::time_point AskedAt;
    TTimeBudget Budget;  // the mover's, as the clock gives it
    bool Over = false;
};

// The first player is White in even-numbered games, as Start decides.
int WhitePlayer(const Game& game) { return game.Record.FirstIsWhite ? 0 : 1; }

class Match {
public:
    // Only references to the settings, openings and callback are kept, so those objects must
    // outlive Run. PlayMatch satisfies this by passing its own parameters.
    Match(const TEnginePlayer& first, const TEnginePlayer& second, const TMatchSettings& settings,
          const std::vector<TOpening>& openings, const std::function<void(const TMatchGame&)>& onGameEnd)
        : players_{&first, &second}, settings_(settings), openings_(openings), onGameEnd_(onGameEnd) {}

    TMatchResult Run() {
        // Games run from FirstGame (a negative value counts as 0) up to Games - 1. For example,
        // FirstGame 4 with Games 10 plays games 4 to 9.
        for (int n = std::max(settings_.FirstGame, 0); n < settings_.Games; ++n) waiting_.push_back(n);
        while (!waiting_.empty() || !playing_.empty()) {
            // A Jobs value below 1 still lets one game run.
            while (!waiting_.empty() && static_cast<int>(playing_.size()) < std::max(1, settings_.Jobs)) {
                playing_.push_back(Start(waiting_.front()));
                waiting_.pop_front();
                // A game already ended by its opening is never asked for a move. The removal pass
                // below finishes it in the same loop turn.
                if (!playing_.back()->Over) Ask(*playing_.back());
            }
            Wait();
            for (auto& game : playing_)
                if (!game->Over) Hear(*game);
            for (auto it = playing_.begin(); it != playing_.end();) {
                if ((*it)->Over) {
                    // Finish runs before erasure, because erasing destroys the game together with
                    // its engine sides.
                    Finish(**it);
                    it = playing_.erase(it);
                } else {
                    ++it;
                }
            }
        }
        // Games finish in whatever order the engines allow, so the result is put back into
        // game-number order.
        std::sort(result_.Games.begin(), result_.Games.end(),
                  [](const TMatchGame& a, const TMatchGame& b) { return a.Number < b.Number; });
        return result_;
    }

private:
    std::unique_ptr<Game> Start(int number) {
        auto game = std::make_unique<Game>();
        game->Record.Number = number;
        // Colours alternate, and games 2k and 2k + 1 share opening k. For example, games 6 and 7
        // both use opening 3 with the colours swapped. at() throws when there are too few
        // openings.
        game->Record.FirstIsWhite = number % 2 == 0;
        for (int p = 0; p < 2; ++p) {
            game->Engines[p] = StartEngine(*players_[p]);
            game->ClockMs[p] = static_cast<double>(settings_.ClockMs);
        }
        for (const engine::EngineMove& move : openings_.at(static_cast<size_t>(number / 2))) {
            if (!game->Referee->Play(move)) throw TFault("the board refuses the opening move " + MoveText(move));
            AddMove(*game, MoveText(move));
        }
        // Both values go into every move request, along with the full move list.
        game->OpeningPlies = static_cast<int>(game->Played.size());
        game->OpeningFen = game->Referee->Fen();
        if (game->Referee->Ended()) EndByBoard(*game);
        return game;
    }

    static void AddMove(Game& game, const std::string& text) {
        if (!game.Record.Moves.empty()) game.Record.Moves += ' ';
        game.Record.Moves += text;
        game.Played.push_back(text);
    }

    void Ask(Game& game) {
        const bool whiteToMove = game.Referee->Board().WhiteToMove();
        // The mover is 0 when the colour to move is the first player's colour. For example, with
        // White to move in an odd-numbered game, player 1 moves.
        game.Mover = whiteToMove == game.Record.FirstIsWhite ? 0 : 1;
        // Clocks are sent as whole, non-negative milliseconds even after the local clock has gone
        // below zero.
        const auto ms = [](double v) { return static_cast<int64_t>(std::max(v, 0.0)); };
        TMoveRequest request;
        request.Moves = game.Played;
        request.OpeningPlies = game.OpeningPlies;
        request.OpeningFen = game.OpeningFen;
        request.OwnMs = ms(game.ClockMs[game.Mover]);
        request.OpponentMs = ms(game.ClockMs[1 - game.Mover]);
        request.White = game.Mover == WhitePlayer(game);
        request.ClockMs = settings_.ClockMs;
        request.IncrementMs = settings_.IncrementMs;
        game.Engines[game.Mover]->Ask(request);
        game.AskedAt = Clock::now();
        // A budget is computed only for a player with a checked overhead, from its remaining clock
        // and the increment. Answered compares the move against this budget.
        if (players_[game.Mover]->CheckedOverheadMs)
            game.Budget = BudgetForMove(
                TClockState{static_cast<int64_t>(game.ClockMs[game.Mover]), settings_.IncrementMs, 0},
                *players_[game.Mover]->CheckedOverheadMs);
    }

    // Until some engine has written, or some side's time has run out.
    void Wait() {
        std::vector<pollfd> fds;
        // The wait is the nearest mover deadline (remaining clock plus HangGraceMs, minus time
        // since asking), clamped to 1–1000 ms. For example, a clock of 3000, a grace of 500 and a
        // request 2800 ms old give 700 ms.
        double waitMs = 1000;
        const auto now = Clock::now();
        for (const auto& game : playing_) {
            // Any finished game cuts the wait short, so that Run can finish and replace it without
            // delay.
            if (game->Over) return;
            fds.push_back(pollfd{game->Engines[game->Mover]->OutputFd(), POLLIN, 0});
            waitMs = std::min(waitMs, game->ClockMs[game->Mover] + static_cast<double>(settings_.HangGraceMs) - MsBetween(game->AskedAt, now));
        }
        if (fds.empty()) return;
        // The poll result is not examined; Hear checks every game anyway.
        poll(fds.data(), fds.size(), static_cast<int>(std::clamp(waitMs, 1.0, 1000.0)));
    }

    void Hear(Game& game) {
        TEngineSide& engine = *game.Engines[game.Mover];
        const TEngineReply reply = engine.Hear();
        // FirstResult is scored from the first player's point of view, so a loss by player 0 is -1
        // and a loss by player 1 is +1.
        const int lost = game.Mover == 0 ? -1 : 1;
        switch (reply.Kind) {
        case TEngineReply::TKind::Move:
            Answered(game, reply.Text, MsBetween(game.AskedAt, Clock::now()));
            return;
        case TEngineReply::TKind::Resigned:
            EndBy(game, TMatchEnd::Resigned, "resignation", lost);
            return;
        case TEngineReply::TKind::Failed:
            EndBy(game, TMatchEnd::EngineFailed, players_[game.Mover]->Name + " " + reply.Text, lost);
            return;
        case TEngineReply::TKind::Nothing:
            break;
        }
        // With no reply yet, a dead process loses at once. Otherwise the mover loses on time only
        // after its clock plus the grace period has passed.
        const double waited = MsBetween(game.AskedAt, Clock::now());
        if (engine.Ended()) {
            EndBy(game, TMatchEnd::EngineFailed, players_[game.Mover]->Name + " ended", game.Mover == 0 ? -1 : 1);
        } else if (waited > game.ClockMs[game.Mover] + static_cast<double>(settings_.HangGraceMs)) {
            ++result_.Sides[game.Mover].TimeLosses;
            EndBy(game, TMatchEnd::Time, "time (no answer)", game.Mover == 0 ? -1 : 1);
        }
    }

    // `usedMs` is wall time from the request to the reply being heard, so pipe and poll delays
    // count against the engine.
    void Answered(Game& game, const std::string& moveText, double usedMs) {
        TSideFigures& side = result_.Sides[game.Mover];
        side.MoveMs.push_back(usedMs);
        if (players_[game.Mover]->CheckedOverheadMs) {
            // BudgetShare records time used over the budget, so 150 ms used of a 300 ms budget is
            // 0.5. OverLimit counts moves beyond the hard limit plus the overhead.
            if (game.Budget.BudgetMs > 0) side.BudgetShare.push_back(usedMs / static_cast<double>(game.Budget.BudgetMs));
            if (usedMs > static_cast<double>(game.Budget.LimitMs + *players_[game.Mover]->CheckedOverheadMs))
                ++side.OverLimit;
        }
        // The clock is charged before the increment is added. With 1000 ms left, a move taking
        // 1100 ms loses even when the increment is 200 ms.
        game.ClockMs[game.Mover] -= usedMs;
        const int lost = game.Mover == 0 ? -1 : 1;
        if (game.ClockMs[game.Mover] < 0) {
            ++side.TimeLosses;
            EndBy(game, TMatchEnd::Time, "time", lost);
            return;
        }
        game.ClockMs[game.Mover] += static_cast<double>(settings_.IncrementMs);
        const double left = game.ClockMs[game.Mover];
        // The least time left is measured after the increment, and the first move sets it.
        if (side.MoveMs.size() == 1 || left < side.LeastTimeLeftMs) side.LeastTimeLeftMs = left;
        const std::optional<engine::EngineMove> move = MoveFromText(moveText);
        // A reply that does not parse and one the referee rejects both count as an illegal move.
        // The text is cut to 16 characters in the reason.
        if (!move || !game.Referee->Play(*move)) {
            ++side.IllegalMoves;
            EndBy(game, TMatchEnd::IllegalMove, "illegal move " + moveText.substr(0, 16), lost);
            return;
        }
        // The record keeps the notation MoveText makes for the parsed move, not the engine's own
        // text.
        AddMove(game, MoveText(*move));
        if (game.Referee->Ended())
            EndByBoard(game);
        else
            Ask(game);
    }

    // The referee scores from White's side, so its result is flipped when the first player is
    // Black.
    void EndByBoard(Game& game) {
        const int whiteResult = game.Referee->Result();
        EndBy(game, TMatchEnd::Board, GameEndName(game.Referee->End()),
              game.Record.FirstIsWhite ? whiteResult : -whiteResult);
    }

    // The recorded plies are the referee's count, which includes the opening moves played in
    // Start.
    void EndBy(Game& game, TMatchEnd end, std::string reason, int firstResult) {
        game.Record.End = end;
        game.Record.Reason = std::move(reason);
        game.Record.FirstResult = firstResult;
        game.Record.Plies = game.Referee->Plies();
        game.Over = true;
    }

    // Only the sign of FirstResult matters here; zero counts as a draw.
    void Finish(Game& game) {
        TScoreTally& tally = result_.Tally;
        if (game.Record.FirstResult > 0) ++tally.Wins;
        else if (game.Record.FirstResult < 0) ++tally.Losses;
        else ++tally.Draws;
        result_.Games.push_back(game.Record);
        if (onGameEnd_) onGameEnd_(game.Record);
    }

    const TEnginePlayer* players_[2];
    const TMatchSettings& settings_;
    const std::vector<TOpening>& openings_;
    const std::function<void(const TMatchGame&)>& onGameEnd_;
    std::deque<int> waiting_;
    std::vector<std::unique_ptr<Game>> playing_;
    TMatchResult result_;
};

// Output longer than 63 characters is cut off by snprintf.
std::string Fixed(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

TMatchResult PlayMatch(const TEnginePlayer& first, const TEnginePlayer& second, const TMatchSettings& settings,
                       const std::vector<TOpening>& openings, const std::function<void(const TMatchGame&)>& onGameEnd) {
    return Match(first, second, settings, openings, onGameEnd).Run();
}

std::string MatchReport(const TEnginePlayer& first, const TEnginePlayer& second, const TMatchSettings& settings,
                        const TMatchResult& result, std::optional<int> secondElo) {
    const TScoreTally& t = result.Tally;
    const TEloEstimate elo = EstimateElo(t);
    // The extra rating column is added only when the second player's Elo is given.
    std::string text = "| match | clock | games | +/=/- | score | Elo difference | 95% interval |";
    if (secondElo) text += " Elo of " + first.Name + " |";
    text += "\n|---|---|---|---|---|---|---|" + std::string(secondElo ? "---|" : "") + "\n";
    text += "| " + first.Name + " - " + second.Name + " | " + Fixed("%.0f", static_cast<double>(settings.ClockMs) / 1000) +
            " s + " + Fixed("%.2g", static_cast<double>(settings.IncrementMs) / 1000) + " s | " +
            std::to_string(t.Games()) + " | +" + std::to_string(t.Wins) + " =" + std::to_string(t.Draws) + " -" +
            std::to_string(t.Losses) + " | " + Fixed("%.1f %%", 100 * t.Score()) + " | " + FormatElo(elo.Elo) + " | " +
            FormatInterval(elo) + " |";
    if (secondElo) {
        // The opponent's Elo plus the difference, the interval likewise;
        // an open end of the interval leaves a bound.
        const auto rating = [&](double difference) { return Fixed("%.0f", *secondElo + difference); };
        const bool lowOpen = std::isinf(elo.Low), highOpen = std::isinf(elo.High);
        // When the estimate itself is infinite, only its finite bound is shown: "above" Low for
        // plus infinity and "below" High for minus infinity.
        std::string value = std::isinf(elo.Elo) ? (elo.Elo > 0 ? "above " : "below ") + rating(elo.Elo > 0 ? elo.Low : elo.High)
                                                : rating(elo.Elo);
        if (!std::isinf(elo.Elo)) {
            if (lowOpen && highOpen) value += " (unbounded)";
            else if (lowOpen) value += " (< " + rating(elo.High) + ")";
            else if (highOpen) value += " (> " + rating(elo.Low) + ")";
            else value += " [" + rating(elo.Low) + ", " + rating(elo.High) + "]";
        }
        text += " " + value + " |";
    }
    text += "\n\n| side | moves | median ms | longest ms | least left ms | losses on time | illegal moves | "
            "median of budget | moves over limit + overhead |\n|---|---|---|---|---|---|---|---|---|\n";
    const TEnginePlayer* players[2] = {&first, &second};
    for (int p = 0; p < 2; ++p) {
        const TSideFigures& side = result.Sides[p];
        const TTimeSummary times = SummarizeTimes(side.MoveMs);
        const TTimeSummary shares = SummarizeTimes(side.BudgetShare);
        // Budget share and over-limit counts appear only for a player with a checked overhead. The
        // share median is printed as a percentage, and unchecked sides get dashes.
        const bool checked = players[p]->CheckedOverheadMs.has_value();
        text += "| " + players[p]->Name + " | " + std::to_string(times.Count) + " | " + Fixed("%.0f", times.Median) +
                " | " + Fixed("%.0f", times.Max) + " | " + Fixed("%.0f", side.LeastTimeLeftMs) + " | " +
                std::to_string(side.TimeLosses) + " | " + std::to_string(side.IllegalMoves) + " | " +
                (checked ? Fixed("%.0f %%", 100 * shares.Median) : "-") + " | " +
                (checked ? std::to_string(side.OverLimit) : "-") + " |\n";
    }
    return text;
}

} // namespace zelkor::ladder
