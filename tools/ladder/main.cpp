// zelkor-ladder: plays the game's levels against each other and against a
// random mover and prints the scores and the Elo differences they point to.
//
//   zelkor-ladder [--pair A:B]... [--games N] [--from K] [--jobs J] [--full-rules] [--limit MS] [--seed S]
//   zelkor-ladder --conversion [--starts N] [--seed S]
//
// Every move is judged by the game's board before it counts. Exit code 0
// when every game was played through, 2 when the board refused a move (the
// position and the move are printed), 1 on bad arguments, 3 on any other
// failure.

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "tools/ladder/Conversion.h"
#include "tools/ladder/LadderRunner.h"
#include "tools/ladder/Openings.h"
#include "tools/ladder/Options.h"
#include "tools/ladder/Report.h"

using namespace zelkor::ladder;

namespace {

void PrintGame(const TLadderOptions& options, const TGameRecord& game) {
    const TPairing& pairing = options.Pairings[game.Pairing];
    std::string outcome = "draw";
    if (game.FirstResult != 0) {
        const bool firstWon = game.FirstResult > 0;
        const bool winnerWhite = firstWon == game.FirstIsWhite;
        outcome = std::string(firstWon ? pairing.First.Name() : pairing.Second.Name()) +
                  (winnerWhite ? " (White) wins" : " (Black) wins");
    }
    std::fprintf(stderr, "[%s %d/%d] %s: %s after %d plies\n", pairing.Name().c_str(), game.Number + 1, options.Games,
                 outcome.c_str(), GameEndName(game.End), game.Plies);
}

void PrintPairing(const TLadderOptions& options, int pairing, const TScoreTally& tally) {
    std::printf("%s: %d games, +%d =%d -%d, score %.1f%%\n", options.Pairings[pairing].Name().c_str(), tally.Games(),
                tally.Wins, tally.Draws, tally.Losses, 100 * tally.Score());
    std::fflush(stdout);
}

int Run(const TLadderOptions& options) {
    std::printf("zelkor-ladder: %d games per pairing, jobs %d, seed %llu, full rules %s\n", options.Games,
                options.Jobs, static_cast<unsigned long long>(options.Seed), options.FullRules ? "on" : "off");
    if (options.LimitMs > 0) std::printf("thinking-time limit %d ms\n", options.LimitMs);
    if (options.FirstGame > 0) std::printf("games %d to %d of each pairing\n", options.FirstGame + 1, options.Games);
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    TRunHooks hooks;
    hooks.OnGameEnd = [&](const TGameRecord& game) { PrintGame(options, game); };
    hooks.OnPairingEnd = [&](int pairing, const TScoreTally& tally) { PrintPairing(options, pairing, tally); };
    TLadderResults results;
    try {
        const std::vector<TOpening> openings = MakeOpenings(options.Seed, options.Games / 2);
        results = RunLadder(options, openings, hooks);
    } catch (const TFault& fault) {
        std::printf("FAULT: %s\n", fault.what());
        return 2;
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("\n%s\nwall time %.2f s\n\ntime per move:\n\n%s", ScoreTable(options.Pairings, results.Tallies).c_str(),
                wall, MoveTimeTable(results.MoveTimes).c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    std::string error;
    const auto options = ParseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "zelkor-ladder: %s\n%s", error.c_str(), UsageText().c_str());
        return 1;
    }
    if (options->Help) {
        std::printf("%s", UsageText().c_str());
        return 0;
    }
    try {
        if (options->Conversion) {
            PrintConversionTable(options->RandomStarts, options->Seed);
            return 0;
        }
        return Run(*options);
    } catch (const TFault& fault) {
        std::printf("FAULT: %s\n", fault.what());
        return 2;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "zelkor-ladder: %s\n", failure.what());
        return 3;
    }
}
