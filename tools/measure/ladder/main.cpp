// zelkor-ladder: plays the game's levels against each other and against a
// random mover and prints the scores and the Elo differences they point to.
//
//   zelkor-ladder [--pair A:B]... [--games N] [--from K] [--jobs J] [--full-rules] [--limit MS] [--seed S]
//   zelkor-ladder --conversion [--starts N] [--seed S]
//   zelkor-ladder --engine CMD [--engine-protocol uci|xboard] [--engine-option N=V]... [--level L]...
//                 [--clock S+I] ...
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

#include <filesystem>
#include <optional>

#include "tools/measure/ladder/Conversion.h"
#include "tools/measure/ladder/EngineMatch.h"
#include "tools/measure/ladder/LadderRunner.h"
#include "tools/measure/ladder/Openings.h"
#include "tools/measure/ladder/Options.h"
#include "tools/measure/ladder/Report.h"

using namespace zelkor::ladder;

namespace {

void PrintGame(const TLadderOptions& options, const TGameRecord& game) {
    const TPairing& pairing = options.Pairings[game.Pairing];
    std::string outcome = "draw";
    // FirstResult is from the first player's view: positive for a win, negative for a loss, zero
    // for a draw.
    if (game.FirstResult != 0) {
        const bool firstWon = game.FirstResult > 0;
        // The winner is White when the first player won as White or lost as Black.
        const bool winnerWhite = firstWon == game.FirstIsWhite;
        outcome = std::string(firstWon ? pairing.First.Name() : pairing.Second.Name()) +
                  (winnerWhite ? " (White) wins" : " (Black) wins");
    }
    // Game numbers count from 0, so they are printed one higher.
    std::fprintf(stderr, "[%s %d/%d] %s: %s after %d plies\n", pairing.Name().c_str(), game.Number + 1, options.Games,
                 outcome.c_str(), GameEndName(game.End), game.Plies);
}

void PrintPairing(const TLadderOptions& options, int pairing, const TScoreTally& tally) {
    std::printf("%s: %d games, +%d =%d -%d, score %.1f%%\n", options.Pairings[pairing].Name().c_str(), tally.Games(),
                tally.Wins, tally.Draws, tally.Losses, 100 * tally.Score());
    // Flushed so each pairing's line appears as soon as it ends, even when stdout is not a
    // terminal.
    std::fflush(stdout);
}

int Run(const TLadderOptions& options) {
    std::printf("zelkor-ladder: %d games per pairing, jobs %d, seed %llu, full rules %s\n", options.Games,
                options.Jobs, static_cast<unsigned long long>(options.Seed), options.FullRules ? "on" : "off");
    if (options.LimitMs > 0) std::printf("thinking-time limit %d ms\n", options.LimitMs);
    // FirstGame counts from 0, so --from 3 is printed as games 4 to Games.
    if (options.FirstGame > 0) std::printf("games %d to %d of each pairing\n", options.FirstGame + 1, options.Games);
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    TRunHooks hooks;
    hooks.OnGameEnd = [&](const TGameRecord& game) { PrintGame(options, game); };
    hooks.OnPairingEnd = [&](int pairing, const TScoreTally& tally) { PrintPairing(options, pairing, tally); };
    TLadderResults results;
    try {
        // There are half as many openings as games, rounded down: 10 games give 5 openings, and 9
        // give 4.
        const std::vector<TOpening> openings = MakeOpenings(options.Seed, options.Games / 2);
        results = RunLadder(options, openings, hooks);
    } catch (const TFault& fault) {
        std::printf("FAULT: %s\n", fault.what());
        return 2;
    }
    // Wall time covers making the openings as well as playing every pairing.
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("\n%s\nwall time %.2f s\n\ntime per move:\n\n%s", ScoreTable(options.Pairings, results.Tallies).c_str(),
                wall, MoveTimeTable(results.MoveTimes).c_str());
    return 0;
}

// zelkor-uci of the same build: the build tree mirrors the sources, so it
// is tools/programs/uci/ beside this program's tools/measure/ladder/.
std::string DefaultUciProgram() {
    std::error_code error;
    // Where /proc/self/exe cannot be read, the bare program name is returned instead.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return "zelkor-uci";
    // Three parents up from the executable: build/tools/measure/ladder/zelkor-ladder gives
    // build/tools, then build/tools/programs/uci/zelkor-uci.
    const std::filesystem::path tools = self.parent_path().parent_path().parent_path();
    return (tools / "programs" / "uci" / "zelkor-uci").string();
}

// Quoted for /bin/sh.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    // Each single quote becomes '\'' (close, escaped quote, reopen): it's turns into 'it'\''s'.
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

int RunMatches(const TLadderOptions& options) {
    TMatchSettings settings;
    settings.ClockMs = options.ClockMs;
    settings.IncrementMs = options.IncrementMs;
    settings.Games = options.Games;
    settings.FirstGame = options.FirstGame;
    settings.Jobs = options.Jobs;
    // An empty --uci program falls back to the one found beside this build.
    const std::string uci = options.UciProgram.empty() ? DefaultUciProgram() : options.UciProgram;
    // One opponent description is shared by every level's match.
    TEnginePlayer opponent{options.EngineName, options.EngineCommand, options.EngineOptions, std::nullopt,
                           options.EngineProtocol};
    std::printf("zelkor-ladder: zelkor-uci against %s (%s), %d games a level, clock %.3g s + %.3g s, jobs %d, seed "
                "%llu\n",
                options.EngineName.c_str(), options.EngineProtocol == TEngineProtocol::Xboard ? "xboard" : "UCI",
                options.Games, static_cast<double>(options.ClockMs) / 1000,
                static_cast<double>(options.IncrementMs) / 1000, options.Jobs,
                static_cast<unsigned long long>(options.Seed));
    std::fflush(stdout);
    // Made once, so every level plays the same openings.
    const std::vector<TOpening> openings = MakeOpenings(options.Seed, options.Games / 2);
    for (const std::string& level : options.Levels) {
        // The path is quoted because it becomes part of a command line for /bin/sh.
        TEnginePlayer ours{level, Quoted(uci), {}, 30};
        // "Elo:1500" sets UCI_LimitStrength to true and UCI_Elo to "1500"; any other level is sent
        // as the Level option.
        if (level.rfind("Elo:", 0) == 0) {
            ours.Options = {{"UCI_LimitStrength", "true"}, {"UCI_Elo", level.substr(4)}};
        } else {
            ours.Options = {{"Level", level}};
        }
        // The user's UCI options come after the level's options. A "Move Overhead" value is also
        // kept as a number, and atoll reads a non-numeric value as 0.
        for (const auto& option : options.UciOptions) {
            ours.Options.push_back(option);
            if (option.first == "Move Overhead") ours.CheckedOverheadMs = std::atoll(option.second.c_str());
        }
        const TMatchResult result = PlayMatch(ours, opponent, settings, openings, [&](const TMatchGame& game) {
            // The outcome is from the level's side.
            const char* outcome = game.FirstResult > 0 ? "wins" : game.FirstResult < 0 ? "loses" : "draws";
            std::fprintf(stderr, "[%s-%s %d/%d] %s %s (%s) after %d plies: %s\n", level.c_str(),
                         options.EngineName.c_str(), game.Number + 1, options.Games, level.c_str(), outcome,
                         game.FirstIsWhite ? "White" : "Black", game.Plies, game.Reason.c_str());
        });
        const std::string table = MatchReport(ours, opponent, settings, result, options.EngineElo);
        std::printf("\n%s", table.c_str());
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Skips argv[0], the program name.
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    std::string error;
    const auto options = ParseOptions(args, error);
    // Unparsable arguments print the reason and the usage, then exit with 1.
    if (!options) {
        std::fprintf(stderr, "zelkor-ladder: %s\n%s", error.c_str(), UsageText().c_str());
        return 1;
    }
    if (options->Help) {
        std::printf("%s", UsageText().c_str());
        return 0;
    }
    try {
        // Modes are chosen in order: help, conversion table, engine matches, then the ladder.
        if (options->Conversion) {
            PrintConversionTable(options->RandomStarts, options->Seed);
            return 0;
        }
        if (!options->EngineCommand.empty()) return RunMatches(*options);
        return Run(*options);
    } catch (const TFault& fault) {
        std::printf("FAULT: %s\n", fault.what());
        return 2;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "zelkor-ladder: %s\n", failure.what());
        return 3;
    }
}
